/*
 * Turns a reservation, or its cancellation charge, into an invoice of series '1'. LeerReserva
 * comes first, as it sets the reservation, customer and dates that the writers store; they also
 * use `iva` and `total` as they stand. Both writers block the reservation, look for an invoice
 * already made and, if there is one, set `numero` to it and return false. Otherwise they take the
 * next number, insert the header and lines, and mark the booking so that a later call finds the
 * invoice.
 */
#include "hotel/v4/facturav4.h"

#include <cmath>

#include "foundation/stringsutils.h"
#include "hotel/v4/preciodetallev4.h"
#include "hotel/v4/reservav4.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

const char* const kCuentaVentas = "7000000000";

// Takes the VAT out of a price that includes it: 110 at 10 % gives 110 / 1.1 = 100. The result is
// not rounded.
double SinIva(double conIva, double porcentaje) { return conIva / (porcentaje / 100 + 1); }

// The extras a booking line may charge, in the order they are invoiced.
struct Extra {
  // Column that holds "S" when the extra applies; `precio` names the column with its price, VAT
  // included.
  const char* indicador;
  const char* concepto;
  const char* precio;
};
const Extra kExtras[] = {
    {"SUPLETORIO", "Supletorio", "PR_SUPLETORIO"},
    {"USOINDIVIDUAL", "Uso Individual", "PR_USOIND"},
    {"CUNA", "Cuna", "PR_CUNA"},
    {"MASCOTA", "Mascota", "PR_MASCOTA"},
    {"TERCERHUESPED", "3º Huésped", "PR_3H"},
    {"CUARTOHUESPED", "4º Huésped", "PR_4H"},
};

}  // namespace

// One invoice line; a room line names its booking line.
struct TFacturaV4::Linea {
  std::string concepto;
  int32_t unidades = 0;
  double precio = 0;  // without VAT
  int32_t detalle = 0;
  // Decides whether the invoice line stores the reservation and booking line or NULL, and whether
  // the booking line is marked as invoiced.
  bool deHabitacion = false;
};

// The configured number is a floor, not an offset: with 100 configured, an empty series gives 100,
// a highest invoice of 99 gives 100, and one of 100 gives 101.
int32_t TFacturaV4::SiguienteNumero(TIBQuery& q) {
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME = 'CodigoInicialS1'"});
  const int32_t inicial = q.Eof() ? 0 : StrToInt(Trim(q.FieldByName("OPTIONVALUE").AsString()));
  OpenSQL(q, {"SELECT MAX(FACTURA_) AS NUMFAC FROM FACTURA_CORVANA WHERE SERIE_='1'"});
  const int32_t mayor = q.Eof() ? 0 : q.FieldByName("NUMFAC").AsInteger();
  q.Close();
  return mayor < inicial ? inicial : mayor + 1;
}

double TFacturaV4::IvaEstancia(TIBQuery& q) { return PorcentajeIvaEstanciaV4(q); }

// The two kinds of reservation have their own table and key column. The members change only when
// the row is found, so a failed look-up keeps the previous reservation.
bool TFacturaV4::LeerReserva(TIBQuery& q, bool provisional, int32_t codigo) {
  OpenSQL(q,
          {provisional ? "SELECT * FROM RESERVA_PROVISIONAL R JOIN CLIENTE C ON R.CLIENTE_=C.CLIENTE_ WHERE "
                         "RESERVAPROV_=:RESERVA"
                       : "SELECT * FROM RESERVA_CORVANA R JOIN CLIENTE C ON R.CLIENTE_=C.CLIENTE_ WHERE "
                         "RESERVA_=:RESERVA"},
          {{"RESERVA", codigo}});
  const bool hay = !q.Eof();
  if (hay) {
    provisional_ = provisional;
    reserva_ = codigo;
    cliente_ = q.FieldByName("CLIENTE_").AsInteger();
    entrada_ = q.FieldByName("FECHAIN").AsDateTime();
    salida_ = q.FieldByName("FECHAOUT").AsDateTime();
    tarjeta_ = q.FieldByName("NTARJETA").AsString();
  }
  q.Close();
  return hay;
}

