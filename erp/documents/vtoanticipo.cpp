/*
 * Writes and reads advance payments of customers (VTOANTICOBRO) and suppliers (VTOANTIPAGO).
 * Insertar lets TVencimiento write the common row and the opening movement first, because that
 * step chooses the code which the kind's own row repeats. Consultar joins both rows with the
 * holder and the uses, and one shared loader fills the advance, its holding document and the
 * customer or supplier. LeerAnticipoReferido fills advances from a row the caller has already
 * fetched. A reservation's deposit is stored as a customer advance plus a collection movement, all
 * in the caller's transaction.
 */
#include "erp/documents/vtoanticipo.h"

#include <string>
#include <utility>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Binds what every advance row shares and runs the insert set on `sql`: the
// code, NUMERO and the holder's series, number and type. An advance without
// holder gets NULL there, whatever an earlier use of the statement bound.
int InsertarFilaAnticipo(TIBSQL& sql, TVencimiento& v, const TDocumento* titular, const char* columnaNumero) {
  // columnaNumero is also the parameter's name, so the caller's SQL has to name that parameter
  // exactly as the column. The customer or supplier is not bound here: the caller does it before
  // this call.
  BindParams(sql, {{"VENCIMIENTO_", v.GetVencimiento()}, {"NUMERO", int32_t(v.Numero)}});
  if (titular)
    BindParams(sql, {{"SERIE_", titular->GetSerie()->GetSerie()},
                     {columnaNumero, titular->GetNumero()},
                     {"TIPO_", titular->GetTipo()}});
  else BindParams(sql, {{"SERIE_", SqlNull}, {columnaNumero, SqlNull}, {"TIPO_", SqlNull}});
  const int filas = ExecSQL(sql);
  v.MarcarGuardado();
  return filas;
}

// Fills the holding document that an advance's Consultar creates from the
// current row (TIPO_ not NULL) and sets the advance's order or delivery-note
// flag by its type.
void CargarDocumento(TVencimiento& v, TDocumento& d, TDataSet& ds, const char* columnaNumero) {
  d.SetTipo(ds.FieldByName("TIPO_").AsInteger());
  // FECHADOC comes from an outer join and is NULL when the holder has no row in the joined
  // document table, while type, number and series come from the advance's own row.
  d.SetFecha(ds.FieldByName("FECHADOC").AsDateTime());
  d.SetNumero(ds.FieldByName(columnaNumero).AsInteger());
  d.GetSerie()->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  if (d.GetTipo() == 9) v.EsPedido = true;
  else if (d.GetTipo() == 10) v.EsAlbaran = true;
}

bool Nulo(TDataSet& ds, const char* columna) { return ds.FieldByName(columna).IsNull(); }

// The rest of an advance's Consultar once its SELECT is open: nothing found
// gives 0 and changes nothing; else the first row is loaded (the due date
// with its first reference, the holding document when TIPO_ is set, created
// and owned by the advance) and `terceros` (document or nullptr, NOMBRE,
// CTACONANTICIPOS) fills the customer or supplier objects. Returns the rows,
// one per reference of use.
template <class Documento, class Anticipo, class Terceros>
int CargarAnticipo(Anticipo& a, TIBQuery& query, const char* columnaNumero, Terceros terceros) {
  if (query.Eof()) {
    query.Close();
    return 0;
  }
  a.CargarDeDataSet(query);
  Documento* documento = nullptr;
  if (!Nulo(query, "TIPO_")) {
    auto nuevo = std::make_unique<Documento>();
    // Kept because SetDocumentoPropio takes the ownership; the object itself does not move, so
    // terceros can still fill it through this pointer.
    documento = nuevo.get();
    CargarDocumento(a, *documento, query, columnaNumero);
    a.SetDocumentoPropio(std::move(nuevo));
  }
  terceros(documento, query.FieldByName("NOMBRE").AsString(), query.FieldByName("CTACONANTICIPOS").AsString());
  const int filas = query.RecordCount();
  a.MarcarGuardado();
  query.Close();
  return filas;
}

}  // namespace

// The base CargarDeDataSet calls this, so it serves Consultar and LeerAnticipoReferido alike. Only
// the current row's reference is kept, even when the advance has several uses.
void TVtoAnticipo::CargarReferencias(TDataSet& ds) {
  ReadIfPresent(ds, "TIPO_REF", TipoRef);
  ReadIfPresent(ds, "SERIE_REF", SerieRef);
  ReadIfPresent(ds, "NUMDOC_REF", NumDocRef);
  ReadIfPresent(ds, "IMPORTE_REF", ImporteRef);
  ReadIfPresent(ds, "FACTURA_REF", FacturaRef);
}

template <class D, class T>
TVtoAnticipoDe<D, T>::TVtoAnticipoDe(char tipo) : TVtoAnticipo(tipo), tercero_(std::make_unique<T>()) {}

