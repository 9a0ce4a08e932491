#pragma once
// A line of a stock document (delivery notes, goods receipts ...).
#include <cstdint>
#include <memory>

class TArticulo;
class TDocumento;

class TLineaAlmacen {
 public:
  TLineaAlmacen();
  virtual ~TLineaAlmacen();
  TLineaAlmacen(const TLineaAlmacen&) = delete;
  TLineaAlmacen& operator=(const TLineaAlmacen&) = delete;

  double IMPORTETOTAL = 0;      // line amount
  double CUANTIAIVA = 0;        // VAT amount
  double RECARGO = 0;           // surcharge amount
  double IMPIVA_TASAS = 0;      // VAT amount of the line's fees
  double IMPRECARGO_TASAS = 0;  // surcharge amount of the line's fees

  TArticulo& GetArticulo() const { return *articulo_; }

  // Line number inside its document.
  int32_t NUM_LIN = 0;
  // The document (invoice, quote ...) the line belongs to, when the holder
  // of the line knows it (type, series and number name the line in
  // references); owned.
  std::unique_ptr<TDocumento> Documento;

 private:
  std::unique_ptr<TArticulo> articulo_;
};
