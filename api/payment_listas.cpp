// The booking site's payment methods and a customer's invoices, each as a
// "--" text list and as JSON. Both invoice forms read the invoices of the
// schema at hand (FACTURA_CORVANA on the older one; FACTURA with the lines of
// the delivery notes it invoices on the business-object one), and both show a
// card number only by its last four digits. Nothing here writes; database
// errors become the REST layer's error reply.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "api/payment_frame.h"
#include "erp/receivables/conjuntoformaspago.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

namespace {

struct Linea {
  int32_t numero = 0;
  std::string concepto;
  double unidades = 0;
  double precio = 0;
  double iva = 0;  // the VAT percentage on the older schema, the VAT amount on the newer one
  double dto = 0;
  double subtotal = 0;
  std::string comentario;
};

struct Factura {
  std::string serie;
  int32_t numero = 0;
  int32_t cliente = 0;
  std::string dni, nombre, apellido1, apellido2, direccion, poblacion, codpostal, provincia, pais, tlffijo,
      tlfmovil;
  int32_t entidad = 0;
  int32_t sucursal = 0;
  std::string cuenta;
  TDateTime fecha = 0;
  std::string tarjeta;  // masked
  std::string bono;
  int32_t formapago = 0;
  int32_t tarifa = 0;
  double base = 0, iva = 0, dto = 0, total = 0, anticipo = 0;
  std::string pagado;
  int32_t npersonas = 0;
  std::vector<Linea> lineas;
};

// Calls `cada` with every invoice of the customer, in series and number
// order, with its lines in line order. Customers without a province or a
// country on file still list their invoices.
void LeerFacturas(TConexionLlamada& con, bool older, int32_t cliente, const std::function<void(const Factura&)>& cada) {
  TIBQuery& q = con.QueryGeneral;
  const char* const comunes1 =
      "SELECT F.serie_, f.factura_, f.cliente_, f.base, f.importetotal, c.apellido1, c.apellido2, c.direccion, "
      "c.poblacion, c.tlffijo, c.tlfmovil, ";
  const char* const comunes2 = "C.entidad, c.sucursal, c.cuenta_, P.PROVINCIA, PA.PAIS, ";
  if (older)
    SetSQL(q, {comunes1, comunes2,
               "f.fecha, f.numerobono, f.formapago_, f.tarifa_, f.iva, f.dto, f.anticipo, f.pagado, f.npersonas, "
               "c.dni, c.nombre, c.codpostal, c.ntarjeta",
               "FROM FACTURA_CORVANA F ", "JOIN CLIENTE C ON C.CLIENTE_=F.CLIENTE_",
               "LEFT JOIN PROVINCIA P ON P.PROVINCIA_=C.PROVINCIA_", "LEFT JOIN PAIS PA ON PA.PAIS_=C.PAIS_",
               "WHERE F.CLIENTE_=:CLIENTE_", "ORDER BY F.SERIE_, F.FACTURA_ ASC;"});
  else
    SetSQL(q, {comunes1, comunes2,
               "f.fecha_apertura as fecha, cast(null as varchar(35)) as numerobono, cast(null as integer) as "
               "formapago_, cast(null as integer) as tarifa_, ",
               "f.cuantiaiva as iva, f.importedto as dto, f.anticipototal as anticipo, f.cobrado as pagado, "
               "cast(null as integer) as npersonas, ",
               "c.nif as dni, c.nombrepila as nombre, c.cpostal as codpostal, c.NUM_TJTA_CREDITO as ntarjeta ",
               "FROM FACTURA F ", "JOIN CLIENTE C ON C.CLIENTE_=F.CLIENTE_",
               "LEFT JOIN PROVINCIA P ON P.PROVINCIA_=C.PROVINCIA_", "LEFT JOIN PAIS PA ON PA.PAIS_=C.PAIS_",
               "WHERE F.CLIENTE_=:CLIENTE_", "ORDER BY F.SERIE_, F.FACTURA_ ASC;"});
  BindParams(q, {{"CLIENTE_", cliente}});
  q.Open();
  TIBQuery& l = con.Query;
  Factura f;
  for (; !q.Eof(); q.Next()) {
    f.serie = q.FieldByName("serie_").AsString();
    f.numero = q.FieldByName("factura_").AsInteger();
    f.cliente = q.FieldByName("cliente_").AsInteger();
    f.dni = q.FieldByName("dni").AsString();
    f.nombre = q.FieldByName("nombre").AsString();
    f.apellido1 = q.FieldByName("apellido1").AsString();
    f.apellido2 = q.FieldByName("apellido2").AsString();
    f.direccion = q.FieldByName("direccion").AsString();
    f.poblacion = q.FieldByName("poblacion").AsString();
    f.codpostal = q.FieldByName("codpostal").AsString();
    f.provincia = q.FieldByName("provincia").AsString();
    f.pais = q.FieldByName("pais").AsString();
    f.tlffijo = q.FieldByName("tlffijo").AsString();
    f.tlfmovil = q.FieldByName("tlfmovil").AsString();
    f.entidad = q.FieldByName("entidad").AsInteger();
    f.sucursal = q.FieldByName("sucursal").AsInteger();
    f.cuenta = q.FieldByName("cuenta_").AsString();
    f.fecha = q.FieldByName("fecha").AsDateTime();
    f.tarjeta = payment::EnmascararTarjeta(q.FieldByName("ntarjeta").AsString());
    f.bono = q.FieldByName("numerobono").AsString();
    f.formapago = q.FieldByName("formapago_").AsInteger();
    f.tarifa = q.FieldByName("tarifa_").AsInteger();
    f.base = q.FieldByName("base").AsFloat();
    f.iva = q.FieldByName("iva").AsFloat();
    f.dto = q.FieldByName("dto").AsFloat();
    f.total = q.FieldByName("importetotal").AsFloat();
    f.anticipo = q.FieldByName("anticipo").AsFloat();
    f.pagado = q.FieldByName("pagado").AsString();
    f.npersonas = q.FieldByName("npersonas").AsInteger();

    if (older)
      OpenSQL(l,
              {"SELECT LINEAF_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL, COMENTARIO",
               "FROM LINEAFACTURA_CORVANA L ", "WHERE L.SERIE_=:SERIE_ AND L.FACTURA_=:FACTURA_",
               "ORDER BY LINEAF_ ASC;"},
              {{"SERIE_", f.serie}, {"FACTURA_", f.numero}});
    else
      OpenSQL(l,
              {"SELECT NUM_LIN AS LINEAF_, CONCEPTO, CANTIDAD AS UNIDADES, PRECIO, IMPORTEIVA AS IVA, IMPORTEDTO AS "
               "DTO_LIN, BASE AS SUBTOTAL, COMENTARIO",
               "FROM LINEASALIDA L JOIN SALIDAALMACEN S ON S.TIPO_=L.TIPO_ AND S.SERIE_=L.SERIE_ AND "
               "S.NUMEROSALIDA_=L.NUMERO_",
               "WHERE S.SERIEFAC_=:SERIE_ AND S.NUMEROFAC_=:FACTURA_",
               "ORDER BY L.TIPO_, L.SERIE_, L.NUMERO_, L.NUM_LIN ASC;"},
              {{"SERIE_", f.serie}, {"FACTURA_", f.numero}});
    f.lineas.clear();
    for (; !l.Eof(); l.Next())
      f.lineas.push_back({l.FieldByName("LINEAF_").AsInteger(), l.FieldByName("CONCEPTO").AsString(),
                          l.FieldByName("UNIDADES").AsFloat(), l.FieldByName("PRECIO").AsFloat(),
                          l.FieldByName("IVA").AsFloat(), l.FieldByName("DTO_LIN").AsFloat(),
                          l.FieldByName("SUBTOTAL").AsFloat(), l.FieldByName("COMENTARIO").AsString()});
    l.Close();
    cada(f);
  }
  q.Close();
}

std::string Entero(int64_t v) { return std::to_string(v); }
// Units are whole in the older invoices; the delivery notes' quantities are rounded to whole ones.
std::string Unidades(double v) { return FormatFloat("0", v); }

}  // namespace