// A null `anticipo` removes the column from the names and from the values; the two choices must
// stay in step or the values shift against their columns. The IVA stored here is an amount: base
// 100 and total 110 store 10.
void TFacturaV4::InsertarCabecera(TIBSQL& sql, const double* anticipo, double base, double importeTotal) const {
  SetSQL(sql, {"INSERT INTO FACTURA_CORVANA ",
               "(SERIE_, FACTURA_, TIPO, FECHA, CLIENTE_, FECHAIN, FECHAOUT, NTARJETA, FORMAPAGO_, TARIFA_, BASE, "
               "IVA, DTO, ",
               anticipo ? "IMPORTETOTAL, ANTICIPO, PAGADO, VALIDADO, RECTIFICADA, SERRECTIFICADA, NPERSONAS, "
                          "CRITERIOCAJA)"
                        : "IMPORTETOTAL, PAGADO, VALIDADO, RECTIFICADA, SERRECTIFICADA, NPERSONAS, CRITERIOCAJA)",
               "VALUES ('1', :FACTURA_, 'R', :FECHA, :CLIENTE_, :FECHAIN, :FECHAOUT, :NTARJETA, :FORMAPAGO_, "
               ":TARIFA_, :BASE, :IVA, 0, ",
               anticipo ? ":IMPORTETOTAL, :ANTICIPO, 'N', 'N', 'N', '1', 0, 'N')"
                        : ":IMPORTETOTAL, 'N', 'N', 'N', '1', 0, 'N')"});
  BindParams(sql, {{"FACTURA_", numero},
                   {"FECHA", SqlDate{fecha}},
                   {"CLIENTE_", cliente_},
                   {"FECHAIN", SqlDate{entrada_}},
                   {"FECHAOUT", SqlDate{salida_}},
                   {"NTARJETA", tarjeta_},
                   {"FORMAPAGO_", formaPago},
                   {"TARIFA_", tarifa},
                   {"BASE", base},
                   {"IVA", importeTotal - base},
                   {"IMPORTETOTAL", importeTotal}});
  // Bound apart because the parameter exists only in the text with an advance payment.
  if (anticipo) BindParams(sql, {{"ANTICIPO", *anticipo}});
  ExecSQL(sql);
}

// Unlike the header, the line's IVA is the percentage. SUBTOTAL is without VAT: 3 nights at 50
// store 150.
void TFacturaV4::InsertarLinea(TIBSQL& sql, int32_t linea, const Linea& l) const {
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
  if (l.deHabitacion) BindParams(sql, {{"RESERVAPROV_", reserva_}, {"NUMDETALLE_", l.detalle}});
  else BindParams(sql, {{"RESERVAPROV_", SqlNull}, {"NUMDETALLE_", SqlNull}});
  ExecSQL(sql);
}

// Both writers call it before they look for an existing invoice. A reservation that is not there
// ends the write with an exception before anything is inserted.
void TFacturaV4::BloquearReserva(TIBSQL& sql) const {
  if (!TReservaV4::PorCodigo(provisional_ ? "SINH" : "CONH", reserva_).Bloquear(sql))
    throw Exception(std::string(provisional_ ? "La reserva provisional " : "La reserva ") + std::to_string(reserva_) +
                    " no existe.");
}

// Builds, for each booking line, the room first, then its extras in kExtras order, then the
// children. The position in the result becomes the invoice line number, counted from 0. It reads
// the provisional table, so reserva_ must be a provisional code.
std::vector<TFacturaV4::Linea> TFacturaV4::LineasDeReserva(TIBQuery& d) const {
  OpenSQL(d,
          {"SELECT * FROM DETALLERESERVA_PROVISIONAL D ", "JOIN TIPOHAB T ON D.TIPOHAB_=T.TIPOHAB_ ",
           "JOIN REGIMEN R ON D.REGIMEN_=R.REGIMEN_ ", "WHERE D.RESERVAPROV_=:RESERVA"},
          {{"RESERVA", reserva_}});
  std::vector<Linea> lineas;
  for (; !d.Eof(); d.Next()) {
    const int32_t noches = d.FieldByName("NDIAS").AsInteger();
    Linea habitacion;
    habitacion.concepto = "Habitación " + d.FieldByName("DESCRIPCION").AsString() + " en " +
                          d.FieldByName("REGIMEN").AsString() + " desde " +
                          FormatDateTime("dd/mm/yyyy", d.FieldByName("FECHAIN").AsDateTime()) + " hasta " +
                          FormatDateTime("dd/mm/yyyy", d.FieldByName("FECHAOUT").AsDateTime());
    habitacion.unidades = noches;
    habitacion.precio = SinIva(d.FieldByName("PRECIO").AsFloat(), iva);
    habitacion.detalle = d.FieldByName("NUMERO_").AsInteger();
    habitacion.deHabitacion = true;
    lineas.push_back(habitacion);
    for (const Extra& e : kExtras) {
      // Anything but "S", a NULL included, means the extra is not charged.
      if (d.FieldByName(e.indicador).AsString() != "S") continue;
      // The members not given keep their defaults, so an extra is not taken for a room line.
      lineas.push_back(Linea{e.concepto, noches, SinIva(d.FieldByName(e.precio).AsFloat(), iva)});
    }
    if (d.FieldByName("NINO").AsString() == "S") {
      const int32_t ninos = d.FieldByName("CANT_SUP_NINO").AsInteger();
      // The number of children goes into the price, as the units are nights: 2 children at 11 with
      // 10 % VAT for 3 nights give 3 units of 20, subtotal 60.
      lineas.push_back(
          Linea{std::to_string(ninos) + " niños", noches, SinIva(ninos * d.FieldByName("PR_NINO").AsFloat(), iva)});
    }
  }
  d.Close();
  return lineas;
}

