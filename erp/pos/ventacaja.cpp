/*
 * Runs the load, insert, update and delete sequences of a till sale, while the subclass supplies
 * the row address and handles its own row and lines. Each statement is keyed from the number and
 * series the sale holds at that moment. Update and delete read the stored due dates before
 * writing, because a collected one limits what may change. Dependent rows are deleted and written
 * again rather than compared.
 */
#include "erp/pos/ventacaja.h"

#include <string>

#include "customers/cliente.h"
#include "erp/documents/lineaventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/lineastpv.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// `texto` with each '#' replaced by the sale's table ("TICKET", "FACTURA"):
// its number column is the table's name and "_".
std::string ConTabla(const char* texto, const TDocumentoTPV& d) {
  std::string sql;
  // With table "TICKET", "#_ = :#_" becomes "TICKET_ = :TICKET_".
  for (const char* c = texto; *c; ++c) {
    if (*c == '#') sql += d.tabla;
    else sql += *c;
  }
  return sql;
}

}  // namespace

TVentaCaja::TVentaCaja() { FormasPago = std::make_unique<TConjuntoImportesFP>(); }

TVentaCaja::~TVentaCaja() = default;

void TVentaCaja::LimpiarLineas() { VaciarLineas(); }

// ---------------------------------------------------------------- load

void TVentaCaja::AbrirFila(TIBQuery& query, const char* columnas) {
  // The parameter is named after the table but bound through d.columna, so columna has to be the
  // table's name plus "_".
  const TDocumentoTPV d = Filas();
  OpenSQL(query, {std::string("SELECT ") + columnas + ConTabla(" FROM # WHERE #_ = :#_ AND SERIE_ = :SERIE_", d)},
          {{d.columna, Numero}, {"SERIE_", SerieCaja()}});
}

bool TVentaCaja::ExisteFila(TIBQuery& query, const char* columnas) {
  AbrirFila(query, columnas);
  // Several matches give false just as none does; the till is not part of the condition.
  const bool existe = query.RecordCount() == 1;
  query.Close();
  return existe;
}

int TVentaCaja::Cargar(TIBQuery& query) {
  AbrirFila(query, "*");
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  // Runs even when no row was found, whereas the other members then keep what they held. It reuses
  // the query, so the row must have been read by now.
  CargarFormasPago(query);
  return filas;
}

void TVentaCaja::CargarDeDataSet(TIBQuery& fila) {
  // A second query in the same transaction leaves `fila` standing on its row while the dependent
  // rows are read.
  TIBQuery consulta(fila.Database(), fila.Transaction());
  // Must come first: the lines and due date are looked up by the key the sale holds.
  CargarFila(fila, consulta);
  LimpiarLineas();
  CargarLineas(consulta);
  CargarVencimientos(consulta);
  CargarTicketBai(consulta);
}

void TVentaCaja::CargarTicketBai(TIBQuery& consulta) {
  // Cleared even when the id is below 1, otherwise a sale loaded into a used object would keep the
  // previous record.
  SetTicketBai(nullptr);
  if (TicketBaiId >= 1) CrearTicketBai(TicketBaiId).Consultar(consulta);
}

// ---------------------------------------------------------------- storing

int TVentaCaja::Eliminar(TIBSQL& sql) {
  // Read once, before anything is deleted: the same set decides the refusal and later drives the
  // removal of the due dates.
  const TVencimientosTPV guardados = LeerVencimientosTPV(sql, Filas());
  // The caller cannot tell this 0 from a row that was not found.
  if (RehusarEliminarTPV(Filas(), guardados)) return 0;
  EliminarLineas(sql);
  EliminarVencimientosTPV(sql, Filas(), guardados);
  // The split goes with the sale: a later one of the same number would
  // otherwise read these payments as its own.
  EliminarFormasPago(sql);
  return EliminarFila(sql);
}

int TVentaCaja::Actualizar(TIBSQL& sql) {
  const TVencimientosTPV guardados = ComprobarCuentaTPV(sql, Filas(), CUENTA, ClienteDoc.GetCliente());
  const int filas = GrabarFila(sql, false);
  // Has to precede the deletes below, which would otherwise rewrite dependent rows under a key
  // that has no header.
  ExigirCabecera(filas, NombreTPV(Filas(), true));
  EliminarLineas(sql);
  InsertarLineas(sql);
  EliminarFormasPago(sql);
  InsertarFormasPago(sql);
  // A collected or remitted due date stays as it is (it charges what the
  // sale charges, or the update was refused above).
  if (guardados.cobrado) return filas;
  EliminarVencimientosTPV(sql, Filas(), guardados);
  if (CUENTA != 0) {
    CrearVencimiento(CUENTA);
    // The hook runs with the due date built but not yet written, so an override can still adjust
    // it.
    AntesDeVencimiento(sql);
    GuardarVencimiento(sql);
  }
  return filas;
}

int TVentaCaja::Insertar(TIBSQL& sql) {
  // Unlike Actualizar, this builds no due date from CUENTA; the caller must have called
  // CrearVencimiento beforehand if one is wanted.
  const int filas = GrabarFila(sql, true);
  InsertarLineas(sql);
  // Neither writes anything without a due date or a payment split.
  GuardarVencimiento(sql);
  InsertarFormasPago(sql);
  // Reached only once every write has returned, so a database error leaves the flags unchanged and
  // OnCambio uncalled.
  MarcarGuardado();
  if (OnCambio) OnCambio(*this);
  return filas;
}

