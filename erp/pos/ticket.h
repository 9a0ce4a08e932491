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
// TVentaCaja (erp/pos/ventacaja.h) says how the ticket is stored, loaded and
// deleted.
// Ownership: as every sale of a till; the companion record is the caller's.
// Threads: one at a time. Every operation works on the caller's query or
// statement of an open transaction, never commits, and lets database errors
// reach the caller.
#include <cstdint>
#include <string>

#include "erp/pos/ventacaja.h"

template <class T>
class TColumnas;
namespace ticketcol {
struct Filtro;
}

// A record kept in step with a ticket: the ticket stamps it with its own
// number and series (state 0, text "tasmiro") and stores or deletes it with
// the ticket's statement. Nothing in the suite attaches one.
class TRegistroTicket {
 public:
  virtual ~TRegistroTicket() = default;
  virtual void SetNumero(int32_t numero) = 0;
  virtual void SetSerie(int32_t serie) = 0;
  virtual void SetEstado(int32_t estado) = 0;
  virtual void SetTexto(const std::string& texto) = 0;
  virtual int Insertar(TIBSQL& sql) = 0;
  virtual int Actualizar(TIBSQL& sql) = 0;
  virtual int Eliminar(TIBSQL& sql) = 0;
};

class TTicket : public TVentaCaja {
 public:
  TTicket();
  ~TTicket() override;

  // ---- record and persistence (ticket.cpp)
  // The lines (with their property values) of the number in the till's
  // series.
  void EliminarLineas(TIBSQL& sql) override;
  // The lines into LINEAVENTA from NUM_LIN 0 (under the stored till of a
  // ticket that has a definitive one); their count.
  int InsertarLineas(TIBSQL& sql) override;
  // IMPRESO on the ticket's row on its till; the rows updated.
  int GuardarImpreso(TIBSQL& sql);
  // As every sale of a till, and: the update keeps FECHA_APERTURA under
  // MantenerFechaApertura and IMPRESO once there is a definitive ticket; the
  // insert first deletes the parked copy, then writes the row under the
  // number held (never drawn here). A load that finds no row leaves the
  // header, with no lines and an empty split.
  int Cargar(TIBQuery& query) override;
  bool Existe(TIBQuery& query) override;
  // Ready for a new sale on the same till (see ticket.cpp for what stays).
  void Limpiar() override;

  // ---- numbering (ticket.cpp)
  // Each sets the ticket's number to the one it returns (GetUltimoTicket
  // aside): the first free one from 1 in the till's series, the highest of
  // the till, the parked generator's next, the first free reserved one over
  // every series.
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  int32_t GetUltimoTicket(TIBQuery& query);
  int32_t SiguienteNumeroAparcado(TIBQuery& query);
  int32_t SiguienteNumeroReservado(TIBQuery& query);
  // The ticket number its lines take in LINEAVENTA_TEMP; nothing sets it.
  int32_t GetTicketTemporal() const override { return TicketTemporal; }
  // The parked identity and its kitchen order (IDCOMANDA).
  TComandaAparcada GetComandaAparcada() const override;
  // "ticket_", "Ticket <series>/<number>", BloqueBonos and Delegacion.
  TOrigenBonos GetOrigenBonos() const override;
  void NombrarEnVencimiento(TVencimientoTPV& v) override;

  // ---- parked and reserved copies (ticket_aparcado.cpp)
  // The parked row of the number in the till's series (or of the GUID ID):
  // it becomes the parked identity (number, series, till), its VALIDADO the
  // parked validated flag, with the kitchen's furthest state in ESTADO_PREP,
  // and its lines the ticket's (so that ActualizarAparcado writes back what
  // was read). Positive when found; the line list is emptied either way.
  int CargarAparcado(TIBQuery& query);
  int CargarAparcadoPorId(TIBQuery& query);
  // Writes the parked row of the parked identity (a definitive ticket that
  // no longer exists is forgotten first) and, when the row is there, its
  // lines. The rows updated.
  int ActualizarAparcado(TIBSQL& sql);
  // Deletes the parked row, its lines and (TieneComanda) its kitchen orders
  // by the parked identity (porAparcado) or by the ticket's own number (then
  // set to 0); the parked identity is cleared. The rows deleted.
  int EliminarAparcado(TIBSQL& sql, bool porAparcado);
  // Every parked line: kitchen order printed, all units sent.
  int MarcarComandaImpresa(TIBSQL& sql);
  void CargarAparcadoDeDataSet(TDataSet& ds);
  // Appends the parked identity's stored lines (LINEAVENTA_APARCADO) with
  // their kitchen state to the line list (ticket_lineas.cpp).
  void CargarLineasAparcado(TIBQuery& query);
  // The lines under the parked identity; the ticket's own keys come back
  // afterwards, also when a write raised.
  void InsertarLineasAparcado(TIBSQL& sql);
  int EliminarLineasAparcado(TIBSQL& sql, bool porAparcado);
  // Whether TICKET has the row of TICKET_DEF / SERIE_DEF.
  bool ExisteDefinitivo(TIBSQL& sql);
  // The reserved copy is keyed by the number alone (every series shares the
  // numbers); loading it keeps the till's series. Its update rewrites the
  // lines only when the row is there.
  int CargarReservado(TIBQuery& query);
  void CargarReservadoDeDataSet(TIBQuery& fila);
  int ActualizarReservado(TIBSQL& sql);
  int EliminarReservado(TIBSQL& sql);
  int InsertarLineasReservado(TIBSQL& sql);
  int EliminarLineasReservado(TIBSQL& sql);