template <class D, class T>
TVtoAnticipoDe<D, T>::~TVtoAnticipoDe() = default;

// The constructor and destructor bodies are in this file, so other files can link only to the
// pairs instantiated here; a new pair needs its own line.
template class TVtoAnticipoDe<TSalidaAlmacen, TCliente>;
template class TVtoAnticipoDe<TEntradaAlmacen, TProveedor>;

// ---- customer advances ----

TVtoAnticipoCobro::TVtoAnticipoCobro() : TVtoAnticipoDe('A') {}

int TVtoAnticipoCobro::Insertar(TIBSQL& sql) {
  TVencimiento::Insertar(sql);
  SetSQL(sql, {"INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO", ") ",
               "VALUES (:VENCIMIENTO_, :CLIENTE_, :SERIE_, :NUMEROSALIDA_, :TIPO_, :NUMERO", ")"});
  // A warehouse document takes precedence over a reservation; with neither, the advance is stored
  // without holder and customer.
  const TDocumento* titular = Documento ? static_cast<const TDocumento*>(Documento) : Reserva;
  if (titular) {
    const int32_t delTitular = titular->GetCliente() ? titular->GetCliente()->GetCliente() : 0;
    // A reservation without customer leaves the deposit to the advance's own.
    const bool propio = !Documento && delTitular == 0;
    // A reservation without customer and an advance whose own customer is 315 store 315; when the
    // reservation names customer 40, 40 is stored.
    BindParams(sql, {{"CLIENTE_", propio ? Tercero().GetCliente() : delTitular}});
  } else {
    BindParams(sql, {{"CLIENTE_", SqlNull}});
  }
  return InsertarFilaAnticipo(sql, *this, titular, "NUMEROSALIDA_");
}

int TVtoAnticipoCobro::Consultar(TIBQuery& query) {
  // Outer joins keep advances without customer, holder or use. Each use adds a row: three
  // references give three rows, none gives one row with NULL reference columns. The document's
  // date is renamed FECHADOC because the loader reads FECHA by name as the due date's.
  OpenSQL(query,
          {"SELECT V.VENCIMIENTO_, V.FECHA, V.CONCEPTO, V.IMPORTE, V.TIPOPAGO, V.REFERENCIA, V.ESTADO, V.REMESADO, "
           "V.CONTABILIZADO, ",
           "VA.SERIE_, VA.NUMEROSALIDA_, VA.TIPO_, VA.NUMERO, VA.CLIENTE_, ",
           "CAST(SA.FECHA AS DATE) AS FECHADOC, C.NOMBRE, C.CTACONANTICIPOS, ",
           "R.TIPO_REF, R.SERIE_REF, R.NUMDOC_REF, FACTURA_REF, IMPORTE_REF, V.DEVUELTO ",
           "FROM VENCIMIENTO V JOIN VTOANTICOBRO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
           "LEFT OUTER JOIN REFERENCIASVTO R ON V.VENCIMIENTO_=R.VENCIMIENTO_ ",
           "LEFT JOIN CLIENTE C ON VA.CLIENTE_=C.CLIENTE_ ",
           "LEFT OUTER JOIN SALIDAALMACEN SA ON VA.SERIE_=SA.SERIE_ AND VA.NUMEROSALIDA_=SA.NUMEROSALIDA_ AND "
           "VA.TIPO_=SA.TIPO_ ",
           "WHERE V.VENCIMIENTO_=:VENCIMIENTO_"},
          {{"VENCIMIENTO_", Vencimiento}});
  return CargarAnticipo<TSalidaAlmacen>(
      *this, query, "NUMEROSALIDA_",
      [&](TSalidaAlmacen* documento, const std::string& nombre, const std::string& cuenta) {
        const int32_t codigo = query.FieldByName("CLIENTE_").AsInteger();
        if (documento) {
          TCliente& suCliente = documento->GetClienteSalida();
          suCliente.SetCliente(codigo);
          suCliente.SetNombre(nombre);
          suCliente.SetCtaConAnticipos(cuenta);
        }
        if (!Nulo(query, "CLIENTE_")) {
          Tercero().SetCliente(codigo);
          Tercero().SetNombre(nombre);
          Tercero().SetCtaContable(cuenta);
        }
      });
}

// The copy takes the code of the source but not its holder, reservation, references or movements;
// those members stay as they are here.
TVtoAnticipoCobro& TVtoAnticipoCobro::Copiar(const TVtoAnticipoCobro& origen) {
  CopiarValores(origen);
  Tercero().Copiar(origen.Tercero());
  ConceptoCartera = origen.ConceptoCartera;
  AsignarVendedor(origen);
  return *this;
}

// ---- supplier advances ----

TVtoAnticipoPago::TVtoAnticipoPago() : TVtoAnticipoDe('B') {}

