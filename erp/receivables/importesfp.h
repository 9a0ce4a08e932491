#pragma once
// The amounts of a sale per payment method, with the sale's total.
#include <cstdint>
#include <string>
#include <vector>

struct TImporteFP {
  std::string FormaPago;  // payment method code
  double Importe = 0;
};

class TConjuntoImportesFP {
 public:
  void SetTotal(double total) { total_ = total; }
  double GetTotal() const { return total_; }

  void Add(const std::string& formaPago, double importe) { items_.push_back({formaPago, importe}); }
  void Limpiar() { items_.clear(); }
  int32_t GetNumElementos() const { return int32_t(items_.size()); }
  // 0-based; an index outside the list raises EListError.
  const TImporteFP& GetElemento(int32_t index) const;

 private:
  std::vector<TImporteFP> items_;
  double total_ = 0;
};
