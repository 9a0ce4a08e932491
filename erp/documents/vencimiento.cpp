/*
 * Stores, loads, settles and deletes due dates in VENCIMIENTO, together with their movements in
 * MOVIMIENTOCARTERA. The kind letter given to the constructor decides the side: supplier kinds
 * open on HABER and the rest on DEBE, and new movements, CalcularSaldo and EliminarMovimientos
 * follow it. Insertar picks a free code, writes the row and then the opening movement that later
 * ones settle. The balance checks sum stored rows, not the Movimientos list, so a movement has to
 * be written before they count it.
 */
#include "erp/documents/vencimiento.h"

#include "erp/articles/vendedor.h"
#include "erp/documents/movimientocartera.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/cargarlista.h"
#include "foundation/codigolibre.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

constexpr int32_t kUltimoVencimiento = 2147483647;
// Codes that other transactions take while Insertar writes before it gives
// up: each retry means another writer inserted the code chosen a moment ago.
constexpr int kIntentosCodigo = 20;
constexpr TCodigosEnUso kCodigosVencimiento{"VENCIMIENTO", "VENCIMIENTO_", "VENCIMIENTO_BAJAS"};

constexpr const char* kTituloEliminar = "Eliminar vencimiento";

// Any letter other than 'P' or 'B' counts as the customer side, so a new supplier kind has to be
// added here or its amount would open on DEBE.
bool LadoProveedor(char tipo) { return tipo == 'P' || tipo == 'B'; }

std::unique_ptr<TMovimientoCartera> MovimientoDelLado(char tipo) {
  if (LadoProveedor(tipo)) return std::make_unique<TMvtoCarteraPago>();
  return std::make_unique<TMvtoCarteraCobro>();
}

}  // namespace

TVencimiento::TVencimiento(const TFichaObjeto& ficha, char tipo, char subtipo)
    : TObjetoCartera(ficha), tipo_(tipo), subtipo_(subtipo) {}

TVencimiento::~TVencimiento() = default;

TVendedor& TVencimiento::GetVendedor() {
  if (!vendedor_) vendedor_ = std::make_unique<TVendedor>();
  return *vendedor_;
}

void TVencimiento::AsignarVendedor(const TVencimiento& origen) {
  if (&origen == this) return;
  if (origen.vendedor_) GetVendedor().Asignar(*origen.vendedor_);
  else vendedor_.reset();
}

std::string TVencimiento::GetCodigoVendedor() const { return vendedor_ ? vendedor_->GetVendedor() : std::string(); }

Variant TVencimiento::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query, kCodigosVencimiento, kUltimoVencimiento));
}

bool TVencimiento::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT VENCIMIENTO_ FROM VENCIMIENTO WHERE VENCIMIENTO_ = :VENCIMIENTO_"},
          {{"VENCIMIENTO_", Vencimiento}});
  const bool existe = !query.Eof();
  query.Close();
  return existe;
}

int TVencimiento::Insertar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  // A due date that was loaded, deleted and is written again keeps its code.
  if (Vencimiento == 0 || Existe(query)) Vencimiento = SiguienteCodigoLibre(query).AsInteger();

  const char tipo = tipo_;
  const char estado = Estado;
  const std::string vendedor = GetCodigoVendedor();
  int filas = 0;
  // Each round sets the text and all parameters again, so a retry writes the new code. With a
  // limit of 20, up to nineteen refusals lead to another try; the twentieth, or any error that is
  // not a key or lock conflict, goes to the caller.
  for (int intento = 1;; ++intento) {
    SetSQL(sql, {"INSERT INTO VENCIMIENTO (VENCIMIENTO_,TIPO,FECHA,CONCEPTO,IMPORTE,ESTADO,REMESADO,TIPOPAGO,"
                 "CONTABILIZADO,REFERENCIA,DEVUELTO, VENDEDOR_) VALUES (:VENCIMIENTO_,:TIPO,:FECHA,:CONCEPTO,"
                 ":IMPORTE,:ESTADO,:REMESADO,:TIPOPAGO,:CONTABILIZADO,:REFERENCIA,:DEVUELTO, :VENDEDOR_)"});
    BindParams(sql, {{"VENCIMIENTO_", Vencimiento},
                     SqlLetter("TIPO", tipo),
                     {"FECHA", SqlDate{Fecha}},
                     {"CONCEPTO", Concepto},
                     {"IMPORTE", Importe},
                     SqlLetter("ESTADO", estado),
                     {"REMESADO", YesNo(Remesado)},
                     {"TIPOPAGO", TipoPago},
                     {"CONTABILIZADO", YesNo(Contabilizado)},
                     {"REFERENCIA", Referencia},
                     {"DEVUELTO", YesNo(Devuelto)},
                     vendedor.empty() ? SqlParam("VENDEDOR_", SqlNull) : SqlParam("VENDEDOR_", vendedor)});
    try {
      filas = ExecSQL(sql);
      break;
    } catch (const EIBError& e) {
      // The gap walk reads committed codes only: another writer may have
      // taken this one meanwhile. Its key refuses the second row; take the
      // next free code above it, once what the refused insert left is gone.
      if (!e.IsKeyOrLockConflict() || intento >= kIntentosCodigo) throw;
      QuitarRestosDeAlta(sql, kCodigosVencimiento, Vencimiento);
      const int32_t tomado = Vencimiento;
      // The search starts above the refused code because the other writer's row may still be
      // invisible here: a walk from the start could offer the same code again. If 41 is refused,
      // the next candidate is 42 or higher.
      Vencimiento = PrimerCodigoLibreSobre(query, kCodigosVencimiento, tomado, kUltimoVencimiento);
    }
  }

  // Drops movements in memory only, stored ones stay; pointers to the old movements are invalid
  // from here on.
  LimpiarMovimientos();
  std::unique_ptr<TMovimientoCartera> inicial = CrearMovimientoInicial();
  inicial->Vencimiento = this;
  TMovimientoCartera& m = *inicial;
  Movimientos.push_back(std::move(inicial));
  m.Insertar(sql);

  MarcarGuardado();
  return filas;
}