int TVtoAnticipoPago::Insertar(TIBSQL& sql) {
  TVencimiento::Insertar(sql);
  SetSQL(sql, {"INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) ",
               "VALUES (:VENCIMIENTO_, :PROVEEDOR_, :SERIE_, :NUMEROENTRADA_, :TIPO_, :NUMERO)"});
  if (Documento) BindParams(sql, {{"PROVEEDOR_", Documento->GetProveedor().GetCodigo()}});
  else BindParams(sql, {{"PROVEEDOR_", SqlNull}});
  return InsertarFilaAnticipo(sql, *this, Documento, "NUMEROENTRADA_");
}

int TVtoAnticipoPago::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT V.VENCIMIENTO_, V.FECHA, V.CONCEPTO, V.IMPORTE, V.TIPOPAGO, V.REFERENCIA, V.ESTADO, V.REMESADO, "
           "V.CONTABILIZADO, ",
           "VA.SERIE_, VA.NUMEROENTRADA_, VA.TIPO_, VA.NUMERO, VA.PROVEEDOR_, ",
           "CAST(EA.FECHA AS DATE) AS FECHADOC, P.NOMBRE, P.CTACONANTICIPOS, ",
           "R.TIPO_REF, R.SERIE_REF, R.NUMDOC_REF, FACTURA_REF, IMPORTE_REF, V.DEVUELTO ",
           "FROM VENCIMIENTO V JOIN VTOANTIPAGO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
           "LEFT OUTER JOIN REFERENCIASVTO R ON V.VENCIMIENTO_=R.VENCIMIENTO_ ",
           "JOIN PROVEEDOR P ON VA.PROVEEDOR_=P.PROVEEDOR_ ",
           "LEFT OUTER JOIN ENTRADAALMACEN EA ON VA.SERIE_=EA.SERIE_ AND VA.NUMEROENTRADA_=EA.NUMEROENTRADA_ AND "
           "VA.TIPO_=EA.TIPO_ ",
           "WHERE V.VENCIMIENTO_=:VENCIMIENTO_"},
          {{"VENCIMIENTO_", Vencimiento}});
  return CargarAnticipo<TEntradaAlmacen>(
      *this, query, "NUMEROENTRADA_",
      [&](TEntradaAlmacen* documento, const std::string& nombre, const std::string& cuenta) {
        const std::string codigo = query.FieldByName("PROVEEDOR_").AsString();
        // The holder's supplier and the advance's own get the same values; without a document the
        // first entry is null and is skipped.
        for (TProveedor* p : {documento ? &documento->GetProveedor() : nullptr, &Tercero()}) {
          if (!p) continue;
          p->SetCodigo(codigo);
          p->SetNombre(nombre);
          p->SetCtaConAnticipos(cuenta);
        }
      });
}

// ---- advances an invoice refers to ----

namespace {

// `tercero` gives the holder its customer or supplier.
template <class D, class A, class Tercero>
void LeerReferido(TDataSet& ds, A& a, bool conTitular, Tercero tercero) {
  // Works on the row the caller is on and neither opens, moves nor closes the dataset, which must
  // offer CON_CARTERA and TIPODOC_ besides the due date's code, and SERIE_ and NUMERODOC_ when a
  // holder is built.
  a.CargarDeDataSet(ds);
  if (!Nulo(ds, "CON_CARTERA")) a.SetConceptoCartera(ds.FieldByName("CON_CARTERA").AsInteger());
  const int32_t tipo = ds.FieldByName("TIPODOC_").AsInteger();
  // A delivery note (type 10) gets its holder whatever conTitular says; an order (type 9) gets one
  // only when it is true.
  if (!conTitular && tipo != 10) return;
  auto titular = std::make_unique<D>();
  titular->SetTipo(tipo);
  titular->GetSerie()->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  titular->SetNumero(ds.FieldByName("NUMERODOC_").AsInteger());
  tercero(*titular);
  a.SetDocumentoPropio(std::move(titular));
}

}  // namespace

void LeerAnticipoReferido(TDataSet& ds, TVtoAnticipoCobro& a, bool conTitular) {
  LeerReferido<TSalidaAlmacen>(ds, a, conTitular, [&ds](TSalidaAlmacen& d) {
    d.GetClienteSalida().SetCliente(ds.FieldByName("CLIENTE_").AsInteger());
  });
}

void LeerAnticipoReferido(TDataSet& ds, TVtoAnticipoPago& a, bool conTitular) {
  LeerReferido<TEntradaAlmacen>(ds, a, conTitular, [&ds](TEntradaAlmacen& d) {
    d.GetProveedor().SetCodigo(ds.FieldByName("PROVEEDOR_").AsString());
  });
}

// ---- deposits of hotel reservations ----

