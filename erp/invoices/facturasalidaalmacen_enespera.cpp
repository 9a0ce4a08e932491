// Weak stand-ins for the invoice's note, due-date and advance steps until
// their own sources join the build; the strong definitions win at link time.
// MarcarAlbaranesFacturados marks the held notes; the others keep the lists
// as they are and touch nothing.
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

#define EN_ESPERA __attribute__((weak))

EN_ESPERA int TFacturaSalidaAlmacen::MarcarAlbaranesFacturados(TIBSQL& sql) {
  int filas = 0;
  for (auto& a : albaranes_)
    filas += ExecSQL(sql,
                     {"update SALIDAALMACEN set SERIEFAC_=:SERIEFAC_, NUMEROFAC_=:NUMEROFAC_, FECHAFAC=:FECHAFAC, "
                      "FACTURADO=:FACTURADO, COBRADO=:COBRADO, fecha=:fecha",
                      " where NUMEROSALIDA_=:NUMEROSALIDA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                     {{"SERIEFAC_", Serie->GetSerie()},
                      {"NUMEROFAC_", Numero},
                      {"FECHAFAC", SqlTimeStamp{Fecha}},
                      {"FACTURADO", "S"},
                      {"COBRADO", (Cobrado || a->GetCobrado()) ? "S" : "N"},
                      {"fecha", SqlTimeStamp{a->GetFecha()}},
                      {"NUMEROSALIDA_", a->GetNumero()},
                      {"SERIE_", a->GetSerie()->GetSerie()},
                      {"TIPO_", a->GetTipo()}});
  return filas;
}
EN_ESPERA int TFacturaSalidaAlmacen::InsertarVencimientos(TIBSQL&, bool) { return 0; }
EN_ESPERA int TFacturaSalidaAlmacen::EliminarVencimientos(TIBSQL&) { return 0; }
EN_ESPERA int TFacturaSalidaAlmacen::CargarVencimientos(TIBQuery&) { return 0; }
EN_ESPERA int TFacturaSalidaAlmacen::LimpiarVencimientos() { return 0; }
EN_ESPERA void TFacturaSalidaAlmacen::EliminarReferenciasAnticipos(TIBSQL&) {}
EN_ESPERA void TFacturaSalidaAlmacen::CargarAnticipos(TIBQuery&) {}
EN_ESPERA int TFacturaSalidaAlmacen::LimpiarAnticipos() { return 0; }
