#pragma once
// A till of the point of sale (table CAJA, key CAJA_): its name, the
// warehouse its sales take stock from, the series its tickets and
// point-of-sale invoices are numbered in, its accounting accounts, the names
// of the formats the point of sale prints with, and whether it is active.
// Documents and due dates set only its code and its series' code when they
// load a row; they never load the whole till.
//
// Beside the stored row it holds, in memory, the figures of a till closing
// and a list of its own shifts; no operation here fills or stores them.
//
// Ownership: the till owns its series, warehouse, closing seller (created on
// first use), movement set (with no shift behind it), the shifts of its list
// and the four payment-method sets. The query and statement are the caller's,
// on the caller's transaction; the till never commits.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/columnas.h"
#include "foundation/objetogestion.h"

class TAlmacen;
class TConjuntoImportesFP;
class TConjuntoMovimientosCaja;
class TSerie;
class TTurno;
class TVendedor;

class TCaja : public TObjetoGestion {
 public:
  TCaja();
  ~TCaja() override;

  // Back to a new till: code 0, texts empty, active, first closing number 1,
  // series and warehouse cleared, the payment-method sets emptied. The
  // closing seller, date, number and most totals, the movement set and the
  // shifts stay.
  void Limpiar() override;
  // Reads every CAJA column (a row without one raises); of the series and
  // the warehouse only their codes.
  void CargarDeDataSet(TDataSet& ds) override;
  // Insertar: the base's, from the column table. Actualizar: the same, and
  // the till is then loaded.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  int32_t GetCodigo() const { return Codigo; }
  void SetCodigo(int32_t v) { Codigo = v; }
  TSerie& GetSerie() const { return *serie_; }
  TAlmacen& GetAlmacen() const { return *almacen_; }
  // The payment-method sets: overall, tickets, invoices, income (0 to 3).
  TConjuntoImportesFP& GetImportesFP(int n) const { return *importes_.at(size_t(n)); }
  TConjuntoMovimientosCaja& GetMovimientos() const { return *movimientos_; }
  TVendedor& GetVendedorCierre();
  // The till's own shifts; the till frees them.
  std::vector<std::unique_ptr<TTurno>>& GetTurnos() { return turnos_; }

  // The stored columns.
  int32_t Codigo = 0;        // CAJA_
  std::string Nombre;        // NOMBRE
  std::string CtaContable;   // CTACONTABLE
  bool Activo = true;        // ACTIVO (> 0)
  int32_t NumIniCierre = 1;  // NUMINICIERRE
  std::string FmtTicket, FmtTicketBorrador, FmtTicketRegalo, FmtResumenTicket, FmtResumenCierre, FmtResumenCierreTurno,
      FmtVale, FmtFactura, FmtComanda, FmtResumenIVA, FmtCita;
  std::string CCContado_Fac, CCTarjeta_Fac, CCContado_Tic, CCTarjeta_Tic, CCContado_Ing, CCTarjeta_Ing, CCContado_Ret;

  // Closing figures (in memory only).
  enum Total {
    Ventas,
    SaldosIniciales,
    SaldosFinales,
    Contado,
    Cuenta,
    Tarjeta,
    Vale,
    Habitacion,
    OtrasFP,
    NumTotales
  };
  enum TotalOrigen {
    ImporteTickets,
    ContadoTickets,
    CuentaTickets,
    TarjetaTickets,
    ValeTickets,
    HabitacionTickets,
    OtrasFPTickets,
    ImporteFacturas,
    ContadoFacturas,
    CuentaFacturas,
    TarjetaFacturas,
    ValeFacturas,
    OtrasFPFacturas,
    ContadoIngresos,
    TarjetaIngresos,
    OtrasFPIngresos,
    NumTotalesOrigen
  };
  TDateTime FechaCierre = 0;
  bool Sincronizado = false;
  double Totales[NumTotales] = {};
  double TotalesOrigen[NumTotalesOrigen] = {};
  int32_t NumCierre = 1;
  std::string ObservacionesCierre;
  double Ingresos = 0;
  double Retiradas = 0;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // ALMACEN_, SERIE_ and ACTIVO, which the column table does not hold.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  static const TColumnas<TCaja>& Columnas();

  std::unique_ptr<TSerie> serie_;
  std::unique_ptr<TAlmacen> almacen_;
  std::unique_ptr<TVendedor> vendedorCierre_;
  std::unique_ptr<TConjuntoMovimientosCaja> movimientos_;
  std::vector<std::unique_ptr<TConjuntoImportesFP>> importes_;
  std::vector<std::unique_ptr<TTurno>> turnos_;
};
