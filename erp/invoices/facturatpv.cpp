/*
 * Totals an invoice from a till, stores it in FACTURA and LINEAFACTURA and reads it back. One
 * column table drives reading, inserting and updating the row; values that belong to the shift,
 * till, seller or customer are read and bound beside it by the cabeceracaja helpers.
 * CalcularTotales has to run before the row is stored, because GrabarFila writes the amounts as
 * the members hold them. The row's delete and the line deletes select by number, till and series
 * together.
 */
#include "erp/invoices/facturatpv.h"

#include <cmath>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/documents/lineaventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/masters/formapago.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/cabeceracaja.h"
#include "erp/pos/caja.h"
#include "erp/pos/lineastpv.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// Invoice numbers never pass this.
constexpr int32_t kUltimoNumero = 2147483647;

}  // namespace

// Every FACTURA column of the point-of-sale invoice, in the insert's order.
// The entries without a member hold values of the shift, till, seller,
// table position and customer (EnlazarCabecera, LeerCabecera).
const TColumnas<TFacturaTPV>& TFacturaTPV::Columnas() {
  using namespace columnas;
  // These flags decide how the invoice copes with a database that lacks a column: one marked
  // kRequerida must be there when the row is read, while those under kOpcional may be absent.
  constexpr unsigned kCabecera = kLeer | kGrabar | kRequerida;
  constexpr unsigned kOpcional = kLeer | kGrabar;
  // Built once, on the first call, and then shared by loading and storing, so a column needs a
  // single entry here. An entry without a member still takes its place in the statement, and its
  // value has to be bound elsewhere. TFIDE_NUMERO_ and TFIDE_MOV_PUNTOS carry kLeer alone: they
  // are read from the row but not written from here.
  static const TColumnas<TFacturaTPV> columnas{
      {"FACTURA_", &TFacturaTPV::Numero, kCabecera | kClave},
      {"CAJA_"},
      {"TURNO"},
      {"VENDEDOR_"},
      {"NOMVENDEDOR"},
      {"ALMACEN_"},
      {"SERIE_", {}, kClave},
      {"FECHA_APERTURA"},
      {"CLIENTE_"},
      {"LOCALIZADOR"},
      {"TIPOLOCALIZADOR"},
      {"NCOMENSALES"},
      {"FECHACIERRE", &TFacturaTPV::FECHACIERRE, kCabecera | kHora},
      {"NUMLINEAS"},
      {"NOMCLI"},
      {"APELLIDOSCLI"},
      {"NIF"},
      {"PORDTO", &TFacturaTPV::PORDTO, kCabecera},
      {"IMPORTEDTO", &TFacturaTPV::IMPORTEDTO, kCabecera},
      {"PORCOMI_VENDEDOR", &TFacturaTPV::PORCOMI_VENDEDOR, kCabecera},
      {"BASE", &TFacturaTPV::SUBTOTAL, kCabecera},
      {"CUANTIAIVA", &TFacturaTPV::CUANTIAIVA, kCabecera},
      {"CUANTIARECARGO", &TFacturaTPV::CUANTIARECARGO, kCabecera},
      {"IMPORTETOTAL", &TFacturaTPV::Total, kCabecera},
      {"CONTADO", &TFacturaTPV::CONTADO, kCabecera},
      {"CUENTA", &TFacturaTPV::CUENTA, kCabecera},
      {"TARJETA", &TFacturaTPV::TARJETA, kCabecera},
      {"VALE", &TFacturaTPV::VALE, kCabecera},
      {"OTRASFP"},
      {"BASE1", &TFacturaTPV::BASE1, kCabecera},
      {"BASE2", &TFacturaTPV::BASE2, kCabecera},
      {"BASE3", &TFacturaTPV::BASE3, kCabecera},
      {"BASEEXENTA", &TFacturaTPV::BASEEXENTA, kCabecera},
      {"IMPORTEIVA1", &TFacturaTPV::IMPORTEIVA1, kCabecera},
      {"IMPORTEIVA2", &TFacturaTPV::IMPORTEIVA2, kCabecera},
      {"IMPORTEIVA3", &TFacturaTPV::IMPORTEIVA3, kCabecera},
      {"RECARGO1", &TFacturaTPV::RECARGO1, kCabecera},
      {"RECARGO2", &TFacturaTPV::RECARGO2, kCabecera},
      {"RECARGO3", &TFacturaTPV::RECARGO3, kCabecera},
      {"CAMBIO", &TFacturaTPV::CAMBIO, kCabecera},
      {"VALIDADO", &TFacturaTPV::Validado, kCabecera},
      {"TIPO_FACTURA", {}, 0, {}, "1"},
      {"BONIFICACION", &TFacturaTPV::BONIFICACION, kCabecera},
      {"APAGAR", &TFacturaTPV::APAGAR, kCabecera},
      {"SINCRONIZADO", &TFacturaTPV::Sincronizado, kCabecera},
      {"OBSERVACIONES", &TFacturaTPV::OBSERVACIONES, kCabecera},
      {"NUMCOMANDA", &TFacturaTPV::NUMCOMANDA, kOpcional},
      {"REFERENCIA", &TFacturaTPV::REFERENCIA, kOpcional},
      {"ID_TERMINAL", &TFacturaTPV::IdTerminal, kLeer | kSoloAlta},
      {"HORAIMPCUENTA", &TFacturaTPV::HORAIMPCUENTA, kLeer | kSoloAlta},
      {"ID", &TFacturaTPV::ID, kLeer | kSoloAlta},
      {"TFIDE_NUMERO_", &TFacturaTPV::NumeroTarjeta, kLeer},
      {"TFIDE_MOV_PUNTOS", &TFacturaTPV::MovimientoPuntos, kLeer},
      {"TPVPC_CECABANK", &TFacturaTPV::TPVPC_CECABANK, kOpcional},
      {"TPVPC_REDSYS", &TFacturaTPV::TPVPC_REDSYS, kOpcional},
      {"TICKETBAI_ID", &TFacturaTPV::TicketBaiId, kGrabar | kSoloAlta},
      {"ENVIADO_EMAIL", &TFacturaTPV::EnviadoEmail, kOpcional},
      {"CID", &TFacturaTPV::CID, kLeer | kUnida},
  };
  return columnas;
}

