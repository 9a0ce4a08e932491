// Loading a sales invoice: its header with the FACe header and collection
// account, the notes it invoices, a row of an invoice list.
#include "erp/invoices/facturasalidaalmacen.h"

#include "customers/cliente.h"
#include "erp/articles/tipoventa.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/ticketbai.h"
#include "erp/invoices/facturasalidaalmacen_columnas.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/pos/caja.h"
#include "erp/pos/turno.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// A row without the column gives 0, so callers need not test for it.
int32_t Entero(TDataSet& ds, const char* columna) {
  int32_t v = 0;
  ReadIfPresent(ds, columna, v);
  return v;
}

// The customer's data as printed on the invoice (its tax id in `nif`).
void LeerImpreso(TDataSet& ds, const char* nif, TCliente& c) {
  // The name of the tax id column is a parameter because the two loaders differ: the header row
  // has it as NIF, the list row as NIFCLI. Columns the row lacks leave the customer's field as it
  // was.
  ReadIfPresent(ds, nif, c.NIF);
  ReadIfPresent(ds, "NOMCLI", c.NOMBRE);
  ReadIfPresent(ds, "NOMCOMERCIALCLI", c.NOMCOMERCIAL);
  ReadIfPresent(ds, "DIRECCIONCLI", c.DIRECCION);
  ReadIfPresent(ds, "CPOSTALCLI", c.CPOSTAL);
  ReadIfPresent(ds, "POBLACIONCLI", c.POBLACION);
  ReadIfPresent(ds, "PROVINCIACLI", c.NombreProvincia);
}

// Both values are set even when the row lacks their columns, so an invoice object used again does
// not keep the previous seller.
void LeerVendedor(TDataSet& ds, TVendedor& v) {
  std::string codigo, nombre;
  ReadIfPresent(ds, "VENDEDOR_", codigo);
  ReadIfPresent(ds, "NOMVENDEDOR", nombre);
  v.SetVendedor(codigo);
  v.SetNombre(nombre);
}

}  // namespace

// Each name here has to match a column that CargarCabecera selects from the joined table; a new
// entry also needs its column in that select to be filled. The static is built on the first call.
const TColumnas<TFacturaSalidaAlmacen>& ColumnasFacturaVenta::Face() {
  using namespace columnas;
  using F = TFacturaSalidaAlmacen;
  static const TColumnas<F> columnas{
      {"FECHA_OPERACION", &F::FECHA_OPERACION, kLeer},
      {"PERIODO_FAC_INI", &F::PERIODO_FAC_INI, kLeer},
      {"PERIODO_FAC_FIN", &F::PERIODO_FAC_FIN, kLeer},
      {"LITERAL_LEGAL", &F::LITERAL_LEGAL, kLeer},
      {"OP_CODIGO", &F::OP_CODIGO, kLeer},
      {"SUBVEN_IMP", &F::SUBVEN_IMP, kLeer},
      {"SUBVEN_DESC", &F::SUBVEN_DESC, kLeer},
  };
  return columnas;
}

// The caller sets the series and number first, since all three steps search by them. They share
// one query, so each must be done with its rows before the next one opens it again. An exception
// in any step leaves the invoice without the saved mark.
int TFacturaSalidaAlmacen::Cargar(TIBQuery& query) {
  const int filas = CargarCabecera(query);
  CargarLineas(query);
  CargarVencimientos(query);
  query.Close();
  MarcarGuardado();
  return filas;
}

