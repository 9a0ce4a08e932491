// Invoices of series 1 on the older schema: a provisional booking's invoice
// (a room line per booking line and a line per extra charged) and the invoice
// of a cancellation fee. The business-object schema gets no invoice here: the
// booking is looked up and the answer is empty.
//
// The number, the header, the lines and the commit happen under one lock of
// this process, so two calls never take the same number; another program may
// still take it, and the unique key then refuses the header: the invoice is
// rolled back and written again under the next number, a few times at most.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "api/payment_frame.h"
#include "foundation/svccontext.h"
#include "hotel/reservahotel.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/servicelog.h"

namespace {

const char* const kCuentaVentas = "7000000000";
constexpr int kReintentosNumero = 3;

std::mutex& NumeracionFacturas() {
  static std::mutex mu;
  return mu;
}

// What an invoice takes from its booking row (joined with its customer).
struct DatosReserva {
  int32_t cliente = 0;
  TDateTime entrada = 0;
  TDateTime salida = 0;
  std::string tarjeta;
};

// The booking `codigo` of the provisional table ("SINH") or of the bookings
// with rooms; false when there is none.
bool LeerReserva(TIBQuery& q, bool provisional, int32_t codigo, DatosReserva& d) {
  OpenSQL(q,
          {provisional ? "SELECT * FROM RESERVA_PROVISIONAL R JOIN CLIENTE C ON R.CLIENTE_=C.CLIENTE_ WHERE "
                         "RESERVAPROV_=:RESERVA"
                       : "SELECT * FROM RESERVA_CORVANA R JOIN CLIENTE C ON R.CLIENTE_=C.CLIENTE_ WHERE "
                         "RESERVA_=:RESERVA"},
          {{"RESERVA", codigo}});
  const bool hay = !q.Eof();
  if (hay) {
    d.cliente = q.FieldByName("CLIENTE_").AsInteger();
    d.entrada = q.FieldByName("FECHAIN").AsDateTime();
    d.salida = q.FieldByName("FECHAOUT").AsDateTime();
    d.tarjeta = q.FieldByName("NTARJETA").AsString();
  }
  q.Close();
  return hay;
}

// The header of series 1; `anticipo` only for a booking's invoice.
void InsertarCabecera(TIBSQL& sql, int32_t numero, TDateTime fecha, const DatosReserva& d, int32_t formaPago,
                      int32_t tarifa, double total, double iva, const double* anticipo) {
  const double base = payment::SinIva(total, iva);
  SetSQL(sql, {"INSERT INTO FACTURA_CORVANA ",
               anticipo ? "(SERIE_, FACTURA_, TIPO, FECHA, CLIENTE_, FECHAIN, FECHAOUT, NTARJETA, FORMAPAGO_, "
                          "TARIFA_, BASE, IVA, DTO, "
                        : "(SERIE_, FACTURA_, TIPO, FECHA, CLIENTE_, FECHAIN, FECHAOUT, NTARJETA, FORMAPAGO_, "
                          "TARIFA_, BASE, IVA, DTO, ",
               anticipo ? "IMPORTETOTAL, ANTICIPO, PAGADO, VALIDADO, RECTIFICADA, SERRECTIFICADA, NPERSONAS, "
                          "CRITERIOCAJA)"
                        : "IMPORTETOTAL, PAGADO, VALIDADO, RECTIFICADA, SERRECTIFICADA, NPERSONAS, CRITERIOCAJA)",
               "VALUES ('1', :FACTURA_, 'R', :FECHA, :CLIENTE_, :FECHAIN, :FECHAOUT, :NTARJETA, :FORMAPAGO_, "
               ":TARIFA_, :BASE, :IVA, 0, ",
               anticipo ? ":IMPORTETOTAL, :ANTICIPO, 'N', 'N', 'N', '1', 0, 'N')"
                        : ":IMPORTETOTAL, 'N', 'N', 'N', '1', 0, 'N')"});
  BindParams(sql, {{"FACTURA_", numero},
                   {"FECHA", SqlDate{fecha}},
                   {"CLIENTE_", d.cliente},
                   {"FECHAIN", SqlDate{d.entrada}},
                   {"FECHAOUT", SqlDate{d.salida}},
                   {"NTARJETA", d.tarjeta},
                   {"FORMAPAGO_", formaPago},
                   {"TARIFA_", tarifa},
                   {"BASE", base},
                   {"IVA", total - base},
                   {"IMPORTETOTAL", total}});
  if (anticipo) BindParams(sql, {{"ANTICIPO", *anticipo}});
  ExecSQL(sql);
}

// One invoice line of a booking's invoice; a room line names its booking line.
struct LineaFactura {
  std::string concepto;
  int32_t unidades = 0;
  double precio = 0;  // without VAT
  int32_t reserva = 0;
  int32_t detalle = 0;
  bool deHabitacion = false;
};

void InsertarLinea(TIBSQL& sql, int32_t numero, int32_t linea, const LineaFactura& l, double iva) {
  SetSQL(sql, {"INSERT INTO LINEAFACTURA_CORVANA ",
               "(LINEAF_, SERIE_, FACTURA_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL, CC, RESERVAPROV_, "
               "NUMDETALLE_)",
               "VALUES (:LINEAF_, '1', :FACTURA_, :CONCEPTO, :UNIDADES, :PRECIO, :IVA, 0, :SUBTOTAL, :CC, "
               ":RESERVAPROV_, :NUMDETALLE_)"});
  BindParams(sql, {{"LINEAF_", linea},
                   {"FACTURA_", numero},
                   {"CONCEPTO", l.concepto},
                   {"UNIDADES", l.unidades},
                   {"PRECIO", l.precio},
                   {"IVA", iva},
                   {"SUBTOTAL", l.unidades * l.precio},
                   {"CC", kCuentaVentas}});
  if (l.deHabitacion)
    BindParams(sql, {{"RESERVAPROV_", l.reserva}, {"NUMDETALLE_", l.detalle}});
  else
    BindParams(sql, {{"RESERVAPROV_", SqlNull}, {"NUMDETALLE_", SqlNull}});
  ExecSQL(sql);
}

// The extras a booking line may charge, in the order they are invoiced.
struct Extra {
  const char* indicador;
  const char* concepto;
  const char* precio;
};
const Extra kExtras[] = {
    {"SUPLETORIO", "Supletorio", "PR_SUPLETORIO"},   {"USOINDIVIDUAL", "Uso Individual", "PR_USOIND"},
    {"CUNA", "Cuna", "PR_CUNA"},                     {"MASCOTA", "Mascota", "PR_MASCOTA"},
    {"TERCERHUESPED", "3º Huésped", "PR_3H"},        {"CUARTOHUESPED", "4º Huésped", "PR_4H"},
};

// Runs `escribir(numero)` under the numbering lock: number, writes, commit.
// A number another program took meanwhile is rolled back and the invoice
// written again, up to kReintentosNumero times more.
template <class Escribir>
int32_t ConNumeroFactura(TConexionLlamada& con, const std::function<int32_t()>& siguiente, Escribir&& escribir) {
  std::lock_guard lock(NumeracionFacturas());
  for (int intento = 0;; ++intento) {
    try {
      const int32_t numero = siguiente();
      escribir(numero);
      con.Transaccion().Commit();
      return numero;
    } catch (const EIBError& e) {
      if (!e.IsKeyOrLockConflict() || intento >= kReintentosNumero) throw;
      con.Transaccion().Rollback();
    }
  }
}

// The start both invoicing methods share: the access check and the call's log
// line (naming the booking in `referencia`), and on the business-object
// schema the booking's look-up by its locator, with no invoice. False when the
// call ends there, with its answer in `respuesta`.
bool Comenzar(TCorvanaSvc& svc, TSvcContext& contexto, const char* metodo, int codigo, const std::string& tipo,
              const std::string& localizador, const char* error, std::string& referencia, std::string& respuesta) {
  const bool older = booking::CurrentGeneration(contexto) == booking::SchemaGeneration::Older;
  referencia = older ? tipo + " " + std::to_string(codigo) : localizador;
  if (!payment::AccesoPermitido(contexto, metodo, referencia)) {
    respuesta = error;
    return false;
  }
  if (older) return true;
  auto con = svc.AbrirConexion();
  TReservaHotel reserva;
  reserva.SetLocalizador(localizador);
  reserva.CargarPorLocalizador(con->QueryGeneral);
  respuesta.clear();
  return false;
}

}  // namespace

