/*
 * Stores and loads a sales quotation in two stages: the delivery note base handles the common
 * header and lines, then this class handles its own columns on the same SALIDAALMACEN row.
 * Insertar and Actualizar both end in GrabarPresupuesto, which they skip when the base step
 * returns 0. The ordered state in Pedido is derived from the lines, so it is worked out again
 * before a write and after the lines are loaded.
 */
#include "erp/documents/presupuesto.h"

#include <cmath>

#include "customers/cliente.h"
#include "customers/posiblecliente.h"
#include "erp/articles/almacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {
// A date with a whole-day part, or NULL.
SqlParam FechaONulo(std::string_view nombre, TDateTime f) {
  // Only the day part decides: 0.5 (a time without a day) becomes NULL, while 45000.25 is stored
  // with its time.
  return std::trunc(f.Val) != 0 ? SqlParam(nombre, SqlTimeStamp{f}) : SqlParam(nombre, SqlNull);
}
}  // namespace

TPresupuesto::TPresupuesto()
    : TAlbaranVenta(8, "TPresupuesto", "Presupuesto de Venta"), posible_(std::make_unique<TPosibleCliente>()) {}

TPresupuesto::~TPresupuesto() = default;

int TPresupuesto::GrabarPresupuesto(TIBSQL& sql, int16_t estado) {
  Pedido = GetEstadoPedido();
  try {
    return ExecSQL(
        sql,
        {"UPDATE SALIDAALMACEN SET ",
         "FECHAVIGENCIA =:FECHAVIGENCIA , FECHAENTREGA =:FECHAENTREGA, ESTADOPRESUPUESTO=:ESTADOPRESUPUESTO, "
         "PEDIDO=:PEDIDO, POSIBLECLIENTE_=:POSIBLECLIENTE_, FINALIZADO=:FINALIZADO",
         "WHERE NUMEROSALIDA_ =:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        {{"NUMEROSALIDA_", Numero},
         {"SERIE_", Serie->GetSerie()},
         {"TIPO_", Tipo},
         FechaONulo("FECHAVIGENCIA", FECHAVIGENCIA),
         FechaONulo("FECHAENTREGA", FECHAENTREGA),
         {"PEDIDO", Pedido},
         {"ESTADOPRESUPUESTO", int32_t(estado)},
         {"POSIBLECLIENTE_", posible_->GetCodigo()},
         {"FINALIZADO", FINALIZADO ? "S" : "N"}});
  } catch (const Exception& e) {
    ShowMessage(Prefijo(Nuevo ? "Save" : "Update") + e.Message());
    throw;
  }
}

int TPresupuesto::Insertar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  // Checked before the series counter moves, so a missing warehouse leaves nothing to undo.
  if (GetAlmacen().Consultar(query) == 0)
    throw Exception("\xC2\xA1"
                    "El almac\xC3\xA9n indicado no existe!");
  bool numerado = false;
  if (Numero == 0) {
    // The counter holds the number after the one used: if 41 is free, 42 is stored in the series
    // and Numero is read back as 41.
    const int32_t n = SiguienteNumeroLibre(query) + 1;
    Serie->ActualizarSiguientePresupuestoVenta(sql, n);
    Numero = Serie->GetContador(TSerie::SigPresupuestoVenta) - 1;
    numerado = true;
  }
  if (InsertarVenta(sql, numerado) == 0) return 0;
  return GrabarPresupuesto(sql, ESTADOPRESUPUESTO);
}

int TPresupuesto::Actualizar(TIBSQL& sql) {
  if (TAlbaranVenta::Actualizar(sql) == 0) return 0;
  const int32_t pedido = GetEstadoPedido();
  if (pedido == 1) ESTADOPRESUPUESTO = 1;
  // The row and the object can differ: with state 0 and pedido 2, the row gets 1 while
  // ESTADOPRESUPUESTO stays 0. With pedido 1 both become 1.
  return GrabarPresupuesto(sql, pedido == 1 || pedido == 2 ? 1 : ESTADOPRESUPUESTO);
}

int TPresupuesto::CargarDeDataSet(TIBQuery& ds) {
  TAlbaranVenta::CargarDeDataSet(ds);
  try {
    ReadIfPresent(ds, "FECHAENTREGA", FECHAENTREGA);
    ReadIfPresent(ds, "FECHAVIGENCIA", FECHAVIGENCIA);
    LeerCabeceraPropia(ds);
    ReadIfPresent(ds, "PEDIDO", Pedido);
    // A separate query in the same transaction lets the prospect be read while ds stays on its
    // row.
    TIBQuery consulta(ds.Database(), ds.Transaction());
    LeerPosible(ds, &consulta);
  } catch (const Exception& e) {
    ShowMessage(Prefijo("SetDatos") + e.Message());
    throw;
  }
  return 0;
}

void TPresupuesto::LeerCabeceraPropia(TDataSet& ds) {
  int32_t v = 0;
  if (ReadIfPresent(ds, "ESTADOPRESUPUESTO", v)) ESTADOPRESUPUESTO = int16_t(v);
}

int TPresupuesto::CargarLineas(TIBQuery& query) {
  const int n = TAlbaranVenta::CargarLineas(query);
  // Needs the loaded lines, and replaces the value read from the PEDIDO column.
  Pedido = GetEstadoPedido();
  return n;
}
