/*
 * Writes, reads back and deletes the movements of a due date in MOVIMIENTOCARTERA, where due date
 * code plus number identify a row. Insert and update run through one routine that derives the
 * subtype and seller from the due date, binds the values and marks the object as saved.
 * Vencimiento has to be set before a write, a query, a delete or a search for the next number, or
 * an exception is raised. The customer and supplier variants differ in their side letter, 'C' or
 * 'P', and in their concept object, whose debit or credit letter decides where SetImporte puts an
 * amount.
 */
#include "erp/documents/movimientocartera.h"

#include "erp/articles/vendedor.h"
#include "erp/documents/vencimiento.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/codigolibre.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

constexpr int32_t kUltimoNumero = 2147483647;
constexpr const char* kTituloEliminar = "Eliminar movimiento";

// Codes start at 1, so the 0 that Limpiar leaves in VtoRef, NumRef and Remesa is stored as NULL,
// not as a reference to a row 0.
SqlParam EnteroONull(std::string_view nombre, const int32_t& v) {
  return v >= 1 ? SqlParam(nombre, v) : SqlParam(nombre, SqlNull);
}

SqlParam TextoONull(std::string_view nombre, const std::string& v) {
  return v.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

}  // namespace

// Leaves the side letter at '\0' and creates no concept, so GetCodigoConcepto gives 0, SetImporte
// does nothing and a load skips the concept columns.
TMovimientoCartera::TMovimientoCartera() : TObjetoCartera(kSinFicha), tipo_('\0') {}

TMovimientoCartera::TMovimientoCartera(char tipo, std::unique_ptr<TConceptoCartera> concepto, const char* nombre,
                                       const char* tag)
    : TObjetoCartera({"", "", nombre, tag, TFichaObjeto::kSinCodigo}), tipo_(tipo), concepto_(std::move(concepto)) {}

TMovimientoCartera::~TMovimientoCartera() = default;

TMvtoCarteraCobro::TMvtoCarteraCobro()
    : TMovimientoCartera('C', std::make_unique<TConceptoCarteraCliente>(), "Mvto Cartera Cliente", "CARCLI") {}

TMvtoCarteraPago::TMvtoCarteraPago()
    : TMovimientoCartera('P', std::make_unique<TConceptoCarteraProveedor>(), "Mvto Cartera Proveedor", "CARPRV") {}

int32_t TMovimientoCartera::GetCodigoConcepto() const { return concepto_ ? concepto_->GetConcepto() : 0; }

// Creates the seller on first use. GetCodigoVendedor reads the pointer directly instead, so asking
// for the code of a movement without a seller yields an empty string and creates nothing.
TVendedor& TMovimientoCartera::GetVendedor() {
  if (!vendedor_) vendedor_ = std::make_unique<TVendedor>();
  return *vendedor_;
}

std::string TMovimientoCartera::GetCodigoVendedor() const {
  return vendedor_ ? vendedor_->GetVendedor() : std::string();
}

std::string TMovimientoCartera::VendedorAGuardar(bool conDelVencimiento) const {
  std::string v = GetCodigoVendedor();
  if (v.empty() && conDelVencimiento && Vencimiento) v = Vencimiento->GetCodigoVendedor();
  return v;
}

namespace {

// Every movement of a point-of-sale due date is 'T' and every movement of an
// advance 'A', whatever the movement holds; 'F' survives only on invoice
// due dates.
char SubtipoAGuardar(char lado, char tipoVencimiento, char propio) {
  // The due date's type outranks the movement's own letter: on side 'C' with type 'T', a movement
  // holding 'F' is still stored as 'T'.
  if (lado == 'C' && tipoVencimiento == 'T') return 'T';
  if (lado == 'C' && tipoVencimiento == 'A') return 'A';
  if (lado == 'P' && tipoVencimiento == 'B') return 'A';
  // Reached by the pairs not matched above, such as side 'P' with type 'T'. An own 'F' is kept
  // there, while an own 'A' or 'T' becomes '\0'.
  if (propio == 'F') return 'F';
  return '\0';
}

// The due date every write and read needs.
const TVencimiento& VencimientoDe(const TMovimientoCartera& m) {
  if (!m.Vencimiento) throw Exception("Movimiento de cartera sin vencimiento");
  return *m.Vencimiento;
}

}  // namespace