// The join to F2 finds invoices that name this one as corrected, while FRARECTIFICATIVA looks at
// the invoice's own link. If two invoices correct this one, the join gives two rows with the same
// F columns, and only the first is read. The left joins keep an invoice that has no FACe header or
// collection account.
int TFacturaSalidaAlmacen::CargarCabecera(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT F.*,iif(F2.SERIEFRA_RECTIFICADA_ IS NULL,0,1) AS FRARECTIFICADA, iif(F.SERIEFRA_RECTIFICADA_ is "
       "null,0,1) AS FRARECTIFICATIVA",
       ", A.FECHA_OPERACION, A.PERIODO_FAC_INI, A.PERIODO_FAC_FIN, A.LITERAL_LEGAL, A.OP_CODIGO, A.SUBVEN_IMP, "
       "A.SUBVEN_DESC, C.DC, C.IBAN",
       "FROM FACTURA F LEFT JOIN FACTURA F2 on F2.SERIEFRA_RECTIFICADA_=F.SERIE_ and F2.NUMFRA_RECTIFICADA_=F.FACTURA_",
       "LEFT OUTER JOIN FACE_AMP_CABE_FAC A ON A.SERIE_=F.SERIE_ AND A.FACTURA_=F.FACTURA_ ",
       "LEFT OUTER JOIN CUENTABANCARIA C ON C.ENTIDAD=F.ENTIDAD_COBRO AND C.SUCURSAL=F.SUCURSAL_COBRO AND "
       "C.CUENTA_=F.CUENTA_COBRO ",
       "WHERE F.SERIE_=:SERIE_ AND F.FACTURA_=:FACTURA_"},
      {{"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}});
  const int filas = query.RecordCount();
  if (filas == 0) return 0;
  FRARECTIFICADA = query.FieldByName("FRARECTIFICADA").AsInteger() != 0;
  FRARECTIFICATIVA = query.FieldByName("FRARECTIFICATIVA").AsInteger() != 0;
  // Virtual: for a corrective invoice this call also creates the invoice it corrects, from the
  // same row.
  CargarDeDataSet(query);
  tipoVenta_->CargarDeDataSet(query);
  return filas;
}

// The customer as the row prints it: the customer loads itself, then the
// invoice's own copy of its data overwrites it.
void TFacturaSalidaAlmacen::LeerCliente(TDataSet& ds, TIBQuery& consulta) {
  ClienteDoc.SetCliente(Entero(ds, "CLIENTE_"));
  ClienteDoc.Consultar(consulta);
  // The contact is picked from the customer's own list, so this has to follow Consultar. A number
  // that matches none of them leaves contacto_ unchanged.
  if (TField* f = ds.FindField("NUMEROCONT_")) {
    const int32_t numero = f->AsInteger();
    for (const auto& c : ClienteDoc.Contactos)
      if (c->GetNumero() == numero) contacto_->Copiar(*c);
  }
  LeerImpreso(ds, "NIF", ClienteDoc);
  ReadIfPresent(ds, "NOMCLI", NOMCLI);
}

// Each value is set only if its column was read, so the shared v cannot carry one column's value
// into the next. DC and IBAN come from the joined account, the rest from the invoice itself.
void TFacturaSalidaAlmacen::LeerCuenta(TDataSet& ds) {
  int32_t v = 0;
  if (ReadIfPresent(ds, "ENTIDAD_COBRO", v)) banco_->SetEntidad(v);
  if (ReadIfPresent(ds, "SUCURSAL_COBRO", v)) banco_->SetSucursal(v);
  // An account number of ten digits, such as 9000000000, does not fit in 32 bits.
  int64_t cuenta = 0;
  if (ReadIfPresent(ds, "CUENTA_COBRO", cuenta)) cuenta_->SetCuenta(cuenta);
  if (ReadIfPresent(ds, "DC", v)) cuenta_->SetDC(v);
  std::string iban;
  if (ReadIfPresent(ds, "IBAN", iban)) cuenta_->SetIban(iban);
}

// Fills the invoice from the current row. The series must be set before CargarAnticipos, which
// searches by it and by Numero.
void TFacturaSalidaAlmacen::CargarDeDataSet(TIBQuery& fila) {
  // The nested lookups run on a second query in the same transaction; opening them on fila would
  // lose the row still being read.
  TIBQuery consulta(fila.Database(), fila.Transaction());
  ColumnasFacturaVenta::Todas().Leer(fila, *this);
  Serie->SetSerie(Entero(fila, "SERIE_"));
  Serie->Consultar(consulta);
  LeerCliente(fila, consulta);
  LeerVendedor(fila, Vendedor);
  LeerCuenta(fila);
  ivaPortes_->SetCodigo(Entero(fila, "CODIVAPORTES"));
  // Code 0, which Entero also gives for a missing column, and negative codes have no lookup.
  if (ivaPortes_->GetCodigo() > 0) ivaPortes_->Consultar(consulta);
  Turno->GetCaja().SetCodigo(Entero(fila, "CAJA_"));
  CargarAnticipos(consulta);
  ColumnasFacturaVenta::Face().Leer(fila, *this);
  CargarFirma(fila, "FV_FIRMA", "FV_FECHAFIRMA");
  CargarTicketBai(fila, consulta);
}

// The record is read apart from the header: one that does not read must not
// stop the invoice's load. Its failure is a notice (a log line in the
// service) and the invoice keeps no record.
void TFacturaSalidaAlmacen::CargarTicketBai(TDataSet& ds, TIBQuery& consulta) {
  // A row without the column leaves the held record alone, whereas an id below 1 removes it.
  if (!ds.FindField("TICKETBAI_ID")) return;
  if (TicketBaiId < 1) {
    SetTicketBai(nullptr);
    return;
  }
  try {
    CrearTicketBai(TicketBaiId).Consultar(consulta);
  } catch (const Exception& e) {
    // A lost connection goes on to the caller, as the rest of the load could not work either;
    // other errors end here as a warning.
    RaiseAgainIfConnectionLost(e);
    SetTicketBai(nullptr);
    // Series 3 and number 125 are shown as 0003/0000125.
    MessageBox(Format("No se pudo leer el registro TicketBAI %d de la factura %0.4d/%0.7d: ", TicketBaiId,
                      Serie->GetSerie(), Numero) +
                   e.Message(),
               "Factura Venta", MsgKind::Warning);
  }
}

// Works from the list's row alone: unlike CargarDeDataSet it takes no query, so it looks up
// neither the series nor the customer, and does not load advances or the TicketBAI record. That
// keeps a long list from costing several queries per row.
int TFacturaSalidaAlmacen::CargarDeListado(TDataSet& ds) {
  Serie->SetSerie(Entero(ds, "SERIE_"));
  ReadIfPresent(ds, "FACTURA_", Numero);
  Turno->GetCaja().SetCodigo(Entero(ds, "CAJA_"));
  ReadIfPresent(ds, "NOMCLI", NOMCLI);
  LeerVendedor(ds, Vendedor);
  ColumnasFacturaVenta::Todas().Leer(ds, *this);
  ColumnasFacturaVenta::Face().Leer(ds, *this);
  ClienteDoc.CargarDeDataSet(ds);
  // Has to follow the customer's own load, so that the data printed on the invoice replaces the
  // customer's current data.
  LeerImpreso(ds, "NIFCLI", ClienteDoc);
  ReadYesNoIfPresent(ds, "EFACTURABLE", ClienteDoc.EFACTURABLE);
  return 1;
}

// The notes of an invoice are those whose rows carry its series and number, as written by
// MarcarAlbaranesFacturados. The query gives only their keys, in a fixed order, and
// CargarAlbaranesDe takes it from there.
void TFacturaSalidaAlmacen::CargarLineas(TIBQuery& query) {
  CargarAlbaranesDe(
      query,
      {"select TIPO_,SERIE_,NUMEROSALIDA_ from SALIDAALMACEN where NUMEROFAC_=:NUMEROFAC_ AND SERIEFAC_ = "
       ":SERIEFAC_ order by TIPO_,SERIE_,NUMEROSALIDA_"},
      {{"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->GetSerie()}}, "NUMEROSALIDA_");
}

// Needs only the series and number, so an invoice that was never loaded can be tested, as the
// corrective invoice does with the one it corrects. The query is closed before returning and can
// be used again.
bool TFacturaSalidaAlmacen::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT FACTURA_ FROM FACTURA WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"},
          {{"FACTURA_", Numero}, {"SERIE_", Serie->GetSerie()}});
  const bool existe = query.RecordCount() == 1;
  query.Close();
  return existe;
}