  // ---- lines (ticket_lineas.cpp)
  // Appends the stored LINEAVENTA rows of the number in the till's series
  // to the line list (the caller empties it), rebuilding set menus, kits,
  // variants and extras. A line cancelling a position not read yet raises.
  void CargarLineas(TIBQuery& query) override;
  // The same from LINEAVENTA_RESERVADO by number only, with fewer columns
  // and no vouchers; returns the rows read (not the lines).
  int CargarLineasReservado(TIBQuery& query);

  // ---- totals (ticket_totales.cpp)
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

  // ---- the fields a ticket adds
  void SetImporteCorvana(double v) { CORVANA = v; }
  void SetHabitacionCorvana(const std::string& v) { HABITACION_CORVANA = v; }
  void SetAparcadoGuardado(bool v) { AparcadoGuardado = v; }
  bool GetAparcadoGuardado() const { return AparcadoGuardado; }
  void SetTicketDef(int32_t v) { TICKET_DEF = v; }
  void SetSerieDef(int32_t v) { SERIE_DEF = v; }
  void SetNumeroAparcado(int32_t v) { TICKET_APARCADO = v; }
  void SetSerieAparcado(int32_t v) { SERIE_APARCADO = v; }
  void SetCajaAparcado(int32_t v) { CAJA_APARCADO = v; }
  bool GetValidadoAparcado() const { return ValidadoAparcado; }
  void SetValidadoAparcado(bool v) { ValidadoAparcado = v; }
  // A record kept in step with the ticket (stamped and stored with it);
  // not owned, none unless the caller sets one.
  void SetCompanero(TRegistroTicket* v) { companero_ = v; }

  TDateTime FECHAAPERTURA = 0;  // when the ticket was opened
  double CORVANA = 0;           // amount charged to a hotel room
  std::string HABITACION_CORVANA;
  bool IMPRESO = true;
  bool IMPRESOBORRADOR = false;  // bill printed; parked copy only
  bool TieneComanda = false;     // deleting the parked copy deletes its COMANDA rows
  TDateTime HORAENVORDEN = 0;
  std::string ESTADO_PREP = "0";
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
  int32_t TicketTemporal = 0;
  bool AparcadoGuardado = false;
  bool ValidadoAparcado = false;
  TRegistroTicket* companero_ = nullptr;

  // ---- ticket.cpp, ticket_aparcado.cpp
 public:
  // Every column of TICKET and of its parked and reserved copies.
  static const TColumnas<TTicket>& Columnas();

 protected:
  // Binds the values of the shift, till, seller (`vendedor`), customer,
  // table position and the columns with a NULL rule that the statement set
  // on `sql` names.
  void EnlazarCabecera(TIBSQL& sql, bool alta, const std::string& vendedor);
  // Reads the shift, till, seller, customer code and position of a row,
  // then the members `filtro` takes.
  void LeerCabecera(TDataSet& ds, const ticketcol::Filtro& filtro);
  // Reads the parked row the query is open on (if any) and closes it.
  int LeerAparcado(TIBQuery& query);
  // The TICKET row: optional columns are read when the row has them; a
  // missing required one raises.
  void CargarFila(TDataSet& ds, TIBQuery& consulta) override;
  int GrabarFila(TIBSQL& sql, bool alta) override;
  // The row, then the companion record.
  int EliminarFila(TIBSQL& sql) override;
  // The customer is read again before the new due date is written.
  void AntesDeVencimiento(TIBSQL& sql) override;
  // The parked number and series (porAparcado) or the ticket's own.
  int32_t NumeroAparcadoOPropio(bool porAparcado) const { return porAparcado ? TICKET_APARCADO : Numero; }
  int32_t SerieAparcadoOPropia(bool porAparcado) const { return porAparcado ? SERIE_APARCADO : SerieCaja(); }

  // ---- ticket_lineas.cpp, ticket_totales.cpp
  TDocumentoTPV Filas() const override;
  // The customer's discount off BASE, CUANTIAIVA and CUANTIARECARGO, then
  // the total and the taxes at two decimals and BASE what is left.
  void DescontarYRedondear();
};
