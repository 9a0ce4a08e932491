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
    oferta.Limpiar();
  } else {
    oferta.SetCodigo(o.AsInteger());
    oferta.SetNombre(ds.FieldByName("OFERTAHOTEL").AsString());
  }
}

}  // namespace

// ---- nights ----

TPrecioDiaEstanciaDetalle::TPrecioDiaEstanciaDetalle()
    : tarifa_(std::make_unique<TTarifaCorvana>()), oferta_(std::make_unique<TOfertaHotel>()) {}

TPrecioDiaEstanciaDetalle::~TPrecioDiaEstanciaDetalle() = default;

void TPrecioDiaEstanciaDetalle::Limpiar() {
  DIA = Date();
  tarifa_->Limpiar();
  oferta_->Limpiar();
  PRECIO = 0;
  TOTAL_OFERTA = 0;
}

bool TPrecioDiaEstanciaDetalle::CargarDeDataSet(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    DIA = ds.FieldByName("DIA").AsDateTime();
    ReadAppliedRateAndOffer(ds, *tarifa_, *oferta_);
    PRECIO = ds.FieldByName("PRECIO").AsFloat();
    TOTAL_OFERTA = ds.FieldByName("TOTAL_OFERTA").AsFloat();
  });
}

// ---- supplement days ----

TPrecioDiaSuplementoDetalle::TPrecioDiaSuplementoDetalle()
    : suplemento_(std::make_unique<TSuplemento>()),
      tarifa_(std::make_unique<TTarifaCorvana>()),
      oferta_(std::make_unique<TOfertaHotel>()) {}

TPrecioDiaSuplementoDetalle::~TPrecioDiaSuplementoDetalle() = default;

void TPrecioDiaSuplementoDetalle::Limpiar() {
  DIA = Date();
  suplemento_->Limpiar();
  tarifa_->Limpiar();
  oferta_->Limpiar();
  PRECIO = 0;
  CANTIDAD_DIA = 1;
  TOTAL_OFERTA = 0;
}

bool TPrecioDiaSuplementoDetalle::CargarDeDataSet(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    DIA = ds.FieldByName("DIA").AsDateTime();
    suplemento_->SetCodigo(ds.FieldByName("SUPLEMENTO_").AsString());
    ReadAppliedRateAndOffer(ds, *tarifa_, *oferta_);
    PRECIO = ds.FieldByName("PRECIO").AsFloat();
    CANTIDAD_DIA = ds.FieldByName("CANTIDAD_DIA").AsInteger();
    TOTAL_OFERTA = ds.FieldByName("TOTAL_OFERTA").AsFloat();
  });
}