TFacturaTPV::TFacturaTPV() {
  Tipo = 12;
  NombreClase = "TFacturaTPV";
}

TDocumentoVenta::TOrigenBonos TFacturaTPV::GetOrigenBonos() const {
  return {"factura_", "Factura " + SerieNumeroCaja()};
}

void TFacturaTPV::NombrarEnVencimiento(TVencimientoTPV& v) { v.NombrarFacturaTPV(*this); }

// Gives the shared till-document code the table, the key column, this invoice's key values and the
// wording for its texts; CargarLineas passes it to AbrirLineasTPV. The values are taken at the
// moment of the call, so the number and the shift's till must already be set.
TDocumentoTPV TFacturaTPV::Filas() const {
  return {"FACTURA", "FACTURA_", "Vto. Fac TPV: ", Numero, SerieCaja(), CodigoCaja(), "la", "factura"};
}

// ---------------------------------------------------------------- numbering, load

int32_t TFacturaTPV::SiguienteNumero(TIBQuery& query) {
  // Gaps are filled: with 1, 2 and 4 stored the result is 3. The query filters by series and not
  // by till, so tills that share a series also share one run of numbers. Nothing is written here;
  // the number is taken once the row is inserted.
  Numero = PrimerCodigoLibre(
      query, {"SELECT DISTINCT factura_ FROM factura WHERE serie_=:serie_ AND factura_ >= 1 ORDER BY factura_ ASC;"},
      {{"serie_", SerieCaja()}}, kUltimoNumero);
  return Numero;
}

bool TFacturaTPV::Existe(TIBQuery& query) { return ExisteFila(query, "*"); }

