/*
 * Stores and loads a till's cash movement together with its count, customer, payment split and
 * portfolio movements. The row's columns are split between this class's table and the count's
 * table, and Texto merges both into one statement that Preparar binds. Series, till and shift come
 * from the set that holds the movement, so inserting, updating, deleting and loading all need that
 * set. Writing puts the movement's row before the rows that refer to it, and deleting removes the
 * split before the row.
 */
#include "erp/pos/movimientocaja.h"

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/conceptomovimientocaja.h"
#include "erp/pos/conjuntomovimientoscaja.h"
#include "erp/pos/lineastpv.h"
#include "erp/pos/recuentosaldofinal.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/codigolibre.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// The largest int32_t value, passed as the upper limit of the number search.
constexpr int32_t kUltimoMovimiento = 2147483647;

// The first number from 1 that the movements of the series skip.
int32_t PrimerMovimientoLibre(TIBCustomSQL& on, int32_t serie) {
  // The ascending order lets the search stop at the first gap: with 1, 2 and 4 stored, the result
  // is 3.
  return PrimerCodigoLibre(
      on, {"SELECT MOVIMIENTO_ FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ AND MOVIMIENTO_>=1 ORDER BY MOVIMIENTO_ ASC"},
      {{"SERIE_", serie}}, kUltimoMovimiento);
}

}  // namespace

// The key columns come from the shift and its till, CONCEPTO_, OTRASFP and
// CLIENTE_ from the objects the movement owns: their entries only name them.
const TColumnas<TMovimientoCaja>& TMovimientoCaja::Columnas() {
  using namespace columnas;
  using M = TMovimientoCaja;
  // The usual flags for a plain field. CONTADO and TARJETA leave out kLimpiar, so Limpiar keeps
  // their values, and the two TPVPC columns leave out kRequerida, so a row without them can still
  // be read.
  constexpr unsigned leida = kLeer | kGrabar | kLimpiar | kRequerida;
  static const TColumnas<M> columnas{
      {"CAJA_", {}, kClave},
      {"TURNO_", {}, kClave},
      {"ALMACEN_", {}, kClave},
      {"SERIE_", {}, kClave},
      {"FECHA_APERTURA_", {}, kClave},
      {"MOVIMIENTO_", &M::Numero, leida | kClave, -1.0},
      {"FECHAHORA", &M::FechaHora, leida | kHora, kAhora},
      {"CONCEPTO_"},
      {"DESCRIPCION", &M::Descripcion, leida},
      {"REFERENCIA", &M::Referencia, leida},
      {"IMPORTE", &M::Importe, leida},
      {"CONTADO", &M::Contado, kLeer | kGrabar | kRequerida},
      {"TARJETA", &M::Tarjeta, kLeer | kGrabar | kRequerida},
      {"OTRASFP"},
      {"SINCRONIZADO", {}, kGrabar, {}, "'N'"},
      {"CTACONTABLE", &M::CtaContable, leida},
      {"CONTABILIZADO", &M::Contabilizado, leida},
      {"CLIENTE_"},
      {"TPVPC_CECABANK", &M::TpvCecabank, kLeer | kGrabar | kLimpiar},
      {"TPVPC_REDSYS", &M::TpvRedsys, kLeer | kGrabar | kLimpiar},
  };
  return columnas;
}

// Builds the insert or update text by splicing the count's columns into the text generated from
// this class's own table. Parameters carry the column names, which lets each table bind its own
// part later.
std::string TMovimientoCaja::Texto(bool alta) {
  const auto& cuenta = TRecuentoSaldoFinal::Columnas().Todas();
  if (alta) {
    std::string parametros;
    for (const auto& c : cuenta) parametros += std::string(", :") + c.nombre;
    const std::string t = Columnas().TextoAlta("MOVIMIENTOCAJA");
    // "INSERT INTO T (cols) VALUES (vals)": the counts close both lists.
    const size_t valores = t.find(") VALUES (");
    // The count's columns go in before the first closing bracket and its parameters before the
    // last one, which is cut off and added again. With one count column B, "INSERT INTO T (A)
    // VALUES (:A)" becomes "INSERT INTO T (A, B) VALUES (:A, :B)". Lista and Todas must give the
    // columns in the same order, or values would land in the wrong columns.
    return t.substr(0, valores) + ", " + TRecuentoSaldoFinal::Columnas().Lista() +
           t.substr(valores, t.size() - valores - 1) + parametros + ")";
  }
  std::string asignaciones;
  for (const auto& c : cuenta) asignaciones += std::string(", ") + c.nombre + " = :" + c.nombre;
  std::string t = Columnas().TextoCambio("MOVIMIENTOCAJA");
  // The new assignments must land at the end of the SET list: "UPDATE T SET A = :A WHERE K = :K"
  // gains ", B = :B" before WHERE. Without a " WHERE " in the text, insert would throw
  // std::out_of_range.
  return t.insert(t.find(" WHERE "), asignaciones);
}

