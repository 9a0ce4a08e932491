/*
 * Reads a customer's invoices with their lines and hands them one at a time to a callback. The SQL
 * comes in two halves: a common part with the invoice and customer columns, and a source that adds
 * its table, the remaining columns and the line query. Both must yield the column names that the
 * reading code asks for. Two queries work together, the outer one staying open on the invoices
 * while the inner one is opened again for each invoice's lines.
 */
#include "erp/invoices/facturascliente.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Reads by result name, so a source has to give its columns these aliases. Each header field is
// assigned on each call, which matters because one object serves all the invoices.
void LeerCabecera(TIBQuery& q, FacturaCliente& f) {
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
  f.tarjeta = q.FieldByName("ntarjeta").AsString();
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
}

// The members are, in order, the extra columns, the table and the line query. The table must have
// the alias F, as the common select uses it. Columns this source lacks, such as numerobono, are
// given as typed nulls so that LeerCabecera still finds them. The line query takes SERIE_ and
// FACTURA_ and reaches the lines through the notes that carry that invoice key.
const FuenteFacturasCliente kFacturas{
    "f.fecha_apertura as fecha, cast(null as varchar(35)) as numerobono, cast(null as integer) as formapago_, "
    "cast(null as integer) as tarifa_, f.cuantiaiva as iva, f.importedto as dto, f.anticipototal as anticipo, "
    "f.cobrado as pagado, cast(null as integer) as npersonas, c.nif as dni, c.nombrepila as nombre, c.cpostal as "
    "codpostal, c.NUM_TJTA_CREDITO as ntarjeta",
    "FROM FACTURA F",
    "SELECT L.NUM_LIN AS LINEAF_, L.CONCEPTO, L.CANTIDAD AS UNIDADES, L.PRECIO, L.IMPORTEIVA AS IVA, "
    "L.IMPORTEDTO AS DTO_LIN, L.BASE AS SUBTOTAL, L.COMENTARIO FROM LINEASALIDA L JOIN SALIDAALMACEN S ON "
    "S.TIPO_=L.TIPO_ AND "
    "S.SERIE_=L.SERIE_ AND S.NUMEROSALIDA_=L.NUMERO_ WHERE S.SERIEFAC_=:SERIE_ AND S.NUMEROFAC_=:FACTURA_ "
    "ORDER BY L.TIPO_, L.SERIE_, L.NUMERO_, L.NUM_LIN ASC;"};

}  // namespace

// The two queries must be different objects, since opening the lines on q would end the walk over
// the invoices.
void LeerFacturasClienteDe(const FuenteFacturasCliente& fuente, TIBQuery& q, TIBQuery& l, int32_t cliente,
                           const CadaFacturaCliente& cada) {
  // An invoice needs its customer's row to appear, but the left joins keep customers without a
  // province or country.
  OpenSQL(q,
          {"SELECT F.serie_, f.factura_, f.cliente_, f.base, f.importetotal, c.apellido1, c.apellido2, c.direccion, "
           "c.poblacion, c.tlffijo, c.tlfmovil, C.entidad, c.sucursal, c.cuenta_, P.PROVINCIA, PA.PAIS, ",
           fuente.columnas, fuente.tabla, "JOIN CLIENTE C ON C.CLIENTE_=F.CLIENTE_",
           "LEFT JOIN PROVINCIA P ON P.PROVINCIA_=C.PROVINCIA_", "LEFT JOIN PAIS PA ON PA.PAIS_=C.PAIS_",
           "WHERE F.CLIENTE_=:CLIENTE_", "ORDER BY F.SERIE_, F.FACTURA_ ASC;"},
          {{"CLIENTE_", cliente}});
  // Refilled for each invoice, so a callback that wants to keep one has to copy it.
  FacturaCliente f;
  for (; !q.Eof(); q.Next()) {
    LeerCabecera(q, f);
    OpenSQL(l, {fuente.lineas}, {{"SERIE_", f.serie}, {"FACTURA_", f.numero}});
    // The header fields are overwritten but lines are appended; without this, an invoice would
    // also carry those of the ones before it.
    f.lineas.clear();
    for (; !l.Eof(); l.Next())
      f.lineas.push_back({l.FieldByName("LINEAF_").AsInteger(), l.FieldByName("CONCEPTO").AsString(),
                          l.FieldByName("UNIDADES").AsFloat(), l.FieldByName("PRECIO").AsFloat(),
                          l.FieldByName("IVA").AsFloat(), l.FieldByName("DTO_LIN").AsFloat(),
                          l.FieldByName("SUBTOTAL").AsFloat(), l.FieldByName("COMENTARIO").AsString()});
    l.Close();
    // Called once the lines are complete and their query is closed; an invoice without lines
    // arrives with an empty list.
    cada(f);
  }
  q.Close();
}

// Takes the invoices from FACTURA; another table needs only its own source passed to
// LeerFacturasClienteDe.
void LeerFacturasCliente(TIBQuery& facturas, TIBQuery& lineas, int32_t cliente, const CadaFacturaCliente& cada) {
  LeerFacturasClienteDe(kFacturas, facturas, lineas, cliente, cada);
}