std::unique_ptr<TStringList> TCorvanaSvc::FormasPago(TConexionLlamada& con) {
  auto lista = std::make_unique<TStringList>();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) {
    TIBQuery& q = con.QueryGeneral;
    OpenSQL(q, {"SELECT FORMAPAGO_, FORMAPAGO FROM FORMAPAGO ", "WHERE NUMEROVTOS = 0 AND TIPOIMPORTE='I'",
                "ORDER BY FORMAPAGO_ ASC;"});
    for (; !q.Eof(); q.Next())
      lista->Add(booking::JoinLine({q.FieldByName("FORMAPAGO_").AsString(), q.FieldByName("FORMAPAGO").AsString()}));
    q.Close();
    return lista;
  }
  TConjuntoFormasPago formas;
  formas.Cargar(con.Query);
  for (int32_t i = 0; i < formas.GetNumElementos(); ++i) {
    const TFormaPago& f = *formas.GetElemento(i);
    lista->Add(booking::JoinLine({Entero(f.GetFormaPago()), f.GetDescripcionFormaPago()}));
  }
  return lista;
}

std::unique_ptr<TStringList> TCorvanaSvc::GetFormasPago() {
  if (!payment::AccesoPermitido(contexto_, "GetFormasPago", "")) throw Exception("Acceso denegado");
  auto con = AbrirConexion();
  return FormasPago(*con);
}

std::string TCorvanaSvc::GetFormasPagoJSON() {
  if (!payment::AccesoPermitido(contexto_, "GetFormasPagoJSON", "")) throw Exception("Acceso denegado");
  auto con = AbrirConexion();
  const std::unique_ptr<TStringList> lista = FormasPago(*con);
  return booking::JsonListOfLines("FORMAS_PAGO", *lista, {"FORMA_PAGO", "DESCRIPCION"});
}

