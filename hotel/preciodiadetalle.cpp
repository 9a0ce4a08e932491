/*
 * Turns a stored row into the applied price of a night or of a supplement day. LeerPrecio reads
 * the shared columns in a fixed order and calls back at two points, where the supplement record
 * reads its own columns. Objects for the rate, offer and supplement live as long as their record
 * and are refilled in place.
 */
#include "hotel/preciodiadetalle.h"

#include "foundation/dbfields.h"
#include "hotel/ofertahotel.h"
#include "hotel/ratesupport.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

// TARIFA_APLICADA_ and OFERTA_APLICADA_ (with the offer's name in
// OFERTAHOTEL): a NULL code clears the object, which then means "none".
void ReadAppliedRateAndOffer(TDataSet& ds, TTarifaCorvana& tarifa, TOfertaHotel& oferta) {
  TField& t = ds.FieldByName("TARIFA_APLICADA_");
  if (t.IsNull()) tarifa.Limpiar();
  else tarifa.SetCodigo(t.AsString());
  TField& o = ds.FieldByName("OFERTA_APLICADA_");
  if (o.IsNull()) {
    // Clearing matters when a record is read again: otherwise the offer of the previous row would
    // remain.
    oferta.Limpiar();
  } else {
    oferta.SetCodigo(o.AsInteger());
    oferta.SetNombre(ds.FieldByName("OFERTAHOTEL").AsString());
  }
}

}  // namespace

// ---- what both share ----

TPrecioDiaDetalle::TPrecioDiaDetalle()
    : tarifa_(std::make_unique<TTarifaCorvana>()), oferta_(std::make_unique<TOfertaHotel>()) {}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them.
TPrecioDiaDetalle::~TPrecioDiaDetalle() = default;

void TPrecioDiaDetalle::LimpiarPrecio() {
  DIA = Date();
  tarifa_->Limpiar();
  oferta_->Limpiar();
  PRECIO = 0;
  TOTAL_OFERTA = 0;
}

bool TPrecioDiaDetalle::LeerPrecio(TDataSet& ds, const std::function<void()>& trasDia,
                                   const std::function<void()>& trasPrecio) {
  // Fields are assigned one by one: if PRECIO fails, DIA, rate and offer already hold the new row
  // while PRECIO and TOTAL_OFERTA keep the old values.
  return EnmarcarLectura(rates::ReportReadError, [&] {
    DIA = ds.FieldByName("DIA").AsDateTime();
    // The stay record passes empty functions, and calling an empty std::function would throw.
    if (trasDia) trasDia();
    ReadAppliedRateAndOffer(ds, *tarifa_, *oferta_);
    PRECIO = ds.FieldByName("PRECIO").AsFloat();
    if (trasPrecio) trasPrecio();
    TOTAL_OFERTA = ds.FieldByName("TOTAL_OFERTA").AsFloat();
  });
}

// ---- nights ----

TPrecioDiaEstanciaDetalle::TPrecioDiaEstanciaDetalle() = default;

TPrecioDiaEstanciaDetalle::~TPrecioDiaEstanciaDetalle() = default;

// ---- supplement days ----

TPrecioDiaSuplementoDetalle::TPrecioDiaSuplementoDetalle() : suplemento_(std::make_unique<TSuplemento>()) {}

TPrecioDiaSuplementoDetalle::~TPrecioDiaSuplementoDetalle() = default;

void TPrecioDiaSuplementoDetalle::Limpiar() {
  LimpiarPrecio();
  suplemento_->Limpiar();
  // A cleared record counts one unit, whereas a newly built one starts at 0.
  CANTIDAD_DIA = 1;
}

bool TPrecioDiaSuplementoDetalle::CargarDeDataSet(TDataSet& ds) {
  return LeerPrecio(
      ds, [&] { suplemento_->SetCodigo(ds.FieldByName("SUPLEMENTO_").AsString()); },
      [&] { CANTIDAD_DIA = ds.FieldByName("CANTIDAD_DIA").AsInteger(); });
}