void TFacturaTPV::CargarFila(TDataSet& ds, TIBQuery& consulta) {
  // The order of these reads matters: the customer is looked up first, and the invoice's own
  // copies then replace what the look-up brought. The other way round, an old invoice would show
  // the customer's present name and tax id. The look-up needs a query other than the one behind
  // ds, because ds is still read after it.
  cabeceracaja::Leer(*this, ds);
  ClienteDoc.Consultar(consulta);
  Columnas().Leer(ds, *this);
  // The invoice's own copy of the customer's name, tax id and discount.
  ClienteDoc.NOMBRE = ds.FieldByName("NOMCLI").AsString();
  ClienteDoc.NIF = ds.FieldByName("NIF").AsString();
  // CalcularTotales takes its percentage from ClienteDoc.DTO, so totalling a loaded invoice again
  // uses the discount stored with it, not the one the customer has now. PORDTO must have been read
  // by then.
  ClienteDoc.DTO = PORDTO;
  // Its entry in the column table has no kLeer, so the id is read here; CargarTicketBai works from
  // it afterwards.
  ReadIfPresent(ds, "TICKETBAI_ID", TicketBaiId);
}

void TFacturaTPV::CargarTicketBai(TIBQuery& consulta) {
  // Dropping the old record first keeps a reload from showing the one of an earlier read; an id
  // below 1 means that the invoice has none.
  SetTicketBai(nullptr);
  if (TicketBaiId < 1) return;
  try {
    CrearTicketBai(TicketBaiId);
    GetTicketBai()->Consultar(consulta);
  } catch (const Exception& e) {
    // The record object exists before its look-up runs, so a failed look-up would leave an empty
    // one attached. TicketBaiId keeps its value.
    SetTicketBai(nullptr);
    // The invoice is read without its TicketBAI record rather than not at
    // all; the failure is logged.
    if (TSvcContext* contexto = GetSvcContext())
      contexto->EscribirLog(2, Format("Factura TPV %0.4d/%0.7d: no se pudo leer el registro TicketBAI %d: ",
                                      SerieCaja(), Numero, TicketBaiId) +
                                   e.Message());
  }
}

// ---------------------------------------------------------------- totals

// In the ordinary rounding direction, as the ticket: the invoice made from a
// ticket totals what the ticket totals.
void TFacturaTPV::CalcularTotales(TIBQuery&) {
  // The sums start from 0 on each call, so totalling twice gives the same result.
  SUBTOTAL = CUANTIAIVA = CUANTIARECARGO = Total = 0;
  double totalLineas = 0;
  for (const auto& l : Lineas) {
    // The list may hold empty positions, which add nothing.
    if (!l) continue;
    SUBTOTAL += l->BASE;
    CUANTIAIVA += l->CUANTIAIVA;
    CUANTIARECARGO += l->RECARGO;
    totalLineas += l->IMPORTETOTAL;
  }
  if (ticketsAgrupados_.empty()) {
    const double d = ClienteDoc.DTO;
    PORDTO = d;
    // The discount amount comes from the full base, so it has to be worked out before the loop
    // below lowers SUBTOTAL. With a base of 100, VAT of 21 and a 10% discount, IMPORTEDTO is 10,
    // SUBTOTAL becomes 90 and CUANTIAIVA 18.90, for a total of 108.90.
    IMPORTEDTO = SUBTOTAL * d / 100;
    for (double* x : {&SUBTOTAL, &CUANTIAIVA, &CUANTIARECARGO}) *x -= *x * d / 100;
  } else {
    // The sums of the lines are thrown away and the tickets' own amounts are added instead,
    // without applying the customer's discount. totalLineas is kept, since the percentage below is
    // worked out against it.
    PORDTO = IMPORTEDTO = SUBTOTAL = CUANTIAIVA = CUANTIARECARGO = 0;
    for (const TDocumentoVenta* t : ticketsAgrupados_) {
      IMPORTEDTO += t->IMPORTEDTO;
      SUBTOTAL += t->SUBTOTAL;
      CUANTIAIVA += t->CUANTIAIVA;
      CUANTIARECARGO += t->CUANTIARECARGO;
    }
  }
  // Still unrounded, so that the percentage below is taken from the exact figures: lines of 121
  // and a total of 108.90 give (1 - 108.90 / 121) * 100 = 10.
  Total = SUBTOTAL + CUANTIAIVA + CUANTIARECARGO;
  // The discount the grouped tickets gave, as a percentage of the lines;
  // lines that add up to 0 give none.
  if (Total != 0 && IMPORTEDTO != 0 && PORDTO == 0 && totalLineas != 0)
    PORDTO = Redondear(2, (1 - Total / totalLineas) * 100);
  Total = Redondear(2, Total);
  CUANTIAIVA = Redondear(2, CUANTIAIVA);
  CUANTIARECARGO = Redondear(2, CUANTIARECARGO);
  // The base takes up the rounding difference, so that base, VAT and surcharge add up to the
  // total. A base of 10.004 and VAT of 2.004 total 12.008, stored as 12.01; VAT becomes 2.00 and
  // the base 10.01, where rounding it alone would give 10.00 and leave a cent missing.
  SUBTOTAL = Total - (CUANTIAIVA + CUANTIARECARGO);
  APAGAR = Total - BONIFICACION;
}

