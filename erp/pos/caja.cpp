/*
 * Stores and loads a till through a column table, with warehouse, series and active flag converted
 * by hand around it. The same object carries closing figures and payment-method sets that live
 * only in memory, which Limpiar resets in part. Columnas feeds clearing and reading here and,
 * through TablaColumnas, the base's statements, which EnlazarAparte completes.
 */
#include "erp/pos/caja.h"

#include "erp/articles/almacen.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/conjuntomovimientoscaja.h"
#include "erp/pos/turno.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// ALMACEN_, SERIE_ and ACTIVO belong to other objects or convert by hand:
// their entries only name them.
const TColumnas<TCaja>& TCaja::Columnas() {
  using namespace columnas;
  using C = TCaja;
  // Shared by the entries that have a member; kRequerida makes a missing column raise instead of
  // keeping the old value. NUMINICIERRE also gives 1.0 as its cleared value, so a new till starts
  // at 1.
  constexpr unsigned uso = kFila | kRequerida;
  static const TColumnas<C> columnas{
      {"CAJA_", &C::Codigo, uso | kClave},
      {"ALMACEN_"},
      {"SERIE_"},
      {"NOMBRE", &C::Nombre, uso},
      {"CTACONTABLE", &C::CtaContable, uso},
      {"CCCONTADO_FAC", &C::CCContado_Fac, uso},
      {"CCTARJETA_FAC", &C::CCTarjeta_Fac, uso},
      {"CCCONTADO_TIC", &C::CCContado_Tic, uso},
      {"CCTARJETA_TIC", &C::CCTarjeta_Tic, uso},
      {"CCCONTADO_ING", &C::CCContado_Ing, uso},
      {"CCTARJETA_ING", &C::CCTarjeta_Ing, uso},
      {"CCCONTADO_RET", &C::CCContado_Ret, uso},
      {"NUMINICIERRE", &C::NumIniCierre, uso, 1.0},
      {"FMTTICKET", &C::FmtTicket, uso},
      {"FMTTICKETBORRADOR", &C::FmtTicketBorrador, uso},
      {"FMTTICKETREGALO", &C::FmtTicketRegalo, uso},
      {"FMTRESUMENTICKET", &C::FmtResumenTicket, uso},
      {"FMTRESUMENCIERRE", &C::FmtResumenCierre, uso},
      {"FMTRESUMENCIERRETURNO", &C::FmtResumenCierreTurno, uso},
      {"FMTVALE", &C::FmtVale, uso},
      {"FMTFACTURA", &C::FmtFactura, uso},
      {"FMTCOMANDA", &C::FmtComanda, uso},
      {"FMTRESUMENIVA", &C::FmtResumenIVA, uso},
      {"FMTCITA", &C::FmtCita, uso},
      {"ACTIVO"},
  };
  return columnas;
}

TCaja::TCaja()
    : TObjetoGestion({"CAJA", "CAJA_", "Caja", "CAJA"}),
      serie_(std::make_unique<TSerie>()),
      almacen_(std::make_unique<TAlmacen>()),
      movimientos_(std::make_unique<TConjuntoMovimientosCaja>()) {
  // Exactly four sets, matching the indexes 0 to 3 of GetImportesFP; they are never null, and
  // index 4 raises through at().
  for (int i = 0; i < 4; ++i) importes_.push_back(std::make_unique<TConjuntoImportesFP>());
}

// The shifts first (each with its own till), then the movement set and the
// payment-method sets; the rest with the members.
TCaja::~TCaja() {
  // Spelled out because the automatic order, the reverse of declaration, would free the
  // payment-method sets before the movement set.
  turnos_.clear();
  movimientos_.reset();
  importes_.clear();
}

TVendedor& TCaja::GetVendedorCierre() {
  // The constructor leaves this pointer null; later calls return the same seller, which the till
  // keeps until it is destroyed.
  if (!vendedorCierre_) vendedorCierre_ = std::make_unique<TVendedor>();
  return *vendedorCierre_;
}

void TCaja::Limpiar() {
  Columnas().Limpiar(*this);
  // ACTIVO has no member in the column table, so clearing the table does not reach it.
  Activo = true;
  serie_->Limpiar();
  almacen_->Limpiar();
  ObservacionesCierre.clear();
  Ingresos = 0;
  Retiradas = 0;
  // The totals for other payment methods go to zero along with the sets emptied below; the
  // remaining entries of both arrays are left alone.
  Totales[OtrasFP] = 0;
  for (TotalOrigen t : {OtrasFPTickets, OtrasFPFacturas, OtrasFPIngresos}) TotalesOrigen[t] = 0;
  // Empties the sets in place, so references obtained from GetImportesFP stay valid.
  for (auto& i : importes_) i->Limpiar();
  MarcarNuevo();
}

void TCaja::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  almacen_->SetCodigo(ds.FieldByName("ALMACEN_").AsString());
  serie_->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  // Any positive number counts as active: 2 loads as true and is written back as 1, while 0 and -1
  // load as false.
  Activo = ds.FieldByName("ACTIVO").AsInteger() > 0;
  // Reached only when every column was found; a row that raises earlier leaves the loaded mark as
  // it was.
  MarcarLeido();
}

const TColumnasBase* TCaja::TablaColumnas() const { return &Columnas(); }

// Binds the three columns the table only names, alike for insert and update.
void TCaja::EnlazarAparte(TIBSQL& sql, bool) const {
  BindParams(
      sql, {{"ALMACEN_", almacen_->GetCodigo()}, {"SERIE_", serie_->GetSerie()}, {"ACTIVO", int32_t(Activo ? 1 : 0)}});
}

int TCaja::Actualizar(TIBSQL& sql) {
  const int filas = TObjetoGestion::Actualizar(sql);
  // Runs after the base's update whatever count it returned, so 0 rows also leaves the till marked
  // as loaded.
  MarcarLeido();
  return filas;
}

Variant TCaja::GetClave() const { return Variant(Codigo); }

// Changes only the code in memory; the other fields stay until a row is loaded.
void TCaja::SetClave(const Variant& clave) { Codigo = clave.AsInteger(); }

std::string TCaja::GetDescripcion() const { return Nombre; }
