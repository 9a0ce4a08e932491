#include "erp/documents/documentoventa.h"

#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/formats.h"

TDocumentoVenta::TDocumentoVenta() : Turno(std::make_unique<TTurno>()), Localizador(std::make_unique<TLocalizador>()) {
  EsFactura = 1;
  NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

int32_t TDocumentoVenta::SerieCaja() const { return Turno->GetCaja().GetSerie().GetSerie(); }
int32_t TDocumentoVenta::CodigoCaja() const { return Turno->GetCaja().GetCodigo(); }

std::string TDocumentoVenta::SerieNumeroCaja() const { return IntToStr(SerieCaja()) + "/" + IntToStr(Numero); }

bool TDocumentoVenta::GetRecargoSerieCaja() const { return Turno->GetCaja().GetSerie().GetConRecargo(); }

TDocumentoVenta::TComandaAparcada TDocumentoVenta::GetComandaAparcada() const {
  throw Exception("Las comandas de cocina son de un ticket aparcado");
}

TLineaVenta& TDocumentoVenta::AgregarLinea(std::unique_ptr<TLineaVenta> linea) {
  Lineas.push_back(std::move(linea));
  return *Lineas.back();
}

TLineaVenta* TDocumentoVenta::GetLinea(int32_t indice) const {
  if (indice < 0 || size_t(indice) >= Lineas.size()) throw EListError(Format("List index out of bounds (%d)", indice));
  return Lineas[size_t(indice)].get();
}

void TDocumentoVenta::VaciarLineas() { Lineas.clear(); }

void TDocumentoVenta::SetTotalFormasPago(double total) {
  if (FormasPago) FormasPago->SetTotal(total);
}
