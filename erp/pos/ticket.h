#pragma once
// A point-of-sale ticket (document type 13): one sale at a till, stored in
// TICKET with its lines in LINEAVENTA, its payment split in TICKET_FP and the
// amount put on the customer's account as one point-of-sale due date
// (VENCIMIENTOTPV). The same object reads and writes the ticket's parked copy
// (TICKET_APARCADO, lines in LINEAVENTA_APARCADO, kitchen orders in COMANDA)
// and its reserved copy (TICKET_RESERVADO).
//
// Identity: the number and the series of the till of its shift; most
// statements also name the till (CAJA_). Numbers are drawn beforehand by the
// caller (SiguienteNumeroLibre, SiguienteNumeroAparcado,
// SiguienteNumeroReservado); storing never draws one.
// Use: set the shift's till (series, warehouse) and the number, then Cargar;
// or fill the object and Guardar (totals, then Insertar or Actualizar).
// Ownership: the ticket owns its line list and lines, its payment split, its
// due date and its TicketBAI record; the companion record is the caller's.
// Threads: one at a time. Every operation works on the caller's query or
// statement of an open transaction, never commits, and lets database errors
// reach the caller.
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/documentoventa.h"

class TObjetoGestion;
class TVencimientoTPV;
struct TDocumentoTPV;

class TTicket : public TDocumentoVenta {
 public:
  TTicket();
  ~TTicket() override;

  // ---- record and persistence (ticket.cpp)
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  void SetValidado(TIBSQL& sql) override;
  void Reservado13() override {}
  int GuardarTicketBaiId(TIBSQL& sql) override;
  std::string GetDescripcion() override { return ""; }
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  void Limpiar() override;
  void EliminarLineas(TIBSQL& sql) override;
  int InsertarLineas(TIBSQL& sql);
  int GuardarImpreso(TIBSQL& sql);
  int GuardarContado(TIBSQL& sql);
  int GuardarCambio(TIBSQL& sql);
  int GuardarEnviadoEmail(TIBSQL& sql);
  TLineaVenta* GetLinea(int32_t indice) const { return (*Lineas)[size_t(indice)]; }
  int32_t GetNumLineas() const;

  // ---- numbering (ticket.cpp)
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  int32_t GetUltimoTicket(TIBQuery& query);
  int32_t SiguienteNumeroAparcado(TIBQuery& query);
  int32_t SiguienteNumeroReservado(TIBQuery& query);
  // The ticket number its lines take in LINEAVENTA_TEMP; nothing sets it.
  int32_t GetTicketTemporal() const { return TicketTemporal; }

  // ---- parked and reserved copies (ticket_aparcado.cpp)
  int CargarAparcado(TIBQuery& query);
  int CargarAparcadoPorId(TIBQuery& query);
  int ActualizarAparcado(TIBSQL& sql);
  int EliminarAparcado(TIBSQL& sql, bool porAparcado);
  int MarcarComandaImpresa(TIBSQL& sql);
  void CargarAparcadoDeDataSet(TDataSet& ds);
  void CargarLineasAparcado(TIBQuery&) {}
  void InsertarLineasAparcado(TIBSQL& sql);
  int EliminarLineasAparcado(TIBSQL& sql, bool porAparcado);
  bool ExisteDefinitivo(TIBSQL& sql);
  int CargarReservado(TIBQuery& query);
  int ActualizarReservado(TIBSQL& sql);
  int EliminarReservado(TIBSQL& sql);

  // ---- lines and payment split (ticket_lineas.cpp)
  // Appends the stored LINEAVENTA rows of the number in the till's series
  // to the line list (the caller empties it), rebuilding set menus, kits,
  // variants and extras. A line cancelling a position not read yet raises.
  void CargarLineas(TIBQuery& query) override;
  // The same from LINEAVENTA_RESERVADO by number only, with fewer columns
  // and no vouchers; returns the rows read (not the lines).
  int CargarLineasReservado(TIBQuery& query);
  // Payment split in TICKET_FP: read back by NUMERO (emptied first; rows
  // read), written one row per item from NUMERO 0 (items), deleted (rows).
  int CargarFormasPago(TIBQuery& query);
  int InsertarFormasPago(TIBSQL& sql);
  int EliminarFormasPago(TIBSQL& sql);