TMovimientoCaja::TMovimientoCaja()
    : TObjetoGestion({"MOVIMIENTOCAJA", "MOVIMIENTO_", "Movimiento de caja", "MOVCAJA"}),
      concepto_(std::make_unique<TConceptoMovimientoCaja>()),
      recuento_(std::make_unique<TRecuentoSaldoFinal>()),
      importes_(std::make_unique<TConjuntoImportesFP>()) {
  // Limpiar dereferences the concept, the count and the split, so all three must already have been
  // created in the initializer list.
  Limpiar();
}

// Concept first, then the portfolio movements (before the due dates they
// point at), the customer, the count and the split.
TMovimientoCaja::~TMovimientoCaja() {
  // Left to the compiler, members would be destroyed in reverse order of declaration, freeing the
  // due dates before the portfolio movements that point at them.
  concepto_.reset();
  LiberarMovimientosCartera();
  cliente_.reset();
  recuento_.reset();
  importes_.reset();
}

TTurno& TMovimientoCaja::GetTurno() const {
  // Both links are checked, since a movement may be in no set and a set may have no shift.
  // Everything that needs the series passes through here and so raises the same error.
  if (!Conjunto || !Conjunto->Turno) throw Exception("Movimiento de caja sin turno");
  return *Conjunto->Turno;
}

int32_t TMovimientoCaja::Serie() const { return GetTurno().GetCaja().GetSerie().GetSerie(); }

void TMovimientoCaja::SetCliente(std::unique_ptr<TCliente> cliente) { cliente_ = std::move(cliente); }

// Takes ownership and sets the back pointer in one step; m must not be null.
void TMovimientoCaja::AgregarMovimientoCartera(std::unique_ptr<TMovimientoCartera> m) {
  m->MovimientoCaja = this;
  cartera_.push_back(std::move(m));
}

void TMovimientoCaja::SetTotalFormasPago(double total) { importes_->SetTotal(total); }

void TMovimientoCaja::Localizar() {
  // Does nothing when the movement is not attached to a navigation data set.
  if (DataSetNavegacion) DataSetNavegacion->Locate("movimiento_", {Variant(Numero)});
}

void TMovimientoCaja::TomarClave(TDataSet& ds) { Numero = ds.FieldByName("movimiento_").AsInteger(); }

void TMovimientoCaja::Limpiar() {
  Columnas().Limpiar(*this);
  // Reset by hand because it is no column of the movement: CargarDeDataSet copies it from the
  // concept.
  TipoMovimiento = 0;
  concepto_->Limpiar();
  recuento_->Inicializar();
  LiberarMovimientosCartera();
  importes_->Limpiar();
}

int32_t TMovimientoCaja::LiberarMovimientosCartera() {
  const auto n = int32_t(cartera_.size());
  // The movements go before the due dates, because they hold raw pointers into vencimientos_.
  cartera_.clear();
  vencimientos_.clear();
  return n;
}

Variant TMovimientoCaja::SiguienteCodigoLibre(TIBQuery& query) {
  // Reserves nothing: Insertar searches again and may end up with another number.
  return Variant(PrimerMovimientoLibre(query, Serie()));
}

void TMovimientoCaja::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  concepto_->CargarDeDataSet(ds);
  // Copied only after the concept has been read from the same row, since it is the concept that
  // holds the kind.
  TipoMovimiento = concepto_->TipoMovimiento;
  TRecuentoSaldoFinal::Columnas().Leer(ds, *recuento_);
  TField& cliente = ds.FieldByName("CLIENTE_");
  if (!cliente.IsNull()) {
    // Only the code, NIF and name are filled in, not the full customer. The object is completed
    // before it replaces cliente_, so a failed read leaves the previous customer in place.
    auto c = std::make_unique<TCliente>();
    c->SetCliente(cliente.AsInteger());
    c->SetNif(ds.FieldByName("NIF").AsString());
    c->SetNombre(ds.FieldByName("NOMBRE").AsString());
    cliente_ = std::move(c);
  }
}

