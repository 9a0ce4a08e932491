#include "erp/articles/tasa.h"

#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TTasa::TTasa() : ivaVenta_(std::make_unique<TIva>()), ivaCompra_(std::make_unique<TIva>()) {
  NombreEntidad = "Tasa";
  Tag = "TASA";
  Tabla = "TASAS";
  CampoClave = "TASA_";
  CodigoNumerico = 1;
}

TTasa::~TTasa() = default;

void TTasa::Limpiar() {
  Codigo = 0;
  Nombre.clear();
  ivaVenta_->Limpiar();
  ivaCompra_->Limpiar();
  Porcentaje = Importe = 0;
  Incluida = false;
  CtaVenta.clear();
  CtaCompra.clear();
  MarcarLimpio();
}

void TTasa::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("TASA_").AsInteger();
  ReadIfPresent(ds, "NOMBRE_TASA", Nombre);
  if (ds.FindField("ivaventa_tasa_")) ivaVenta_->CargarIvaVentaTasas(ds);
  if (ds.FindField("ivacompra_tasa_")) ivaCompra_->CargarIvaCompraTasas(ds);
  ReadIfPresent(ds, "PORCENTAJE_TASA", Porcentaje);
  ReadIfPresent(ds, "IMPORTE_TASA", Importe);
  ReadYesNoIfPresent(ds, "TASA_INCLUIDA", Incluida);
  ReadIfPresent(ds, "CCVENTA_TASA", CtaVenta);
  ReadIfPresent(ds, "CCCOMPRA_TASA", CtaCompra);
  MarcarGuardado();
}

int TTasa::Grabar(TIBSQL& sql, SqlLines texto) {
  SetSQL(sql, texto);
  const int32_t venta = ivaVenta_->GetCodigo();
  const int32_t compra = ivaCompra_->GetCodigo();
  BindParams(sql, {{"TASA_", Codigo},
                   {"NOMBRE_TASA", Nombre},
                   SqlNullIf(venta <= 0, "IVAVENTA_TASA_", venta),
                   SqlNullIf(compra <= 0, "IVACOMPRA_TASA_", compra),
                   {"PORCENTAJE_TASA", Porcentaje},
                   {"IMPORTE_TASA", Importe},
                   {"TASA_INCLUIDA", YesNo(Incluida)},
                   {"CCVENTA_TASA", CtaVenta},
                   {"CCCOMPRA_TASA", CtaCompra}});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TTasa::Insertar(TIBSQL& sql) {
  return Grabar(sql, {"INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, "
                      "IMPORTE_TASA, TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA)",
                      "VALUES (:TASA_, :NOMBRE_TASA, :IVAVENTA_TASA_, :IVACOMPRA_TASA_, :PORCENTAJE_TASA, "
                      ":IMPORTE_TASA, :TASA_INCLUIDA, :CCVENTA_TASA, :CCCOMPRA_TASA)"});
}

int TTasa::Actualizar(TIBSQL& sql) {
  return Grabar(sql, {"UPDATE TASAS SET NOMBRE_TASA=:NOMBRE_TASA, IVAVENTA_TASA_=:IVAVENTA_TASA_, "
                      "IVACOMPRA_TASA_=:IVACOMPRA_TASA_, ",
                      "PORCENTAJE_TASA=:PORCENTAJE_TASA, IMPORTE_TASA=:IMPORTE_TASA, TASA_INCLUIDA=:TASA_INCLUIDA, "
                      "CCVENTA_TASA=:CCVENTA_TASA, CCCOMPRA_TASA=:CCCOMPRA_TASA",
                      "WHERE TASA_=:TASA_"});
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
  Codigo = o.Codigo;
  Nombre = o.Nombre;
  ivaVenta_->Copiar(*o.ivaVenta_);
  ivaCompra_->Copiar(*o.ivaCompra_);
  Porcentaje = o.Porcentaje;
  Importe = o.Importe;
  Incluida = o.Incluida;
  CtaVenta = o.CtaVenta;
  CtaCompra = o.CtaCompra;
  return *this;
}