  // ---- totals, stock and on-account due date (ticket_totales.cpp)
  // Each line computes its amounts, then BASE, CUANTIAIVA, CUANTIARECARGO
  // and the total less the customer's discount, at two decimals with the
  // parts adding up to the rounded total; APAGAR = total - BONIFICACION.
  void CalcularTotales(TIBQuery& query) override;
  // Recomputes every line from its price (which may include VAT and
  // surcharge), then the totals as CalcularTotales does; clears the room
  // charge and BONIFICACION (APAGAR = total).
  void RecalcularLineas(bool ivaIncluido, bool recargoIncluido, bool refrescarOfertas, int32_t ofertaArg);
  // The customer's discount on the sums of the lines' stored amounts.
  void AplicarDescuento();
  // For each line with an offer or its offer-applied flag: the offer freed,
  // DTO, IMPDTO and CUANTIADTO 0, the amounts computed again and the flag
  // cleared. Returns how many lines changed.
  int QuitarOfertas();
  void AplicarOfertas(int32_t, bool) {}
  // Take the sold quantities (variants, extras, kit components, set-menu
  // dishes) out of the till's warehouse, or put exactly the same back.
  // Neither looks at or changes the STOCK flag.
  void AplicarStock(TIBSQL& sql) override;
  void RevertirStock(TIBSQL& sql) override;
  // Due date on the customer's account: built in memory ("Vto. Ticket: "
  // till/series/number, at FECHACIERRE); the held one written with its
  // amount added to the customer's DEBE (0 without one); the stored ones
  // deleted with their movements taken off their customer; the first
  // stored one read (rows).
  void CrearVencimiento(double importe);
  int GuardarVencimiento(TIBSQL& sql);
  void EliminarVencimientos(TIBSQL& sql);
  int CargarVencimientos(TIBQuery& query);
  TVencimientoTPV* GetVencimiento() const { return vencimiento_.get(); }

  // ---- the fields a ticket adds
  void SetImporteCorvana(float v) { CORVANA = v; }
  void SetHabitacionCorvana(const std::string& v) { HABITACION_CORVANA = v; }
  void SetAparcadoGuardado(bool v) { AparcadoGuardado = v; }
  bool GetAparcadoGuardado() const { return AparcadoGuardado; }
  void SetNumComanda(int32_t v) { NUMCOMANDA = v; }
  void SetTicketDef(int32_t v) { TICKET_DEF = v; }
  void SetSerieDef(int32_t v) { SERIE_DEF = v; }
  void SetNumeroAparcado(int32_t v) { TICKET_APARCADO = v; }
  void SetSerieAparcado(int32_t v) { SERIE_APARCADO = v; }
  void SetCajaAparcado(int32_t v) { CAJA_APARCADO = v; }
  bool GetValidadoAparcado() const { return ValidadoAparcado; }
  void SetValidadoAparcado(bool v) { ValidadoAparcado = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetId(const std::string& v) { ID = v; }
  // A record kept in step with the ticket (stamped and stored with it);
  // not owned, none unless the caller sets one.
  void SetCompanero(TObjetoGestion* v) { companero_ = v; }

  TDateTime FECHAAPERTURA = 0;  // when the ticket was opened
  float CORVANA = 0;            // amount charged to a hotel room
  std::string HABITACION_CORVANA;
  bool IMPRESO = true;
  bool IMPRESOBORRADOR = false;  // bill printed; parked copy only
  int32_t NUMCOMANDA = 0;
  std::string REFERENCIA;
  TDateTime HORAIMPCUENTA = 0;
  bool TieneComanda = false;  // deleting the parked copy deletes its COMANDA rows
  TDateTime HORAENVORDEN = 0;
  std::string ESTADO_PREP = "0";
  std::string ID;
  std::string TPVPC_CECABANK;
  std::string TPVPC_REDSYS;
  std::string CID;
  int32_t TICKET_DEF = 0;  // definitive ticket of a parked one
  int32_t SERIE_DEF = 0;
  int16_t MAXORDENVIADO = 0;
  int32_t NUMERO_TICKET_RECT = 0;
  int32_t SERIE_TICKET_RECT = 0;
  bool FACTURADO = false;

  // The parked ticket this one stands for (its key; loaded with it) and the
  // kitchen order it belongs to.
  int32_t IDCOMANDA = 0;
  int32_t TICKET_APARCADO = 0;
  int32_t SERIE_APARCADO = 0;
  int32_t CAJA_APARCADO = 0;
  // Block and delegation its customer vouchers are numbered in.
  int32_t BloqueBonos = 0;
  int32_t Delegacion = -1;

 protected:
  int32_t SerieCaja() const;
  int32_t CodigoCaja() const;

  int32_t TicketTemporal = 0;
  bool AparcadoGuardado = false;
  bool ValidadoAparcado = false;
  std::unique_ptr<TVencimientoTPV> vencimiento_;
  TObjetoGestion* companero_ = nullptr;

  // ---- ticket_lineas.cpp, ticket_totales.cpp
  // How its payment split and due dates are addressed.
  TDocumentoTPV Filas() const;
  // The customer's discount off BASE, CUANTIAIVA and CUANTIARECARGO, then
  // the total and the taxes at two decimals and BASE what is left.
  void DescontarYRedondear();
};