bool GuardarDepositoReserva(TIBSQL& sql, TVtoAnticipoCobro& deposito, int32_t conceptoDefecto) {
  const TDocumento* reserva = deposito.Reserva;
  if (!reserva) throw Exception("GuardarDepositoReserva: el dep\xC3\xB3sito no tiene reserva");
  const int32_t serie = reserva->GetSerie()->GetSerie();
  TIBQuery query(sql.Database(), sql.Transaction());
  // A deposit already used on the sales side in the reservation's series is left as it is: false
  // comes back before anything is written. With document and invoice both 0, the sum covers the
  // whole series.
  if (deposito.CalcularImporteUsado(query, 0, serie, 0, 0, 'S') != 0) return false;

  // Set before Insertar because the opening movement copies this text. Series 3 and number 125
  // give "Depósito Reserva 0003/0000125".
  deposito.Concepto =
      "Dep\xC3\xB3sito Reserva " + FormatFloat("0000", serie) + "/" + FormatFloat("0000000", reserva->GetNumero());
  deposito.Insertar(sql);

  // The collection movement, right after the opening one.
  const int32_t codigo = deposito.ConceptoCartera < 1 ? conceptoDefecto : deposito.ConceptoCartera;
  // A concept not stored yet is made as "Cobro Depósito".
  auto leer = [&](TConceptoCartera& concepto) {
    if (concepto.Consultar(query) == 0) {
      concepto.SetDescripcionConcepto("Cobro Dep\xC3\xB3sito");
      concepto.Insertar(sql);
    }
  };
  // A ConceptoCartera below 1 counts as not chosen: 0 with a default of 12 collects under concept
  // 12. The movement is stored only by the Insertar at the end, after leer has loaded or created
  // its concept.
  AnadirCobroAnticipo(deposito, std::make_unique<TMvtoCarteraCobro>(), codigo, query, leer).Insertar(sql);
  return true;
}

TMovimientoCartera& AnadirCobroAnticipo(TVtoAnticipo& a, std::unique_ptr<TMovimientoCartera> m, int32_t concepto,
                                        TIBQuery& query, const std::function<void(TConceptoCartera&)>& leer) {
  // The advance owns the movement from here on, and the returned reference is valid until the list
  // is cleared. The movement is not stored here: the caller runs Insertar on the result.
  a.Movimientos.push_back(std::move(m));
  TMovimientoCartera& cobro = *a.Movimientos.back();
  cobro.Vencimiento = &a;
  cobro.Numero = static_cast<uint16_t>(cobro.SiguienteNumeroLibre(query));
  cobro.Fecha = a.GetFecha();
  TConceptoCartera& suyo = *cobro.GetConceptoCartera();
  // The code has to be set before leer, which may look the concept up by it, and leer has to come
  // before Contrapartida is copied from the loaded concept.
  suyo.SetConcepto(concepto);
  leer(suyo);
  cobro.Concepto = a.GetConcepto();
  cobro.SetImporte(a.GetImporte());
  cobro.Contrapartida = suyo.GetContrapartida();
  return cobro;
}

namespace {

bool AnticipoGuardado(TIBQuery& query, const char* tabla, const char* columnaNumero, const TDocumento& titular,
                      int32_t vencimiento, std::string_view condicion) {
  // An advance not stored yet has code 0 and cannot match a holder, so the query is spared.
  if (vencimiento <= 0) return false;
  // Table and column names cannot be bound as parameters, so they are joined into the text and
  // must be plain identifiers. condicion has to use the alias C for the advance's table.
  OpenSQL(query,
          {std::string("SELECT C.VENCIMIENTO_ FROM ") + tabla + " C",
           std::string("WHERE C.VENCIMIENTO_=:VENCIMIENTO_ AND C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.") +
               columnaNumero + "=:" + columnaNumero,
           condicion.empty() ? std::string() : "AND " + std::string(condicion)},
          {{"VENCIMIENTO_", vencimiento},
           {"TIPO_", titular.GetTipo()},
           {"SERIE_", titular.GetSerie()->GetSerie()},
           {columnaNumero, titular.GetNumero()}});
  const bool guardado = !query.Eof();
  query.Close();
  return guardado;
}

}  // namespace

bool AnticipoAjeno(TIBQuery& query, const char* tabla, const char* columnaNumero, const TDocumento& titular,
                   int32_t vencimiento) {
  return AnticipoGuardado(query, tabla, columnaNumero, titular, vencimiento, kAnticipoAjeno);
}

bool AnticipoDelTitular(TIBQuery& query, const char* tabla, const char* columnaNumero, const TDocumento& titular,
                        int32_t vencimiento) {
  // The empty condition leaves code, type, series and number as the whole test; the same code
  // stored under another holder gives false.
  return AnticipoGuardado(query, tabla, columnaNumero, titular, vencimiento, {});
}
