/*
 * Stores, loads, totals and deletes a sales document in SALIDAALMACEN: a delivery note (type 10),
 * and with the same code an order (9) or a quote (8). One column table yields the insert and
 * update texts and most of the reading; linked objects such as customer, address and payment terms
 * are bound and read by hand around it. Saving hands checks, writing and failure reporting as
 * callbacks to a shared routine. Lines are loaded separately from the header, and totals, stock
 * movements and loyalty points are worked out from them. Serving a line from an order or quote
 * creates and stores the header first when the note has no lines.
 */
#include "erp/documents/albaranventa.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include "customers/cliente.h"
#include "customers/direccionenvio.h"
#include "customers/posiblecliente.h"
#include "customers/subcuenta.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/pack.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/tasa.h"
#include "erp/articles/tipoventa.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocliente.h"
#include "erp/documents/presupuesto.h"
#include "erp/masters/contacto.h"
#include "erp/masters/formapago.h"
#include "foundation/columnas.h"
#include "foundation/formaenvio.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "platform/redondeo.h"

namespace {

// Flags are kept as 'S' or 'N' in the database, so a bool has to pass through here before it is
// bound to a flag column.
std::string SN(bool v) { return v ? "S" : "N"; }

// The caption of the information boxes: the application's title.
const std::string kTitulo;

}  // namespace

// The header row of SALIDAALMACEN as the sales documents read and write it;
// entries without a member are bound (and read) by hand from the objects
// that hold them.
struct ColumnasAlbaranVenta {
  // Both the statement texts and the parameter names come from this table. A column added without
  // a member also needs a bind in GrabarCabecera, unless it carries a literal such as "0" or
  // "null" as its last element.
  static const TColumnas<TAlbaranVenta>& Todas() {
    using namespace columnas;
    using A = TAlbaranVenta;
    // Built on the first call and shared by all documents afterwards, so nothing that belongs to a
    // single document may go in here.
    static const TColumnas<A> columnas{
        {"NUMEROSALIDA_", &A::Numero, kLeer | kGrabar | kClave},
        {"SERIE_", {}, kClave},
        {"TIPO_", &A::Tipo, kLeer | kGrabar | kClave},
        {"CLIENTE_"},
        {"ALMACEN_"},
        {"VENDEDOR_"},
        {"NOMVENDEDOR"},
        {"FECHA", &A::Fecha, kLeer | kGrabar | kHora},
        {"NUMLINEAS", &A::NUMLINEAS, kLeer},
        {"NOMCLI", &A::NOMCLI, kLeer},
        {"PORDTO", &A::PORDTO, kLeer | kGrabar},
        {"IMPORTEDTO", &A::IMPORTEDTO, kLeer | kGrabar},
        {"PORRECFINANCIERO", &A::PorRecFinanciero, kLeer | kGrabar},
        {"IMPORTERECFINANCIERO", &A::ImporteRecFinanciero, kLeer | kGrabar},
        {"BASE1", &A::BASE1, kLeer | kGrabar},
        {"BASE2", &A::BASE2, kLeer | kGrabar},
        {"BASE3", &A::BASE3, kLeer | kGrabar},
        {"BASEEXENTA", &A::BASEEXENTA, kLeer | kGrabar},
        {"IVA1", &A::IVA1, kLeer | kGrabar},
        {"IVA2", &A::IVA2, kLeer | kGrabar},
        {"IVA3", &A::IVA3, kLeer | kGrabar},
        {"RECARGO1", &A::RECARGO1, kLeer | kGrabar},
        {"RECARGO2", &A::RECARGO2, kLeer | kGrabar},
        {"RECARGO3", &A::RECARGO3, kLeer | kGrabar},
        {"TOTALBASE", &A::TOTALBASE, kLeer | kGrabar},
        {"TOTALIVA", &A::TOTALIVA, kLeer | kGrabar},
        {"TOTALRECARGO", &A::TOTALRECARGO, kLeer | kGrabar},
        {"TOTAL", &A::Total, kLeer | kGrabar},
        {"STOCK", &A::Stock, kLeer | kGrabar},
        {"REFERENCIA", &A::REFERENCIA, kLeer | kGrabar},
        {"FACTURADO", &A::Facturado, kLeer | kGrabar | kSoloAlta},
        {"NUMBULTOS", &A::NUMBULTOS, kLeer | kGrabar},
        {"SUBTOTAL", &A::SUBTOTAL, kLeer | kGrabar},
        {"PORTES", &A::PORTES, kLeer | kGrabar},
        {"CODIVAPORTES"},
        {"CAJA_", {}, 0, {}, "0"},
        {"COBRADO", &A::Cobrado, kLeer | kGrabar},
        {"IVAPORTES", &A::IVAPORTES, kLeer | kGrabar},
        {"RECPORTES", &A::RECPORTES, kLeer | kGrabar},
        {"FORMAPAGO_"},
        {"SERVIDO", {}, kSoloAlta, {}, "0"},
        {"PEDIDO", {}, kSoloAlta, {}, "0"},
        {"COMPRADO", {}, kSoloAlta, {}, "0"},
        {"ENVIO_DIRECCION"},
        {"ENVIO_POBLACION"},
        {"ENVIO_PROVINCIA"},
        {"ENVIO_CPOSTAL"},
        {"ENVIO_PAIS"},
        {"ENVIO_TELEFONO1"},
        {"ENVIO_TELEFONO2"},
        {"ENVIO_FAX"},
        {"ENVIO_EMAIL"},
        {"ENVIO_OBRA"},
        {"FORMAENVIO_"},
        {"REPARTIDOR"},
        {"NOMREPARTIDOR"},
        {"TRANSPORTISTA", &A::TRANSPORTISTA, kLeer | kGrabar | kNulo},
        {"CONDUCTOR", &A::CONDUCTOR, kLeer | kGrabar | kNulo},
        {"MATRICULA", &A::MATRICULA, kLeer | kGrabar | kNulo},
        {"OBSERVACIONES", &A::OBSERVACIONES, kLeer | kGrabar},
        {"NOMCOMERCIALCLI"},
        {"NIFCLI"},
        {"DIRECCIONCLI"},
        {"CPOSTALCLI"},
        {"POBLACIONCLI"},
        {"PROVINCIACLI"},
        {"PORRETENCION", {}, 0, {}, "0"},
        {"IMPRETENCION", &A::IMPRETENCION, kLeer | kGrabar},
        {"TOTALTASAS", &A::TOTALTASAS, kLeer | kGrabar},
        {"ANTICIPO", &A::ANTICIPO, kGrabar},
        {"CCARTANTICIPO", {}, 0, {}, "null"},
        {"ANTICIPOTOTAL", &A::ANTICIPOTOTAL, kGrabar},
        {"FINALIZADO", &A::FINALIZADO, kLeer | kGrabar},
        {"SUBCUENTA"},
        {"TOTALIVA_TASAS", &A::TOTALIVA_TASAS, kLeer | kGrabar},
        {"TOTALRECARGO_TASAS", &A::TOTALRECARGO_TASAS, kLeer | kGrabar},
        {"SA_FIRMA"},
        {"SA_FECHAFIRMA"},
        {"NUMEROCONT_"},
        {"AUTORIZADO_"},
        {"ID_TERMINAL"},
        {"ENVIADO_EMAIL", &A::EnviadoEmail, kLeer | kGrabar},
        {"TIPOVENTA_"},
        {"DESCTIPOVENTA"},
        {"TFIDE_NUMERO_"},
        {"TFIDE_MOV_PUNTOS"},
        {"SINCRONIZADO", &A::Sincronizado, kLeer},
    };
    return columnas;
  }
};

