#pragma once
// Booking site: the fixed choices of the guest and payment forms (identity
// documents, card types) and the geography lists (countries, provinces,
// autonomous regions). The text lists join their fields with "--"; the JSON
// twins answer one object. Each method runs on the calling REST worker and
// keeps nothing between calls; the caller owns the lists it gets.
#include <memory>
#include <string>

#include "api/callcontext.h"

class TStringList;

namespace booking {

std::unique_ptr<TStringList> GetTiposDocumentosIdentidad(api::CallContext& llamada);
std::string GetTiposDocumentosIdentidadJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetTiposTarjeta(api::CallContext& llamada);
std::string GetTiposTarjetaJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetPaises(api::CallContext& llamada);
std::string GetPaisesJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetProvincias(api::CallContext& llamada);
std::string GetProvinciasJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetAutonomias(api::CallContext& llamada);
std::string GetAutonomiasJSON(api::CallContext& llamada);

// Registration of the fixed lists and geography, called by RegisterCorvanaSvc.
void RegisterBookingListas(api::ClaseServidor& cls);

}  // namespace booking
