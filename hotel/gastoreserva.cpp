/*
 * Computes, reads and writes one extra charge of a reservation line. CalcularImportes turns units,
 * price and discount into a net amount and its taxes, all kept in fields; Insertar stores those
 * fields as they stand, so the calculation has to run before it when an input has changed. The
 * statements take the line's part of the key through Detalle and the rest from fecha and the
 * article, so the charge must belong to a line first. Invoice lines stay in memory until
 * GuardarReferencias writes a reference row for each.
 */
#include "hotel/gastoreserva.h"

#include <string>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/documents/documento.h"
#include "erp/documents/lineaalmacen.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "hotel/clavedetallereserva.h"
#include "hotel/detallereservahotel.h"
#include "hotel/ratesupport.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {
const char* const kFila = "Gasto de reserva";

// The reservation of the charge's line, when there is one.
const TReservaHotel* ReservaDe(const TGastoReserva& g) { return g.Detalle != nullptr ? g.Detalle->Reserva : nullptr; }

std::string Texto(TDataSet& ds, const char* columna) { return ds.FieldByName(columna).AsString(); }
double Real(TDataSet& ds, const char* columna) { return ds.FieldByName(columna).AsFloat(); }
}  // namespace

TGastoReserva::TGastoReserva() : Articulo(std::make_unique<TArticulo>()) {}

TGastoReserva::~TGastoReserva() = default;

void TGastoReserva::Limpiar() {
  fecha = Date();
  unidades = 1;
  importe = 0;
  dto = 0;
  factor = 1.0;
  precio = 0;
  base = 0;
  impdto = 0;
  impiva = 0;
  imprec = 0;
  // TPV is the one flag reset here; todaestancia, facturado and presupuestado keep their values. A
  // charge still marked as invoiced therefore goes on using its old VAT percentages in
  // CalcularImportes.
  TPV = false;
  Articulo->Limpiar();
  LimpiarLineasFacturadas();
}

// Works from gross to net and then to taxes. With factor 1, 2 units at 50 and a discount of 10
// percent, the gross is 100, impdto 10 and base 90; VAT at 10 percent gives 9, and a surcharge of
// 2 percent gives 1.8 if it applies. The taxes are kept apart, so importe ends as 90.
void TGastoReserva::CalcularImportes() {
  // Percentages are refreshed only while the charge is not invoiced, so a later change to the
  // article's VAT does not alter what was billed.
  if (!facturado) {
    por_iva = Articulo->GetIvaVenta().GetIva();
    por_rec = Articulo->GetIvaVenta().GetRecargo();
  }
  base = (factor * unidades) * precio;
  impdto = base * dto / 100;
  // From here on base is net of the discount, and both taxes are worked out on the reduced figure.
  base = base - impdto;
  impiva = base * por_iva / 100;
  imprec = base * por_rec / 100;
  // An invoiced charge skips this block and keeps the taxes just computed from its own
  // percentages, whatever the customer or series says now.
  if (!facturado) {
    const TReservaHotel* reserva = ReservaDe(*this);
    const TCliente* cliente = reserva != nullptr ? reserva->GetCliente() : nullptr;
    // A customer object with code 0 or less counts as no customer, so its exemption and surcharge
    // flags are ignored.
    const bool conCliente = cliente != nullptr && cliente->CLIENTE_ > 0;
    const bool exento = conCliente && cliente->EXENTOIVA;
    // Either source is enough: the series can ask for the surcharge even when the reservation has
    // no customer.
    const bool conRecargo = reserva != nullptr && ((reserva->GetSerie() && reserva->GetSerie()->GetConRecargo()) ||
                                                   (conCliente && cliente->CONRECARGO));
    // Exemption is tested first and wins over the surcharge. The percentages are zeroed along with
    // the amounts, so the stored row shows no rate that was not applied.
    if (exento) {
      por_iva = impiva = por_rec = imprec = 0;
    } else {
      impiva = base * por_iva / 100;
      if (conRecargo) {
        imprec = base * por_rec / 100;
      } else {
        por_rec = imprec = 0;
      }
    }
  }
  importe = base;
}

