// The booking site's payment methods and a customer's invoices: the readers
// are the generation's (hotel/v4 on the older schema; erp on the
// business-object one), the text and JSON forms are written here.
#include "api/payment_listas.h"

#include <functional>
#include <memory>
#include <string>

#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/payment_frame.h"
#include "api/textlines.h"
#include "erp/invoices/facturascliente.h"
#include "erp/masters/conjuntoformaspago.h"
#include "erp/masters/formapago.h"
#include "hotel/v4/facturasclientev4.h"
#include "hotel/v4/formapagov4.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace payment {

namespace {

// Asked anew in each call through the call's service, so the choice of reader follows the schema
// in use and is not cached here.
bool Older(api::Trabajo& t) { return booking::CurrentGeneration(t.Svc()) == booking::SchemaGeneration::Older; }

std::string Entero(int64_t v) { return std::to_string(v); }
// Units are whole in the older invoices; the delivery notes' quantities are rounded to whole ones.
std::string Unidades(double v) { return FormatFloat("0", v); }

// "code--description" per payment method the booking site offers.
std::unique_ptr<TStringList> FormasPago(api::Trabajo& t) {
  // Both schemas fill the same list with the same two fields in the same order, code and then
  // description. GetFormasPagoJSON relies on that order, so a change to one branch has to be made
  // in the other as well.
  auto lista = std::make_unique<TStringList>();
  TConexionLlamada& con = t.Propia();
  if (Older(t)) {
    for (const FormaPagoV4& f : FormasPagoContadoV4(con.QueryGeneral))
      lista->Add(booking::JoinLine({Entero(f.codigo), f.descripcion}));
    return lista;
  }
  TConjuntoFormasPago formas;
  formas.Cargar(con.Query);
  // Elements are numbered from 0 and GetElemento's result is dereferenced at once, so the index
  // has to stay below GetNumElementos. An empty set leaves an empty list, not a null one.
  for (int32_t i = 0; i < formas.GetNumElementos(); ++i) {
    const TFormaPago& f = *formas.GetElemento(i);
    lista->Add(booking::JoinLine({Entero(f.GetFormaPago()), f.GetDescripcionFormaPago()}));
  }
  return lista;
}

// Every invoice of the customer, its card masked, in series and number order.
void FacturasCliente(api::Trabajo& t, int32_t cliente, const std::function<void(const FacturaCliente&)>& cada) {
  TConexionLlamada& con = t.Propia();
  // Wraps the caller's callback so that the masking sits in one place: whichever reader runs, the
  // text and the JSON forms both receive the card already masked. A new output form should read
  // its invoices through here and not call the readers directly.
  const CadaFacturaCliente enmascarada = [&](const FacturaCliente& f) {
    // The reader hands over a const invoice, so the card is replaced in a copy. The copy lives
    // only for this one callback, and cada must not keep a reference to it or to its lines.
    FacturaCliente copia = f;
    copia.tarjeta = EnmascararTarjeta(f.tarjeta);
    cada(copia);
  };
  if (Older(t)) LeerFacturasClienteV4(con.QueryGeneral, con.Query, cliente, enmascarada);
  else LeerFacturasCliente(con.QueryGeneral, con.Query, cliente, enmascarada);
}

constexpr const char* kErrorFormasPago = "Error leyendo las formas de pago";
// Ends in "del " because both invoice methods pass "cliente " and the code as the frame's
// reference, which completes the phrase: "del cliente 42".
constexpr const char* kErrorFacturas = "Error leyendo las facturas del ";

// Writes one invoice as an array of its own: the first object is the header and each further
// object is one invoice line. An invoice with two lines is an array of three objects, one without
// lines an array of one, so a reader tells header from lines by position.
void FacturaJson(booking::JsonText& j, const FacturaCliente& f) {
  j.BeginArray().BeginObject();
  j.Member("SERIE", f.serie).Key("NUMERO").Integer(f.numero).Key("CLIENTE").Integer(f.cliente);
  j.Member("DNI_CLIENTE", f.dni).Member("NOMBRE_CLIENTE", f.nombre).Member("APELLIDO_1_CLIENTE", f.apellido1);
  j.Member("APELLIDO_2_CLIENTE", f.apellido2).Member("DIRECCION_CLIENTE", f.direccion);
  j.Member("POBLACION_CLIENTE", f.poblacion).Member("CODIGO_POSTAL_CLIENTE", f.codpostal);
  j.Member("PROVINCIA_CLIENTE", f.provincia).Member("PAIS_CLIENTE", f.pais);
  j.Member("TF_FIJO_CLIENTE", f.tlffijo).Member("TF_MOVIL_CLIENTE", f.tlfmovil);
  j.Key("ENTIDAD_CLIENTE").Integer(f.entidad).Key("SUCURSAL_CLIENTE").Integer(f.sucursal);
  // The date goes through DateTimeToStr here, while FacturaTexto writes it as yyyy-mm-dd; the two
  // forms are not interchangeable for a client that parses them.
  j.Member("CUENTA_CLIENTE", f.cuenta).Member("FECHA_FACTURA", DateTimeToStr(f.fecha));
  j.Member("TARJETA", f.tarjeta).Member("BONO", f.bono);
  j.Key("FORMA_PAGO").Integer(f.formapago).Key("TARIFA").Integer(f.tarifa);
  // Amounts are written as JSON numbers, so they need NumeroJson's decimal point; Importe would
  // put a decimal comma here and break the document. 12.5 is written as 12.5, not as "12,50".
  j.Key("PRECIO_BASE").Number(NumeroJson(f.base)).Key("IMPORTE_IVA").Number(NumeroJson(f.iva));
  j.Key("IMPORTE_TOTAL").Number(NumeroJson(f.total));
  j.Key("PORC_DESCUENTO").Number(NumeroJson(f.dto));
  j.Key("ANTICIPO").Number(NumeroJson(f.anticipo));
  j.Member("FACTURA_PAGADA", f.pagado).Key("NUMERO_PERSONAS").Integer(f.npersonas);
  j.EndObject();
  for (const LineaFacturaCliente& l : f.lineas) {
    j.BeginObject().Key("NUMERO_LINEA").Integer(l.numero).Member("CONCEPTO", l.concepto);
    j.Key("UNIDADES").Number(NumeroJson(l.unidades)).Key("PRECIO").Number(NumeroJson(l.precio));
    j.Key("PORC_IVA").Number(NumeroJson(l.iva)).Key("PORC_DESCUENTO").Number(NumeroJson(l.dto));
    j.Key("SUBTOTAL").Number(NumeroJson(l.subtotal)).Member("COMENTARIO_LINEA", l.comentario);
    j.EndObject();
  }
  j.EndArray();
}

// The fields carry no names, so their order is the format: adding, dropping or moving one shifts
// everything after it for the receiver. The discount stands before the total here, whereas the
// JSON form writes the total first.
std::string FacturaTexto(const FacturaCliente& f) {
  std::string entrada = booking::JoinLine({f.serie,
                                           Entero(f.numero),
                                           Entero(f.cliente),
                                           f.dni,
                                           f.nombre,
                                           f.apellido1,
                                           f.apellido2,
                                           f.direccion,
                                           f.poblacion,
                                           f.codpostal,
                                           f.provincia,
                                           f.pais,
                                           f.tlffijo,
                                           f.tlfmovil,
                                           Entero(f.entidad),
                                           Entero(f.sucursal),
                                           f.cuenta,
                                           FormatDateTime("yyyy-mm-dd", f.fecha),
                                           f.tarjeta,
                                           f.bono,
                                           Entero(f.formapago),
                                           Entero(f.tarifa),
                                           Importe(f.base),
                                           Importe(f.iva),
                                           Importe(f.dto),
                                           Importe(f.total),
                                           Importe(f.anticipo),
                                           f.pagado,
                                           Entero(f.npersonas)});
  for (const LineaFacturaCliente& l : f.lineas)
    entrada += '[' +
               booking::JoinLine({Entero(l.numero), l.concepto, Unidades(l.unidades), Importe(l.precio), Importe(l.iva),
                                  Importe(l.dto), Importe(l.subtotal), l.comentario}) +
               "]";
  return entrada;
}

}  // namespace