// Creates the linked objects once, so the other methods dereference them without testing for null.
// The address receives the same customer object the document holds, and the subaccount a pointer
// back to this document.
TAlbaranVenta::TAlbaranVenta()
    : direccionEnvio_(std::make_unique<TDireccionEnvio>()),
      formaEnvio_(std::make_unique<TFormaEnvio>()),
      subcuenta_(std::make_unique<TSubcuenta>()),
      tipoVenta_(std::make_unique<TTipoVenta>()),
      repartidor_(std::make_unique<TVendedor>()),
      contacto_(std::make_unique<TContactoCliente>()),
      autorizado_(std::make_unique<TContactoCliente>()) {
  // The type is part of the row's key together with series and number: 8 is a quote, 9 an order
  // and 10 a delivery note. Advance payments, the points warning and the collected check apply to
  // type 10 alone.
  Tipo = 10;
  MueveStock = 1;
  NombreClase = "TAlbaranVenta";
  direccionEnvio_->SetCliente(Cliente);
  subcuenta_->SetAlbaran(this);
}

// Delegates first, so HacerPrevio runs on a document whose linked objects already exist and whose
// type has been set to 10.
TAlbaranVenta::TAlbaranVenta(int32_t tipo, const char* clase, const char* nombre) : TAlbaranVenta() {
  HacerPrevio(tipo, clase, nombre);
}

TAlbaranVenta::~TAlbaranVenta() = default;

// The callback is optional; without one, changes pass silently. It runs synchronously inside
// totals, stock and saving, so a handler that calls one of those again would re-enter it.
void TAlbaranVenta::Avisar() {
  if (OnCambio) OnCambio(*this);
}

// ---------------------------------------------------------------- messages

std::string TAlbaranVenta::Prefijo(const char* operacion) const {
  // The type picks the document's name, and a type other than 8 or 9 reads as a delivery note. A
  // quote has a shorter wording for "Update" than for the other operations.
  switch (Tipo) {
    case 8:
      return std::string(operacion) +
             (std::string(operacion) == "Update" ? " - Presupuesto: \n\n" : " - Presupuesto de Venta: \n\n");
    case 9: return std::string(operacion) + " - Pedido de Venta: \n\n";
    default: return std::string(operacion) + " - Albar\xC3\xA1n de Venta: \n\n";
  }
}

void TAlbaranVenta::MostrarFallo(const char* operacion, const std::string& mensaje) const {
  MostrarFalloAlmacen(Tipo, Prefijo(operacion), mensaje);
}

// ---------------------------------------------------------------- checks and numbers

void TAlbaranVenta::ComprobarAnticipo(bool marcarCobrado) {
  // Sets the collected flag but does not clear it: when the advance no longer covers the total,
  // Cobrado keeps the value it had.
  if (AnticipoCubreTotal(ANTICIPOTOTAL, Total) && marcarCobrado) Cobrado = 1;
}

// Without a prospect object the customer must exist. With one, at least one of the two codes must
// be positive, and each positive code must exist. Customer 0 with prospect 12 therefore passes
// once prospect 12 is found, and the customer is not looked up.
void TAlbaranVenta::ComprobarCliente(TIBQuery& query) {
  const int32_t cliente = Cliente->GetCliente();
  TPosibleCliente* posible = GetPosible();
  if (!posible) {
    if (!Cliente->Existe(query))
      throw Exception("\xC2\xA1"
                      "El cliente indicado no existe!");
    return;
  }
  if (cliente <= 0 && posible->GetCodigo() <= 0) throw Exception("\xC2\xA1Indique un cliente/posible cliente!");
  if (cliente >= 1 && !Cliente->Existe(query))
    throw Exception("\xC2\xA1"
                    "El cliente indicado no existe!");
  if (posible->GetCodigo() >= 1 && !posible->Existe(query))
    throw Exception("\xC2\xA1"
                    "El posible cliente indicado no existe!");
}

// With a null query just the prospect's code is set, which is enough for a light header load; with
// a query the rest of the prospect is fetched too. Documents without a prospect object, or rows
// without the column, are left alone.
void TAlbaranVenta::LeerPosible(TDataSet& ds, TIBQuery* consulta) {
  TPosibleCliente* posible = GetPosible();
  int32_t codigo = 0;
  if (!posible || !ReadIfPresent(ds, "POSIBLECLIENTE_", codigo)) return;
  posible->SetCodigo(codigo);
  if (consulta) posible->Consultar(*consulta);
}

// The customer check goes in as a callback because its rule depends on whether this document can
// be addressed to a prospect.
void TAlbaranVenta::Comprobar(TIBQuery& query) {
  ComprobarCabeceraAlmacen(query, *Serie, GetFormaPago(), GetAlmacen(), [&] { ComprobarCliente(query); });
}

// The number offered is one above what SiguienteNumeroLibre returns, 42 for 41; NumeroDeSerie then
// settles the final one. InsertarVenta calls this just for documents whose number is still 0, so a
// number set beforehand is kept.
void TAlbaranVenta::Numerar(TIBQuery& query, TIBSQL& sql) {
  const int32_t n = SiguienteNumeroLibre(query) + 1;
  Numero = NumeroDeSerie(sql, kLadoSalida, Tipo, *Serie, n, Numero);
}

// ---------------------------------------------------------------- header statements

