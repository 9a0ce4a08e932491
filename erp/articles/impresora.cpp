/*
 * Maps a printer's settings to its table row, mostly through one column table that serves reading,
 * writing and copying. Two flags and the room have no member in that table, so they are converted
 * by hand in three places: CargarDeDataSet, EnlazarAparte and Copiar. A further column of that
 * kind needs a line in each of them. The device base class supplies the key column's name, the
 * article list and the rest of the storing.
 */
#include "erp/articles/impresora.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

using namespace columnas;

// Flags shared by the columns tied to a member. The entries further down with a name alone only
// hold their place in the insert's column order; their values are bound in EnlazarAparte.
constexpr unsigned kCampo = kLeer | kGrabar | kCopiar | kRequerida;
// In the order of the insert's column list; the flags and the room are
// read and bound by hand.
const TColumnas<TImpresora> kColumnas{
    {"CODIMPRE_", &TImpresora::Codigo, kCampo | kClave},
    {"DESCICOM", &TImpresora::Descripcion, kCampo},
    {"IMPSISTEMA", &TImpresora::ImpSistema, kCampo},
    {"PUERTOCAJON", &TImpresora::PuertoCajon, kCampo},
    {"FMTTICKET", &TImpresora::FmtTicket, kCampo},
    {"FMTTICKETBORRADOR", &TImpresora::FmtTicketBorrador, kCampo},
    {"FMTTICKETREGALO", &TImpresora::FmtTicketRegalo, kCampo},
    {"FMTRESUMENTICKET", &TImpresora::FmtResumenTicket, kCampo},
    {"FMTVALE", &TImpresora::FmtVale, kCampo},
    {"FMTFACTURA", &TImpresora::FmtFactura, kCampo},
    {"FMTMVTOCAJA", &TImpresora::FmtMvtoCaja, kCampo},
    {"FMTCOMANDA", &TImpresora::FmtComanda, kCampo},
    {"FMTCOMANDAENVIOORDEN", &TImpresora::FmtComandaEnvioOrden, kCampo},
    {"FMTCOMANDACAMBIOLOC", &TImpresora::FmtComandaCambioLoc, kCampo},
    {"FMTBONOCLIENTE", &TImpresora::FmtBonoCliente, kCampo},
    {"FMTRESUMENCIERRETURNO", &TImpresora::FmtResumenCierreTurno, kCampo},
    {"FMTRESUMENCIERRECAJA", &TImpresora::FmtResumenCierreCaja, kCampo},
    {"FMTRESUMENIVA", &TImpresora::FmtResumenIva, kCampo},
    {"FMTCECABANK", &TImpresora::FmtCecabank, kCampo},
    {"FMTCITA", &TImpresora::FmtCita, kCampo},
    {"COPIASTICKET", &TImpresora::CopiasTicket, kCampo},
    {"SECUENCIACAJON", &TImpresora::SecuenciaCajon, kCampo},
    {"ABRIRCAJONCIERRETICKET"},
    {"SECUENCIACORTEPAPEL", &TImpresora::SecuenciaCortePapel, kCampo},
    {"CORTARPAPELFINTICKET"},
    {"SALON_"},
};

}  // namespace

TImpresora::TImpresora() : TDispositivoSalida("IMPRESORA", "CODIMPRE_", "Impresora", "IMPRE", "ARTIMPRE") {}

const TColumnasBase* TImpresora::TablaColumnas() const { return &kColumnas; }

void TImpresora::Limpiar() {
  ImpSistema.clear();
  Salon = 0;
  TDispositivoSalida::Limpiar();
}

// The hand-read fields mirror EnlazarAparte: a room saved as NULL comes back as 0, which means no
// room.
void TImpresora::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  AbrirCajonCierreTicket = ds.FieldByName("ABRIRCAJONCIERRETICKET").AsInteger() != 0;
  CortarPapelFinTicket = ds.FieldByName("CORTARPAPELFINTICKET").AsInteger() != 0;
  Salon = ds.FieldByName("SALON_").AsInteger();
  MarcarGuardado();
}

// A room of 0 or below is bound as NULL, so -1 is stored as NULL and later read as 0, while 3 is
// stored as 3.
void TImpresora::EnlazarAparte(TIBSQL& sql, bool) const {
  BindParams(sql, {{"ABRIRCAJONCIERRETICKET", int32_t(AbrirCajonCierreTicket ? 1 : 0)},
                   {"CORTARPAPELFINTICKET", int32_t(CortarPapelFinTicket ? 1 : 0)},
                   SqlNullIf(Salon <= 0, "SALON_", Salon)});
}

// The value to look for is taken from this object, so ImpSistema or Codigo must be filled in
// before the call, according to porNombre.
bool TImpresora::BuscarCodigo(TIBQuery& query, bool porNombre) {
  return porNombre ? TomarCodigoPor(query, "IMPSISTEMA", ImpSistema) : TomarCodigoPor(query, CampoClave, Codigo);
}

TImpresora& TImpresora::Copiar(const TImpresora& o) {
  if (&o == this) return *this;
  // Covers only the columns with a member; the two flags and the room are therefore assigned one
  // by one below.
  CopiarColumnas(o);
  AbrirCajonCierreTicket = o.AbrirCajonCierreTicket;
  CortarPapelFinTicket = o.CortarPapelFinTicket;
  Salon = o.Salon;
  LimpiarArticulos();
  return *this;
}
