// Booking site: the terms of one rate, as text lines or escaped JSON, read
// per call into the rate as the booking site sees it.
#include "api/booking_datostarifa.h"

#include <vector>

#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/puerta.h"
#include "api/textlines.h"
#include "hotel/condicionestarifaweb.h"
#include "hotel/tarifacorvana.h"
#include "hotel/v4/preciodetallev4.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace booking {
namespace {

// The separator goes in only once the text holds something, so empty strings at the front leave no
// trace: "", "A", "B" joined with "," give "A,B", while "A", "", "B" give "A,,B". An empty list
// gives "".
std::string Juntar(const std::vector<std::string>& lista, std::string_view separador) {
  std::string texto;
  for (const std::string& v : lista) {
    if (!texto.empty()) texto += separador;
    texto += v;
  }
  return texto;
}

// The older generation's whole rate, or the seven fields of a newer rate object.
TCondicionesTarifaWeb Condiciones(api::Trabajo& t, const std::string& usTarifa) {
  TConexionLlamada& con = t.Propia();
  // The integer conversion belongs to this branch alone; the newer generation takes the code as
  // text, so it may hold letters.
  if (CurrentGeneration(t.Svc()) == SchemaGeneration::Older)
    return CargarTarifaV4(con.QueryGeneral, StrToInt(usTarifa));
  api::ComprobarTextos({{"usTarifa", usTarifa, 8}});
  TTarifaCorvana tarifa;
  // The code has to be set before Consultar, which loads the rate into the same object the fields
  // are then copied from.
  tarifa.SetCodigo(usTarifa);
  tarifa.Consultar(con.Query);
  // Fields not copied below keep the struct's defaults, so both output methods can format one type
  // without asking which generation filled it.
  TCondicionesTarifaWeb c;
  c.Nombre = AnsiLine(tarifa.TARIFAHOTEL);
  c.FechaIni = tarifa.FECHA_ALTA;
  c.FechaFin = tarifa.FECHA_BAJA;
  c.Reembolsable = tarifa.REEMBOLSABLE;
  c.PlazoAnulacion = tarifa.PLAZO_CANCELACION;
  c.ImporteAnulacion = tarifa.IMPORTE_CANCELACION;
  c.Deposito = tarifa.IMPORTE_DEPOSITO;
  return c;
}

// The caller passes its own __func__ as metodo, since taken here it would name this helper for
// both methods. The terms come back by value, so the formatting needs neither the connection nor
// the query.
TCondicionesTarifaWeb LeerCondiciones(api::CallContext& llamada, const char* metodo, const std::string& usTarifa) {
  return api::Leer(
      llamada, api::MarcoLectura(metodo, "Error leyendo los datos de la tarifa "),
      [&](api::Trabajo& t) { return Condiciones(t, usTarifa); }, usTarifa);
}

}  // namespace

std::unique_ptr<TStringList> GetDatosTarifa(api::CallContext& llamada, const std::string& usTarifa) {
  const TCondicionesTarifaWeb t = LeerCondiciones(llamada, __func__, usTarifa);
  auto lista = std::make_unique<TStringList>();
  for (const std::string& linea : {
           IntToStr(t.DiasAntelacionDto),
           FormatFloat("#0.00", t.DtoAntelacion),
           IntToStr(t.DiasAntelacion),
           IntToStr(t.MinNoches),
           IntToStr(t.MaxNoches),
           IntToStr(t.MinNinos),
           IntToStr(t.MaxNinos),
           IntToStr(t.MinAdultos),
           IntToStr(t.MaxAdultos),
           FormatDateTime("yyyy-mm-dd", t.FechaIni),
           FormatDateTime("yyyy-mm-dd", t.FechaFin),
           Juntar(t.DiasSemana, ""),
           Juntar(t.TiposHabitacion, kFieldSeparator),
           Juntar(t.Regimenes, kFieldSeparator),
           std::string(t.Reembolsable ? "S" : "N"),
           IntToStr(t.PlazoAnulacion),
           FormatFloat("#0.00", t.ImporteAnulacion),
           FormatFloat("#0.00", t.Deposito),
       })
    lista->Add(AnsiLine(linea));
  return lista;
}

std::string GetDatosTarifaJSON(api::CallContext& llamada, const std::string& usTarifa) {
  const TCondicionesTarifaWeb t = LeerCondiciones(llamada, __func__, usTarifa);
  // The site reads this one escaped: non-ASCII as \u, the slash plain.
  JsonText j(JsonText::Form::Escaped);
  j.BeginObject().Key("DATOS_TARIFA").BeginArray().BeginObject();
  // TARIFA_ echoes the code as the caller sent it. Numbers go out as strings, except
  // PLAZO_CANCELACION, which is a JSON number. Amounts are not padded to two decimals as in the
  // text lines: 12 is sent as "12". An end date whose value is 0 or less becomes "".
  j.Member("TARIFA_", usTarifa)
      .Member("NOMBRE_TARIFA", t.Nombre)
      .Member("DIAS_ANTELACION_DTO", IntToStr(t.DiasAntelacionDto))
      .Member("DTO_ANTELACION", FloatToStr(t.DtoAntelacion))
      .Member("DIAS_ANTELACION_RESERVA", IntToStr(t.DiasAntelacion))
      .Member("MINIMO_NOCHES", IntToStr(t.MinNoches))
      .Member("MAXIMO_NOCHES", IntToStr(t.MaxNoches))
      .Member("MINIMO_NINOS", IntToStr(t.MinNinos))
      .Member("MAXIMO_NINOS", IntToStr(t.MaxNinos))
      .Member("MINIMO_ADULTOS", IntToStr(t.MinAdultos))
      .Member("MAXIMO_ADULTOS", IntToStr(t.MaxAdultos))
      .Member("INICIO_VIGENCIA", DateTimeToStr(t.FechaIni))
      .Member("FIN_VIGENCIA", t.FechaFin.Val > 0 ? DateTimeToStr(t.FechaFin) : std::string())
      .Member("DIAS_SEMANA", Juntar(t.DiasSemana, ""))
      .Member("TIPOS_HABITACIONES", Juntar(t.TiposHabitacion, kFieldSeparator))
      .Member("REGIMENES", Juntar(t.Regimenes, kFieldSeparator))
      .Member("REEMBOLSABLE", t.Reembolsable ? "S" : "N")
      .Key("PLAZO_CANCELACION")
      .Integer(t.PlazoAnulacion)
      .Member("IMPORTE_CANCELACION", FloatToStr(t.ImporteAnulacion))
      .Member("DEPOSITO", FloatToStr(t.Deposito));
  j.EndObject().EndArray().EndObject();
  return j.Text();
}

}  // namespace booking

// Defined after the namespace closes, so the booking:: prefix is what ties it to the header's
// declaration; without it this would be a separate global function.
void booking::RegisterBookingDatosTarifa(api::ClaseServidor& cls) {
  cls.Method(API_METODO(booking::GetDatosTarifa)).Method(API_METODO(booking::GetDatosTarifaJSON));
}
