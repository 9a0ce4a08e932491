// Booking site: the terms of one rate (advance discount, limits, validity,
// weekdays, room types and boards, refund, cancellation and deposit), as 18
// text lines or as escaped JSON. Both fill the session's current rate first:
// the older generation loads the whole rate; the newer one copies the seven
// fields a rate object has, the others staying as the session holds them.
// Nothing is caught here: a rate code that is no integer (older generation)
// or a database error leaves the call.
#include <memory>
#include <string>
#include <vector>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "hotel/tarifacorvana.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

namespace {

std::string Juntar(const std::vector<std::string>& lista, std::string_view separador) {
  std::string texto;
  for (const std::string& v : lista) {
    if (!texto.empty()) texto += separador;
    texto += v;
  }
  return texto;
}

}  // namespace

void TCorvanaSvc::CargarTarifaDatos(TConexionLlamada& con, const std::string& usTarifa) {
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) {
    CargarTarifa(con, StrToInt(usTarifa));
    return;
  }
  TTarifaCorvana tarifa;
  tarifa.SetCodigo(usTarifa);
  tarifa.Consultar(con.Query);
  TarifaActual& t = tarifaActual_;
  t.Nombre = booking::AnsiLine(tarifa.TARIFAHOTEL);
  t.FechaIni = tarifa.FECHA_ALTA;
  t.FechaFin = tarifa.FECHA_BAJA;
  t.Reembolsable = tarifa.REEMBOLSABLE;
  t.PlazoAnulacion = tarifa.PLAZO_CANCELACION;
  t.ImporteAnulacion = tarifa.IMPORTE_CANCELACION;
  t.Deposito = tarifa.IMPORTE_DEPOSITO;
}

std::unique_ptr<TStringList> TCorvanaSvc::GetDatosTarifa(const std::string& usTarifa) {
  {
    auto con = AbrirConexion();
    CargarTarifaDatos(*con, usTarifa);
  }
  const TarifaActual& t = tarifaActual_;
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
           Juntar(t.TiposHabitacion, booking::kFieldSeparator),
           Juntar(t.Regimenes, booking::kFieldSeparator),
           std::string(t.Reembolsable ? "S" : "N"),
           IntToStr(t.PlazoAnulacion),
           FormatFloat("#0.00", t.ImporteAnulacion),
           FormatFloat("#0.00", t.Deposito),
       })
    lista->Add(booking::AnsiLine(linea));
  return lista;
}

std::string TCorvanaSvc::GetDatosTarifaJSON(const std::string& usTarifa) {
  {
    auto con = AbrirConexion();
    CargarTarifaDatos(*con, usTarifa);
  }
  const TarifaActual& t = tarifaActual_;
  // The site reads this one escaped: non-ASCII as \u, the slash plain.
  booking::JsonText j(booking::JsonText::Form::Escaped);
  j.BeginObject().Key("DATOS_TARIFA").BeginArray().BeginObject();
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
      .Member("TIPOS_HABITACIONES", Juntar(t.TiposHabitacion, booking::kFieldSeparator))
      .Member("REGIMENES", Juntar(t.Regimenes, booking::kFieldSeparator))
      .Member("REEMBOLSABLE", t.Reembolsable ? "S" : "N")
      .Key("PLAZO_CANCELACION")
      .Integer(t.PlazoAnulacion)
      .Member("IMPORTE_CANCELACION", FloatToStr(t.ImporteAnulacion))
      .Member("DEPOSITO", FloatToStr(t.Deposito));
  j.EndObject().EndArray().EndObject();
  return j.Text();
}

void RegisterBookingDatosTarifa(api::ClaseServidor& cls) {
  cls.Method("GetDatosTarifa", &TCorvanaSvc::GetDatosTarifa)
      .Method("GetDatosTarifaJSON", &TCorvanaSvc::GetDatosTarifaJSON);
}