void TMovimientoCaja::Preparar(TIBSQL& sql, bool alta) const {
  // Both texts are built once, on first use, and shared by all movements, since they depend only
  // on the column tables.
  static const std::string insertar = Texto(true);
  static const std::string cambiar = Texto(false);
  SetSQL(sql, {alta ? insertar : cambiar});
  Columnas().Enlazar(sql, *this, alta);
  TRecuentoSaldoFinal::Columnas().Enlazar(sql, *recuento_, alta);
  const TTurno& turno = GetTurno();
  const TCaja& caja = turno.GetCaja();
  // These columns have no member in the table, so their values come from the shift, its till and
  // the owned objects. The conditional on cliente_ is needed because the argument is evaluated
  // even when NULL is going to be stored.
  BindParams(sql, {{"CAJA_", caja.GetCodigo()},
                   {"TURNO_", turno.GetCodigo()},
                   {"ALMACEN_", caja.GetAlmacen().GetCodigo()},
                   {"SERIE_", caja.GetSerie().GetSerie()},
                   {"FECHA_APERTURA_", SqlTimeStamp{turno.GetFechaApertura()}},
                   {"CONCEPTO_", concepto_->Concepto},
                   {"OTRASFP", importes_->GetTotal()},
                   SqlNullIf(!cliente_, "CLIENTE_", cliente_ ? cliente_->GetCliente() : 0)});
}

// The number is the free one scanned in the series; the series counter only
// follows it (a series without its row keeps no counter to trust).
int TMovimientoCaja::Insertar(TIBSQL& sql) {
  TSerie& serie = GetTurno().GetCaja().GetSerie();
  // The search runs on the caller's statement, so it must be finished before Preparar sets the
  // insert text on that same object.
  const int32_t libre = PrimerMovimientoLibre(sql, serie.GetSerie());
  serie.ActualizarSiguienteMovimientoCaja(sql, libre + 1);
  // Set before Preparar, which binds it, and before the portfolio movements and the split, which
  // store it as their reference.
  Numero = libre;
  Preparar(sql, true);
  const int filas = ExecSQL(sql);
  InsertarMovimientosCartera(sql);
  InsertarFormasPago(sql);
  MarcarEliminado();
  return filas;
}

// The split is rewritten only when the row was: a movement whose shift does
// not hold the row must not replace the stored movement's split.
int TMovimientoCaja::Actualizar(TIBSQL& sql) {
  Preparar(sql, false);
  const int filas = ExecSQL(sql);
  if (filas > 0) {
    // The old split rows go first because the new ones are stored under the same series and
    // number.
    EliminarFormasPago(sql);
    InsertarFormasPago(sql);
  }
  MarcarLeido();
  return filas;
}

bool TMovimientoCaja::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT MOVIMIENTO_ FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
          {{"SERIE_", Serie()}, {"MOVIMIENTO_", Numero}});
  // Finding a row is enough; the result is kept so that the query can be closed before returning
  // and is free for the caller.
  const bool existe = !query.Eof();
  query.Close();
  return existe;
}

