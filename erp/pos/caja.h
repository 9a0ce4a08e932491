#pragma once
// A till of the point of sale (table CAJA): its code CAJA_, the series its
// documents are numbered in (SERIE_ of point-of-sale due dates), the
// warehouse its sales take stock from, and the amounts per payment method it
// keeps for its four cash counts.
//
// Ownership: the till creates and owns its series, its warehouse and its four
// amount lists; Limpiar clears the lists. Threads: one thread at a time.
#include <array>
#include <cstdint>
#include <memory>

class TAlmacen;
class TSerie;
class TConjuntoImportesFP;

class TCaja {
 public:
  TCaja();
  ~TCaja();
  TCaja(const TCaja&) = delete;
  TCaja& operator=(const TCaja&) = delete;

  // Code 0 and the four amount lists emptied; the series and the warehouse
  // stay.
  void Limpiar();

  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }
  TSerie& GetSerie() const { return *serie_; }
  TAlmacen& GetAlmacen() const { return *almacen_; }
  // The amount lists 0 to 3.
  TConjuntoImportesFP& GetImportesFP(int n) const { return *importes_.at(size_t(n)); }

 private:
  int32_t codigo_ = 0;
  std::unique_ptr<TSerie> serie_;
  std::unique_ptr<TAlmacen> almacen_;
  std::array<std::unique_ptr<TConjuntoImportesFP>, 4> importes_;
};
