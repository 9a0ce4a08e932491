// Booking site: the fixed choices of the guest and payment forms and the
// geography lists. Nothing here writes. A list that cannot be read answers
// an error reply naming it ("Error leyendo ..."), never the database's text.
#include "api/booking_listas.h"

#include <vector>

#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/textlines.h"
#include "foundation/geografia.h"
#include "foundation/listageografica.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace booking {
namespace {

// The identity documents every hotel database knows, then the two that only
// the business-object generation records.
const char* const kDocumentos[] = {
    "NIF - D",
    "CIF",
    "Permiso de conducir - C",
    "Pasaporte - P",
    "Carta o documento de identidad - I",
    "Permiso de residencia espa\xC3\xB1ol - N",
    "Permiso de residencia de un pa\xC3\xADs de la UE - X",
};
const char* const kDocumentosObjetos[] = {
    "Otro documento probatorio",
    "No censado",
};

// Both card methods walk this one array, so the text list and its JSON twin hold the same names in
// the same order.
const char* const kTarjetas[] = {"4B", "American Express", "Master Card", "Visa"};

// Calls f on each document in form order: the seven common ones, then the two extra ones for
// BusinessObjects, which makes nine. The text and the JSON method both go through here, so the
// generation rule is kept in one place.
template <class F>
void ForEachDocumento(SchemaGeneration generation, F&& f) {
  for (const char* d : kDocumentos) f(d);
  if (generation == SchemaGeneration::BusinessObjects)
    for (const char* d : kDocumentosObjetos) f(d);
}

// The fixed lists read no database: their frame opens no connection.
constexpr const char* kErrorLista = "Error leyendo la lista ";

// "<code>--<name>" per row, in the ANSI code page.
std::unique_ptr<TStringList> LineasCodigoNombre(const std::vector<TFilaGeografica>& filas) {
  // The country a row may carry is dropped here: code "28" with name "Madrid" gives "28--Madrid".
  // No rows give an empty list, not a null one.
  auto lista = std::make_unique<TStringList>();
  for (const TFilaGeografica& f : filas) lista->Add(JoinLine({f.codigo, f.nombre}));
  return lista;
}

// Loads the countries through their business objects. The collection works on the caller's query,
// so SetQuery has to come before Cargar. The code is a number here and is written in plain decimal
// digits, without padding.
std::unique_ptr<TStringList> PaisesDeObjetos(TIBQuery& q) {
  TConjuntoPaises paises;
  paises.SetQuery(&q);
  paises.Cargar();
  auto lista = std::make_unique<TStringList>();
  for (int32_t i = 0; i < paises.GetNumElementos(); ++i) {
    // The reference is used only while the collection is alive; the joined line is what outlives
    // it.
    const TPais& p = *paises.GetElemento(i);
    lista->Add(JoinLine({std::to_string(p.GetCodigo()), p.GetNombre()}));
  }
  return lista;
}

// {"<lista>":[{"<codigo>":..,"<nombre>":..[,"<pais>":..]},...]}: the country
// only under a name.
std::string JsonFilas(const std::vector<TFilaGeografica>& filas, const char* lista, const char* codigo,
                      const char* nombre, const char* pais = nullptr) {
  // With no rows the answer still has its key, as in {"PROVINCIAS":[]}.
  JsonText j;
  j.BeginObject().Key(lista).BeginArray();
  for (const TFilaGeografica& f : filas) {
    j.BeginObject().Member(codigo, f.codigo).Member(nombre, f.nombre);
    // With a null name the country key is left out altogether, not sent empty.
    if (pais) j.Member(pais, f.pais);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

constexpr const char* kErrorPaises = "Error leyendo los pa\xC3\xADses";
constexpr const char* kErrorProvincias = "Error leyendo las provincias";
// The literal is cut in two because a hex escape takes every hex digit that follows it: the "a" of
// "as" would be read as part of \xAD. In the countries' text the next letter is "s", no hex digit,
// so it needs no cut.
constexpr const char* kErrorAutonomias = "Error leyendo las autonom\xC3\xAD"
                                         "as";

// The countries, "<code>--<name>", in the frame of `metodo`.
std::unique_ptr<TStringList> Paises(api::CallContext& llamada, const char* metodo) {
  // The public method passes its own name, since __func__ in this helper would give the frame
  // "Paises" for both of them.
  return api::Leer(llamada, api::MarcoLectura(metodo, kErrorPaises), [](api::Trabajo& t) {
    TConexionLlamada& con = t.Propia();
    // The older generation reads plain rows with QueryGeneral, the other loads the objects with
    // Query. Both branches must give the same "--" lines, because GetPaisesJSON builds its objects
    // from them.
    if (CurrentGeneration(t.Svc()) == SchemaGeneration::Older)
      return LineasCodigoNombre(LeerFilasPaises(con.QueryGeneral));
    return PaisesDeObjetos(con.Query);
  });
}

}  // namespace

std::unique_ptr<TStringList> GetTiposDocumentosIdentidad(api::CallContext& llamada) {
  return api::Leer(llamada, api::Marco{.metodo = __func__, .textoError = kErrorLista}, [](api::Trabajo& t) {
    auto lista = std::make_unique<TStringList>();
    ForEachDocumento(CurrentGeneration(t.Svc()), [&](const char* d) { lista->Add(d); });
    return lista;
  });
}

std::string GetTiposDocumentosIdentidadJSON(api::CallContext& llamada) {
  return api::Leer(llamada, api::Marco{.metodo = __func__, .textoError = kErrorLista}, [](api::Trabajo& t) {
    JsonText j;
    j.BeginObject().Key("TIPOS_DOCUMENTO_IDENTIDAD").BeginArray();
    // Each document becomes an object with a single key, so the array holds objects and not bare
    // strings.
    ForEachDocumento(CurrentGeneration(t.Svc()),
                     [&](const char* d) { j.BeginObject().Member("TIPO_DOCUMENTO_IDENTIDAD", d).EndObject(); });
    j.EndArray().EndObject();
    return j.Text();
  });
}

std::unique_ptr<TStringList> GetTiposTarjeta(api::CallContext& llamada) {
  // The cards do not depend on the schema generation, so the frame's work object goes unused.
  return api::Leer(llamada, api::Marco{.metodo = __func__, .textoError = kErrorLista}, [](api::Trabajo&) {
    auto lista = std::make_unique<TStringList>();
    for (const char* t : kTarjetas) lista->Add(t);
    return lista;
  });
}

std::string GetTiposTarjetaJSON(api::CallContext& llamada) {
  return api::Leer(llamada, api::Marco{.metodo = __func__, .textoError = kErrorLista}, [](api::Trabajo&) {
    JsonText j;
    j.BeginObject().Key("TIPOS_TARJETA").BeginArray();
    for (const char* t : kTarjetas) j.BeginObject().Member("TIPO_TARJETA", t).EndObject();
    j.EndArray().EndObject();
    return j.Text();
  });
}

std::unique_ptr<TStringList> GetPaises(api::CallContext& llamada) { return Paises(llamada, __func__); }

std::string GetPaisesJSON(api::CallContext& llamada) {
  // The JSON is made from the text lines, the two keys naming the fields in line order, so a
  // change to the line format reaches this method too. The frame covers the read only; the
  // conversion runs after it has returned. The temporary list lives until the call ends.
  return JsonListOfLines("PAISES", *Paises(llamada, __func__), {"CODIGO_PAIS", "NOMBRE_PAIS"});
}

std::unique_ptr<TStringList> GetProvincias(api::CallContext& llamada) {
  // Unlike the countries, provinces are read the same way in both generations.
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorProvincias),
                   [](api::Trabajo& t) { return LineasCodigoNombre(LeerFilasProvincias(t.Propia().QueryGeneral)); });
}

