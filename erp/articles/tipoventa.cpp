#include "erp/articles/tipoventa.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

const TColumnas<TTipoVenta>& TTipoVenta::Columnas() {
  using namespace columnas;
  static const TColumnas<TTipoVenta> columnas{
      {"TIPOVENTA_", &TTipoVenta::Codigo, kFila | kRequerida | kClave},
      {"DESCTIPOVENTA", &TTipoVenta::Descripcion, kFila | kRequerida},
  };
  return columnas;
}

TTipoVenta::TTipoVenta() {
  NombreEntidad = "Tipo venta";
  Tag = "TIPVEN";
  Tabla = "TIPOVENTA";
  CampoClave = "TIPOVENTA_";
  LongitudCodigo = 8;
}

const TColumnasBase* TTipoVenta::TablaColumnas() const { return &Columnas(); }

int TTipoVenta::Insertar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"INSERT INTO TIPOVENTA(TIPOVENTA_,DESCTIPOVENTA) VALUES (UPPER(:TIPOVENTA_), :descripcion)"},
              {{"TIPOVENTA_", Codigo}, {"descripcion", Descripcion}});
  MarcarEliminado();
  return filas;
}

int TTipoVenta::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TIPOVENTA WHERE TIPOVENTA_ = :TIPOVENTA_"}, {{"TIPOVENTA_", Codigo}});
  return LeerFilaConsultada(query);
}

int TTipoVenta::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM TIPOVENTA WHERE TIPOVENTA_ = :TIPOVENTA_"}, {{"TIPOVENTA_", Codigo}});
  MarcarEliminado();
  return filas;
}

int TTipoVenta::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE TIPOVENTA SET DESCTIPOVENTA = :descripcion WHERE TIPOVENTA_ = :TIPOVENTA_"},
                            {{"TIPOVENTA_", Codigo}, {"descripcion", Descripcion}});
  MarcarLeido();
  return filas;
}

void TTipoVenta::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }

TTipoVenta& TTipoVenta::Copiar(const TTipoVenta& o) {
  CopiarColumnas(o);
  return *this;
}

bool TTipoVenta::Distinto(const TTipoVenta& o) const {
  return Codigo != o.Codigo || Trim(Descripcion) != Trim(o.Descripcion);
}