int32_t TCorvanaSvc::SiguienteNumeroFactura(TConexionLlamada& con) {
  TIBQuery& q = con.QueryGeneral;
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME = 'CodigoInicialS1'"});
  const int32_t inicial = q.Eof() ? 0 : StrToInt(Trim(q.FieldByName("OPTIONVALUE").AsString()));
  OpenSQL(q, {"SELECT MAX(FACTURA_) AS NUMFAC FROM FACTURA_CORVANA WHERE SERIE_='1'"});
  const int32_t mayor = q.Eof() ? 0 : q.FieldByName("NUMFAC").AsInteger();
  q.Close();
  return mayor < inicial ? inicial : mayor + 1;
}

std::string TCorvanaSvc::Facturar(int CodReserva, const std::string& TipoRes, TDateTime FechaFactura,
                                  const std::string& CodTarifa, int FormaPago, double ImporteTotal, double deposito,
                                  const std::string& usLocalizador) {
  const char* const kError = "ERROR. NO SE PUDO FACTURAR LA RESERVA";
  std::string referencia, respuesta;
  if (!Comenzar(*this, contexto_, "Facturar", CodReserva, TipoRes, usLocalizador, kError, referencia, respuesta))
    return respuesta;
  if (TipoRes != "SINH") return "ERROR. ESTA RESERVA NO SE PUEDE FACTURAR POR ESTE MEDIO";
  const int32_t tarifa = StrToInt(CodTarifa);  // before anything is written

  auto con = AbrirConexion();
  try {
    DatosReserva datos;
    if (!LeerReserva(con->QueryGeneral, true, CodReserva, datos)) return kError;  // no invoice for nobody
    const double iva = GetPorcentajeIvaEstancia(*con);
    const int32_t numero = ConNumeroFactura(
        *con, [&] { return SiguienteNumeroFactura(*con); },
        [&](int32_t numero) {
          InsertarCabecera(con->SQL, numero, FechaFactura, datos, FormaPago, tarifa, ImporteTotal, iva, &deposito);
          TIBQuery& d = con->Query;
          OpenSQL(d,
                  {"SELECT * FROM DETALLERESERVA_PROVISIONAL D ", "JOIN TIPOHAB T ON D.TIPOHAB_=T.TIPOHAB_ ",
                   "JOIN REGIMEN R ON D.REGIMEN_=R.REGIMEN_ ", "WHERE D.RESERVAPROV_=:RESERVA"},
                  {{"RESERVA", int32_t(CodReserva)}});
          int32_t n = 0;
          while (!d.Eof()) {
            const int32_t noches = d.FieldByName("NDIAS").AsInteger();
            const int32_t detalle = d.FieldByName("NUMERO_").AsInteger();
            LineaFactura habitacion;
            habitacion.concepto = "Habitación " + d.FieldByName("DESCRIPCION").AsString() + " en " +
                                  d.FieldByName("REGIMEN").AsString() + " desde " +
                                  FormatDateTime("dd/mm/yyyy", d.FieldByName("FECHAIN").AsDateTime()) + " hasta " +
                                  FormatDateTime("dd/mm/yyyy", d.FieldByName("FECHAOUT").AsDateTime());
            habitacion.unidades = noches;
            habitacion.precio = payment::SinIva(d.FieldByName("PRECIO").AsFloat(), iva);
            habitacion.reserva = CodReserva;
            habitacion.detalle = detalle;
            habitacion.deHabitacion = true;
            const int32_t lineaHabitacion = n;
            InsertarLinea(con->SQL, numero, n, habitacion, iva);
            for (const Extra& e : kExtras) {
              if (d.FieldByName(e.indicador).AsString() != "S") continue;
              LineaFactura extra{e.concepto, noches, payment::SinIva(d.FieldByName(e.precio).AsFloat(), iva)};
              InsertarLinea(con->SQL, numero, ++n, extra, iva);
            }
            if (d.FieldByName("NINO").AsString() == "S") {
              const int32_t ninos = d.FieldByName("CANT_SUP_NINO").AsInteger();
              LineaFactura extra{std::to_string(ninos) + " niños", noches,
                                 payment::SinIva(ninos * d.FieldByName("PR_NINO").AsFloat(), iva)};
              InsertarLinea(con->SQL, numero, ++n, extra, iva);
            }
            ExecSQL(con->SQL,
                    {"UPDATE DETALLERESERVA_PROVISIONAL ", "SET SERIEFAC_='1', NUMFAC_=:NUMFAC_, LINFAC_=:LINFAC_ ",
                     "WHERE RESERVAPROV_=:RESERVA AND NUMERO_=:NUMDETALLE"},
                    {{"RESERVA", int32_t(CodReserva)}, {"NUMDETALLE", detalle}, {"NUMFAC_", numero},
                     {"LINFAC_", lineaHabitacion}});
            ++n;
            d.Next();
          }
          d.Close();
        });
    return payment::NumeroFactura(numero);
  } catch (const EDatabaseError& e) {
    contexto_.EscribirLog(kLogError, "Error al facturar la reserva " + referencia + ": " + e.what());
    return kError;  // rolled back with the call's connection
  }
}

