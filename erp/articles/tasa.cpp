#include "erp/articles/tasa.h"

#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// In the order of the insert; the two VAT types are read and bound by hand.
// Every column but the code is read only when the row has it: the article
// reads its fee from its own joined row.
const TColumnas<TTasa>& TTasa::Columnas() {
  using namespace columnas;
  static const TColumnas<TTasa> columnas{
      {"TASA_", &TTasa::Codigo, kFila | kRequerida | kClave},
      {"NOMBRE_TASA", &TTasa::Nombre, kFila},
      {"IVAVENTA_TASA_"},
      {"IVACOMPRA_TASA_"},
      {"PORCENTAJE_TASA", &TTasa::Porcentaje, kFila},
      {"IMPORTE_TASA", &TTasa::Importe, kFila},
      {"TASA_INCLUIDA", &TTasa::Incluida, kFila},
      {"CCVENTA_TASA", &TTasa::CtaVenta, kFila},
      {"CCCOMPRA_TASA", &TTasa::CtaCompra, kFila},
  };
  return columnas;
}

TTasa::TTasa() : ivaVenta_(std::make_unique<TIva>()), ivaCompra_(std::make_unique<TIva>()) {
  NombreEntidad = "Tasa";
  Tag = "TASA";
  Tabla = "TASAS";
  CampoClave = "TASA_";
  CodigoNumerico = 1;
}

TTasa::~TTasa() = default;

const TColumnasBase* TTasa::TablaColumnas() const { return &Columnas(); }

void TTasa::Limpiar() {
  LimpiarColumnas();
  ivaVenta_->Limpiar();
  ivaCompra_->Limpiar();
  MarcarLimpio();
}

void TTasa::CargarDeDataSet(TDataSet& ds) {
  LeerColumnas(ds);
  if (ds.FindField("ivaventa_tasa_")) ivaVenta_->CargarIvaVentaTasas(ds);
  if (ds.FindField("ivacompra_tasa_")) ivaCompra_->CargarIvaCompraTasas(ds);
  MarcarGuardado();
}

int TTasa::Grabar(TIBSQL& sql, SqlLines texto, bool alta) {
  SetSQL(sql, texto);
  Columnas().Enlazar(sql, *this, alta);
  const int32_t venta = ivaVenta_->GetCodigo();
  const int32_t compra = ivaCompra_->GetCodigo();
  BindParams(sql, {SqlNullIf(venta <= 0, "IVAVENTA_TASA_", venta), SqlNullIf(compra <= 0, "IVACOMPRA_TASA_", compra)});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TTasa::Insertar(TIBSQL& sql) {
  return Grabar(sql,
                {"INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, "
                 "IMPORTE_TASA, TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA)",
                 "VALUES (:TASA_, :NOMBRE_TASA, :IVAVENTA_TASA_, :IVACOMPRA_TASA_, :PORCENTAJE_TASA, "
                 ":IMPORTE_TASA, :TASA_INCLUIDA, :CCVENTA_TASA, :CCCOMPRA_TASA)"},
                true);
}

int TTasa::Actualizar(TIBSQL& sql) {
  return Grabar(sql,
                {"UPDATE TASAS SET NOMBRE_TASA=:NOMBRE_TASA, IVAVENTA_TASA_=:IVAVENTA_TASA_, "
                 "IVACOMPRA_TASA_=:IVACOMPRA_TASA_, ",
                 "PORCENTAJE_TASA=:PORCENTAJE_TASA, IMPORTE_TASA=:IMPORTE_TASA, TASA_INCLUIDA=:TASA_INCLUIDA, "
                 "CCVENTA_TASA=:CCVENTA_TASA, CCCOMPRA_TASA=:CCCOMPRA_TASA",
                 "WHERE TASA_=:TASA_"},
                false);
}

int TTasa::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TASAS T WHERE T.TASA_=:TASA_"}, {{"TASA_", Codigo}});
  return LeerFilaConsultada(query);
}

int TTasa::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM TASAS WHERE TASA_ = :TASA_"}, {{"TASA_", Codigo}});
  MarcarGuardado();
  return filas;
}

TTasa& TTasa::Copiar(const TTasa& o) {
  CopiarColumnas(o);
  ivaVenta_->Copiar(*o.ivaVenta_);
  ivaCompra_->Copiar(*o.ivaCompra_);
  return *this;
}