int TGastoReserva::CargarDeDataSet(TDataSet& ds) {
  // Fields are filled one by one inside the error frame. FieldByName raises on a missing column,
  // so the query must deliver each column named that way; only the three invoice reference columns
  // may be absent.
  return EnmarcarLectura(rates::ReportReadError, [&] {
    fecha = ds.FieldByName("fecha").AsDateTime();
    Articulo->SetCodigo(Texto(ds, "articulo_"));
    Articulo->SetNombre(Texto(ds, "tipogasto"));
    Articulo->SetAfectaStock(IsYes(Texto(ds, "AFECTA_STOCK")));
    precio = Real(ds, "precio");
    Articulo->SetCtaConVen(Texto(ds, "cc"));
    // The row's percentages go into the article's VAT as well as into por_iva and por_rec below.
    // CalcularImportes takes the article's values for a charge not yet invoiced, so it starts from
    // the stored rates.
    TIva& iva = Articulo->GetIvaVenta();
    iva.SetCodigo(ds.FieldByName("iva_").AsInteger());
    iva.SetIva(Real(ds, "por_iva"));
    iva.SetRecargo(Real(ds, "por_rec"));
    unidades = int16_t(ds.FieldByName("unidades").AsInteger());
    factor = Real(ds, "factor");
    importe = Real(ds, "importe");
    todaestancia = IsYes(Texto(ds, "todaestancia"));
    const std::string modo = Texto(ds, "facturable");
    // An empty or NULL mode becomes the zero character, since modo[0] is meaningful only for a
    // text with at least one letter.
    facturable = modo.empty() ? '\0' : modo[0];
    cli_fac = ds.FieldByName("cli_fac").AsInteger();
    facturado = IsYes(Texto(ds, "facturado"));
    presupuestado = IsYes(Texto(ds, "presupuestado"));
    dto = Real(ds, "dto");
    por_iva = Real(ds, "por_iva");
    por_rec = Real(ds, "por_rec");
    base = Real(ds, "base");
    impdto = Real(ds, "impdto");
    impiva = Real(ds, "impiva");
    imprec = Real(ds, "imprec");
    ReadIfPresent(ds, "SERIEFAC_", SERIEFAC_);
    ReadIfPresent(ds, "NUMEROFAC_", NUMEROFAC_);
    ReadIfPresent(ds, "FECHAFAC", FECHAFAC);
    TPV = IsYes(Texto(ds, "TPV"));
  });
}

int TGastoReserva::Insertar(TIBSQL& sql) {
  const TClaveDetalleReserva clave = ClaveDetalleReserva(Detalle, kFila);
  // The customer is taken from the reservation at the moment of writing, replacing whatever
  // cli_fac held. Mode 'A' without a customer gives 0, which is bound as NULL below.
  if (facturable == 'A') {
    const TCliente* cliente = Detalle->Reserva->GetCliente();
    cli_fac = cliente != nullptr ? cliente->CLIENTE_ : 0;
  } else {
    cli_fac = 0;
  }
  const TIva& iva = Articulo->GetIvaVenta();
  SetSQL(sql, {"INSERT INTO DETALLERESERVA_GASTO (fecha, tipo_, serie_, reservahotel_, numero_detalle_, articulo_, "
               "tipogasto, unidades, ",
               "precio, dto, importe, cc, todaestancia, facturable, cli_fac, facturado, presupuestado, factor, iva_, "
               "por_iva, por_rec, ",
               "base,impdto,impiva,imprec, TPV) ",
               "VALUES (:fecha, :tipo_, :serie_, :reservahotel_, :numero_detalle_, :articulo_, :tipogasto, :unidades, ",
               ":precio, :dto, :importe, :cc, :todaestancia, :facturable, :cli_fac, :facturado, :presupuestado, "
               ":factor, :iva_, :por_iva, :por_rec, ",
               ":base, :impdto, :impiva, :imprec, :TPV) "});
  // Amounts are bound as the fields hold them; nothing is recalculated here. The customer and VAT
  // codes count as present only above 0 and are otherwise NULL, so 0 never reaches the table as a
  // code.
  BindParams(sql, {{"fecha", SqlTimeStamp{fecha}},
                   {"tipo_", clave.tipo},
                   {"serie_", clave.serie},
                   {"reservahotel_", clave.reserva},
                   {"numero_detalle_", clave.detalle},
                   {"articulo_", Articulo->GetCodigo()},
                   {"tipogasto", Articulo->GetNombre()},
                   {"unidades", int32_t(unidades)},
                   {"precio", precio},
                   {"dto", dto},
                   {"importe", importe},
                   {"cc", Articulo->GetCtaConVen()},
                   {"todaestancia", YesNo(todaestancia)},
                   SqlLetter("facturable", facturable),
                   cli_fac > 0 ? SqlParam("cli_fac", cli_fac) : SqlParam("cli_fac", SqlNull),
                   {"facturado", YesNo(facturado)},
                   {"presupuestado", YesNo(presupuestado)},
                   {"factor", factor},
                   iva.GetCodigo() > 0 ? SqlParam("iva_", iva.GetCodigo()) : SqlParam("iva_", SqlNull),
                   {"por_iva", por_iva},
                   {"por_rec", por_rec},
                   {"base", base},
                   {"impdto", impdto},
                   {"impiva", impiva},
                   {"imprec", imprec},
                   {"TPV", YesNo(TPV)}});
  return ExecSQL(sql);
}

