#pragma once
// One room line of a hotel reservation: a room type, at most one assigned
// room, a board, and a stay whose nights are [FECHAIN_DETALLE,
// FECHAOUT_DETALLE), with its guests, meals, supplements, room notes, extra
// charges, the prices applied to each night and supplement day, and the
// invoice lines that billed it. Row DETALLERESERVA_HOTEL, keyed by its
// reservation's type, series and number and NUMERO_DETALLE_.
//
// Ownership: the line owns its room type, room, board and every item of its
// lists, and frees them; each loaded child points back to the line. Reserva
// is not owned (the reservation owns its lines), except the reservation that
// CargarOcupacionHabitacion builds, which the line keeps and frees itself.
// DatosSesion is the mobile call's session settings; not owned, it must
// outlive the line's use of it. The line takes no lock: one thread at a time.
// Storage: every operation runs on the caller's query or statement and its
// transaction and never commits. Writers need Reserva set (it gives the key).
// Amounts of the line row bind as single-precision values (the stored amount
// is the nearest float); day prices and offer totals as doubles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"

class ISesionDatos;
class TDataSet;
class TIBQuery;
class TIBSQL;
class TReservaHotel;
class TTipoHabitacion;
class THabitacion;
class TRegimen;
class TNota;
class THuesped;
class TComidaCorvana;
class TSuplemento;
class TGastoReserva;
class TPrecioDiaEstanciaDetalle;
class TPrecioDiaSuplementoDetalle;
class TLineaAlmacen;
class TLoteReservas;
class TOfertaHotel;
class TTarifaCorvana;

class TDetalleReservaHotel {
 public:
  TDetalleReservaHotel();
  ~TDetalleReservaHotel();
  TDetalleReservaHotel(const TDetalleReservaHotel&) = delete;
  TDetalleReservaHotel& operator=(const TDetalleReservaHotel&) = delete;

  // Back to a new line: number -1, no dates, amounts and lists emptied, the
  // board's code, movable room, diner recalculation and fixed prices from the
  // session settings (DatosSesion) or, without a session, from the global
  // settings store. CHECKIN, CHECKOUT, HAB_OCUPADA, AsignandoHabitacion,
  // Reserva and DatosSesion are kept.
  void Limpiar();

  // Each frees the list's items and leaves it empty.
  void LimpiarHuespedes();
  void LimpiarComidas();
  // Frees the day supplement prices first, then the supplements.
  void LimpiarSuplementos();
  void LimpiarNotas();
  void LimpiarGastos();
  void LimpiarPreciosDiaEstancia();
  // With no supplement every entry; with one only the entries of its code,
  // the others keeping their order.
  void LimpiarPreciosDiaSuplemento(const TSuplemento* suplemento = nullptr);
  void LimpiarLineasFacturadas();

  // Index in the list, or -1; the first match wins; texts compare exactly.
  int BuscarSuplemento(const std::string& codigo) const;
  int BuscarPrecioDiaEstancia(TDateTime dia) const;
  int BuscarPrecioDiaSuplemento(TDateTime dia, const std::string& codigo) const;
  // Index in `ofertas` of the offer with that id (the line's own fields are
  // not used).
  static int BuscarOferta(const std::vector<std::unique_ptr<TOfertaHotel>>& ofertas, int32_t id);

  void SetNumeroDetalle(int32_t numero) { NUMERO_DETALLE_ = numero; }
  void SetFechaIn(TDateTime fecha) { FECHAIN_DETALLE = fecha; }
  void SetFechaOut(TDateTime fecha) { FECHAOUT_DETALLE = fecha; }
  void SetNumAdultos(int16_t v) { NUMADULTOS = v; }
  void SetNumNinos(int16_t v) { NUMNINOS = v; }
  void SetComensales(int16_t v) { COMENSALES = v; }
  void SetFacturada(bool v) { FACTURADA = v; }
  void SetHabOcupada(bool v) { HAB_OCUPADA = v; }
  void SetBaseEstancia(double v) { BASE_ESTANCIA = v; }
  void SetPorIvaEstancia(double v) { PORIVA_ESTANCIA = v; }
  void SetImpIvaEstancia(double v) { IMPIVA_ESTANCIA = v; }
  void SetPorRecEstancia(double v) { PORREC_ESTANCIA = v; }
  void SetImpRecEstancia(double v) { IMPREC_ESTANCIA = v; }
  void SetTotalEstancia(double v) { TOTAL_ESTANCIA = v; }
  void SetTotalGastos(double v) { TOTAL_GASTOS = v; }
  void SetBaseTotal(double v) { BASE_TOTAL = v; }
  void SetImpIvaTotal(double v) { IMPIVA_TOTAL = v; }
  void SetImpRecTotal(double v) { IMPREC_TOTAL = v; }
  void SetTotal(double v) { TOTAL = v; }
  void SetCheckIn(bool valor) { CHECKIN = valor; }
  void SetCheckOut(bool valor) { CHECKOUT = valor; }
  void SetImpDtoEstancia(double v) { IMPDTO_ESTANCIA = v; }
  void SetTotalDto(double v) { TOTALDTO = v; }
  void SetTotalOfertas(double v) { TOTAL_OFERTAS = v; }
  void SetPreciosFijados(bool v) { PRECIOS_FIJADOS = v; }
  void SetDtoEstancia(double v) { DTO_ESTANCIA = v; }
  void SetDtoSuplementos(double v) { DTO_SUPLEMENTOS = v; }