int TAlbaranVenta::GrabarCabecera(TIBSQL& sql, bool alta) {
  // Insert and update share one binding routine; `alta` selects the text and tells Enlazar which
  // columns take part. Both texts are static and built once, since they depend on the table and
  // not on the document.
  const auto& columnas = ColumnasAlbaranVenta::Todas();
  static const std::string insertar = columnas.TextoAlta("SALIDAALMACEN");
  static const std::string cambiar = columnas.TextoCambio("SALIDAALMACEN");
  SetSQL(sql, {alta ? insertar : cambiar});
  columnas.Enlazar(sql, *this, alta);
  const TCliente& c = *Cliente;
  const TDireccionEnvio& e = *direccionEnvio_;
  const std::string& formaEnvio = formaEnvio_->GetCodigo();
  const std::string& repartidor = repartidor_->GetVendedor();
  const std::string terminal = Trim(IdTerminal);
  const std::string tipoVenta = Trim(tipoVenta_->Codigo);
  const std::string tarjeta = Trim(NumeroTarjeta);
  const int32_t formaPago = GetFormaPago().GetFormaPago();
  const int32_t subcuenta = subcuenta_->GetNumero();
  const int32_t contacto = contacto_->GetNumero();
  const int32_t autorizado = autorizado_->GetNumero();
  // Optional references are bound as NULL when their code is empty or below 1, so a note without a
  // subaccount stores NULL and not 0. A name stored next to its code, as with the delivery person
  // and the sale type, becomes NULL with the code. NUMLINEAS is the count of the lines held now,
  // not the value read earlier. SINCRONIZADO can be 'S' on an insert; an update writes 'N', so a
  // changed document counts as not synchronised.
  BindParams(sql, {
                      {"SERIE_", Serie->GetSerie()},
                      {"CLIENTE_", c.GetCliente()},
                      {"ALMACEN_", GetAlmacen().GetCodigo()},
                      {"VENDEDOR_", GetVendedor().GetVendedor()},
                      {"NOMVENDEDOR", GetVendedor().GetNombre()},
                      {"NUMLINEAS", GetNumLineas()},
                      {"NOMCLI", c.GetNombre()},
                      {"CODIVAPORTES", GetIvaPortes().GetCodigo()},
                      SqlNullIf(formaPago == 0, "FORMAPAGO_", formaPago),
                      {"ENVIO_DIRECCION", e.GetDireccion()},
                      {"ENVIO_POBLACION", e.GetPoblacion()},
                      {"ENVIO_PROVINCIA", e.GetNombreProvincia()},
                      {"ENVIO_CPOSTAL", e.GetCPostal()},
                      {"ENVIO_PAIS", e.GetNombrePais()},
                      {"ENVIO_TELEFONO1", e.GetTelefono1()},
                      {"ENVIO_TELEFONO2", e.GetTelefono2()},
                      {"ENVIO_FAX", e.GetFax()},
                      {"ENVIO_EMAIL", e.GetEmail()},
                      {"ENVIO_OBRA", e.GetObra()},
                      SqlNullIf(formaEnvio.empty(), "FORMAENVIO_", formaEnvio),
                      SqlNullIf(repartidor.empty(), "REPARTIDOR", repartidor),
                      SqlNullIf(repartidor.empty(), "NOMREPARTIDOR", repartidor_->GetNombre()),
                      {"NOMCOMERCIALCLI", c.NOMCOMERCIAL},
                      {"NIFCLI", c.NIF},
                      {"DIRECCIONCLI", c.DIRECCION},
                      {"CPOSTALCLI", c.CPOSTAL},
                      {"POBLACIONCLI", c.POBLACION},
                      {"PROVINCIACLI", c.NombreProvincia},
                      SqlNullIf(subcuenta < 1, "SUBCUENTA", subcuenta),
                      SqlNullIf(contacto < 1, "NUMEROCONT_", contacto),
                      SqlNullIf(autorizado < 1, "AUTORIZADO_", autorizado),
                      SqlNullIf(terminal.empty(), "ID_TERMINAL", terminal),
                      SqlNullIf(tipoVenta.empty(), "TIPOVENTA_", tipoVenta),
                      SqlNullIf(tipoVenta.empty(), "DESCTIPOVENTA", tipoVenta_->Descripcion),
                      SqlNullIf(tarjeta.empty(), "TFIDE_NUMERO_", tarjeta),
                      SqlNullIf(tarjeta.empty(), "TFIDE_MOV_PUNTOS", MovimientoPuntos),
                      {"SINCRONIZADO", SN(alta && Sincronizado)},
                  });
  // Comes after SetSQL, because it fills parameters of the statement prepared above, and before
  // the execution that sends them.
  GuardarFirma(sql, "SA_FIRMA", "SA_FECHAFIRMA");
  return ExecSQL(sql);
}

// ---------------------------------------------------------------- insert, update, delete

int TAlbaranVenta::Insertar(TIBSQL& sql) { return InsertarVenta(sql, false); }

// Once `escrito` is true, a failure leaves rows for the caller to roll back.
int TAlbaranVenta::InsertarVenta(TIBSQL& sql, bool escrito) {
  // Reads go through QueryLectura when one has been set, otherwise through a query on the same
  // transaction as the write. That way the checks and the numbering see rows which are written but
  // not yet committed.
  TIBQuery propia(sql.Database(), sql.Transaction());
  TIBQuery& query = QueryLectura ? *QueryLectura : propia;
  // The first callback checks and may throw before anything is written, the second writes, the
  // third reports a failure. Numbering sits in the second, so a document rejected by the checks
  // does not use up a number.
  const int r = GrabarDocumentoAlmacen(
      [&] {
        if (Tipo == 10) ComprobarAnticipo(true);
        Comprobar(query);
      },
      [&] {
        if (Numero == 0) Numerar(query, sql);
        return EscribirAlta(sql);
      },
      [&](const std::string& mensaje) {
        MostrarFallo("Save", mensaje);
        Avisar();
      },
      escrito);
  // Listeners are told after the save because it may have changed the number and the collected
  // flag.
  Avisar();
  return r;
}

int TAlbaranVenta::Actualizar(TIBSQL& sql) {
  // Whatever fails in this block, the user's refusal included, ends as a message and a return of 0
  // before anything is written. A lost connection is raised again instead, since the caller cannot
  // carry on with it.
  try {
    if (Tipo == 10) {
      // A negative points balance needs an explicit yes. Any other answer reloads the stored
      // document, dropping the edits in memory, and throws so that the catch below ends the
      // update.
      if (Cliente->GetTarjetaFidelizacion().TFIDE_SALDO < 0 &&
          MessageBox("El saldo de puntos del cliente quedar\xC3\xA1 en NEGATIVO.\n\xC2\xBF"
                     "Est\xC3\xA1 seguro de continuar?",
                     kTitulo, MsgKind::Confirmation, mbYesNoCancel) != mrYes) {
        TIBQuery recarga(sql.Database(), sql.Transaction());
        Cargar(recarga);
        Avisar();
        throw Exception("Edici\xC3\xB3n cancelada");
      }
      ComprobarAnticipo(true);
    }
  } catch (const Exception& e) {
    RaiseAgainIfConnectionLost(e);
    MessageBox(e.Message(), kTitulo);
    return 0;
  }
  MarcarGuardado();
  TIBQuery query(sql.Database(), sql.Transaction());
  // Here failures are reported through the callback, with the "Update" prefix.
  return GrabarDocumentoAlmacen([&] { Comprobar(query); },
                                [&] {
                                  const int filas = EscribirCambio(sql);
                                  // Must follow EscribirCambio: the count reads the COBRADO values
                                  // of the stored rows, this note's included.
                                  if (Facturado) CobradoFactura(sql);
                                  return filas;
                                },
                                [&](const std::string& mensaje) { MostrarFallo("Update", mensaje); });
}