void TGastoReserva::EnlazarClave(TIBCustomSQL& s, const TClaveDetalleReserva& clave) const {
  EnlazarClaveDetalle(s, clave);
  // The date is bound as a timestamp, just as Insertar binds it, so that key and stored value are
  // built the same way. Changing fecha or the article after the insert makes the key point to
  // another row.
  BindParams(s, {{"FECHA", SqlTimeStamp{fecha}}, {"ARTICULO_", Articulo->GetCodigo()}});
}

bool TGastoReserva::Existe(TIBQuery& query) {
  const TClaveDetalleReserva clave = ClaveDetalleReserva(Detalle, kFila);
  SetSQL(query,
         {"SELECT * FROM DETALLERESERVA_GASTO WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ ",
          "AND NUMERO_DETALLE_=:NUMERO_DETALLE_ AND FECHA=:FECHA AND ARTICULO_=:ARTICULO_"});
  EnlazarClave(query, clave);
  query.Open();
  // Eof right after opening means that no row matched; it has to be read before the query is
  // closed.
  const bool existe = !query.Eof();
  query.Close();
  return existe;
}

int TGastoReserva::ActualizarTodaEstancia(TIBSQL& sql) {
  const TClaveDetalleReserva clave = ClaveDetalleReserva(Detalle, kFila);
  SetSQL(sql, {"UPDATE DETALLERESERVA_GASTO SET todaestancia=:todaestancia ",
               "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_ AND "
               "numero_detalle_=:numero_detalle_ AND articulo_=:articulo_ AND fecha=:fecha"});
  EnlazarClave(sql, clave);
  BindParams(sql, {{"todaestancia", YesNo(todaestancia)}});
  return ExecSQL(sql);
}

void TGastoReserva::CargarReferencias(TIBQuery&) {}

int TGastoReserva::GuardarReferencias(TIBSQL& sql) {
  int filas = 0;
  for (const auto& linea : LineasFacturadas) {
    // The key is asked for inside the loop, so a charge without invoice lines returns 0 without
    // needing its reservation line.
    const TClaveDetalleReserva clave = ClaveDetalleReserva(Detalle, kFila);
    const TDocumento* doc = linea->Documento.get();
    // The check stops at the first line without a document. References inserted for earlier lines
    // are not undone here; that is left to the caller's transaction.
    if (doc == nullptr) throw Exception(std::string(kFila) + ": una línea facturada no tiene documento");
    SetSQL(sql, {"INSERT INTO REFERENCIAS_RH",
                 "(TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHA, ARTICULO_, TIPO_REF, SERIE_REF, "
                 "NUMERO_REF, NUM_LIN_REF) ",
                 "VALUES ",
                 "(:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :FECHA, :ARTICULO_, :TIPO_REF, :SERIE_REF, "
                 ":NUMERO_REF, :NUM_LIN_REF) "});
    EnlazarClave(sql, clave);
    BindParams(sql, {{"TIPO_REF", doc->GetTipo()},
                     {"SERIE_REF", doc->GetSerie() ? doc->GetSerie()->GetSerie() : 0},
                     {"NUMERO_REF", doc->GetNumero()},
                     {"NUM_LIN_REF", linea->NUM_LIN_ART}});
    filas += ExecSQL(sql);
  }
  return filas;
}

// The lines and the three invoice fields go together, so no invoice number outlives the lines it
// described.
void TGastoReserva::LimpiarLineasFacturadas() {
  LineasFacturadas.clear();
  SERIEFAC_ = 0;
  NUMEROFAC_ = 0;
  FECHAFAC = 0;
}
