#include "erp/pos/ticket.h"

#include "erp/documents/conjuntodocsventa.h"
#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/receivables/importesfp.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/formats.h"

TTicket::TTicket() {
  Tipo = 13;
  NombreClase = "TTicket";
  Lineas = new std::vector<TLineaVenta*>();
  FormasPago = new TConjuntoImportesFP();
}

TTicket::~TTicket() {
  for (TLineaVenta* l : *Lineas) delete l;
  delete Lineas;
  delete FormasPago;
}

int32_t TTicket::SerieCaja() const { return Turno.GetCaja().GetSerie().GetSerie(); }
int32_t TTicket::CodigoCaja() const { return Turno.GetCaja().GetCodigo(); }

int TTicket::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TTicket::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TTicket::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TTicket::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
void TTicket::LimpiarLineas() {
  for (TLineaVenta* l : *Lineas) delete l;
  Lineas->clear();
}
void TTicket::SetValidado(TIBSQL&) { NoDisponible("SetValidado"); }
int TTicket::GuardarTicketBaiId(TIBSQL&) { NoDisponible("GuardarTicketBaiId"); }
void TTicket::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TTicket::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TTicket::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }
int TTicket::InsertarLineas(TIBSQL&) { NoDisponible("InsertarLineas"); }
int TTicket::GuardarImpreso(TIBSQL&) { NoDisponible("GuardarImpreso"); }
int TTicket::GuardarContado(TIBSQL&) { NoDisponible("GuardarContado"); }
int TTicket::GuardarCambio(TIBSQL&) { NoDisponible("GuardarCambio"); }
int TTicket::GuardarEnviadoEmail(TIBSQL&) { NoDisponible("GuardarEnviadoEmail"); }
int32_t TTicket::GetNumLineas() const {
  int32_t n = 0;
  for (TLineaVenta* l : *Lineas) n += l != nullptr;
  return n;
}

int32_t TTicket::SiguienteNumeroLibre(TIBQuery&) { NoDisponible("SiguienteNumeroLibre"); }
int32_t TTicket::GetUltimoTicket(TIBQuery&) { NoDisponible("GetUltimoTicket"); }
int32_t TTicket::SiguienteNumeroAparcado(TIBQuery&) { NoDisponible("SiguienteNumeroAparcado"); }
int32_t TTicket::SiguienteNumeroReservado(TIBQuery&) { NoDisponible("SiguienteNumeroReservado"); }

void TTicket::Limpiar() {
  LimpiarLineas();
  TicketTemporal = 0;
  ContadorLineas = 0;
  Localizador.GetDocumentos().Limpiar();
}