// The invoice a note belongs to is collected when every note of it is.
void TAlbaranVenta::CobradoFactura(TIBSQL& sql) {
  // Uses the statement's transaction, so it sees the note just updated. SERIEFAC_ and NUMEROFAC_
  // must already hold the invoice's key, which LeerFactura fills when an invoiced note is loaded.
  TIBQuery query(sql.Database(), sql.Transaction());
  const SqlParams factura = {{"SERIEFAC_", SERIEFAC_}, {"NUMEROFAC_", NUMEROFAC_}};
  OpenSQL(query,
          {"SELECT COUNT(*) AS NUMALB_COBRADOS, SUM(IIF(S.COBRADO = 'S', 1, 0)) AS COBRADOS", "FROM SALIDAALMACEN S",
           "WHERE S.SERIEFAC_=:SERIEFAC_ AND S.NUMEROFAC_=:NUMEROFAC_"},
          factura);
  // Compares the invoice's notes with those marked collected: three notes with two collected gives
  // 3 against 2, so 'N' is written, and collecting the third turns it into 'S'. Undoing one note's
  // collection turns the invoice back to 'N' in the same way.
  const bool cobrada = query.FieldByName("NUMALB_COBRADOS").AsInteger() == query.FieldByName("COBRADOS").AsInteger();
  query.Close();
  ExecSQL(sql, {"UPDATE FACTURA SET COBRADO=:COBRADO WHERE FACTURA_=:NUMEROFAC_ AND SERIE_=:SERIEFAC_;"},
          {{"COBRADO", SN(cobrada)}, {"SERIEFAC_", SERIEFAC_}, {"NUMEROFAC_", NUMEROFAC_}});
}

// A document that moved loyalty points is refused before anything is touched. Otherwise dependent
// data goes first, then the header row. The result is that of the final DELETE on the header.
int TAlbaranVenta::Eliminar(TIBSQL& sql) {
  if (MovimientoPuntos != 0)
    throw Exception("No se pueden eliminar documentos con movimiento de puntos de fidelizaci\xC3\xB3n");
  MarcarGuardado();
  EliminarReferencias(sql);
  EliminarAnticipos(sql);
  const SqlParams clave = {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"NUMERO_", Numero}};
  // Repair orders that point at this note go back to not finished and not invoiced, so they can be
  // billed again. This needs the same key as the delete below, hence the shared parameters.
  ExecSQL(sql,
          {"UPDATE ORDEN_REPARACION SET FINALIZADA='N', FACTURADA='N' WHERE TIPO_ALB_ = :TIPO_ AND SERIE_ALB_ = "
           ":SERIE_ AND NUMERO_ALB_ = :NUMERO_ "},
          clave);
  return ExecSQL(
      sql, {"DELETE FROM SALIDAALMACEN WHERE TIPO_ = :TIPO_ AND SERIE_ = :SERIE_ AND NUMEROSALIDA_ = :NUMERO_"}, clave);
}

// The references go before the lines, and the return value is that of deleting the lines.
int TAlbaranVenta::EliminarReferencias(TIBSQL& sql) {
  EliminarReferenciasAlmacen(sql, kLadoSalida, {Tipo, Serie->GetSerie(), Numero});
  return EliminarLineas(sql);
}

// ---------------------------------------------------------------- loading

int TAlbaranVenta::Cargar(TIBQuery& query) {
  // The joins are outer so that a document without payment terms, shipping method, subaccount or
  // Intrastat declaration still loads. The declaration is limited to its header entry, NUM_LIN=0,
  // which keeps its lines from multiplying the row.
  OpenSQL(query,
          {"SELECT * FROM SALIDAALMACEN S ", "LEFT OUTER JOIN FORMAPAGO FP ON S.FORMAPAGO_=FP.FORMAPAGO_ ",
           "LEFT OUTER JOIN FORMAENVIO FE ON S.FORMAENVIO_=FE.FORMAENVIO_ ",
           "LEFT OUTER JOIN SUBCUENTA SC ON S.CLIENTE_=SC.CLIENTE_ AND S.SUBCUENTA=SC.NUMERO ",
           "LEFT OUTER JOIN AUTOMOVIL AUT ON SC.CLIENTE_=AUT.CLIENTE_ AND SC.NUMERO = AUT.NUMERO ",
           "LEFT OUTER JOIN INTST_DECLARACION INTST ON INTST.ES='S' AND S.TIPO_=INTST.TIPO_ AND "
           "S.SERIE_=INTST.SERIE_ AND S.NUMEROSALIDA_=INTST.NUMERO_ AND INTST.NUM_LIN=0",
           "WHERE S.NUMEROSALIDA_=:NUMEROSALIDA_ AND S.SERIE_=:SERIE_ AND S.TIPO_=:TIPO_"},
          {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->GetSerie()}, {"TIPO_", Tipo}});
  return TerminarCarga(query, true, [&] {
    direccionEnvio_->CargarDeDataSet(query);
    formaEnvio_->CargarDeDataSet(query);
    // A NULL sale type leaves the object as it was, as there is no code to load.
    if (const TField* f = query.FindField("TIPOVENTA_"); f && !f->IsNull()) tipoVenta_->CargarDeDataSet(query);
    CargarDeDataSet(query);
    // Stays last because it reuses the same query, which gives up the document's row. By now
    // CargarDeDataSet has read everything from it, including the subaccount number tested here.
    if (subcuenta_->GetNumero() >= 1) subcuenta_->Consultar(query);
  });
}

namespace {

// The customer's contact numbered as the column (NULL reads as 0), copied
// into `destino`; no match leaves it as it was.
void CopiarContacto(TDataSet& ds, const char* columna, const TCliente& cliente, TContactoCliente& destino) {
  const TField* f = ds.FindField(columna);
  if (!f) return;
  const int32_t numero = f->IsNull() ? 0 : f->AsInteger();
  for (const auto& c : cliente.Contactos)
    if (c->GetNumero() == numero) {
      destino.Copiar(*c);
      return;
    }
}

// Starts from 0, so what the object held earlier does not survive a load, unlike ReadIfPresent
// straight into a member. Texto does the same with an empty string.
int32_t Entero(TDataSet& ds, const char* columna) {
  int32_t v = 0;
  ReadIfPresent(ds, columna, v);
  return v;
}

std::string Texto(TDataSet& ds, const char* columna) {
  std::string v;
  ReadIfPresent(ds, columna, v);
  return v;
}

}  // namespace

void TAlbaranVenta::LeerFactura(TDataSet& ds) {
  // Depends on Facturado, so the column table must be read before this is called. For a note not
  // invoiced the invoice fields are left as they are.
  if (!Facturado) return;
  // An invoice being built or loaded over this note is the authority on
  // where the note went: the row may not carry it yet, or still carry an
  // older invoice.
  if (const TDocumento* factura = GetFacturaContenedora()) {
    SERIEFAC_ = factura->GetSerie()->GetSerie();
    NUMEROFAC_ = factura->GetNumero();
    FECHAFAC = factura->GetFecha();
    return;
  }
  SERIEFAC_ = Entero(ds, "SERIEFAC_");
  NUMEROFAC_ = Entero(ds, "NUMEROFAC_");
  ReadIfPresent(ds, "FECHAFAC", FECHAFAC);
}

