/*
 * Maps a kitchen monitor to its MONITORCOCINA row. Plain fields go through one column table that
 * drives reading, writing and copying, while the two fonts and the salon are handled by hand
 * because their stored form differs from the members. Loading starts from the defaults set by
 * Limpiar and then overlays the row, so an unset font keeps its default.
 */
#include "erp/pos/monitorcocina.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// A card font's columns: HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE for
// the prefix "HEADER".
struct ColumnasFuente {
  std::string nombre, color, tamano;
  explicit ColumnasFuente(const std::string& prefijo)
      : nombre(prefijo + "FONTNAME"), color(prefijo + "FONTCOLOR"), tamano(prefijo + "FONTSIZE") {}
};
const ColumnasFuente kCabecera("HEADER");
const ColumnasFuente kContenido("CONTENT");

// The stored font, or the default one as it stands when the name is empty.
void LeerFuente(TDataSet& ds, const ColumnasFuente& c, TFuente& f) {
  // The name decides for the whole font: when it is empty, colour and size are ignored too. The
  // caller must therefore have put the default in f beforehand, as CargarDeDataSet does through
  // Limpiar.
  const std::string nombre = ds.FieldByName(c.nombre).AsString();
  if (nombre.empty()) return;
  f.Nombre = nombre;
  f.Color = ds.FieldByName(c.color).AsInteger();
  f.Tamano = int16_t(ds.FieldByName(c.tamano).AsInteger());
  // The row has no column for the style, so it is cleared rather than left over from the default
  // font.
  f.Estilos = 0;
}

void EnlazarFuente(TIBSQL& sql, const ColumnasFuente& c, const TFuente& f) {
  BindParams(sql, {{c.nombre, f.Nombre}, {c.color, f.Color}, {c.tamano, int32_t(f.Tamano)}});
}

}  // namespace

const TColumnas<TMonitorCocina>& TMonitorCocina::Columnas() {
  using namespace columnas;
  // Removing kCopiar from an entry takes out just that bit: the preparation limit and the voice
  // are still read and stored, but Copiar leaves them alone.
  constexpr unsigned kCampo = kLeer | kGrabar | kCopiar | kRequerida;
  // In the order of the insert's column list. Limpiar sets its own values
  // (some fields keep theirs); fonts and salon are read and bound by hand.
  static const TColumnas<TMonitorCocina> columnas{
      {"CODMON_", &TMonitorCocina::Codigo, kCampo | kClave},
      {"DESCMON", &TMonitorCocina::Descripcion, kCampo},
      {"MODO", &TMonitorCocina::Modo, kCampo},
      {"ANCHOCOMANDA", &TMonitorCocina::AnchoComanda, kCampo},
      {"TIPOAVISO", &TMonitorCocina::TipoAviso, kCampo},
      {"PATHSONIDOAVISO", &TMonitorCocina::PathSonidoAviso, kCampo},
      {"TEXTOTTSAVISO", &TMonitorCocina::TextoTtsAviso, kCampo},
      {"MAXTIEMPOPREPARACION", &TMonitorCocina::MaxTiempoPreparacion, kCampo & ~kCopiar},
      {"IDXVOICE", &TMonitorCocina::IdxVoice, kCampo & ~kCopiar},
      {"ULTHORAFINAL", &TMonitorCocina::UltHoraFinal, kCampo},
      {"HEADERFONTNAME"},
      {"HEADERFONTCOLOR"},
      {"HEADERFONTSIZE"},
      {"CONTENTFONTNAME"},
      {"CONTENTFONTCOLOR"},
      {"CONTENTFONTSIZE"},
      {"SALON_"},
  };
  return columnas;
}

TMonitorCocina::TMonitorCocina()
    : TDispositivoSalida("MONITORCOCINA", "CODMON_", "Monitor Cocina", "MONCOC", "ARTMONITOR") {
  // Inside the constructor this call resolves to this class's Limpiar, even for an object of a
  // derived class.
  Limpiar();
}

void TMonitorCocina::Limpiar() {
  Modo = 0;
  TipoAviso = 1;
  PathSonidoAviso.clear();
  TextoTtsAviso.clear();
  UltHoraFinal = 4;
  FuenteCabecera = FuenteContenido = TFuente::DeTexto();
  Salon = 0;
  TDispositivoSalida::Limpiar();
}

void TMonitorCocina::CargarDeDataSet(TDataSet& ds) {
  // Must come first: LeerFuente leaves a font untouched when its name is empty, and would
  // otherwise keep the one from the previously loaded row.
  Limpiar();
  Columnas().Leer(ds, *this);
  // A stored 0 or negative hour becomes 4, the same default Limpiar sets, which keeps the field at
  // 1 or more.
  if (UltHoraFinal < 1) UltHoraFinal = 4;
  LeerFuente(ds, kCabecera, FuenteCabecera);
  LeerFuente(ds, kContenido, FuenteContenido);
  Salon = ds.FieldByName("SALON_").AsInteger();
  MarcarLeido();
}

const TColumnasBase* TMonitorCocina::TablaColumnas() const { return &Columnas(); }

// Supplies the parameters for the columns that the table lists by name only. A salon of 0 is
// written as NULL and read back as 0, so the value survives the round trip.
void TMonitorCocina::EnlazarAparte(TIBSQL& sql, bool) const {
  EnlazarFuente(sql, kCabecera, FuenteCabecera);
  EnlazarFuente(sql, kContenido, FuenteContenido);
  BindParams(sql, {SqlNullIf(Salon <= 0, "SALON_", Salon)});
}

bool TMonitorCocina::BuscarCodigo(TIBQuery& query, bool porNombre) {
  return porNombre ? TomarCodigoPor(query, "DESCMON", Descripcion) : TomarCodigoPor(query, CampoClave, Codigo);
}

TMonitorCocina& TMonitorCocina::Copiar(const TMonitorCocina& o) {
  // Without this check, copying a monitor onto itself would empty its own linked articles below.
  if (&o == this) return *this;
  Columnas().Copiar(*this, o);
  FuenteCabecera = o.FuenteCabecera;
  FuenteContenido = o.FuenteContenido;
  Salon = o.Salon;
  LimpiarArticulos();
  return *this;
}
