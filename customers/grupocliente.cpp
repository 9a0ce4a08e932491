#include "customers/grupocliente.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TGrupoCliente::TGrupoCliente() {
  Tabla = "GRUPO_CLIENTE";
  CampoClave = "GRUPO_CLIENTE_";
  LongitudCodigo = 8;
}

TGrupoCliente::~TGrupoCliente() = default;

void TGrupoCliente::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  observaciones_.clear();
  MarcarLimpio();
}

void TGrupoCliente::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "GRUPO_CLIENTE_", codigo_);
  ReadIfPresent(ds, "DESC_GRUPO_CLIENTE", descripcion_);
  ReadIfPresent(ds, "OBS_GRUPO_CLIENTE", observaciones_);
  MarcarGuardado();
}

int TGrupoCliente::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = :GRUPO_CLIENTE_"}, {{"GRUPO_CLIENTE_", codigo_}});
  int encontrado = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    encontrado = 1;
  }
  query.Close();
  return encontrado;
}

int TGrupoCliente::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"INSERT INTO GRUPO_CLIENTE (GRUPO_CLIENTE_, DESC_GRUPO_CLIENTE, OBS_GRUPO_CLIENTE) "
                             "VALUES (:GRUPO_CLIENTE_, :DESC_GRUPO_CLIENTE, :OBS_GRUPO_CLIENTE)"},
                            {{"GRUPO_CLIENTE_", codigo_},
                             {"DESC_GRUPO_CLIENTE", descripcion_},
                             {"OBS_GRUPO_CLIENTE", observaciones_}});
  MarcarGuardado();
  return filas;
}

int TGrupoCliente::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE GRUPO_CLIENTE SET DESC_GRUPO_CLIENTE=:DESC_GRUPO_CLIENTE, "
                             "OBS_GRUPO_CLIENTE=:OBS_GRUPO_CLIENTE WHERE GRUPO_CLIENTE_=:GRUPO_CLIENTE_"},
                            {{"GRUPO_CLIENTE_", codigo_},
                             {"DESC_GRUPO_CLIENTE", descripcion_},
                             {"OBS_GRUPO_CLIENTE", observaciones_}});
  MarcarGuardado();
  return filas;
}

int TGrupoCliente::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = :GRUPO_CLIENTE_"}, {{"GRUPO_CLIENTE_", codigo_}});
  MarcarGuardado();
  return filas;
}

Variant TGrupoCliente::GetClave() const { return Variant(codigo_); }

void TGrupoCliente::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TGrupoCliente::GetDescripcion() const { return descripcion_; }

void TGrupoCliente::Copiar(const TGrupoCliente& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  observaciones_ = o.observaciones_;
}