int TVencimiento::Actualizar(TIBSQL& sql) {
  const char tipo = tipo_;
  const char estado = Estado;
  // An empty code is bound as NULL below, so removing the seller also clears the stored VENDEDOR_.
  const std::string vendedor = GetCodigoVendedor();
  const int filas =
      ExecSQL(sql,
              {"UPDATE VENCIMIENTO SET TIPO=:TIPO,FECHA=:FECHA,CONCEPTO=:CONCEPTO,IMPORTE=:IMPORTE,ESTADO=:ESTADO,"
               "TIPOPAGO=:TIPOPAGO,CONTABILIZADO=:CONTABILIZADO, REFERENCIA=:REFERENCIA, DEVUELTO=:DEVUELTO, "
               "VENDEDOR_=:VENDEDOR_ WHERE VENCIMIENTO_=:VENCIMIENTO_"},
              {SqlLetter("TIPO", tipo),
               {"FECHA", SqlDate{Fecha}},
               {"CONCEPTO", Concepto},
               {"IMPORTE", Importe},
               SqlLetter("ESTADO", estado),
               {"TIPOPAGO", TipoPago},
               {"CONTABILIZADO", YesNo(Contabilizado)},
               {"REFERENCIA", Referencia},
               {"DEVUELTO", YesNo(Devuelto)},
               vendedor.empty() ? SqlParam("VENDEDOR_", SqlNull) : SqlParam("VENDEDOR_", vendedor),
               {"VENCIMIENTO_", Vencimiento}});
  MarcarGuardado();
  return filas;
}