int TAlbaranVenta::CargarDeDataSet(TIBQuery& ds) {
  try {
    // Comes first: it fills Tipo and Facturado, which steer the steps below.
    ColumnasAlbaranVenta::Todas().Leer(ds, *this);
    LeerFactura(ds);
    ReadIfPresent(ds, "TFIDE_NUMERO_", NumeroTarjeta);
    ReadIfPresent(ds, "TFIDE_MOV_PUNTOS", MovimientoPuntos);
    IdTerminal = Texto(ds, "ID_TERMINAL");
    // The advance columns are marked for writing alone in the column table, so they are read by
    // hand, and just for delivery notes.
    if (Tipo == 10) {
      ReadIfPresent(ds, "ANTICIPO", ANTICIPO);
      ReadIfPresent(ds, "ANTICIPOTOTAL", ANTICIPOTOTAL);
    }
    // Codes are set first and the full records fetched afterwards, as each Consultar looks up by
    // the code its object holds.
    GetIvaPortes().SetCodigo(Entero(ds, "CODIVAPORTES"));
    Serie->SetSerie(Entero(ds, "SERIE_"));
    Cliente->SetCliente(Entero(ds, "CLIENTE_"));
    GetAlmacen().SetCodigo(Texto(ds, "ALMACEN_"));
    GetVendedor().SetVendedor(Texto(ds, "VENDEDOR_"));
    repartidor_->SetVendedor(Texto(ds, "REPARTIDOR"));
    repartidor_->SetNombre(Texto(ds, "NOMREPARTIDOR"));
    // The lookups need a query of their own, because `ds` must stay on the document's row for the
    // columns read further down.
    TIBQuery consulta(ds.Database(), ds.Transaction());
    if (GetIvaPortes().GetCodigo() > 0) GetIvaPortes().Consultar(consulta);
    Serie->Consultar(consulta);
    Cliente->Consultar(consulta);
    GetAlmacen().Consultar(consulta);
    GetVendedor().Consultar(consulta);
    if (Tipo == 10) CargarAnticipos(consulta);
    // Needs the customer's contact list, so it follows Cliente->Consultar.
    CopiarContacto(ds, "NUMEROCONT_", *Cliente, *contacto_);
    CopiarContacto(ds, "AUTORIZADO_", *Cliente, *autorizado_);
    // Read after the customer's record on purpose: the name, tax number and address stored with
    // the document replace the current ones. If the customer has moved since, the old document
    // still shows the address it was issued with. Moving these lines above Consultar would lose
    // that.
    ReadIfPresent(ds, "NIFCLI", Cliente->NIF);
    ReadIfPresent(ds, "NOMCLI", Cliente->NOMBRE);
    ReadIfPresent(ds, "NOMCOMERCIALCLI", Cliente->NOMCOMERCIAL);
    ReadIfPresent(ds, "DIRECCIONCLI", Cliente->DIRECCION);
    ReadIfPresent(ds, "CPOSTALCLI", Cliente->CPOSTAL);
    ReadIfPresent(ds, "POBLACIONCLI", Cliente->POBLACION);
    ReadIfPresent(ds, "PROVINCIACLI", Cliente->NombreProvincia);
    if (ds.FindField("FORMAPAGO_")) GetFormaPago().CargarDeDataSet(ds);
    // The customer's Intrastat terms, from the joined declaration header
    // when the row has its columns.
    ReadIfPresent(ds, "CONDICIONES_", Cliente->INTST_CONDICIONES_);
    ReadIfPresent(ds, "NATURALEZA_", Cliente->INTST_NATURALEZA_);
    ReadIfPresent(ds, "TRANSPORTE_", Cliente->INTST_TRANSPORTE_);
    ReadIfPresent(ds, "PUERTO_", Cliente->INTST_PUERTO_);
    ReadIfPresent(ds, "REG_", Cliente->INTST_REG_);
    subcuenta_->CargarDeDataSet(ds);
    CargarFirma(ds, "SA_FIRMA", "SA_FECHAFIRMA");
  } catch (const Exception& e) {
    // The message names the document; the caller's load fails with it, so
    // that no half-read document is stored back.
    if (Tipo == 9 || Tipo == 10) ShowMessage(Prefijo("SetDatos") + e.Message());
    throw;
  }
  return 0;
}

// A lighter load than Cargar: it reads the header row alone, without joins, and sets codes without
// fetching the records behind them. Customer, warehouse and salesperson therefore hold just their
// codes until someone consults them.
int TAlbaranVenta::CargarCabecera(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT * FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
          {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->GetSerie()}, {"TIPO_", Tipo}});
  return TerminarCarga(query, false, [&] {
    ColumnasAlbaranVenta::Todas().Leer(query, *this);
    LeerFactura(query);
    // The column table has no member for these two states, as it writes them as 0 on insert, so
    // they are read by hand.
    Servido = Entero(query, "SERVIDO");
    Pedido = Entero(query, "PEDIDO");
    GetIvaPortes().SetCodigo(Entero(query, "CODIVAPORTES"));
    Serie->SetSerie(Entero(query, "SERIE_"));
    Cliente->SetCliente(Entero(query, "CLIENTE_"));
    GetAlmacen().SetCodigo(Texto(query, "ALMACEN_"));
    GetVendedor().SetVendedor(Texto(query, "VENDEDOR_"));
    direccionEnvio_->CargarDeDataSet(query);
    LeerPosible(query, nullptr);
    LeerCabeceraPropia(query);
  });
}

// ---------------------------------------------------------------- referenced documents

int TAlbaranVenta::CargarDocumentosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TAlbaranVenta>>& lista) {
  // The lambda is a factory: for each order to load it appends an empty one to `lista` and returns
  // a reference to be filled. The list owns the objects, and whatever it held before the call
  // stays in it. The quotes method below works the same way with type 8.
  return CargarReferenciados(
      sql, 9, [&]() -> TDocumentoStock& { return *lista.emplace_back(std::make_unique<TPedidoCliente>()); });
}

int TAlbaranVenta::CargarPresupuestosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TAlbaranVenta>>& lista) {
  return CargarReferenciados(
      sql, 8, [&]() -> TDocumentoStock& { return *lista.emplace_back(std::make_unique<TPresupuesto>()); });
}

int TAlbaranVenta::ActualizarServidoPedidos(TIBSQL& sql, const std::vector<std::unique_ptr<TAlbaranVenta>>& pedidos) {
  return GuardarServido(sql, pedidos);
}

// ---------------------------------------------------------------- lines: states, totals, discounts, stock

