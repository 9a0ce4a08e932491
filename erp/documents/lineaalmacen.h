#pragma once
// A line of a stock document (delivery notes, goods receipts ...).
#include <memory>

class TArticulo;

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

 private:
  std::unique_ptr<TArticulo> articulo_;
};
