#include "erp/pos/conceptomovimientocaja.h"

#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {
constexpr int32_t kUltimoConcepto = 99999999;
}

TConceptoMovimientoCaja::TConceptoMovimientoCaja() {
  Tabla = "CONCEPTOMOVIMIENTOCAJA";
  CampoClave = "CONCEPTO_";
  CodigoNumerico = 1;
  NombreEntidad = "Concepto movimiento caja";
  Tag = "CONCEPTOMOVCAJA";
}

TConceptoMovimientoCaja::~TConceptoMovimientoCaja() = default;

void TConceptoMovimientoCaja::Limpiar() {
  Concepto = 0;
  TipoMovimiento = 0;
  Descripcion.clear();
  CtaContable.clear();
  MarcarNuevo();
}

Variant TConceptoMovimientoCaja::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(
      query, {"SELECT CONCEPTO_ FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_>=1 ORDER BY CONCEPTO_ ASC"}, {},
      kUltimoConcepto));
}

void TConceptoMovimientoCaja::CargarDeDataSet(TDataSet& ds) {
  Concepto = ds.FieldByName("Concepto_").AsInteger();
  TipoMovimiento = ds.FieldByName("TipoMovimiento").AsInteger();
  Descripcion = ds.FieldByName("DescripcionConcepto").AsString();
  CtaContable = ds.FieldByName("CTACONTABLE").AsString();
  MarcarLeido();
}

// The insert and the update bind the same four values.
int TConceptoMovimientoCaja::Escribir(TIBSQL& sql, std::string_view texto) {
  return ExecSQL(sql, {texto},
                 {{"CONCEPTO_", Concepto},
                  {"TIPOMOVIMIENTO", TipoMovimiento},
                  {"DESCRIPCION", Descripcion},
                  {"CTACONTABLE", CtaContable}});
}

int TConceptoMovimientoCaja::Insertar(TIBSQL& sql) {
  const int filas = Escribir(sql, "INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, "
                                  "CTACONTABLE) VALUES (:CONCEPTO_, :TIPOMOVIMIENTO, :DESCRIPCION, :CTACONTABLE)");
  MarcarEliminado();
  return filas;
}

int TConceptoMovimientoCaja::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ = :CONCEPTO_ "}, {{"CONCEPTO_", Concepto}});
  const int filas = query.IsEmpty() ? 0 : 1;
  if (filas) CargarDeDataSet(query);
  query.Close();
  return filas;
}

int TConceptoMovimientoCaja::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ = :CONCEPTO_"}, {{"CONCEPTO_", Concepto}});
  MarcarEliminado();
  return filas;
}

int TConceptoMovimientoCaja::Actualizar(TIBSQL& sql) {
  const int filas =
      Escribir(sql, "UPDATE CONCEPTOMOVIMIENTOCAJA SET TIPOMOVIMIENTO=:TIPOMOVIMIENTO, "
                    "DESCRIPCIONCONCEPTO=:DESCRIPCION, CTACONTABLE=:CTACONTABLE WHERE CONCEPTO_=:CONCEPTO_");
  MarcarLeido();
  return filas;
}

Variant TConceptoMovimientoCaja::GetClave() const { return Variant(Concepto); }

std::string TConceptoMovimientoCaja::GetDescripcion() const { return Descripcion; }

void TConceptoMovimientoCaja::TomarClave(TDataSet& ds) { Concepto = ds.FieldByName("Concepto_").AsInteger(); }