void TAlbaranVenta::CalcularTotales(TIBQuery&) {
  TRedondeoHaciaArriba haciaArriba;
  // Runs before the sums are cleared and the lines are read, so what a handler changes in the
  // lines enters this calculation.
  if (OnAntesCalcular) OnAntesCalcular(*this);
  TOTALBASE = TOTALIVA = TOTALRECARGO = TOTALIVA_TASAS = TOTALRECARGO_TASAS = 0;
  double coste = 0, retencion = 0, tasas = 0, bultos = 0;
  // The lines keep the positions they are stored under: storing the note
  // numbers them once the stored rows follow the list.
  for (const auto& linea : GetLineas()) {
    TLineaAlmacen& l = *linea;
    l.CalcularImportes();
    bultos += l.BULTOSLIN;
    const TArticulo& articulo = l.GetArticulo();
    const TDesglose* variante = articulo.GetDesgloses().GetSeleccionado();
    double unidades = l.CANTIDAD;
    // The unit count serves for the cost. For articles sold by the box, 3 boxes with factor 12
    // count as 36 units; a selected variant's factor takes precedence over the article's.
    if (articulo.GetMagnitud().GetPorCajas()) unidades *= variante ? variante->Factor : articulo.factor;
    // The cost of a returned quantity rounds downward, the rest upward.
    std::fesetround(unidades < 0 ? FE_DOWNWARD : FE_UPWARD);
    // A variant without a positive cost price falls back to the article's, so an unset variant
    // cost does not turn the margin into pure profit.
    const double precioCoste = variante && variante->PrecioCoste > 0 ? variante->PrecioCoste : articulo.preciocoste;
    TOTALBASE += Round2(l.IMPORTETOTAL);
    coste += Round2(precioCoste * unidades);
    TOTALIVA += l.CUANTIAIVA;
    TOTALRECARGO += l.RECARGO;
    TOTALIVA_TASAS += l.IMPIVA_TASAS;
    TOTALRECARGO_TASAS += l.IMPRECARGO_TASAS;
    retencion += l.IMPRETENCION;
    tasas += l.IMPORTETASAS;
  }
  // The package count is overwritten only when the lines add up to something, so a count entered
  // by hand survives on lines without packages. Fractions are cut: 2.5 becomes 2.
  if (bultos > 0) NUMBULTOS = int32_t(bultos);
  // Puts the lines' withholding back and takes their fees out of the base. The fees return as
  // their own term, TOTALTASAS, in the final sum, which also keeps them clear of the document
  // discount.
  TOTALBASE = TOTALBASE + retencion - tasas;
  SUBTOTAL = TOTALBASE;
  // With a base of 200, a 10% discount and a 5% financial surcharge: IMPORTEDTO is 20, SUBTOTAL
  // drops to 180 and the surcharge is 9, computed on the discounted amount.
  IMPORTEDTO = SUBTOTAL * PORDTO / 100;
  SUBTOTAL -= IMPORTEDTO;
  ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
  // The discount reaches base, VAT and equivalence surcharge alike, so in the example TOTALBASE
  // becomes 180 and a VAT of 42 becomes 37.80. The VAT and surcharge of the fees are left out.
  for (double* x : {&TOTALBASE, &TOTALIVA, &TOTALRECARGO}) *x -= *x * PORDTO / 100;
  ImporteMargen = SUBTOTAL - coste;
  // A cost of 180 against a subtotal of 270 gives 50, a percentage on cost. With no cost the
  // margin is given as 100, which avoids the division by zero.
  PorcentajeMargen = coste == 0 ? 100 : (SUBTOTAL - coste) * 100 / coste;
  // Cleared first, so a customer exempt from VAT pays none on shipping either. The surcharge
  // applies when the customer or the series asks for it, and not to an exempt customer.
  IVAPORTES = 0;
  RECPORTES = 0;
  if (!Cliente->EXENTOIVA) {
    IVAPORTES = PORTES * GetIvaPortes().GetIva() / 100;
    if (Cliente->CONRECARGO || Serie->GetConRecargo()) RECPORTES = PORTES * GetIvaPortes().GetRecargo() / 100;
  }
  // Shipping is added after the discount and is thus not reduced by it. In the example, shipping
  // of 10 at 21% VAT brings the base to 190 and the VAT to 39.90.
  TOTALBASE += PORTES;
  TOTALIVA += IVAPORTES;
  TOTALRECARGO += RECPORTES;
  IMPRETENCION = retencion - retencion * PORDTO / 100;
  TOTALTASAS = tasas;
  // These amounts are rounded before they are added, so Total is built from the same figures that
  // are stored. The example ends at 190 + 39.90 + 9 = 238.90.
  for (double* x : {&SUBTOTAL, &TOTALBASE, &TOTALIVA, &TOTALRECARGO, &ImporteRecFinanciero, &IMPORTEDTO})
    *x = Round2(*x);
  Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero + TOTALTASAS + TOTALIVA_TASAS + TOTALRECARGO_TASAS;
  Avisar();
}

// The Stock flag records whether this document's quantities are already applied. Testing it makes
// a repeated call harmless, and RevertirStock likewise acts just when there is something to undo.
void TAlbaranVenta::AplicarStock(TIBSQL& sql) {
  if (!Stock) MoverStock(sql, 1);
}

void TAlbaranVenta::RevertirStock(TIBSQL& sql) {
  if (Stock) MoverStock(sql, -1);
}

void TAlbaranVenta::MoverStock(TIBSQL& sql, double signo) {
  TIBQuery consulta(sql.Database(), sql.Transaction());
  // A document not yet stored moves nothing and keeps its flag, so the stock can still be applied
  // after it has been saved.
  if (!Existe(consulta)) return;
  // Articles that do not affect stock are skipped. The sign scales the quantity, so 5 units are
  // passed as 5 when applying and as -5 when reverting.
  for (const auto& l : GetLineas())
    if (l->GetArticulo().GetAfectaStock())
      MoverStockLinea(*l, GetAlmacen(), consulta, sql, l->CANTIDAD * signo, signo > 0, kFactoresVenta);
  // The flag changes after the lines have been moved and is then stored by GuardarEstadoStock,
  // within the caller's statement. The document also becomes unsynchronised, as its stored state
  // differs from before.
  Stock = signo > 0;
  Sincronizado = 0;
  Avisar();
  GuardarEstadoStock(sql);
}

// ---------------------------------------------------------------- serving lines

void TAlbaranVenta::EmpezarDesde(const TAlbaranVenta& d, TIBQuery& query) {
  // Takes series, salesperson, warehouse, customer, discount and shipping VAT from the source
  // document. Lines, shipping amount and loyalty card are not copied here; ServirLinea sets those
  // itself.
  EmpezarNuevo(d.Serie->GetSerie(), d.GetVendedor(), d.GetAlmacen(), query);
  Cliente->Copiar(*d.Cliente);
  NOMCLI = d.Cliente->GetNombre();
  PORDTO = d.PORDTO;
  GetIvaPortes().Copiar(d.GetIvaPortes());
  SiguienteNumeroLibre(query);
}

// The customer of a note served from an order addressed to a prospect: the
// customer the prospect became, or a new one made from it now.
void TAlbaranVenta::ClienteDePosible(TPosibleCliente& posible, TIBQuery& query, TIBSQL& sql) {
  TCliente& enlazado = posible.GetCliente();
  if (enlazado.GetCliente() > 0) {
    // The code is saved first and set again after the copy, so the note carries the existing
    // customer's code whatever the prospect's data brought along.
    const int32_t codigo = enlazado.GetCliente();
    Cliente->CopiarDePosibleCliente(posible);
    Cliente->SetCliente(codigo);
    return;
  }
  TCliente nuevo;
  nuevo.Limpiar();
  nuevo.CopiarDePosibleCliente(posible);
  nuevo.InsertarNuevo(query, sql);
  // The new customer is linked to the prospect and the link is stored. The next document served
  // for this prospect then takes the branch above and does not create a second customer.
  enlazado.SetCliente(nuevo.GetCliente());
  posible.Actualizar(sql);
  Cliente->Copiar(nuevo);
  MessageBox("El posible cliente " + nuevo.GetNombre() +
                 "\nha sido traspasado a la tabla clientes \ncon c\xC3\xB3"
                 "digo '" +
                 std::to_string(nuevo.GetCliente()) + "'",
             kTitulo);
}

