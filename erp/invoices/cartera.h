#pragma once
// Portfolios: everything a customer owes or has paid in advance
// (TCarteraCobros), or the same towards a supplier (TCarteraPagos), seen as
// portfolio movements. A portfolio only reads: each loader runs one joined
// SELECT per kind of due date and builds, per row, a movement, a due date
// and the document the due date belongs to.
//
// Ownership: the portfolio owns every movement of its list and the due date
// built for it; each due date owns the invoice, ticket or document built for
// it. The owner pointer (customer or supplier; null = all of them) is not
// owned: whoever lists one customer's or supplier's portfolio builds it over
// that owner, which outlives it.
// What the list holds lives until the next CargarMovimientos, Limpiar or the
// portfolio's end. Threads: one thread at a time, like the caller's query.
#include <cstdint>
#include <memory>
#include <vector>

#include "erp/documents/objetocartera.h"

class TCliente;
class TProveedor;
class TMovimientoCartera;
class TVencimiento;

class TCartera : public TObjetoCartera {
 public:
  ~TCartera() override;

  // A portfolio is not looked up or written: these do nothing.
  void CargarDeDataSet(TDataSet&) override {}
  int Consultar(TIBQuery&) override { return 0; }
  int Actualizar(TIBSQL&) override { return 0; }

  // Frees the list; new, modified and loaded all false.
  void Limpiar() override;

  // Replaces the list with the invoice due dates' movements (only the open
  // ones when `soloPendientes`, customers only), then appends the advances
  // and, for customers, the point-of-sale due dates. Returns the rows of the
  // first query.
  virtual int CargarMovimientos(TIBQuery& query, bool soloPendientes) { return 0; }
  // Appends the movements after the opening one of the advances (only those
  // not fully used when `soloNoUsados`, customers only); returns the rows
  // read (skipped ones included).
  virtual int CargarAnticipos(TIBQuery& query, bool soloNoUsados) { return 0; }
  // Appends the point-of-sale due dates' movements; returns the rows read.
  virtual int CargarVencimientosTPV(TIBQuery& query) { return 0; }

  // Frees the movements and their due dates and empties the list.
  void LiberarMovimientos();
  int32_t GetNumMovimientos() const { return int32_t(movimientos_.size()); }
  // 0-based; an index outside the list raises EListError.
  TMovimientoCartera& GetMovimiento(int32_t index) const;

 protected:
  TCartera();
  // Appends a movement with the due date built for it (owned with it).
  void Anadir(std::unique_ptr<TMovimientoCartera> m, std::unique_ptr<TVencimiento> v);

 private:
  std::vector<std::unique_ptr<TMovimientoCartera>> movimientos_;
  std::vector<std::unique_ptr<TVencimiento>> vencimientos_;
};

// A portfolio over one owner, customer or supplier (T), or over every one
// of them (no owner).
template <class T>
class TCarteraDe : public TCartera {
 public:
  TCarteraDe() = default;
  // The portfolio of `titular` alone.
  explicit TCarteraDe(T& titular) : titular_(&titular) {}

 protected:
  T* titular_ = nullptr;  // not owned; null = every customer or supplier
};

class TCarteraCobros : public TCarteraDe<TCliente> {
 public:
  using TCarteraDe::TCarteraDe;

  int CargarMovimientos(TIBQuery& query, bool soloPendientes) override;
  int CargarAnticipos(TIBQuery& query, bool soloNoUsados) override;
  int CargarVencimientosTPV(TIBQuery& query) override;

  TCliente* GetCliente() const { return titular_; }
  void SetCliente(TCliente* c) { titular_ = c; }
};

class TCarteraPagos : public TCarteraDe<TProveedor> {
 public:
  using TCarteraDe::TCarteraDe;

  // `soloPendientes` is ignored: supplier due dates have no such filter.
  int CargarMovimientos(TIBQuery& query, bool soloPendientes) override;
  // `soloNoUsados` is ignored. Rows whose movement is not of the supplier
  // side are counted but build nothing.
  int CargarAnticipos(TIBQuery& query, bool soloNoUsados) override;

  TProveedor* GetProveedor() const { return titular_; }
  void SetProveedor(TProveedor* p) { titular_ = p; }
};