int TMovimientoCaja::Eliminar(TIBSQL& sql) {
  // Taken first, so a movement without a shift raises before anything is deleted.
  const int32_t serie = Serie();
  bool salda = false;
  {
    // A separate query on the statement's own transaction, so it also sees portfolio movements
    // written there but not yet committed. One row is enough to refuse, hence FIRST 1.
    TIBQuery query(sql.Database(), sql.Transaction());
    OpenSQL(
        query,
        {"SELECT FIRST 1 VENCIMIENTO_ FROM MOVIMIENTOCARTERA WHERE MOVIMIENTOCAJA_=:MOV AND SERIE_MOV_=:SERIE_MOV_"},
        {{"MOV", Numero}, {"SERIE_MOV_", serie}});
    salda = !query.Eof();
    query.Close();
  }
  if (salda) {
    // The notice pads both numbers with zeros: series 3 and movement 25 show as 0003/0000025.
    MessageBox(Format("No se puede eliminar el movimiento de caja %0.4d/%0.7d ya que cobra o paga vencimientos", serie,
                      Numero),
               "Eliminar movimiento de caja", MsgKind::Warning, mbOK);
    return 0;
  }
  // Removed before the movement's row, so that no split row is left pointing at a movement that is
  // gone.
  EliminarFormasPago(sql);
  const int filas = ExecSQL(sql, {"DELETE FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
                            {{"SERIE_", serie}, {"MOVIMIENTO_", Numero}});
  MarcarEliminado();
  return filas;
}

int TMovimientoCaja::Consultar(TIBQuery& query) {
  const int32_t serie = Serie();
  // The concept is an inner join, so a movement whose concept is not in its table counts as not
  // found; the left join keeps movements without a customer.
  OpenSQL(query,
          {"SELECT * FROM MOVIMIENTOCAJA M ",
           "JOIN CONCEPTOMOVIMIENTOCAJA CM ON (M.CONCEPTO_=CM.CONCEPTO_) LEFT JOIN CLIENTE C ON C.CLIENTE_=M.CLIENTE_ ",
           "WHERE SERIE_=:SERIE_ AND MOVIMIENTO_=:MOVIMIENTO_"},
          {{"SERIE_", serie}, {"MOVIMIENTO_", Numero}});
  const int filas = query.IsEmpty() ? 0 : 1;
  if (filas) CargarDeDataSet(query);
  // Closed here because the two loads below open their own statements on the same query.
  query.Close();
  CargarMovimientosCartera(query, serie);
  CargarFormasPago(query);
  return filas;
}

int TMovimientoCaja::CargarMovimientosCartera(TIBQuery& query, int32_t serie) {
  // Drops what was loaded before, so that a second call does not duplicate the movements.
  LiberarMovimientosCartera();
  OpenSQL(query,
          {"SELECT * FROM MOVIMIENTOCARTERA M JOIN MOVIMIENTOCAJA CAJ ON CAJ.MOVIMIENTO_=M.MOVIMIENTOCAJA_ AND "
           "CAJ.SERIE_=M.SERIE_MOV_",
           "JOIN CONCEPTOMOVIMIENTOCAJA CM ON (CM.CONCEPTO_=CAJ.CONCEPTO_) LEFT JOIN CLIENTE C ON "
           "C.CLIENTE_=CAJ.CLIENTE_ ",
           "WHERE M.MOVIMIENTOCAJA_=:MOV and m.serie_mov_=:serie_mov_", "ORDER BY M.VENCIMIENTO_, M.NUMERO ASC;"},
          {{"MOV", Numero}, {"serie_mov_", serie}});
  for (; !query.Eof(); query.Next()) {
    auto m = std::make_unique<TMovimientoCartera>();
    // The reference stays valid after the move, because moving the unique_ptr does not move the
    // object. Adding it to the list first means it already knows its cash movement when its fields
    // are read.
    TMovimientoCartera& mc = *m;
    AgregarMovimientoCartera(std::move(m));
    mc.CargarDeDataSet(query);
    // A due date is created only when reading the row left none. vencimientos_ owns it and the
    // movement gets a plain pointer, which is why both lists are emptied together.
    if (!mc.Vencimiento) {
      vencimientos_.push_back(std::make_unique<TVencimientoTPV>());
      mc.Vencimiento = vencimientos_.back().get();
    }
    mc.Vencimiento->Vencimiento = query.FieldByName("VENCIMIENTO_").AsInteger();
  }
  // Read after the loop and before Close: IBX counts the rows fetched so far, so the total is
  // right only once the last row has been reached.
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

int TMovimientoCaja::InsertarMovimientosCartera(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  int filas = 0;
  for (const auto& m : cartera_) {
    m->MovimientoCaja = this;
    // Each number is asked for after the previous movement has been inserted, and on the same
    // transaction, so the search takes that row into account.
    m->Numero = uint16_t(m->SiguienteNumeroLibre(query));
    filas += m->Insertar(sql);
  }
  return filas;
}

int TMovimientoCaja::CargarFormasPago(TIBQuery& query) {
  importes_->Limpiar();
  // The account stored with the split wins over the payment method's current one, which is used
  // only when the stored one is NULL. ORDER BY NUMERO keeps the split in its stored order.
  OpenSQL(query,
          {"SELECT MFP.FORMAPAGO_,MFP.DESCFORMAPAGO AS DESCRIPCION, MFP.IMPORTE, COALESCE(MFP.CTACONTABLEFP, "
           "FP.CTACONTABLE) AS CTACONTABLE, FP.*",
           "FROM MOVIMIENTOCAJA_FP MFP JOIN FORMAPAGO FP ON MFP.FORMAPAGO_=FP.FORMAPAGO_",
           "WHERE MFP.SERIE_=:SERIE_ AND MFP.MOVIMIENTO_=:MOVIMIENTO_", "ORDER BY MFP.NUMERO ASC;"},
          {{"SERIE_", Serie()}, {"MOVIMIENTO_", Numero}});
  for (; !query.Eof(); query.Next()) importes_->AnadirImporte(query, query.FieldByName("IMPORTE").AsFloat());
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

int TMovimientoCaja::InsertarFormasPago(TIBSQL& sql) { return InsertarFormasPagoTPV(sql, *importes_, FilasFP()); }

void TMovimientoCaja::EliminarFormasPago(TIBSQL& sql) { EliminarFormasPagoTPV(sql, FilasFP()); }

// Inserting and deleting the split both take their key from here, so a delete addresses the same
// rows that an insert wrote. It needs the series and so raises when there is no shift.
TDocumentoTPV TMovimientoCaja::FilasFP() const {
  return {.tabla = "MOVIMIENTOCAJA", .columna = "MOVIMIENTO_", .concepto = "", .numero = Numero, .serie = Serie()};
}
