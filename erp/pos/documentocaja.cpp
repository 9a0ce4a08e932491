/*
 * Answers a sales document's questions about its till by going from the shift to the till and on
 * to its series.
 */
#include "erp/pos/documentocaja.h"

#include "erp/pos/caja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/formats.h"

TDocumentoCaja::TDocumentoCaja() : Turno(std::make_unique<TTurno>()), Localizador(std::make_unique<TLocalizador>()) {}

TDocumentoCaja::~TDocumentoCaja() = default;

int32_t TDocumentoCaja::SerieCaja() const { return Turno->GetCaja().GetSerie().GetSerie(); }
int32_t TDocumentoCaja::CodigoCaja() const { return Turno->GetCaja().GetCodigo(); }

// Without zero padding: series 2 and number 15 give "2/15".
std::string TDocumentoCaja::SerieNumeroCaja() const { return IntToStr(SerieCaja()) + "/" + IntToStr(Numero); }

bool TDocumentoCaja::GetRecargoSerieCaja() const { return Turno->GetCaja().GetSerie().GetConRecargo(); }
