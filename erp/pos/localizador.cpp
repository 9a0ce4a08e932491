#include "erp/pos/localizador.h"

#include "erp/documents/conjuntodocsventa.h"

TLocalizador::TLocalizador() : documentos_(std::make_unique<TConjuntoDocsVenta>()) {}

TLocalizador::~TLocalizador() = default;

void TLocalizador::Limpiar() {
  codigo_.clear();
  tipo_.clear();
  nComensales_ = 0;
  documentos_->Limpiar();
}

void TLocalizador::VaciarParaVenta() {
  tipo_.clear();
  nComensales_ = 0;
  documentos_->Limpiar();
}
