// Booking site: the fixed choices of the guest and payment forms (identity
// documents, card types) and the geography lists (countries, provinces,
// autonomous regions). Nothing here writes; database errors leave the call
// and become the REST layer's error reply.
#include <memory>
#include <string>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/geografia.h"
#include "platform/db/statement.h"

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

const char* const kTarjetas[] = {"4B", "American Express", "Master Card", "Visa"};

template <class F>
void ForEachDocumento(booking::SchemaGeneration generation, F&& f) {
  for (const char* d : kDocumentos) f(d);
  if (generation == booking::SchemaGeneration::BusinessObjects)
    for (const char* d : kDocumentosObjetos) f(d);
}

// "<code>--<name>" per row of a two-column SELECT, in the ANSI code page.
std::unique_ptr<TStringList> LineasCodigoNombre(TIBQuery& q, const char* select, const char* orderBy,
                                                const char* colCodigo, const char* colNombre) {
  auto lista = std::make_unique<TStringList>();
  OpenSQL(q, {select, orderBy});
  while (!q.Eof()) {
    lista->Add(booking::JoinLine({q.FieldByName(colCodigo).AsString(), q.FieldByName(colNombre).AsString()}));
    q.Next();
  }
  q.Close();
  return lista;
}

}  // namespace

std::unique_ptr<TStringList> TCorvanaSvc::GetTiposDocumentosIdentidad() {
  auto lista = std::make_unique<TStringList>();
  ForEachDocumento(booking::CurrentGeneration(contexto_), [&](const char* d) { lista->Add(d); });
  return lista;
}

std::string TCorvanaSvc::GetTiposDocumentosIdentidadJSON() {
  booking::JsonText j;
  j.BeginObject().Key("TIPOS_DOCUMENTO_IDENTIDAD").BeginArray();
  ForEachDocumento(booking::CurrentGeneration(contexto_),
                   [&](const char* d) { j.BeginObject().Member("TIPO_DOCUMENTO_IDENTIDAD", d).EndObject(); });
  j.EndArray().EndObject();
  return j.Text();
}

std::unique_ptr<TStringList> TCorvanaSvc::GetTiposTarjeta() {
  auto lista = std::make_unique<TStringList>();
  for (const char* t : kTarjetas) lista->Add(t);
  return lista;
}

std::string TCorvanaSvc::GetTiposTarjetaJSON() {
  booking::JsonText j;
  j.BeginObject().Key("TIPOS_TARJETA").BeginArray();
  for (const char* t : kTarjetas) j.BeginObject().Member("TIPO_TARJETA", t).EndObject();
  j.EndArray().EndObject();
  return j.Text();
}

std::unique_ptr<TStringList> TCorvanaSvc::GetPaises() {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) return GetPaisesV4(*con);
  return GetPaisesV5(*con);
}

std::unique_ptr<TStringList> TCorvanaSvc::GetPaisesV4(TConexionLlamada& con) {
  return LineasCodigoNombre(con.QueryGeneral, "SELECT PAIS_, PAIS FROM PAIS", "ORDER BY PAIS_ ASC;", "PAIS_",
                            "PAIS");
}

std::unique_ptr<TStringList> TCorvanaSvc::GetPaisesV5(TConexionLlamada& con) {
  TConjuntoPaises paises;
  paises.SetQuery(&con.Query);
  paises.Cargar();
  auto lista = std::make_unique<TStringList>();
  for (int32_t i = 0; i < paises.GetNumElementos(); ++i) {
    const TPais& p = *paises.GetElemento(i);
    lista->Add(booking::JoinLine({std::to_string(p.GetCodigo()), p.GetNombre()}));
  }
  return lista;
}

std::string TCorvanaSvc::GetPaisesJSON() {
  return booking::JsonListOfLines("PAISES", *GetPaises(), {"CODIGO_PAIS", "NOMBRE_PAIS"});
}

std::unique_ptr<TStringList> TCorvanaSvc::GetProvincias() {
  auto con = AbrirConexion();
  return LineasCodigoNombre(con->QueryGeneral, "SELECT PROVINCIA_, PROVINCIA FROM PROVINCIA",
                            "ORDER BY PROVINCIA_ ASC;", "PROVINCIA_", "PROVINCIA");
}

std::string TCorvanaSvc::GetProvinciasJSON() {
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  OpenSQL(q, {"SELECT PROVINCIA_, PROVINCIA,PAIS_ FROM PROVINCIA", "ORDER BY PROVINCIA_ ASC;"});
  booking::JsonText j;
  j.BeginObject().Key("PROVINCIAS").BeginArray();
  while (!q.Eof()) {
    j.BeginObject()
        .Member("CODIGO_PROVINCIA", q.FieldByName("PROVINCIA_").AsString())
        .Member("NOMBRE_PROVINCIA", q.FieldByName("PROVINCIA").AsString())
        .Member("PAIS_", q.FieldByName("PAIS_").AsString())
        .EndObject();
    q.Next();
  }
  q.Close();
  j.EndArray().EndObject();
  return j.Text();
}

std::unique_ptr<TStringList> TCorvanaSvc::GetAutonomias() {
  auto con = AbrirConexion();
  return LineasCodigoNombre(con->QueryGeneral, "SELECT AUTONOMIA_, AUTONOMIA FROM AUTONOMIA",
                            "ORDER BY AUTONOMIA_ ASC;", "AUTONOMIA_", "AUTONOMIA");
}

std::string TCorvanaSvc::GetAutonomiasJSON() {
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  OpenSQL(q, {"SELECT AUTONOMIA_, AUTONOMIA FROM AUTONOMIA", "ORDER BY AUTONOMIA_ ASC;"});
  booking::JsonText j;
  j.BeginObject().Key("AUTONOMIAS").BeginArray();
  while (!q.Eof()) {
    j.BeginObject()
        .Member("CODIGO_AUTONOMIA", q.FieldByName("AUTONOMIA_").AsString())
        .Member("NOMBRE_AUTONOMIA", q.FieldByName("AUTONOMIA").AsString())
        .EndObject();
    q.Next();
  }
  q.Close();
  j.EndArray().EndObject();
  return j.Text();
}