// Both refusals test the flags held in memory, so the due date has to be loaded first. The code
// stays in the object after the delete, which lets a later Insertar write it again under the same
// number.
int TVencimiento::Eliminar(TIBSQL& sql) {
  if (Remesado) {
    MessageBox(Format("No se puede eliminar un vencimiento remesado (%0.7d)", Vencimiento), kTituloEliminar,
               MsgKind::Warning);
    return 0;
  }
  if (Contabilizado) {
    MessageBox(Format("No se puede eliminar un vencimiento contabilizado (%0.7d)", Vencimiento), kTituloEliminar,
               MsgKind::Warning);
    return 0;
  }
  const int filas =
      ExecSQL(sql, {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_=:VENCIMIENTO_"}, {{"VENCIMIENTO_", Vencimiento}});
  MarcarGuardado();
  return filas;
}

void TVencimiento::CargarDeDataSet(TDataSet& ds) {
  // Only this column is required. The others are read when the row has them, so a narrower SELECT
  // leaves the matching members at their earlier values.
  Vencimiento = ds.FieldByName("VENCIMIENTO_").AsInteger();
  ReadIfPresent(ds, "FECHA", Fecha);
  int32_t numero = Numero;
  if (ReadIfPresent(ds, "NUMERO", numero)) Numero = uint16_t(numero);
  ReadIfPresent(ds, "CONCEPTO", Concepto);
  ReadIfPresent(ds, "IMPORTE", Importe);
  ReadIfPresent(ds, "TIPOPAGO", TipoPago);
  std::string estado;
  if (ReadIfPresent(ds, "ESTADO", estado)) Estado = estado.empty() ? '\0' : estado[0];
  ReadYesNoIfPresent(ds, "REMESADO", Remesado);
  ReadYesNoIfPresent(ds, "CONTABILIZADO", Contabilizado);
  ReadIfPresent(ds, "REFERENCIA", Referencia);
  CargarReferencias(ds);
  ReadYesNoIfPresent(ds, "DEVUELTO", Devuelto);
  // The reservation's loader gives the seller of the collection movement;
  // only without that column does the due date's own seller count.
  TField* vendedor = ds.FindField("MOV_VENDEDOR_");
  if (!vendedor) vendedor = ds.FindField("VENDEDOR_");
  // Testing for NULL first avoids creating a seller object without a code.
  if (vendedor && !vendedor->IsNull()) GetVendedor().SetVendedor(vendedor->AsString());
  std::string cid;
  if (ReadIfPresent(ds, "CID", cid)) CID = cid;
  MarcarGuardado();
}

// The code is copied too, so the copy stands for the same row: Actualizar on it changes that row,
// while Insertar finds the code taken and picks another.
void TVencimiento::CopiarValores(const TVencimiento& origen) {
  Vencimiento = origen.Vencimiento;
  Fecha = origen.Fecha;
  Numero = origen.Numero;
  Concepto = origen.Concepto;
  Importe = origen.Importe;
  TipoPago = origen.TipoPago;
  Estado = origen.Estado;
  Remesado = origen.Remesado;
  Contabilizado = origen.Contabilizado;
  Referencia = origen.Referencia;
  Devuelto = origen.Devuelto;
}

std::unique_ptr<TMovimientoCartera> TVencimiento::CrearMovimientoInicial() {
  std::unique_ptr<TMovimientoCartera> m = MovimientoDelLado(tipo_);
  m->Vencimiento = this;
  // NUMERO 1 marks the opening movement, and EliminarMovimientos spares it by that number. An
  // amount of 250 gives DEBE 250 on a customer due date and HABER 250 on a supplier one.
  m->Numero = 1;
  m->Fecha = Fecha;
  m->Concepto = Concepto;
  (LadoProveedor(tipo_) ? m->Haber : m->Debe) = Importe;
  return m;
}

double TVencimiento::CalcularSaldo(TIBQuery& query) {
  // The opening side is selected first, so field 0 minus field 1 is the open amount for either
  // side. A customer due date with DEBE 250 and HABER 100 gives 150, and so does a supplier one
  // with HABER 250 and DEBE 100. A negative result means more was settled than was due.
  OpenSQL(query,
          {LadoProveedor(tipo_) ? "SELECT SUM(HABER) as suma_haber, SUM(DEBE) AS suma_debe"
                                : "SELECT SUM(DEBE) as suma_debe, SUM(HABER) AS suma_haber",
           "FROM MOVIMIENTOCARTERA", "WHERE VENCIMIENTO_=:VENCIMIENTO_"},
          {{"VENCIMIENTO_", Vencimiento}});
  double saldo = 0;
  if (!query.Eof()) saldo = Redondear(2, query.Fields(0).AsFloat()) - Redondear(2, query.Fields(1).AsFloat());
  query.Close();
  return saldo;
}

int TVencimiento::EliminarMovimientos(TIBSQL& sql) {
  std::string borrar =
      LadoProveedor(tipo_)
          ? "DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='P' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1"
          : "DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='C' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1";
  // Kinds with a subtype leave later movements of other subtypes in place. For a customer advance
  // the filter becomes TIPO_='C', NUMERO above 1 and SUBTIPO='A'.
  if (subtipo_) borrar += std::string(" AND SUBTIPO='") + subtipo_ + "'";
  return ExecSQL(sql, {borrar}, {{"VENCIMIENTO_", Vencimiento}});
}

int32_t TVencimiento::LimpiarMovimientos() {
  const int32_t n = int32_t(Movimientos.size());
  Movimientos.clear();
  return n;
}

int TVencimiento::CargarMovimientos(TIBQuery& query) {
  LimpiarMovimientos();
  // The outer join keeps movements whose concept is not found, and a concept is matched by side as
  // well as by code. Each object gets its owner through despues, which AplicarAnticipo reads to
  // find the due date to settle.
  return CargarLista(
      query, Movimientos,
      {"SELECT * FROM MOVIMIENTOCARTERA M ", "LEFT OUTER JOIN CONCEPTOCARTERA C ",
       "ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_ ", "WHERE M.VENCIMIENTO_=:VENCIMIENTO_", "ORDER BY NUMERO ASC;"},
      {{"VENCIMIENTO_", Vencimiento}},
      {.crear = [this] { return MovimientoDelLado(tipo_); },
       .despues = [this](TMovimientoCartera& m) { m.Vencimiento = this; }});
}

bool TVencimiento::EstaSaldado(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT SUM(DEBE) AS DEBE, SUM(HABER) AS HABER", "FROM MOVIMIENTOCARTERA", "WHERE VENCIMIENTO_=:VENCIMIENTO_"},
      {{"VENCIMIENTO_", Vencimiento}});
  bool saldado = false;
  if (!query.Eof()) {
    // SUM without grouping gives one row even when nothing matches, with NULL in both columns. The
    // NULL test turns that into false; otherwise a due date without movements would compare 0.00
    // with 0.00 and count as settled.
    TField& debe = query.FieldByName("DEBE");
    TField& haber = query.FieldByName("HABER");
    // Compared as two-decimal texts: 100.00 and 99.999 balance.
    if (!debe.IsNull() && !haber.IsNull())
      saldado = FormatFloat("#0.00", debe.AsFloat()) == FormatFloat("#0.00", haber.AsFloat());
  }
  query.Close();
  return saldado;
}

void TVencimiento::AplicarAnticipo(TIBQuery& query, const TMovimientoCartera& anticipo, double importe) {
  if (Movimientos.empty()) return;
  // The loaded movements say which due date they belong to, and that one is settled; this object
  // is used only when the first movement has no owner.
  TVencimiento& d = Movimientos.front()->Vencimiento ? *Movimientos.front()->Vencimiento : *this;

  d.Movimientos.push_back(MovimientoDelLado(d.GetTipo()));
  TMovimientoCartera& m = *d.Movimientos.back();
  m.Vencimiento = &d;
  m.Numero = uint16_t(m.SiguienteNumeroLibre(query));
  m.Fecha = anticipo.Fecha;
  m.Concepto = anticipo.Concepto;
  // Only the code: the concept keeps its side's PARTIDA, so the amount goes
  // opposite the opening movement (HABER for customers, DEBE for suppliers).
  if (TConceptoCartera* c = m.GetConceptoCartera()) c->SetConcepto(anticipo.GetCodigoConcepto());
  m.SetImporte(importe);
  m.Contrapartida = anticipo.Contrapartida;
  m.VtoRef = anticipo.Vencimiento ? anticipo.Vencimiento->GetVencimiento() : 0;
  m.NumRef = anticipo.Numero;
  m.Subtipo = 'F';

  // Shares the query's transaction, so EstaSaldado sees the movement just inserted before any
  // commit. The insert has to come first, since that check sums stored rows.
  TIBSQL sql(query.Database(), query.Transaction());
  m.Insertar(sql);
  // Only invoice and ticket due dates have a paid flag; advances never do.
  const char tipo = d.GetTipo();
  if ((tipo == 'C' || tipo == 'P' || tipo == 'T') && d.EstaSaldado(query)) {
    d.SetCobroPago('S');
    d.GuardarCobroPago(sql);
  }
}

double TVencimiento::CalcularImporteUsado(TIBQuery& query, int32_t tipoDoc, int32_t serieDoc, int32_t numDoc,
                                          int32_t factura, char es) {
  constexpr std::string_view l1 = "SELECT SUM(IMPORTE_REF) AS SUMA_USADO ";
  constexpr std::string_view l2 = "FROM REFERENCIASVTO WHERE ";
  constexpr std::string_view l3 = "VENCIMIENTO_=:VENCIMIENTO_ AND SERIE_REF=:SERIEDOC AND ES=:ES ";
  // The narrowest filter wins: a document number first, then an invoice, then the series alone.
  // tipoDoc counts only together with numDoc. The common parameters are bound after the branches
  // because each branch sets its own SQL text.
  if (numDoc > 0) {
    SetSQL(query, {l1, l2, l3, "AND TIPO_REF=:TIPODOC AND NUMDOC_REF=:NUMDOC "});
    BindParams(query, {{"TIPODOC", tipoDoc}, {"NUMDOC", numDoc}});
  } else if (factura > 0) {
    SetSQL(query, {l1, l2, l3, "AND FACTURA_REF=:FACTURA "});
    BindParams(query, {{"FACTURA", factura}});
  } else {
    SetSQL(query, {l1, l2, l3});
  }
  BindParams(query, {{"VENCIMIENTO_", Vencimiento}, {"SERIEDOC", serieDoc}, SqlLetter("ES", es)});
  query.Open();
  const double usado = query.Eof() ? 0.0 : query.FieldByName("SUMA_USADO").AsFloat();
  query.Close();
  return usado;
}