int TMovimientoCartera::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TMovimientoCartera::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

// With alta true the row is inserted, otherwise the row with this due date and number is updated.
// The subtype and seller worked out here go to the row only; Subtipo and the seller object keep
// their values.
int TMovimientoCartera::Grabar(TIBSQL& sql, bool alta) {
  const TVencimiento& v = VencimientoDe(*this);
  const char tipo = tipo_;
  const char subtipo = SubtipoAGuardar(tipo_, v.GetTipo(), Subtipo);
  const int32_t concepto = GetCodigoConcepto();
  // On the update the movement's own seller; without one the stored seller
  // stays (the due date's, that the insert took), never overwritten with NULL.
  const std::string vendedor = VendedorAGuardar(alta);
  int32_t serieMov = 0;
  int32_t movimientoCaja = 0;
  // The link to the cash movement is taken on insert alone; the UPDATE names neither serie_mov_
  // nor MOVIMIENTOCAJA_, so a later save leaves the stored link as it is.
  if (alta && MovimientoCaja) {
    serieMov = MovimientoCaja->SerieOrigenCaja();
    movimientoCaja = MovimientoCaja->NumeroOrigenCaja();
  }
  if (alta)
    SetSQL(sql, {"INSERT INTO MOVIMIENTOCARTERA (FECHA,TIPO_,CONCEPTO_,VENCIMIENTO_,NUMERO,CONCEPTO,DEBE,HABER,"
                 "CONTABILIZADO,CONTRAPARTIDA, SUBTIPO, USADO, VTO_REF, NUM_REF, VENDEDOR_, ",
                 "serie_mov_, MOVIMIENTOCAJA_, REMESA_)",
                 " VALUES (:FECHA,:TIPO_,:CONCEPTO_,:VENCIMIENTO_,:NUMERO,:CONCEPTO,:DEBE,:HABER,:CONTABILIZADO,"
                 ":CONTRAPARTIDA,:SUBTIPO,:USADO, :VTO_REF, :NUM_REF, :VENDEDOR_, ",
                 ":serie_mov_, :MOVIMIENTOCAJA_, :REMESA_)"});
  else
    SetSQL(sql, {"UPDATE MOVIMIENTOCARTERA SET FECHA=:FECHA,TIPO_=:TIPO_,CONCEPTO_=:CONCEPTO_,CONCEPTO=:CONCEPTO,"
                 "DEBE=:DEBE,HABER=:HABER,CONTABILIZADO=:CONTABILIZADO,CONTRAPARTIDA=:CONTRAPARTIDA,SUBTIPO=:SUBTIPO, "
                 "USADO=:USADO, VTO_REF=:VTO_REF, NUM_REF=:NUM_REF, VENDEDOR_=COALESCE(:VENDEDOR_, VENDEDOR_), "
                 "REMESA_=:REMESA_ WHERE VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO=:NUMERO"});
  // Both statements contain this whole set of parameters, so a column added here must go into both
  // texts. VENCIMIENTO_ and NUMERO are inserted values in one and the search key in the other.
  BindParams(sql, {{"FECHA", SqlDate{Fecha}},
                   SqlLetter("TIPO_", tipo),
                   concepto ? SqlParam("CONCEPTO_", concepto) : SqlParam("CONCEPTO_", SqlNull),
                   {"VENCIMIENTO_", v.GetVencimiento()},
                   {"NUMERO", int32_t(Numero)},
                   {"CONCEPTO", Concepto},
                   {"DEBE", Debe},
                   {"HABER", Haber},
                   TextoONull("CONTRAPARTIDA", Contrapartida),
                   {"CONTABILIZADO", YesNo(Contabilizado)},
                   SqlLetter("SUBTIPO", subtipo),
                   {"USADO", Usado},
                   EnteroONull("VTO_REF", VtoRef),
                   EnteroONull("NUM_REF", NumRef),
                   TextoONull("VENDEDOR_", vendedor),
                   EnteroONull("REMESA_", Remesa)});
  // These two parameters exist in the INSERT text alone. NULL depends on whether there is a cash
  // movement, not on its numbers, so a series of 0 is stored as 0.
  if (alta)
    BindParams(sql,
               {MovimientoCaja ? SqlParam("serie_mov_", serieMov) : SqlParam("serie_mov_", SqlNull),
                MovimientoCaja ? SqlParam("MOVIMIENTOCAJA_", movimientoCaja) : SqlParam("MOVIMIENTOCAJA_", SqlNull)});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

// The outer joins keep the movement's row in the result even when it has no cash movement or that
// one has no concept.
int TMovimientoCartera::Consultar(TIBQuery& query) {
  const TVencimiento& v = VencimientoDe(*this);
  const char tipo = tipo_;
  OpenSQL(query,
          {"SELECT *", "FROM MOVIMIENTOCARTERA M ",
           "left outer join movimientocaja caj on caj.movimiento_=m.movimientocaja_ and caj.serie_=m.serie_mov_",
           "left outer join conceptomovimientocaja cm on caj.concepto_=cm.concepto_",
           "WHERE tipo_=:tipo_ AND vencimiento_=:vencimiento_ AND numero=:numero"},
          {SqlLetter("tipo_", tipo), {"vencimiento_", v.GetVencimiento()}, {"numero", int32_t(Numero)}});
  return CargarFilaConsultada(query);
}

void TMovimientoCartera::CargarDeDataSet(TDataSet& ds) {
  TField& concepto = ds.FieldByName("CONCEPTO_");
  if (concepto_ && !concepto.IsNull()) {
    concepto_->SetConcepto(concepto.AsInteger());
    // The due date's movement loader joins the concept for these two. A row
    // without the concept's PARTIDA did not join it: its DESCRIPCION, if any,
    // is another table's (a cash movement's).
    std::string partida;
    if (ReadIfPresent(ds, "PARTIDA", partida)) {
      // SetImporte relies on this letter, 'D' or 'H'; with an empty PARTIDA it becomes '\0' and
      // SetImporte changes neither side.
      concepto_->SetPartida(partida.empty() ? '\0' : partida[0]);
      std::string descripcion;
      if (ReadIfPresent(ds, "DESCRIPCION", descripcion)) concepto_->SetDescripcionConcepto(descripcion);
    }
  }
  Fecha = ds.FieldByName("FECHA").AsDateTime();
  Numero = uint16_t(ds.FieldByName("NUMERO").AsInteger());
  Concepto = ds.FieldByName("CONCEPTO").AsString();
  Debe = ds.FieldByName("DEBE").AsFloat();
  Haber = ds.FieldByName("HABER").AsFloat();
  Contrapartida = ds.FieldByName("CONTRAPARTIDA").AsString();
  Contabilizado = IsYes(ds.FieldByName("CONTABILIZADO").AsString());
  const std::string subtipo = ds.FieldByName("SUBTIPO").AsString();
  Subtipo = subtipo.empty() ? '\0' : subtipo[0];
  Usado = ds.FieldByName("USADO").AsFloat();
  TField& vtoRef = ds.FieldByName("VTO_REF");
  // NULL leaves the value the object already held, so an object being reused needs Limpiar first
  // to end up with 0 here and in NumRef.
  if (!vtoRef.IsNull()) VtoRef = vtoRef.AsInteger();
  TField& numRef = ds.FieldByName("NUM_REF");
  if (!numRef.IsNull()) NumRef = numRef.AsInteger();
  TField& vendedor = ds.FieldByName("VENDEDOR_");
  if (!vendedor.IsNull()) GetVendedor().SetVendedor(vendedor.AsString());
  // This column may be absent from the caller's query, unlike those read with FieldByName; absent
  // or NULL both give 0.
  TField* remesa = ds.FindField("REMESA_");
  Remesa = remesa && !remesa->IsNull() ? remesa->AsInteger() : 0;
  MarcarGuardado();
}

// Each refusal shows a warning and returns 0 before the statement is touched; otherwise the result
// is the deleted row count.
int TMovimientoCartera::Eliminar(TIBSQL& sql) {
  const int32_t codigo = Vencimiento ? Vencimiento->GetVencimiento() : 0;
  // Only movement 1 is held back by a settled due date, and only for due date types 'C' and 'P'.
  // Movement 2 of a paid due date goes on to the checks below. The message pads the code to seven
  // digits: 123 appears as 0000123.
  if (Vencimiento && Numero == 1) {
    const char tipo = Vencimiento->GetTipo();
    const bool pagado = Vencimiento->GetCobroPago() == 'S';
    if (tipo == 'C' && pagado) {
      MessageBox(Format("No se puede eliminar un movimiento de un vencimiento cobrado (%0.7d)", codigo),
                 kTituloEliminar, MsgKind::Warning);
      return 0;
    }
    if (tipo == 'P' && pagado) {
      MessageBox(Format("No se puede eliminar un movimiento de un vencimiento pagado (%0.7d)", codigo), kTituloEliminar,
                 MsgKind::Warning);
      return 0;
    }
  }
  // Concept 0 means no concept; a movement that has one can be deleted even from a remitted due
  // date.
  if (Vencimiento && Vencimiento->Remesado && GetCodigoConcepto() == 0) {
    MessageBox(Format("No se puede eliminar un movimiento de un vencimiento remesado (%0.7d)", codigo), kTituloEliminar,
               MsgKind::Warning);
    return 0;
  }
  if (Contabilizado) {
    MessageBox("No se puede eliminar un movimiento contabilizado", kTituloEliminar, MsgKind::Warning);
    return 0;
  }
  const int filas =
      ExecSQL(sql, {"DELETE FROM MOVIMIENTOCARTERA WHERE vencimiento_ = :vencimiento_ AND numero=:numero"},
              {{"vencimiento_", VencimientoDe(*this).GetVencimiento()}, {"numero", int32_t(Numero)}});
  MarcarGuardado();
  return filas;
}

// Empties the concept object but keeps it, along with the side letter and the due date, so the
// movement can be filled again for the same due date.
void TMovimientoCartera::Limpiar() {
  Fecha = 0;
  Concepto.clear();
  Numero = 0;
  Debe = 0;
  Haber = 0;
  Contrapartida.clear();
  Contabilizado = false;
  Usado = 0;
  if (concepto_) concepto_->Limpiar();
  VtoRef = 0;
  NumRef = 0;
  Subtipo = '\0';
  Remesa = 0;
  MarcarGuardado();
}

// Numbers are counted per due date, so two due dates can each have a movement 1. The result is
// only returned; the caller assigns it to Numero.
int32_t TMovimientoCartera::SiguienteNumeroLibre(TIBQuery& query) {
  return PrimerCodigoLibre(
      query, {"SELECT numero FROM movimientocartera WHERE vencimiento_=:vencimiento_ ORDER BY numero ASC;"},
      {{"vencimiento_", VencimientoDe(*this).GetVencimiento()}}, kUltimoNumero);
}

// The concept's letter must be loaded first. With 'D' and 50, Debe becomes 50 and Haber keeps its
// value.
void TMovimientoCartera::SetImporte(double importe) {
  if (!concepto_) return;
  if (concepto_->GetPartida() == 'D') Debe = importe;
  else if (concepto_->GetPartida() == 'H') Haber = importe;
}

// Targets movement 2 with subtype 'A' of the due date, whatever this object's Numero is. From a
// stored NULL, calls with 30 and then 20 leave 50. Usado in memory does not change, so reload
// before Actualizar, which writes that field whole.
int TMovimientoCartera::ActualizarUsadoAnticipo(TIBSQL& sql, double importe) {
  // Adds to what is stored, not to this object's copy of it: two invoices
  // using one advance through objects loaded earlier both count.
  return ExecSQL(sql,
                 {"UPDATE MOVIMIENTOCARTERA SET USADO=COALESCE(USADO,0)+:USADO ",
                  "WHERE VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO = 2 AND SUBTIPO ='A'"},
                 {{"USADO", importe}, {"VENCIMIENTO_", VencimientoDe(*this).GetVencimiento()}});
}