  // ---- Storage ----
  // Reads the line's columns that the row has (a "_DET" alias first where a
  // reservation query renames the line's column); the room type, room and
  // board read the same row when it names them. Never touches the lists,
  // Reserva or DatosSesion. Returns 1, or 0 after reporting a reading error
  // (the fields read before it keep their values).
  int CargarDeDataSet(TDataSet& ds);
  // Writes the line row, then deletes and inserts again every child table.
  // Returns the rows the INSERT affected.
  int Insertar(TIBSQL& sql);
  // Rewrites the line row (by its current number), then its guests, day
  // prices and supplements; meals, notes and charges are left as stored.
  // Returns the rows the UPDATE affected.
  int Actualizar(TIBSQL& sql);
  // True when the row of the line's key exists.
  bool Existe(TIBQuery& query);

  // Loaders: each replaces its list (CargarComidas appends) with the stored
  // rows of the line's key; every item points back to this line.
  void CargarHuespedes(TIBQuery& query);
  // The meals from the arrival to the departure day, both included; returns
  // the rows read.
  int CargarComidas(TIBQuery& query);
  // Also empties the day supplement prices: load those afterwards.
  void CargarSuplementos(TIBQuery& query);
  int CargarNotas(TIBQuery& query);
  void CargarGastos(TIBQuery& query);
  void CargarPreciosDiaEstancia(TIBQuery& query);
  int CargarPreciosDiaSuplemento(TIBQuery& query);
  // Nothing is stored to read back: returns 0 and leaves LineasFacturadas.
  int CargarReferencias(TIBQuery& query);
  // For every line of a batch of reservations (whose lines the batch has
  // indexed), five statements in all: its notes, supplements, charges (their
  // invoice references are not read) and stay and supplement day prices,
  // each list as the loader of one line gives it, appended to what the line
  // holds.
  static void CargarHijosDeLote(TIBQuery& query, const TLoteReservas& lote);

  // Deletes the line's stored charges that are not among Gastos (by date
  // and article).
  int EliminarGastos(TIBSQL& sql);
  // One row per item, in list order.
  void InsertarHuespedes(TIBSQL& sql);
  void InsertarComidas(TIBSQL& sql);
  void InsertarSuplementos(TIBSQL& sql);
  // Each note gets the next free note id, so every save renumbers them.
  void InsertarNotas(TIBSQL& sql);
  // Only the days of the stay; entries outside it stay in memory unwritten.
  void InsertarPreciosDiaEstancia(TIBSQL& sql);
  // Only the days of the stay whose supplement is among Suplementos.
  void InsertarPreciosDiaSuplemento(TIBSQL& sql);
  // Per charge: its whole-stay flag is rewritten when stored, else inserted.
  void GuardarGastos(TIBSQL& sql);
  // One REFERENCIAS_RH row per invoice line; returns the rows.
  int GuardarReferencias(TIBSQL& sql);

  // Saves the lines of a reservation numbered by their position (0, 1 ...).
  // A line whose number (the one it was loaded or last saved under, else
  // NUMERO_DETALLE_ when no line of the list was loaded or saved under that
  // number) is its position is kept: updated when its row exists, else
  // inserted. Stored lines of the reservation that no line keeps
  // (leftovers, and lines moved to another position) are deleted with their
  // child rows, and every line not kept is inserted whole. Returns the
  // number of lines.
  static int GuardarDetalles(TIBSQL& sql, TReservaHotel& reserva,
                             const std::vector<std::unique_ptr<TDetalleReservaHotel>>& lineas);

  // ---- Queries ----
  // Finds the line of a reservation not cancelled that holds this line's
  // room on `dia` (arrival and departure days included); mode "I": checked
  // in and not out, "R": not checked in and not by quota, "O": checked out,
  // anything else: any. On a row, the line takes the found line's number and
  // dates and a new reservation (its header with its series, customer,
  // seller and deposits) that it owns and frees. Returns the rows found; with none the line is untouched.
  int CargarOcupacionHabitacion(TIBQuery& query, const std::string& modo, TDateTime dia);
  // Writes only CHECKIN and HAB_OCUPADA of the line's row; returns the rows.
  int ActualizarCheckIn(TIBSQL& sql);
  // Reads the short form of a line that a reservation list row carries.
  // Returns 1, or 0 after reporting a reading error.
  int CargarResumenDeDataSet(TDataSet& ds);