// The join makes a booking line count only while the invoice it names still exists. 0 means none
// was found.
int32_t TFacturaV4::FacturaDeLineas(TIBQuery& q) const {
  OpenSQL(q,
          {"SELECT FIRST 1 D.NUMFAC_ FROM DETALLERESERVA_PROVISIONAL D",
           "JOIN FACTURA_CORVANA F ON F.SERIE_=D.SERIEFAC_ AND F.FACTURA_=D.NUMFAC_",
           "WHERE D.RESERVAPROV_=:RESERVA ORDER BY D.NUMERO_"},
          {{"RESERVA", reserva_}});
  const int32_t factura = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return factura;
}

// Returns true when it has written a new invoice. An empty reservation or a total that does not
// match throws before the first insert.
bool TFacturaV4::EscribirReserva(TIBQuery& q, TIBSQL& sql, double anticipo) {
  BloquearReserva(sql);
  if (const int32_t hecha = FacturaDeLineas(q)) {
    numero = hecha;
    return false;
  }
  const std::vector<Linea> lineas = LineasDeReserva(q);
  if (lineas.empty())
    throw Exception("La reserva provisional " + std::to_string(reserva_) + " no tiene líneas que facturar.");
  // Summed without rounding; rounding happens once, on the result. One room for 3 nights at 55
  // with 10 % VAT gives 3 x 50 = 150 and a total of 165.
  double base = 0;
  for (const Linea& l : lineas) base += l.unidades * l.precio;
  const double importeTotal = Redondear(2, base * (iva / 100 + 1));
  // One cent of difference is accepted, and the tiny addition absorbs floating-point error:
  // against 165.00, a total of 165.01 passes and 165.02 does not. The invoice stores the computed
  // amount, not `total`.
  if (!(std::fabs(total - importeTotal) <= 0.01 + 1e-9))  // NaN is refused too
    throw Exception("El total de la factura (" + FormatFloat("0.00", total) + ") no coincide con la suma de sus " +
                    "líneas (" + FormatFloat("0.00", importeTotal) + ").");

  // Taken after the checks, so a refused invoice leaves `numero` unchanged.
  numero = SiguienteNumero(q);
  InsertarCabecera(sql, &anticipo, Redondear(2, base), importeTotal);
  for (size_t n = 0; n < lineas.size(); ++n) {
    const Linea& l = lineas[n];
    InsertarLinea(sql, static_cast<int32_t>(n), l);
    if (!l.deHabitacion) continue;
    // This mark is what FacturaDeLineas looks for, so a second call returns this invoice instead
    // of writing another.
    ExecSQL(
        sql,
        {"UPDATE DETALLERESERVA_PROVISIONAL ", "SET SERIEFAC_='1', NUMFAC_=:NUMFAC_, LINFAC_=:LINFAC_ ",
         "WHERE RESERVAPROV_=:RESERVA AND NUMERO_=:NUMDETALLE"},
        {{"RESERVA", reserva_}, {"NUMDETALLE", l.detalle}, {"NUMFAC_", numero}, {"LINFAC_", static_cast<int32_t>(n)}});
  }
  return true;
}

// Here `total` is the charge with VAT included, and the base is worked back from it: 121 at 21 %
// gives a base of 100 and 21 of VAT.
bool TFacturaV4::EscribirAnulacion(TIBQuery& q, TIBSQL& sql) {
  BloquearReserva(sql);
  const TReservaV4 reserva = TReservaV4::PorCodigo(provisional_ ? "SINH" : "CONH", reserva_);
  if (const int32_t hecha = reserva.FacturaAnulacion(sql)) {
    numero = hecha;
    return false;
  }
  numero = SiguienteNumero(q);
  const double base = SinIva(total, iva);
  InsertarCabecera(sql, nullptr, base, total);
  // The reservation number is padded to seven digits: 123 appears as 0000123.
  const std::string concepto = std::string(provisional_ ? "Gastos de anulación de la reserva provisional "
                                                        : "Gastos de anulación de la reserva ") +
                               FormatFloat("0000000", reserva_);
  InsertarLinea(sql, 0, Linea{concepto, 1, base});
  reserva.MarcarFacturaAnulacion(sql, numero);
  return true;
}