std::unique_ptr<TStringList> GetFormasPago(api::CallContext& llamada) {
  // __func__ is taken here in the method's own body; inside the lambda it would name the lambda's
  // call operator instead of the method.
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, kErrorFormasPago, api::Acceso::Pasarela);
  // The fallback answer is a null pointer, which differs from the empty list given when there are
  // no payment methods to offer.
  return api::Enmarcar(llamada, kMarco, std::unique_ptr<TStringList>(), [](api::Trabajo& t) { return FormasPago(t); });
}

std::string GetFormasPagoJSON(api::CallContext& llamada) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, kErrorFormasPago, api::Acceso::Pasarela);
  return api::Enmarcar(llamada, kMarco, std::string(), [](api::Trabajo& t) {
    // The member names stand in the order in which FormasPago joins its fields. The temporary list
    // lives until the end of this whole expression, so dereferencing it here is valid.
    return booking::JsonListOfLines("FORMAS_PAGO", *FormasPago(t), {"FORMA_PAGO", "DESCRIPCION"});
  });
}

std::unique_ptr<TStringList> GetFacturasCliente(api::CallContext& llamada, int CodCli) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, kErrorFacturas, api::Acceso::Pasarela);
  return api::Enmarcar(
      llamada, kMarco, std::unique_ptr<TStringList>(),
      [&](api::Trabajo& t) {
        auto lista = std::make_unique<TStringList>();
        // One list entry per invoice, lines included. The callback fills a local list by
        // reference, which works because the reader delivers the invoices during this call, before
        // the list is returned.
        FacturasCliente(t, CodCli, [&](const FacturaCliente& f) { lista->Add(FacturaTexto(f)); });
        return lista;
      },
      "cliente " + std::to_string(CodCli));
}

std::string GetFacturasClienteJSON(api::CallContext& llamada, int CodCli) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, kErrorFacturas, api::Acceso::Pasarela);
  return api::Enmarcar(
      llamada, kMarco, std::string(),
      [&](api::Trabajo& t) {
        booking::JsonText j;
        // The outer array has to be open before the reader starts, since each FacturaJson call
        // adds one inner array to it, and is closed only after the last invoice. A customer
        // without invoices gets an empty FACTURAS array.
        j.BeginObject().Key("FACTURAS").BeginArray();
        FacturasCliente(t, CodCli, [&](const FacturaCliente& f) { FacturaJson(j, f); });
        j.EndArray().EndObject();
        return j.Text();
      },
      "cliente " + std::to_string(CodCli));
}

// Registers the text and JSON variants side by side; a method added to this group needs its own
// entry in the chain.
void RegisterPaymentListas(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GetFormasPago))
      .Method(API_METODO(GetFormasPagoJSON))
      .Method(API_METODO(GetFacturasCliente))
      .Method(API_METODO(GetFacturasClienteJSON));
}

}  // namespace payment
