#pragma once
// The amounts of a sale, a cash movement or a till per payment method, with
// their running total. The owner loads it from and saves it into its own split
// table (TICKET_FP, FACTURA_FP, MOVIMIENTOCAJA_FP); the list has no table.
//
// Ownership: the list owns its items and each item owns its TFormaPago;
// Limpiar and the destructor free them. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

class TDataSet;
class TFormaPago;

struct TImporteFP {
  TImporteFP(std::unique_ptr<TFormaPago> formaPago, double importe);
  ~TImporteFP();
  std::unique_ptr<TFormaPago> FormaPago;
  double Importe = 0;
};

class TConjuntoImportesFP {
 public:
  TConjuntoImportesFP();
  ~TConjuntoImportesFP();
  TConjuntoImportesFP(const TConjuntoImportesFP&) = delete;
  TConjuntoImportesFP& operator=(const TConjuntoImportesFP&) = delete;

  // Appends the payment method of the query's current row (at least
  // formapago_, descripcion and CTACONTABLE) with the amount and adds the
  // amount to the total. The query is not moved.
  void AnadirImporte(TDataSet& query, double importe);
  // Frees the items, sets the total to 0; returns how many items there were.
  int32_t Limpiar();
  // Overwrites the total; the items stay.
  void SetTotal(double total) { total_ = total; }
  double GetTotal() const { return total_; }

  int32_t GetNumElementos() const { return int32_t(items_.size()); }
  // 0-based; an index outside the list raises EListError.
  const TImporteFP& GetElemento(int32_t index) const;

 private:
  std::vector<std::unique_ptr<TImporteFP>> items_;
  double total_ = 0;
};