// Returns 1 when the line was taken and 0 when it was refused: no origin, a line already served,
// an origin outside this class of documents, a header that could not be stored, or a different
// customer or series. It opens a transaction when none is active and leaves it open, so the caller
// has to commit or roll back.
int TAlbaranVenta::ServirLinea(TLineaAlmacen* origen, TIBQuery& query, double cantidad) {
  if (!origen) return 0;
  TIBSQL sql(query.Database(), query.Transaction());
  if (!query.Transaction().InTransaction()) query.Transaction().StartTransaction();
  if (origen->SERVIDO == 1) return 0;
  auto* d = dynamic_cast<TAlbaranVenta*>(origen->GetSalidaAlmacen());
  if (!d) return 0;
  TPosibleCliente* posible = d->GetPosible();
  int r = 0;
  // The first line decides what the note is: header data comes from the origin document, a
  // prospect becomes a customer, and the header is stored before its line is taken.
  if (GetLineas().empty()) {
    EmpezarDesde(*d, query);
    NumeroTarjeta = d->Cliente->GetTarjetaFidelizacion().GetNumero();
    PORTES = d->PORTES;
    if (posible && posible->GetCodigo() > 0) ClienteDePosible(*posible, query, sql);
    // A note that could not be stored takes no line.
    r = Insertar(sql) > 0 ? 1 : 0;
  } else {
    const int32_t cliente = Cliente->GetCliente();
    // Later lines must share the note's series and customer. When the origin is addressed to a
    // prospect, the customer linked to that prospect counts too, because that is whom the first
    // line put on the note.
    r = Serie->GetSerie() == d->Serie->GetSerie() &&
                (cliente == d->Cliente->GetCliente() || (posible && cliente == posible->GetCliente().GetCliente()))
            ? 1
            : 0;
  }
  if (r == 1) {
    MarcarModificado();
    // The copy joins this note first and receives its quantity; then the origin line records what
    // was served from it.
    TLineaAlmacen& linea = TomarLinea(*origen);
    TomarCantidadLinea(linea, cantidad);
    origen->Servir(linea, cantidad, sql);
  }
  GuardarReferenciasLineas(sql);
  return r;
}

// Appends copies, so `otra` keeps its own lines. Warehouse, shipping, contacts and sale type are
// replaced, not added up: after joining several documents those of the last one remain.
TAlbaranVenta& TAlbaranVenta::AgregarLineas(const TAlbaranVenta& otra) {
  for (int32_t i = 0; i < otra.GetNumLineas(); ++i) {
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->Copiar(otra.GetLinea(i));
    // The copies start as neither ordered nor served, and both owner pointers are turned to this
    // document, since the copied line belonged to `otra`.
    linea->PEDIDO = 0;
    linea->SERVIDO = 0;
    linea->SetSalidaAlmacen(this);
    linea->Propietario = this;
    AnadirLinea(std::move(linea));
  }
  GetAlmacen().Copiar(otra.GetAlmacen());
  PORTES = otra.PORTES;
  GetIvaPortes().Copiar(otra.GetIvaPortes());
  contacto_->Copiar(*otra.contacto_);
  autorizado_->Copiar(*otra.autorizado_);
  tipoVenta_->Copiar(*otra.tipoVenta_);
  return *this;
}

// ---------------------------------------------------------------- loading the lines

int TAlbaranVenta::CargarLineas(TIBQuery& query) {
  LimpiarLineas();
  // The join gives one row per property value, so a line whose variant has size and colour arrives
  // as two rows. The ORDER BY keeps them together, which LeerVariante relies on to gather them
  // into one variant.
  LeerLineasConArticulo(
      query, kLadoSalida, {Tipo, Serie->GetSerie(), Numero},
      {"SELECT L.*, V.*,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS FACTOR_DESG_C, "
       "D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG,F.*, O.TIPO_ AS TIPO_OFERTA",
       "FROM LINEASALIDA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
       "LEFT OUTER JOIN VAL_PROP_LIN_SAL V ON "
       "(L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
       "L.ARTICULO_=V.ARTICULO_)",
       "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
       "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)",
       "LEFT OUTER JOIN FACE_AMP_LIN_FAC F ON (L.TIPO_=F.TIPO_ AND L.SERIE_=F.SERIE_ AND L.NUMERO_=F.NUMERO_ AND "
       "L.NUM_LIN=F.NUM_LIN)",
       "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
       "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ",
       "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;"},
      "", [&](TDataSet& fila, TIBQuery& consulta) {
        auto nueva = std::make_unique<TLineaAlmacen>();
        nueva->SetSalidaAlmacen(this);
        nueva->Propietario = this;
        LeerLinea(fila, consulta, *AnadirLinea(std::move(nueva)));
      });
  // Counts the rows of the join, not the lines, and is taken before the query may be closed. An
  // order, type 9, leaves its query open.
  const int filas = query.RecordCount();
  if (Tipo != 9) query.Close();
  Servido = GetEstadoServido();
  return filas;
}

void TAlbaranVenta::LeerLinea(TDataSet& fila, TIBQuery& consulta, TLineaAlmacen& l) {
  TArticulo& articulo = l.GetArticulo();
  // The article is loaded from the row first; the line's stored factor and cost price then replace
  // the article's below, so the document keeps the values it was made with.
  articulo.CargarDeDataSet(fila);
  TLineaAlmacen::Columnas(false).Leer(fila, l);
  if (const TField* f = fila.FindField("TASA_"); f && !f->IsNull()) {
    auto t = std::make_unique<TTasa>();
    t->SetCodigo(f->AsInteger());
    l.SetTasa(std::move(t));
  } else {
    l.SetTasa(nullptr);
  }
  ReadIfPresent(fila, "FACTORV", articulo.factor);
  ReadIfPresent(fila, "PRECIOCOSTE", articulo.preciocoste);
  l.GetVendedor().SetVendedor(GetVendedor().GetVendedor());
  l.GetAlmacen().Copiar(GetAlmacen());
  const double cantidad = fila.FieldByName("CANTIDAD").AsFloat();
  // An order prefers the ordered quantity and a note the served one, falling back to CANTIDAD when
  // that is not positive. A note row with CANTIDAD 10 and CANT_SERVIDA 4 loads as 4, and with
  // CANT_SERVIDA 0 as 10.
  if (Tipo == 8) l.CANTIDAD = cantidad;
  else if (Tipo == 9) l.CANTIDAD = l.CANT_PEDIDA > 0 ? l.CANT_PEDIDA : cantidad;
  else if (Tipo == 10) l.CANTIDAD = l.CANT_SERVIDA > 0 ? l.CANT_SERVIDA : cantidad;
  // Lines count as ordered by default; a quote alone takes the stored value, when the row has it.
  l.PEDIDO = 1;
  if (Tipo == 8) ReadIfPresent(fila, "PEDIDO", l.PEDIDO);
  // Each flag tells whether its column holds something; the value itself is not looked at.
  for (auto [columna, campo] :
       {std::pair{"INDICAR_SERNUM_ALB", &l.indicar_sernum_alb}, std::pair{"INDICAR_NUM_ALB", &l.indicar_num_alb},
        std::pair{"INDICAR_REF_ALB", &l.indicar_ref_alb}}) {
    const TField* f = fila.FindField(columna);
    *campo = f && !f->IsNull();
  }
  CargarPackLinea(l, consulta);
  if (const TField* f = fila.FindField("TEXTO_AMP")) l.GetTextoAmpliado().SetText(f->AsString());
  articulo.CargarPropiedades(consulta);
  // Must remain the last step: it moves the dataset over the line's other rows, so columns read
  // after it could belong to another row.
  if (!articulo.Propiedades.Vacio()) LeerVariante(fila, consulta, l);
}