int32_t TVentaCaja::GetNumLineas() const {
  int32_t n = 0;
  // The comparison adds 1 or 0: three entries with one empty give 2.
  for (const auto& l : Lineas) n += l != nullptr;
  return n;
}

int TVentaCaja::EscribirLineas(TIBSQL& sql, const char* tabla) {
  int escritas = 0;
  for (size_t i = 0; i < Lineas.size(); ++i) {
    TLineaVenta* l = Lineas[i].get();
    if (!l) continue;
    // Empty entries leave gaps in the numbering: with entry 1 empty, entries 0 and 2 are stored as
    // 0 and 2, and the result is 2.
    l->SetNumLin(int32_t(i));
    l->Insertar(sql, tabla);
    ++escritas;
  }
  return escritas;
}

// ---------------------------------------------------------------- single columns

int TVentaCaja::GuardarColumna(TIBSQL& sql, const char* texto, std::initializer_list<SqlParam> valores, bool conCaja) {
  const TDocumentoTPV d = Filas();
  SetSQL(sql, {ConTabla(texto, d)});
  BindParams(sql, valores);
  BindParams(sql, {{d.columna, Numero}, {"SERIE_", SerieCaja()}});
  // `conCaja` must agree with the text: true when it contains :CAJA_, false when it does not.
  if (conCaja) BindParams(sql, {{"CAJA_", CodigoCaja()}});
  return ExecSQL(sql);
}

// Stores the Validado member as it stands, so set it first; the count of rows changed is dropped.
void TVentaCaja::SetValidado(TIBSQL& sql) {
  GuardarColumna(sql, "UPDATE # SET VALIDADO = :VALIDADO WHERE #_ = :#_ AND CAJA_ = :CAJA_ AND SERIE_ = :SERIE_",
                 {{"VALIDADO", YesNo(Validado)}}, true);
}

int TVentaCaja::GuardarTicketBaiId(TIBSQL& sql) {
  return GuardarColumna(
      sql, "UPDATE # SET TICKETBAI_ID = :TICKETBAI_ID WHERE #_ = :#_ AND CAJA_ = :CAJA_ AND SERIE_ = :SERIE_",
      {{"TICKETBAI_ID", TicketBaiId}}, true);
}

int TVentaCaja::GuardarContado(TIBSQL& sql) {
  return GuardarColumna(sql, "UPDATE # SET CONTADO = :CONTADO WHERE #_ = :#_ AND SERIE_ = :SERIE_",
                        {{"CONTADO", CONTADO}}, false);
}

int TVentaCaja::GuardarCambio(TIBSQL& sql) {
  return GuardarColumna(
      sql, "UPDATE # SET CAMBIO = :CAMBIO, OBSERVACIONES = :OBSERVACIONES WHERE #_ = :#_ AND SERIE_ = :SERIE_",
      {{"CAMBIO", CAMBIO}, {"OBSERVACIONES", OBSERVACIONES}}, false);
}

int TVentaCaja::GuardarEnviadoEmail(TIBSQL& sql) {
  return GuardarColumna(sql, "UPDATE # SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE #_=:#_ AND SERIE_=:SERIE_",
                        {{"ENVIADO_EMAIL", YesNo(EnviadoEmail)}}, false);
}

// ---------------------------------------------------------------- stock

void TVentaCaja::AplicarStock(TIBSQL& sql) {
  // The last argument is the direction, 1 out of the warehouse and -1 back in. Nothing here
  // remembers an earlier call, so the caller must pair the two.
  MoverStockTPV(sql, *this, 1);
  if (OnCambio) OnCambio(*this);
}

void TVentaCaja::RevertirStock(TIBSQL& sql) {
  MoverStockTPV(sql, *this, -1);
  if (OnCambio) OnCambio(*this);
}

// ---------------------------------------------------------------- payment split, due date

int TVentaCaja::CargarFormasPago(TIBQuery& query) { return CargarFormasPagoTPV(query, *FormasPago, Filas()); }

int TVentaCaja::InsertarFormasPago(TIBSQL& sql) { return InsertarFormasPagoTPV(sql, *FormasPago, Filas()); }

int TVentaCaja::EliminarFormasPago(TIBSQL& sql) { return EliminarFormasPagoTPV(sql, Filas()); }

void TVentaCaja::CrearVencimiento(double importe) { vencimiento_ = NuevoVencimientoTPV(*this, Filas(), importe); }

int TVentaCaja::GuardarVencimiento(TIBSQL& sql) { return InsertarVencimientoTPV(sql, vencimiento_.get(), ClienteDoc); }

// No refusal check is made here, unlike in Eliminar, which tests for collected due dates before
// deleting.
void TVentaCaja::EliminarVencimientos(TIBSQL& sql) { EliminarVencimientosTPV(sql, Filas()); }

int TVentaCaja::CargarVencimientos(TIBQuery& query) {
  // The owning pointer itself is handed over, so the loader can replace the due date held.
  return CargarVencimientoTPV(query, *this, Filas(), vencimiento_);
}