std::string GetProvinciasJSON(api::CallContext& llamada) {
  // Built from the rows and not from the text lines, as the countries are, because the province's
  // country is missing from those lines.
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorProvincias), [](api::Trabajo& t) {
    return JsonFilas(LeerFilasProvincias(t.Propia().QueryGeneral), "PROVINCIAS", "CODIGO_PROVINCIA", "NOMBRE_PROVINCIA",
                     "PAIS_");
  });
}

std::unique_ptr<TStringList> GetAutonomias(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorAutonomias),
                   [](api::Trabajo& t) { return LineasCodigoNombre(LeerFilasAutonomias(t.Propia().QueryGeneral)); });
}

std::string GetAutonomiasJSON(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorAutonomias), [](api::Trabajo& t) {
    // No country key is passed, so each region has just its code and name.
    return JsonFilas(LeerFilasAutonomias(t.Propia().QueryGeneral), "AUTONOMIAS", "CODIGO_AUTONOMIA",
                     "NOMBRE_AUTONOMIA");
  });
}

}  // namespace booking

void booking::RegisterBookingListas(api::ClaseServidor& cls) {
  // Each list is registered in its text and its JSON form; a new method has to be added to this
  // chain as well as to the header.
  cls.Method(API_METODO(booking::GetTiposDocumentosIdentidad))
      .Method(API_METODO(booking::GetTiposDocumentosIdentidadJSON))
      .Method(API_METODO(booking::GetTiposTarjeta))
      .Method(API_METODO(booking::GetTiposTarjetaJSON))
      .Method(API_METODO(booking::GetPaises))
      .Method(API_METODO(booking::GetPaisesJSON))
      .Method(API_METODO(booking::GetProvincias))
      .Method(API_METODO(booking::GetProvinciasJSON))
      .Method(API_METODO(booking::GetAutonomias))
      .Method(API_METODO(booking::GetAutonomiasJSON));
}