std::unique_ptr<TStringList> TCorvanaSvc::GetFacturasCliente(int CodCli) {
  if (!payment::AccesoPermitido(contexto_, "GetFacturasCliente", "cliente " + std::to_string(CodCli)))
    throw Exception("Acceso denegado");
  auto con = AbrirConexion();
  auto lista = std::make_unique<TStringList>();
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  LeerFacturas(*con, older, CodCli, [&](const Factura& f) {
    std::string entrada = booking::JoinLine(
        {f.serie, Entero(f.numero), Entero(f.cliente), f.dni, f.nombre, f.apellido1, f.apellido2, f.direccion,
         f.poblacion, f.codpostal, f.provincia, f.pais, f.tlffijo, f.tlfmovil, Entero(f.entidad), Entero(f.sucursal),
         f.cuenta, FormatDateTime("yyyy-mm-dd", f.fecha), f.tarjeta, f.bono, Entero(f.formapago), Entero(f.tarifa),
         payment::Importe(f.base), payment::Importe(f.iva), payment::Importe(f.dto), payment::Importe(f.total),
         payment::Importe(f.anticipo), f.pagado, Entero(f.npersonas)});
    for (const Linea& l : f.lineas)
      entrada += '[' + booking::JoinLine({Entero(l.numero), l.concepto, Unidades(l.unidades),
                                          payment::Importe(l.precio), payment::Importe(l.iva),
                                          payment::Importe(l.dto), payment::Importe(l.subtotal), l.comentario}) +
                 "]";
    lista->Add(entrada);
  });
  return lista;
}

std::string TCorvanaSvc::GetFacturasClienteJSON(int CodCli) {
  if (!payment::AccesoPermitido(contexto_, "GetFacturasClienteJSON", "cliente " + std::to_string(CodCli)))
    throw Exception("Acceso denegado");
  auto con = AbrirConexion();
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  booking::JsonText j;
  j.BeginObject().Key("FACTURAS").BeginArray();
  LeerFacturas(*con, older, CodCli, [&](const Factura& f) {
    j.BeginArray().BeginObject();
    j.Member("SERIE", f.serie).Key("NUMERO").Integer(f.numero).Key("CLIENTE").Integer(f.cliente);
    j.Member("DNI_CLIENTE", f.dni).Member("NOMBRE_CLIENTE", f.nombre).Member("APELLIDO_1_CLIENTE", f.apellido1);
    j.Member("APELLIDO_2_CLIENTE", f.apellido2).Member("DIRECCION_CLIENTE", f.direccion);
    j.Member("POBLACION_CLIENTE", f.poblacion).Member("CODIGO_POSTAL_CLIENTE", f.codpostal);
    j.Member("PROVINCIA_CLIENTE", f.provincia).Member("PAIS_CLIENTE", f.pais);
    j.Member("TF_FIJO_CLIENTE", f.tlffijo).Member("TF_MOVIL_CLIENTE", f.tlfmovil);
    j.Key("ENTIDAD_CLIENTE").Integer(f.entidad).Key("SUCURSAL_CLIENTE").Integer(f.sucursal);
    j.Member("CUENTA_CLIENTE", f.cuenta).Member("FECHA_FACTURA", DateTimeToStr(f.fecha));
    j.Member("TARJETA", f.tarjeta).Member("BONO", f.bono);
    j.Key("FORMA_PAGO").Integer(f.formapago).Key("TARIFA").Integer(f.tarifa);
    j.Key("PRECIO_BASE").Number(payment::NumeroJson(f.base)).Key("IMPORTE_IVA").Number(payment::NumeroJson(f.iva));
    j.Key("IMPORTE_TOTAL").Number(payment::NumeroJson(f.total));
    j.Key("PORC_DESCUENTO").Number(payment::NumeroJson(f.dto));
    j.Key("ANTICIPO").Number(payment::NumeroJson(f.anticipo));
    j.Member("FACTURA_PAGADA", f.pagado).Key("NUMERO_PERSONAS").Integer(f.npersonas);
    j.EndObject();
    for (const Linea& l : f.lineas) {
      j.BeginObject().Key("NUMERO_LINEA").Integer(l.numero).Member("CONCEPTO", l.concepto);
      j.Key("UNIDADES").Number(payment::NumeroJson(l.unidades)).Key("PRECIO").Number(payment::NumeroJson(l.precio));
      j.Key("PORC_IVA").Number(payment::NumeroJson(l.iva)).Key("PORC_DESCUENTO").Number(payment::NumeroJson(l.dto));
      j.Key("SUBTOTAL").Number(payment::NumeroJson(l.subtotal)).Member("COMENTARIO_LINEA", l.comentario);
      j.EndObject();
    }
    j.EndArray();
  });
  j.EndArray().EndObject();
  return j.Text();
}

void RegisterPaymentListas(api::ClaseServidor& cls) {
  cls.Method("GetFormasPago", &TCorvanaSvc::GetFormasPago)
      .Method("GetFormasPagoJSON", &TCorvanaSvc::GetFormasPagoJSON)
      .Method("GetFacturasCliente", &TCorvanaSvc::GetFacturasCliente)
      .Method("GetFacturasClienteJSON", &TCorvanaSvc::GetFacturasClienteJSON);
}