// The property-value rows of one line make one variant of its article: an
// equal variant the article has is selected, else the new one is added.
void TAlbaranVenta::LeerVariante(TDataSet& fila, TIBQuery& consulta, TLineaAlmacen& l) {
  int32_t desglose = 0;
  std::string propiedad;
  ReadIfPresent(fila, "DESGLOSE_", desglose);
  ReadIfPresent(fila, "PROPIEDAD_", propiedad);
  // No variant and no property name means the line was stored without one, and the article keeps
  // its current selection.
  if (desglose <= 0 && propiedad.empty()) return;
  TArticulo& articulo = l.GetArticulo();
  auto v = std::make_unique<TDesglose>();
  v->Desglose = desglose;
  ReadIfPresent(fila, "FACTORV", v->Factor);
  ReadIfPresent(fila, "FACTOR_DESG_C", v->FactorCompra);
  ReadIfPresent(fila, "PORTASA_DESG", v->PorTasa);
  ReadIfPresent(fila, "IMPTASA_DESG", v->ImpTasa);
  const int32_t linea = fila.FieldByName("NUM_LIN").AsInteger();
  // Consumes the rows of this line and stops at the first with another NUM_LIN. Each row adds one
  // property value, named after the article's own property when that is found.
  for (; !fila.Eof() && fila.FieldByName("NUM_LIN").AsInteger() == linea; fila.Next()) {
    TValorPropiedad& valor = v->Valores.emplace_back();
    TPropiedad& p = valor.PropiedadPropia();
    p.SetCodigo(fila.FieldByName("PROPIEDAD_").AsString());
    const int32_t i = articulo.Propiedades.BuscarPropiedad(p);
    if (i >= 0) valor.NombrarPropiedad(*articulo.Propiedades.GetPropiedad(i));
    valor.Valor = fila.FieldByName("VALOR_").AsString();
    valor.Descripcion = fila.FieldByName("VALOR_LIN").AsString();
    // Stays valid after the move below: moving the unique_ptr hands over the object without
    // changing its address.
    valor.Desglose = v.get();
  }
  articulo.GetDesgloses().SeleccionarOAgregar(consulta, std::move(v));
  if (!fila.Eof()) fila.Prior();
}

// ---------------------------------------------------------------- loyalty points

namespace {

// Whole steps of `porPaso` in `importe` times the points of a step. A card
// type or rule without an amount per step earns nothing (there is no step to
// count).
int32_t Puntos(double importe, double porPaso, int32_t puntosPorPaso) {
  // Truncates toward zero: 47.50 with a step of 10 and 2 points per step gives 4 steps and 8
  // points, and a return of -47.50 takes away the same 8.
  if (porPaso == 0) return 0;
  return int32_t(std::trunc(importe / porPaso)) * puntosPorPaso;
}

// A line's amount for the loyalty points: line amount, VAT, VAT of its fees,
// surcharge and surcharge of its fees.
double ImporteLinea(const TLineaAlmacen& l) {
  return l.IMPORTETOTAL + l.CUANTIAIVA + l.IMPIVA_TASAS + l.RECARGO + l.IMPRECARGO_TASAS;
}

// Lines of the loyalty article itself never earn points.
bool Cuenta(const TLineaAlmacen& l) { return l.GetArticulo().GetCodigo() != "^FIDE"; }

}  // namespace

// The points are not the return value, which is 0 in each case; they are added to
// MovimientoPuntos. A second call for the same document would add them again.
int TAlbaranVenta::CalcularPuntosFidelizacion(TIBQuery& query, TTarjetaFidelizacion& tarjeta) {
  const TTipoTarjetaFidelizacion& tipo = tarjeta.GetTipoTarjeta();
  auto R = [](double x) { return Redondear(2, x); };

  // Below the card type's minimum sale the document earns nothing, and MovimientoPuntos is left as
  // it was.
  if (R(Total) < tipo.FIDE_TT_IMP_MIN_VENTA) return 0;

  int32_t puntos = 0;
  // Adding up before counting steps matters. Two lines of 6 with a step of 10 and 1 point per step
  // earn 1 point together (12), but none when counted line by line as in the other branch.
  if (tipo.FIDE_TT_TODOS_ART) {
    double suma = 0;
    for (int32_t i = 0; i < GetNumLineas(); ++i) {
      const TLineaAlmacen& l = GetLinea(i);
      if (Cuenta(l)) suma += ImporteLinea(l);
    }
    puntos = Puntos(R(suma), tipo.FIDE_TT_IMPORTE_ACUM, tipo.FIDE_TT_PUNTOS_ACUM);
  } else {
    for (int32_t i = 0; i < GetNumLineas(); ++i) {
      const TLineaAlmacen& l = GetLinea(i);
      if (!Cuenta(l)) continue;
      const TArticulo& art = l.GetArticulo();
      // The rule is looked up by article, subfamily, brand and the document's date. An article
      // without an applicable rule earns nothing, rather than falling back to the card type's
      // rate.
      std::unique_ptr<TDetalleTjtaFidelizacion> regla = tipo.BuscarDetalleAplicable(
          query, art.GetCodigo(), art.GetSubFamilia().GetCodigo(), art.GetCodigoMarca(), Fecha);
      if (!regla) continue;
      const double importe = R(ImporteLinea(l));
      // A rule's own rate applies when both its amount and its points are set; otherwise the rule
      // just admits the article, and the card type's general rate is used.
      if (regla->FIDE_TT_PTOS_ACUM != 0 && regla->FIDE_TT_IMP_ACUM != 0)
        puntos += Puntos(importe, regla->FIDE_TT_IMP_ACUM, regla->FIDE_TT_PTOS_ACUM);
      else puntos += Puntos(importe, tipo.FIDE_TT_IMPORTE_ACUM, tipo.FIDE_TT_PUNTOS_ACUM);
    }
  }
  MovimientoPuntos += puntos;
  return 0;
}
