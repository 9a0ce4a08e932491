/*
 * Loads, stores, resets and numbers the positions of a salon's plan. One static column table
 * drives the plain fields, and the base class works from it, while the salon, the font and the
 * visibility are read and bound by hand beside it. A load goes through CargarDeDataSet and ends by
 * marking the object as read; a write passes through the base, which is given the table by
 * TablaColumnas and the remaining values by EnlazarAparte. The attached salon is shared state:
 * loading writes into it, and the search for a free code asks it which codes are already placed.
 */
#include "erp/pos/localizador.h"

#include <string_view>

#include "erp/documents/conjuntodocsventa.h"
#include "erp/pos/salon.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// FONT_STYLE holds the number of one style, in this order.
constexpr TFuente::Estilo kEstilos[] = {TFuente::kNegrita, TFuente::kCursiva, TFuente::kSubrayado, TFuente::kTachado};

// The number of the last style the font has; NULL without any.
SqlParam EstiloFuente(const TFuente& f) {
  // The column has room for one style, so the search runs from the highest number down and stops
  // at the first match. A font with bold (0) and underline (2) is stored as 2 and comes back as
  // underline alone.
  for (int i = 3; i >= 0; --i)
    if (f.Tiene(kEstilos[i])) return SqlParam("FONT_STYLE", int32_t(i));
  return SqlParam("FONT_STYLE", SqlNull);
}

// The code of a prefix and number: two digits at least.
std::string CodigoDe(const std::string& prefijo, int32_t n) { return prefijo + Format("%.2d", n); }

// The row with its salon's name and image.
constexpr std::string_view kConsulta[] = {
    "SELECT L.LOCALIZADOR_, L.CODIMAGEN_ AS IMAGENLOC, L.TIPO, L.SALON, L.TARIFA,\t"
    "L.NCOMENSALES, L.PIXELS_LEFT, L.PIXELS_TOP, L.PIXELS_WIDTH, L.PIXELS_HEIGHT, ",
    "L.DESCLOC, L.FONT_NAME, L.FONT_COLOR, L.FONT_SIZE, L.FONT_STYLE, L.LOCVISIBLE, L.LOCANGLE, S.NOMBRE AS "
    "NOMBRESALON, S.CODIMAGEN_ AS IMAGENSALON, i.imagen",
    "FROM LOCALIZADOR L LEFT OUTER JOIN SALON S ON L.SALON=S.SALON_",
    "LEFT OUTER JOIN IMAGENES_SALON I ON I.CODIMAGEN_=L.CODIMAGEN_", "WHERE L.LOCALIZADOR_ = :LOCALIZADOR_"};
constexpr std::string_view kBaja[] = {"DELETE FROM LOCALIZADOR WHERE localizador_ = :localizador_"};

}  // namespace

const TColumnas<TLocalizador>& TLocalizador::Columnas() {
  using namespace columnas;
  // Code and kind go without kLimpiar, which is why a reset keeps them. CODIMAGEN_ goes without
  // kLeer because the look-up returns that column under the alias IMAGENLOC, which CargarDeDataSet
  // reads itself.
  constexpr unsigned kPosicion = kLeer | kGrabar | kLimpiar;
  // The columns bound by hand (salon, font, visibility) are named too, so
  // that the table stays the whole column list of the statements.
  static const TColumnas<TLocalizador> columnas{{"LOCALIZADOR_", &TLocalizador::codigo_, kLeer | kGrabar | kClave},
                                                {"CODIMAGEN_", &TLocalizador::codImagen_, kGrabar | kLimpiar},
                                                {"TIPO", &TLocalizador::tipo_, kLeer | kGrabar},
                                                {"DESCLOC", &TLocalizador::descripcion_, kPosicion},
                                                {"SALON"},
                                                {"TARIFA", &TLocalizador::tarifa_, kPosicion, "1"},
                                                {"NCOMENSALES", &TLocalizador::nComensales_, kPosicion},
                                                {"PIXELS_LEFT", &TLocalizador::left_, kPosicion},
                                                {"PIXELS_TOP", &TLocalizador::top_, kPosicion},
                                                {"PIXELS_WIDTH", &TLocalizador::width_, kPosicion},
                                                {"PIXELS_HEIGHT", &TLocalizador::height_, kPosicion},
                                                {"FONT_NAME"},
                                                {"FONT_COLOR"},
                                                {"FONT_SIZE"},
                                                {"FONT_STYLE"},
                                                {"LOCVISIBLE"},
                                                {"LOCANGLE", &TLocalizador::angulo_, kPosicion}};
  return columnas;
}

// The insert and update texts stay empty because those statements come from the column table; only
// the look-up and the delete are written out. The document list is created here and never
// replaced, so GetDocumentos can dereference it at any time.
TLocalizador::TLocalizador()
    : TMaestroCodigo(&TLocalizador::codigo_, &TLocalizador::descripcion_,
                     {"LOCALIZADOR",
                      "LOCALIZADOR_",
                      "Localizador",
                      "LOCAL",
                      3,
                      {.consulta = kConsulta, .baja = kBaja, .alta = {}, .cambio = {}}}),
      documentos_(std::make_unique<TConjuntoDocsVenta>()) {}

const TColumnasBase* TLocalizador::TablaColumnas() const { return &Columnas(); }

// Defined here, where TConjuntoDocsVenta is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TLocalizador::~TLocalizador() = default;

