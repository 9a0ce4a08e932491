#include "hotel/v4/facturav4.h"

#include "hotel/v4/preciodetallev4.h"
#include "hotel/v4/reservav4.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

const char* const kCuentaVentas = "7000000000";

double SinIva(double conIva, double porcentaje) { return conIva / (porcentaje / 100 + 1); }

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

}  // namespace

// One invoice line; a room line names its booking line.
struct TFacturaV4::Linea {
  std::string concepto;
  int32_t unidades = 0;
  double precio = 0;  // without VAT
  int32_t detalle = 0;
  bool deHabitacion = false;
};

int32_t TFacturaV4::SiguienteNumero(TIBQuery& q) {
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME = 'CodigoInicialS1'"});
  const int32_t inicial = q.Eof() ? 0 : StrToInt(Trim(q.FieldByName("OPTIONVALUE").AsString()));
  OpenSQL(q, {"SELECT MAX(FACTURA_) AS NUMFAC FROM FACTURA_CORVANA WHERE SERIE_='1'"});
  const int32_t mayor = q.Eof() ? 0 : q.FieldByName("NUMFAC").AsInteger();
  q.Close();
  return mayor < inicial ? inicial : mayor + 1;
}

double TFacturaV4::IvaEstancia(TIBQuery& q) { return PorcentajeIvaEstanciaV4(q); }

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

void TFacturaV4::InsertarCabecera(TIBSQL& sql, const double* anticipo) const {
  const double base = SinIva(total, iva);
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
                   {"IVA", total - base},
                   {"IMPORTETOTAL", total}});
  if (anticipo) BindParams(sql, {{"ANTICIPO", *anticipo}});
  ExecSQL(sql);
}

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
  if (l.deHabitacion)
    BindParams(sql, {{"RESERVAPROV_", reserva_}, {"NUMDETALLE_", l.detalle}});
  else
    BindParams(sql, {{"RESERVAPROV_", SqlNull}, {"NUMDETALLE_", SqlNull}});
  ExecSQL(sql);
}

void TFacturaV4::EscribirReserva(TIBQuery& d, TIBSQL& sql, double anticipo) const {
  InsertarCabecera(sql, &anticipo);
  OpenSQL(d,
          {"SELECT * FROM DETALLERESERVA_PROVISIONAL D ", "JOIN TIPOHAB T ON D.TIPOHAB_=T.TIPOHAB_ ",
           "JOIN REGIMEN R ON D.REGIMEN_=R.REGIMEN_ ", "WHERE D.RESERVAPROV_=:RESERVA"},
          {{"RESERVA", reserva_}});
  for (int32_t n = 0; !d.Eof(); ++n, d.Next()) {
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
    const int32_t lineaHabitacion = n;
    InsertarLinea(sql, n, habitacion);
    for (const Extra& e : kExtras) {
      if (d.FieldByName(e.indicador).AsString() != "S") continue;
      InsertarLinea(sql, ++n, Linea{e.concepto, noches, SinIva(d.FieldByName(e.precio).AsFloat(), iva)});
    }
    if (d.FieldByName("NINO").AsString() == "S") {
      const int32_t ninos = d.FieldByName("CANT_SUP_NINO").AsInteger();
      InsertarLinea(sql, ++n,
                    Linea{std::to_string(ninos) + " niños", noches, SinIva(ninos * d.FieldByName("PR_NINO").AsFloat(), iva)});
    }
    ExecSQL(sql,
            {"UPDATE DETALLERESERVA_PROVISIONAL ", "SET SERIEFAC_='1', NUMFAC_=:NUMFAC_, LINFAC_=:LINFAC_ ",
             "WHERE RESERVAPROV_=:RESERVA AND NUMERO_=:NUMDETALLE"},
            {{"RESERVA", reserva_}, {"NUMDETALLE", habitacion.detalle}, {"NUMFAC_", numero},
             {"LINFAC_", lineaHabitacion}});
  }
  d.Close();
}

void TFacturaV4::EscribirAnulacion(TIBSQL& sql) const {
  InsertarCabecera(sql, nullptr);
  const std::string concepto = std::string(provisional_ ? "Gastos de anulación de la reserva provisional "
                                                        : "Gastos de anulación de la reserva ") +
                               FormatFloat("0000000", reserva_);
  InsertarLinea(sql, 0, Linea{concepto, 1, SinIva(total, iva)});
  TReservaV4::PorCodigo(provisional_ ? "SINH" : "CONH", reserva_).MarcarFacturaAnulacion(sql, numero);
}