std::string TCorvanaSvc::FacturarAnulacion(int CodReserva, const std::string& TipoRes, double Importe,
                                           TDateTime FechaFactura, const std::string& CodTarifa, int FormaPago,
                                           const std::string& usLocalizador) {
  const char* const kError = "ERROR. NO SE PUDO FACTURAR LA ANULACIÓN DE LA RESERVA";
  std::string referencia, respuesta;
  if (!Comenzar(*this, contexto_, "FacturarAnulacion", CodReserva, TipoRes, usLocalizador, kError, referencia,
                respuesta))
    return respuesta;
  const int32_t tarifa = StrToInt(CodTarifa);  // before anything is written
  const bool provisional = TipoRes == "SINH";

  auto con = AbrirConexion();
  try {
    DatosReserva datos;
    if (!LeerReserva(con->QueryGeneral, provisional, CodReserva, datos)) return kError;
    const std::string concepto =
        std::string(provisional ? "Gastos de anulación de la reserva provisional " : "Gastos de anulación de la reserva ") +
        FormatFloat("0000000", CodReserva);
    const double iva = GetPorcentajeIvaEstancia(*con);
    const int32_t numero = ConNumeroFactura(
        *con, [&] { return SiguienteNumeroFactura(*con); },
        [&](int32_t numero) {
          InsertarCabecera(con->SQL, numero, FechaFactura, datos, FormaPago, tarifa, Importe, iva, nullptr);
          const double base = payment::SinIva(Importe, iva);
          ExecSQL(con->SQL,
                  {"INSERT INTO LINEAFACTURA_CORVANA ",
                   "(LINEAF_, SERIE_, FACTURA_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL, CC)",
                   "VALUES (0, '1', :FACTURA_, :CONCEPTO, 1, :PRECIO, :IVA, 0, :SUBTOTAL, :CC)"},
                  {{"FACTURA_", numero},
                   {"CONCEPTO", concepto},
                   {"PRECIO", base},
                   {"IVA", iva},
                   {"SUBTOTAL", base},
                   {"CC", kCuentaVentas}});
          ExecSQL(con->SQL,
                  {provisional ? "UPDATE RESERVA_PROVISIONAL " : "UPDATE RESERVA_CORVANA ",
                   "SET SERIEFAC_ANULACION='1', NUMFAC_ANULACION=:NUMFAC, LINFAC_ANULACION=0 ",
                   provisional ? "WHERE RESERVAPROV_=:RESERVA" : "WHERE RESERVA_=:RESERVA"},
                  {{"RESERVA", int32_t(CodReserva)}, {"NUMFAC", numero}});
        });
    return payment::NumeroFactura(numero);
  } catch (const EDatabaseError& e) {
    contexto_.EscribirLog(kLogError, "Error al facturar la anulación de la reserva " + referencia + ": " + e.what());
    return kError;  // rolled back with the call's connection
  }
}

void RegisterPaymentFacturas(api::ClaseServidor& cls) {
  cls.Method("Facturar", &TCorvanaSvc::Facturar).Method("FacturarAnulacion", &TCorvanaSvc::FacturarAnulacion);
}