void TLocalizador::Vaciar() {
  Columnas().Limpiar(*this);
  documentos_->Limpiar();
  fuente_ = TFuente::DeTexto();
  imagen_ = TPicture();
}

void TLocalizador::Limpiar() {
  Vaciar();
  visible_ = true;
  // Only the link is dropped; the salon belongs to the caller.
  salon_ = nullptr;
  MarcarNuevo();
}

void TLocalizador::VaciarParaVenta() {
  // The column table's reset skips the kind, so it has to be emptied by hand.
  tipo_.clear();
  Vaciar();
}

void TLocalizador::SetRectangulo(int32_t left, int32_t top, int32_t width, int32_t height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

Variant TLocalizador::SiguienteCodigoLibre(TIBQuery& query) {
  query.Close();
  const std::string prefijo = tipo_ == "BARRA" ? "B" : tipo_ == "MESA" ? "M" : "";
  if (prefijo.empty()) return Variant(std::string());
  // Stored codes are the prefix and two digits; past 99 none is stored.
  constexpr int32_t kUltimoGuardado = 99;
  // Each round starts one past the last candidate, so the loop moves forward and ends once the
  // salon lacks the code. With M01 and M02 stored and an unsaved M03 on the salon, the first round
  // gives 3, the salon holds it, and the second searches from 4. From 100 on no query is run and
  // only the salon is asked.
  int32_t n = 0;
  do {
    const int32_t desde = n + 1;
    n = desde > kUltimoGuardado
            ? desde
            : PrimerCodigoLibre(query,
                                {"SELECT CAST(SUBSTRING(LOCALIZADOR_ FROM 2 FOR 2) AS INTEGER)", "FROM LOCALIZADOR",
                                 "WHERE LOCALIZADOR_ LIKE :CODPREFIXLIKE AND CHAR_LENGTH(LOCALIZADOR_)=3 AND "
                                 "SUBSTRING(LOCALIZADOR_ FROM 2 FOR 2) SIMILAR TO '[0-9]*'",
                                 "AND SUBSTRING(LOCALIZADOR_ FROM 2 FOR 2) >= :DESDE", "ORDER BY 1 ASC"},
                                {{"CODPREFIXLIKE", prefijo + "%"}, {"DESDE", Format("%.2d", desde)}},
                                kUltimoGuardado + 1, desde);
    // A position already placed on the salon holds its code before it is
    // stored.
  } while (salon_ && salon_->TieneCodigo(CodigoDe(prefijo, n)));
  return Variant(CodigoDe(prefijo, n));
}

void TLocalizador::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  ReadIfPresent(ds, "IMAGENLOC", codImagen_);
  ReadIfPresent(ds, "FONT_NAME", fuente_.Nombre);
  ReadIfPresent(ds, "FONT_COLOR", fuente_.Color);
  int32_t v = 0;
  if (ReadIfPresent(ds, "FONT_SIZE", v)) fuente_.Tamano = int16_t(v);
  if (const TField* estilo = ds.FindField("FONT_STYLE")) {
    // Exactly the style of that number; NULL (a font without style) or any
    // other number gives none.
    const int32_t i = estilo->IsNull() ? -1 : estilo->AsInteger();
    fuente_.Estilos = i >= 0 && i <= 3 ? kEstilos[i] : 0;
  }
  if (ReadIfPresent(ds, "LOCVISIBLE", v)) visible_ = v != 0;
  // The values go into the caller's own salon object, so anything else that points to it sees them
  // too.
  if (salon_) {
    ReadIfPresent(ds, "SALON", salon_->Codigo);
    ReadIfPresent(ds, "NOMBRESALON", salon_->Nombre);
    ReadIfPresent(ds, "IMAGENSALON", salon_->CodImagen);
  }
  MarcarLeido();
}

bool TLocalizador::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM LOCALIZADOR WHERE localizador_ = :localizador_"}, {{"localizador_", codigo_}});
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

void TLocalizador::EnlazarAparte(TIBSQL& sql, bool alta) const {
  // An insert writes the code of whichever salon is attached, even 0, while an update writes NULL
  // for a code of 0 or less. The flag also guards the dereference in the next line when no salon
  // is attached.
  const bool conSalon = salon_ && (alta || salon_->Codigo > 0);
  BindParams(sql, {SqlNullIf(!conSalon, "SALON", conSalon ? salon_->Codigo : 0),
                   {"FONT_NAME", fuente_.Nombre},
                   {"FONT_COLOR", fuente_.Color},
                   {"FONT_SIZE", int32_t(fuente_.Tamano)},
                   EstiloFuente(fuente_),
                   {"LOCVISIBLE", int32_t(visible_ ? 1 : 0)}});
  if (alta) BindParams(sql, {{"LOCALIZADOR_", UpperCase(codigo_)}});
}

int TLocalizador::Eliminar(TIBSQL& sql) {
  const int filas = TMaestroCodigo::Eliminar(sql);
  MarcarLeido();
  return filas;
}

int TLocalizador::Actualizar(TIBSQL& sql) {
  // A database error leaves from this call, so the object is marked as read only after the
  // statement has run, whatever number of rows it touched.
  const int filas = TMaestroCodigo::Actualizar(sql);
  MarcarLeido();
  return filas;
}

std::string TLocalizador::GetDescripcion() const { return descripcion_.empty() ? codigo_ : descripcion_; }

std::string TLocalizador::GetDescripcionCorta() const { return std::to_string(codImagen_); }