// ---------------------------------------------------------------- storing

int TFacturaTPV::GrabarFila(TIBSQL& sql, bool alta) {
  // Indexed by alta: false picks the update and true the insert, so the two texts must stay in
  // this order. They are built once, on the first store.
  static const std::string textos[2] = {Columnas().TextoCambio("FACTURA"), Columnas().TextoAlta("FACTURA")};
  SetSQL(sql, {textos[alta]});
  const std::string apellidos = ClienteDoc.APELLIDO1 + " " + ClienteDoc.APELLIDO2;
  Columnas().Enlazar(sql, *this, alta);
  cabeceracaja::Enlazar(*this, sql, Vendedor.GetVendedor());
  // These columns have no member in the table, so Enlazar cannot supply them.
  BindParams(sql, {{"NUMLINEAS", GetNumLineas()}, {"APELLIDOSCLI", apellidos}, {"NIF", ClienteDoc.NIF}});
  // These columns are written on insert and left alone by later updates. Blank texts go in as
  // NULL, and so does a time without a date: the whole part of a TDateTime counts days, so 0.5
  // (noon with no day) truncates to 0.
  if (alta)
    BindParams(sql, {SqlNullIf(Trim(IdTerminal).empty(), "ID_TERMINAL", IdTerminal),
                     SqlNullIf(std::trunc(HORAIMPCUENTA.Val) == 0, "HORAIMPCUENTA", SqlTimeStamp{HORAIMPCUENTA}),
                     SqlNullIf(Trim(ID).empty(), "ID", ID)});
  return ExecSQL(sql);
}

int TFacturaTPV::EliminarFila(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM FACTURA WHERE factura_ = :factura_ AND caja_ = :caja_ AND serie_ = :serie_"},
                 {{"factura_", Numero}, {"caja_", CodigoCaja()}, {"serie_", SerieCaja()}});
}

void TFacturaTPV::EliminarLineas(TIBSQL& sql) {
  // The lines' property values go with them, so that the lines can be
  // written again under the same numbers.
  const SqlParams clave = {{"factura_", Numero}, {"caja_", CodigoCaja()}, {"serie_", SerieCaja()}};
  // The property values go before the lines they belong to, so no value is left without its line
  // in between.
  ExecSQL(sql, {"DELETE FROM VAL_PROP_LINEAFACTURA WHERE factura_ = :factura_ AND caja_ = :caja_ AND serie_ = :serie_"},
          clave);
  ExecSQL(sql, {"DELETE FROM LINEAFACTURA WHERE factura_ = :factura_ AND caja_ = :caja_ AND serie_ = :serie_"}, clave);
}

int TFacturaTPV::InsertarLineas(TIBSQL& sql) {
  // Restarting the count lets the lines take the same numbers again when they are rewritten after
  // EliminarLineas.
  ContadorLineas = 0;
  return EscribirLineas(sql, "LINEAFACTURA");
}
