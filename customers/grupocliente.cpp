/*
 * Keeps a customer group as three texts tied to their columns by one static table, which clearing,
 * loading and copying share. Look-up and deletion use their own SQL on the current code, so the
 * code must be set before either.
 */
#include "customers/grupocliente.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

const TColumnas<TGrupoCliente>& TGrupoCliente::Columnas() {
  using namespace columnas;
  static const TColumnas<TGrupoCliente> columnas{
      {"GRUPO_CLIENTE_", &TGrupoCliente::codigo_, kFila | kClave},
      {"DESC_GRUPO_CLIENTE", &TGrupoCliente::descripcion_, kFila},
      {"OBS_GRUPO_CLIENTE", &TGrupoCliente::observaciones_, kFila},
  };
  return columnas;
}

TGrupoCliente::TGrupoCliente() : TObjetoGestion({"GRUPO_CLIENTE", "GRUPO_CLIENTE_", "", "", 8}) {}

TGrupoCliente::~TGrupoCliente() = default;

const TColumnasBase* TGrupoCliente::TablaColumnas() const { return &Columnas(); }

void TGrupoCliente::Limpiar() {
  LimpiarColumnas();
  MarcarLimpio();
}

void TGrupoCliente::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  MarcarGuardado();
}

int TGrupoCliente::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = :GRUPO_CLIENTE_"}, {{"GRUPO_CLIENTE_", codigo_}});
  return CargarFilaConsultada(query);
}

int TGrupoCliente::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = :GRUPO_CLIENTE_"}, {{"GRUPO_CLIENTE_", codigo_}});
  // Reached only when the deletion did not raise, and also when it matched no row. The three texts
  // stay readable afterwards.
  MarcarGuardado();
  return filas;
}

Variant TGrupoCliente::GetClave() const { return Variant(codigo_); }

// An empty variant becomes the empty code. Description and notes are not touched, so until the
// next load they still belong to the former code.
void TGrupoCliente::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TGrupoCliente::GetDescripcion() const { return descripcion_; }

void TGrupoCliente::Copiar(const TGrupoCliente& o) { CopiarColumnas(o); }