  // ---- Pricing (hotel/preciosestancia.cpp) ----
  // Rebuilds the day prices of the stay and of the line's supplements from
  // `tarifa` (its day prices already loaded by the caller) or, with none,
  // from the reservation's rate or the session's standard rate, then applies
  // the offers.
  void CalcularPreciosDia(TIBQuery& query, TTarifaCorvana* tarifa);
  // Applies the candidate offers to the day prices created or re-read by the
  // current pricing. Does nothing for a line without a reservation.
  void AplicarOfertas(TIBQuery& query);
  // Copies of the offers that may apply to some day price of the line (each
  // with its supplements); owned by the caller.
  std::vector<std::unique_ptr<TOfertaHotel>> BuscarOfertasAplicables(TIBQuery& query);
  // Recomputes the stay VAT and surcharge percentages (kept as stored on an
  // invoiced line), the stay base from the day prices, the line discounts and
  // the offer totals, every billable charge's amounts, and the line's VAT,
  // surcharge and totals. Nothing is rounded.
  void CalcularTotales(TIBQuery& query);

  // ---- Room and nights (hotel/asignacionhabitacion.cpp) ----
  // Sets NDIAS_DETALLE from the dates and returns it; every whole-stay
  // charge takes that many units.
  int CalcularDias();
  // Assigns the first free room of the line's type for its dates that no
  // other line of the reservation holds; `Habitacion` stays cleared when
  // there is none. Returns the rows of the free-room query.
  int AsignarHabitacion(TIBQuery& query);

  // The number the line's row was read or last written under; -1 when the
  // line has no stored row known to it.
  int32_t NumeroAlmacenado() const { return numeroAlmacenado_; }

  // Line number inside the reservation; -1 while the line is new.
  int32_t NUMERO_DETALLE_ = -1;
  TDateTime FECHAIN_DETALLE = 0;
  TDateTime FECHAOUT_DETALLE = 0;
  int16_t NDIAS_DETALLE = 1;
  bool LOCALMOVIBLE = true;
  int16_t NUMADULTOS = 0;
  int16_t NUMNINOS = 0;
  int16_t COMENSALES = 0;
  bool RECALCULAR_COMENSALES = true;
  bool FACTURADA = false;
  // Stored "S"/"N"; "S" and "O" read as occupied.
  bool HAB_OCUPADA = false;
  double BASE_ESTANCIA = 0;
  double PORIVA_ESTANCIA = 0;
  double IMPIVA_ESTANCIA = 0;
  double PORREC_ESTANCIA = 0;
  double IMPREC_ESTANCIA = 0;
  double TOTAL_ESTANCIA = 0;
  double BASE_GASTOS = 0;
  double IMPIVA_GASTOS = 0;
  double IMPREC_GASTOS = 0;
  double TOTAL_GASTOS = 0;
  double BASE_TOTAL = 0;
  double IMPIVA_TOTAL = 0;
  double IMPREC_TOTAL = 0;
  double TOTAL = 0;
  bool CHECKIN = false;
  bool CHECKOUT = false;
  double IMPDTO_ESTANCIA = 0;
  double IMPDTO_GASTOS = 0;
  double TOTALDTO = 0;
  double TOTAL_OFERTAS = 0;
  // Day prices are fixed: the pricing does not read unchanged days again.
  bool PRECIOS_FIJADOS = true;
  double DTO_ESTANCIA = 0;
  double DTO_SUPLEMENTOS = 0;
  double DTO_GASTOS = 0;
  bool PRESUPUESTADA = false;
  // Set by the channel-manager imports while they look for a free room for
  // this very line, so that the searches do not count the room it is about
  // to take; cleared right after.
  bool AsignandoHabitacion = false;
  // The line has charges still to invoice; read from rows, never written.
  bool GASTOS_PTES_FAC = false;
  // Lets the line take a blocked room: with it set the occupancy check does
  // not consult blocks. Kept in memory only.
  bool IgnorarBloqueos = false;

  // The line's reservation; not owned (see above).
  TReservaHotel* Reserva = nullptr;
  // Always present; an empty code means none.
  const std::unique_ptr<TRegimen> Regimen;
  const std::unique_ptr<TTipoHabitacion> TipoHabitacion;
  std::vector<std::unique_ptr<TComidaCorvana>> Comidas;
  std::vector<std::unique_ptr<TSuplemento>> Suplementos;
  std::vector<std::unique_ptr<TNota>> Notas;
  std::vector<std::unique_ptr<TGastoReserva>> Gastos;
  std::vector<std::unique_ptr<TPrecioDiaSuplementoDetalle>> PreciosDiaSuplemento;
  std::vector<std::unique_ptr<TPrecioDiaEstanciaDetalle>> PreciosDiaEstancia;
  const std::unique_ptr<THabitacion> Habitacion;
  std::vector<std::unique_ptr<THuesped>> Huespedes;
  // Invoice or quote lines that billed the line; each owns its document.
  std::vector<std::unique_ptr<TLineaAlmacen>> LineasFacturadas;
  // The call's session settings; not owned.
  ISesionDatos* DatosSesion = nullptr;

 private:
  // Empties every list the line owns, the invoiced lines included.
  void LimpiarListas();

  // The reservation CargarOcupacionHabitacion built; Reserva points at it.
  std::unique_ptr<TReservaHotel> reservaPropia_;
  int32_t numeroAlmacenado_ = -1;
};
