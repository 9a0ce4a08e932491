#include "erp/invoices/facturatpv.h"

#include "platform/errors.h"
#include "platform/formats.h"

TFacturaTPV::TFacturaTPV() { NombreClase = "TFacturaTPV"; }
int TFacturaTPV::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TFacturaTPV::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TFacturaTPV::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TFacturaTPV::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TFacturaTPV::GetDescripcion() { return "Factura TPV " + IntToStr(Numero); }
void TFacturaTPV::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TFacturaTPV::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TFacturaTPV::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TFacturaTPV::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }
