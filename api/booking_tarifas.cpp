// Booking site: the catalogues its selectors are filled from. The boards with
// their meals, the rates offered on the web, and the extras a guest may add
// to a room (with the price of one article, which the stay prices use).
// Nothing here writes. The lists and their JSON twins let database errors
// leave the call; the extras and the article price log theirs and go on.
#include <initializer_list>
#include <memory>
#include <string>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/configalmacen.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/servicelog.h"

namespace {

// Whether the hotel's sale prices already include VAT, as the settings store
// loaded it (its default, true, when no store is bound).
bool IvaIncluidoEnPrecios(TSvcContext& contexto) {
  const TConfigAlmacen* config = contexto.GetConfigAlmacen();
  return config == nullptr || config->IvaIncPrecios;
}

// An article's sale price as the booking site shows it: with VAT added and
// rounded to cents when prices are stored without it.
double PrecioConIva(double precio, double iva, bool ivaIncluido) {
  if (ivaIncluido || iva <= 0) return precio;
  return Redondear(2, precio * (iva / 100 + 1));
}

const char* Comida(bool incluida) { return incluida ? "S" : "N"; }

// One line per row of the statement: the text forms of the columns, in this
// order (a NULL gives an empty field).
std::unique_ptr<TStringList> LineasDeFilas(TIBQuery& q, SqlLines sql, std::initializer_list<const char*> columnas) {
  OpenSQL(q, sql);
  auto lista = std::make_unique<TStringList>();
  for (; !q.Eof(); q.Next()) {
    std::string linea;
    bool primera = true;
    for (const char* c : columnas) {
      if (!primera) linea += booking::kFieldSeparator;
      linea += q.FieldByName(c).AsString();
      primera = false;
    }
    lista->Add(booking::AnsiLine(linea));
  }
  q.Close();
  return lista;
}

// One line per item of a loaded collection.
template <class Conjunto, class Linea>
std::unique_ptr<TStringList> LineasDe(const Conjunto& conjunto, Linea linea) {
  auto lista = std::make_unique<TStringList>();
  for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i) lista->Add(linea(*conjunto.GetElemento(i)));
  return lista;
}

}  // namespace

// ---- boards -------------------------------------------------------------------

std::unique_ptr<TStringList> TCorvanaSvc::GetRegimenes() {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) return GetRegimenesV4(*con);
  return GetRegimenesV5(*con);
}

// The meal columns as stored ("S", "N", a NULL as an empty field).
std::unique_ptr<TStringList> TCorvanaSvc::GetRegimenesV4(TConexionLlamada& con) {
  return LineasDeFilas(con.QueryGeneral,
                       {"SELECT REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA FROM REGIMEN", "ORDER BY REGIMEN_ ASC;"},
                       {"REGIMEN_", "REGIMEN", "DESAYUNO", "COMIDA", "CENA"});
}

// The board's flags: "S" only for a column holding exactly "S".
std::unique_ptr<TStringList> TCorvanaSvc::GetRegimenesV5(TConexionLlamada& con) {
  TConjuntoRegimenes regimenes;
  regimenes.Cargar(con.Query);
  return LineasDe(regimenes, [](const TRegimen& r) {
    return booking::JoinLine({r.REGIMEN_, r.REGIMEN, Comida(r.DESAYUNO), Comida(r.COMIDA), Comida(r.CENA)});
  });
}

std::string TCorvanaSvc::GetRegimenesJSON() {
  return booking::JsonListOfLines("REGIMENES", *GetRegimenes(),
                                  {"REGIMEN_", "NOMBRE_REGIMEN", "DESAYUNO", "COMIDA", "CENA"});
}

// ---- web rates ------------------------------------------------------------------

std::unique_ptr<TStringList> TCorvanaSvc::GetTarifasWeb() {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) return GetTarifasWebV4(*con);
  return GetTarifasWebV5(*con);
}

// A web rate of the older tables is one marked both advanced and visible on
// the web; its withdrawal date is not looked at.
std::unique_ptr<TStringList> TCorvanaSvc::GetTarifasWebV4(TConexionLlamada& con) {
  return LineasDeFilas(con.QueryGeneral,
                       {"SELECT TARIFA_, TARIFA FROM TARIFA_CORVANA", "WHERE AVANZADA='S' AND VISIBLE_WEB='S'",
                        "ORDER BY TARIFA_ ASC;"},
                       {"TARIFA_", "TARIFA"});
}

// Visible on the web and not withdrawn by today.
std::unique_ptr<TStringList> TCorvanaSvc::GetTarifasWebV5(TConexionLlamada& con) {
  TConjuntoTarifasCorvana tarifas;
  tarifas.CargarWeb(con.Query);
  return LineasDe(tarifas, [](const TTarifaCorvana& t) { return booking::JoinLine({t.TARIFAHOTEL_, t.TARIFAHOTEL}); });
}

std::string TCorvanaSvc::GetTarifasWebJSON() {
  return booking::JsonListOfLines("TARIFAS", *GetTarifasWeb(), {"TARIFA_", "NOMBRE_TARIFA"});
}

// ---- extras and article prices -------------------------------------------------------

void TCorvanaSvc::GetGastosJSON_V5(TConexionLlamada& con, booking::JsonText& j) {
  const bool ivaIncluido = IvaIncluidoEnPrecios(contexto_);
  TIBQuery& q = con.Query;
  j.BeginArray();
  try {
    // Ordered by code so that the site shows the extras the same way each time.
    OpenSQL(q, {"SELECT A.ARTICULO_, I.IVA, A.NOMBRE, A.TARIFA1 FROM ARTICULO A", "LEFT JOIN IVA I ON I.IVA_=A.IVA_",
                "WHERE ART_GASTOHOTEL = 'S' AND ARTWEB=1",
                "AND (FECHABAJA IS NULL OR FECHABAJA>CAST('NOW' AS DATE))", "ORDER BY A.ARTICULO_"});
    for (; !q.Eof(); q.Next()) {
      // The whole row is read before its object is written: a row that fails
      // leaves no half object behind.
      const std::string articulo = q.FieldByName("ARTICULO_").AsString();
      const double iva = q.FieldByName("IVA").AsFloat();
      const std::string nombre = q.FieldByName("NOMBRE").AsString();
      const double tarifa = PrecioConIva(Redondear(2, q.FieldByName("TARIFA1").AsFloat()), iva, ivaIncluido);
      j.BeginObject()
          .Member("ARTICULO_", articulo)
          .Key("IVA")
          .Number(FloatToStr(iva, InvariantFormat()))
          .Member("NOMBRE", nombre)
          .Key("TARIFA1")
          .Number(FloatToStr(tarifa, InvariantFormat()))
          .EndObject();
    }
    q.Close();
  } catch (const Exception& e) {
    // The room types are listed without the extras that could not be read.
    q.Close();
    contexto_.EscribirLog(kLogError, std::string("Error en GetGastosJSON_V5: ") + e.what());
  }
  j.EndArray();
}

double TCorvanaSvc::GetPrecioArticulo(TConexionLlamada& con, const std::string& codigo) {
  double precio = 0;
  TIBQuery& q = con.Query;
  try {
    OpenSQL(q, {"SELECT ARTICULO_, TARIFA1, IVA FROM ARTICULO A", "LEFT JOIN IVA I ON I.IVA_=A.IVA_",
                "WHERE A.ARTICULO_ = :ARTICULO_"},
            {{"ARTICULO_", codigo}});
    if (!q.Eof()) {
      precio = q.FieldByName("TARIFA1").AsFloat();
      precio = PrecioConIva(precio, q.FieldByName("IVA").AsFloat(), IvaIncluidoEnPrecios(contexto_));
    }
    q.Close();
  } catch (const Exception& e) {
    // The extra keeps the price read so far and the stay is still priced.
    q.Close();
    contexto_.EscribirLog(kLogError, "Error en GetPrecioArticulo del art\xC3\xAD" "culo " + codigo + ": " + e.what());
  }
  return precio;
}

void RegisterBookingTarifas(api::ClaseServidor& cls) {
  cls.Method("GetRegimenes", &TCorvanaSvc::GetRegimenes)
      .Method("GetRegimenesJSON", &TCorvanaSvc::GetRegimenesJSON)
      .Method("GetTarifasWeb", &TCorvanaSvc::GetTarifasWeb)
      .Method("GetTarifasWebJSON", &TCorvanaSvc::GetTarifasWebJSON);
}
