#pragma once
// A hotel reservation: a document of type 40 whose header is one row of
// RESERVA_HOTEL (keyed by type, series and number), with its room lines, its
// deposits (customer advances) and the master objects it names. The online
// police-register submission of its guests is TRegistroMir's.
//
// Ownership: the reservation owns its customer (the base keeps a plain
// pointer to it), lines, deposits, sub-account, origin, type, state, seller,
// rate, payment method and, when set, the reservation it comes from; all of
// them live as long as the reservation. DatosSesion is the caller's and must
// outlive the reservation's use of it.
// Threads: one thread at a time; every database operation runs on the
// caller's query or statement and transaction and never commits.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "erp/documents/documento.h"
#include "hotel/registromir.h"
#include "platform/datetime.h"

class ISesionDatos;
class TCliente;
class TDetalleReservaHotel;
class TEstadoReserva;
class TFormaPago;
class TProcedenciaReserva;
class TSubcuenta;
class TTarifaCorvana;
class TTipoReserva;
class TVendedor;
class TVtoAnticipoCobro;

class TReservaHotel : public TDocumento, public TRegistroMir {
 public:
  // A new reservation arriving now and leaving 24 hours later, every code
  // blank, both lists empty; nothing is read from the database.
  TReservaHotel();
  ~TReservaHotel() override;

  // Deletes the header row (the database deletes its lines and their notes)
  // and the reservation's deposits that no document has used.
  int Eliminar(TIBSQL& sql) override;
  // Both first raise a deposit total below what the deposits held add up to
  // to that sum (a change never lowers it under the deposits taken); then
  // they check the series, the customer or holder, the lines' boards,
  // the rooms of a quota reservation, the deposit against the total and a
  // collection concept for the deposits, and raise on the first that fails
  // with nothing written; then they write the header and every dependent row
  // (lines, deposits, invoice references, attached files) on the caller's
  // transaction, which the caller commits or rolls back. A blank locator is
  // generated. Actualizar returns the header rows updated: 0 when the
  // reservation is not stored, and then nothing else is written.
  int Actualizar(TIBSQL& sql) override;
  // Takes the booking write lock (the lines' room types and the series)
  // before numbering from the series, and gives a quota reservation not yet
  // checked in its quota reference. Returns the header rows (1).
  int Insertar(TIBSQL& sql) override;
  // Reads the reservation of the type, series and number set in the object:
  // header (with its type, origin, state, rate and payment method), series,
  // customer, seller, sub-account, lines with all their child rows and
  // guests, deposits and attached files, through queries of its own on the
  // given query's database and transaction (the given query is not
  // touched). Returns the rows found (0 or 1; with 0 the object is left as
  // it was); clears new and modified when found. Raises when the header or a
  // line could not be read: a reservation read only in part must never be
  // saved back.
  int Cargar(TIBQuery& query) override;
  // Reads the reservations of the list, whose type, series and number are
  // set, as Cargar reads each, in a few statements per batch of
  // TLoteReservas::kReservas (hotel/lotereservas.h), but
  // not all of it: the header row (which must be there) with the customer's
  // own row, the deposits (without their movements) and the lines with
  // their notes, supplements, charges (without invoice references), day
  // prices and their room type's supplements. Not read: the series and
  // seller rows, the sub-account, the customer's satellites, meals, guests
  // and attached files. Raises as Cargar does when a header, customer or
  // line could not be read. For lists that show many reservations.
  static void CargarVarias(TIBQuery& query, const std::vector<std::unique_ptr<TReservaHotel>>& reservas);
  void LimpiarLineas() override {}
  // Numbers the lines by position, hands the header discounts to the lines
  // that have none, has each line compute its totals (reading VAT rates with
  // `query`) and sums them into the header and the document total. The
  // arithmetic runs rounding upward, as the suite's other programs compute
  // these amounts; the direction in force before is back on return, also when
  // a line throws (the sums are then partly built and the error propagates).
  // Fires OnAntesCalcular before and OnCambio after, when attached.
  void CalcularTotales(TIBQuery& query) override;
  // "Reserva : 0012/0000345" for series 12, number 345.
  std::string GetDescripcion() override;

  // Reads the header columns of the row, each only when present, with the
  // related objects' codes (state, origin, type, rate and payment method also
  // read their own columns of the row). Nothing is read from the database.
  // Returns false after reporting a reading error; the fields read before it
  // keep their new values.
  bool CargarDeDataSet(TDataSet& ds);
  void LimpiarDetalles();
  // Frees every deposit; returns how many there were.
  int LimpiarDepositos();
  // The stored lines in line-number order (room type, room and board from
  // the row, outer-joined); returns their number. Raises when a line could
  // not be read.
  int CargarDetalles(TIBQuery& query);
  // Sets FECHAIN and FECHAOUT to the earliest arrival and latest departure
  // of the lines, and NDIAS to the whole days between them. Returns whether
  // a date changed; without lines it changes nothing and returns false.
  bool CalcularFechas();
  // The stored deposits, one per due date in NUMERO order, each with its
  // movements, collection concept and seller; returns their number.
  int CargarDepositos(TIBQuery& query);
  // What the header row names and is read from the database once the row is
  // read: the series, the customer and seller (when set) and the deposits.
  // Runs on `query`, which it leaves closed.
  void CargarRelacionados(TIBQuery& query);
  // Reads the short header a reservation list row carries: key, holder,
  // stay, flags, locator and ids, state and origin (from their columns of
  // the row), the rate's code, invoicing state (RES_FACTURADA before
  // FACTURADA), signature, payment and police register. Nothing is read from
  // the database. Returns false after reporting a reading error.
  bool CargarResumenDeDataSet(TDataSet& ds);
  // The stored lines in line-number order (room type, room and board from
  // the row, outer-joined), each with its guests and nothing else; returns
  // the rows read (one per line and guest). A line the reader could not read
  // whole stays, with what was read, after the reader reported it.
  int CargarDetallesConHuespedes(TIBQuery& query);

  // ---- Storing (insertion and update share the dependent-row writers) ----
  // The first free number of the series at or above its counter; it becomes
  // the document number.
  int32_t SiguienteNumero(TIBQuery& query);
  // Deletes the stored lines of this key that no line of Detalles stands
  // for (by the number it was read or last written under, else by its
  // number); returns 0.
  int EliminarDetallesSobrantes(TIBSQL& sql);
  // Writes every line numbered by its position; returns the lines written.
  int GuardarDetalles(TIBSQL& sql);
  // Deletes the stored deposits of this reservation that hold nothing a
  // save did not write: none that a document uses, none with a movement
  // besides the opening and the collection one (a refund, a settlement).
  void EliminarDepositosNoUsados(TIBSQL& sql);
  // Stores each deposit held, with its opening and collection movements,
  // except one the clean-up kept (used, or with a movement the save did not
  // write): its stored rows stand as they are. A deposit naming no
  // collection concept takes DatosSesion's default, else the global settings
  // store's; with none at all it raises before writing any deposit.
  void GuardarDepositos(TIBSQL& sql);
  // Invoice references of the invoiced or budgeted lines and charges;
  // return the rows written or deleted.
  int GuardarReferencias(TIBSQL& sql);
  int EliminarReferencias(TIBSQL& sql);

  // ---- Cancellation, lookups and renumbering ----
  // Cancels the stored reservation: ANULADA, the day, the fee, reason and
  // notes, and the state marked "A" (NULL when none is) are written; the
  // object's EstadoReserva is left as it was. Returns the rows updated;
  // the object then holds ANULADA, the date and the fee (for a partly
  // invoiced reservation also the reduced IMPORTEPOSIBLE_ANULACION).
  // Raises, before any write, when the cancellation would charge a fee; a
  // refusal (or a database error) leaves the object as it was.
  // Refused first, before anything changes, for a reservation the channel
  // manager sent (ID_RESERVA_CHANNEL) and for one not yet cancelled with a
  // line checked in, unless the channel manager itself orders it.
  enum class OrigenAnulacion { Hotel, ChannelManager };
  int Anular(TIBSQL& sql, OrigenAnulacion origen = OrigenAnulacion::Hotel);
  // Sets ANULADA from the stored row of the series and number, if any.
  void ConsultarAnulada(TIBQuery& query);
  // Takes series, number and ANULADA of the reservation with this
  // LOCALIZADOR_ (the lowest series, then number, when several share it);
  // returns how many reservations carry it. Without one nothing changes.
  int CargarPorLocalizador(TIBQuery& query);
  // Takes series, number and ANULADA of the reservation with this
  // ID_RESERVA_CHANNEL; returns whether there is one.
  bool CargarPorIdReservaChannel(TIBQuery& query);
  // Takes type, series and number of a reservation whose locator starts with
  // `letra` and ends with `cola`: its last 7 characters, or its last 11 when
  // `larga` (a stored locator shorter than that is compared whole, and so
  // never matches); returns whether there is one.
  bool CargarPorColaLocalizador(TIBQuery& query, const std::string& letra, const std::string& cola, bool larga);
  // Adds a deposit of `importe` dated `fecha` under the collection concept
  // `concepto` and makes the deposit total the sum of every deposit held.
  // Raises, adding nothing, when `concepto` is 0 (none configured).
  // Actualizar stores it.
  void AnadirDeposito(double importe, int32_t concepto, TDateTime fecha);
  // What the deposits held add up to.
  double SumaDepositos() const;
  // Makes the deposit total the sum of the deposits held. `indicado`, a
  // total the caller was sent along with them, must agree with that sum to
  // the cent: otherwise it raises, naming both, and nothing changes.
  void TotalDepositoDeDepositos(std::optional<double> indicado);
  // Takes the deposits a client sent back as it read them for the stored
  // ones they stand for. `guardados`: this reservation's stored deposits as
  // Cargar read them. A held deposit without a due-date code whose collection
  // concept is the due-date code of one of them (the read side writes that
  // code in the concept's key), of the same amount to the cent and the same
  // day, and not taken by an earlier one, becomes a copy of it (code,
  // concept, customer): the save leaves its receivable as it stands instead
  // of storing the payment twice. Any other held deposit stays new.
  void ReconocerDepositosGuardados(const std::vector<std::unique_ptr<TVtoAnticipoCobro>>& guardados);
  // Moves the header row (its lines follow in the database) and the stored
  // deposits, held by the object or not, from the old series and number to
  // the object's; returns the header rows moved and clears new and
  // modified. Database errors reach the caller, who rolls back.
  int ActualizarNumeracion(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior);
  // For a stored reservation that replaces `origen` (stored too): moves
  // every deposit stored under `origen` to this reservation, with its
  // movements and uses, and its stored TOTAL_DEPOSITO onto this one's
  // (whatever this one's total; the money was paid), leaving `origen` none.
  // Returns the deposits moved. The objects' deposit lists are not touched.
  int TomarDepositosDe(TIBSQL& sql, const TReservaHotel& origen);
  // Hooks of the channel-manager imports, with no stored form yet: Recuperar
  // restores nothing and returns 0, RegistrarModificacion writes nothing.
  int Recuperar(TIBSQL& sql);
  void RegistrarModificacion(TIBSQL& sql);

  void SetFechaIn(TDateTime v) { FECHAIN = v; }
  void SetFechaOut(TDateTime v) { FECHAOUT = v; }
  void SetDtoEstancia(double v) { DTO_ESTANCIA = v; }
  void SetDtoSuplementos(double v) { DTO_SUPLEMENTOS = v; }
  void SetTitular(const std::string& v) { TITULAR = v; }
  void SetTelefono(const std::string& v) { TELEFONO = v; }
  void SetEmail(const std::string& v) { EMAIL = v; }
  void SetLocalizador(const std::string& v) { LOCALIZADOR_ = v; }
  void SetIdReservaChannel(const std::string& v) { ID_RESERVA_CHANNEL = v; }
  void SetIdReservaOta(const std::string& v) { ID_RESERVA_OTA = v; }
  void SetObservaciones(const std::string& v) { OBS_RESERVAHOTEL = v; }
  void SetAnulada(bool v) { ANULADA = v; }
  void SetPlazoAnulacion(int32_t v) { PLAZO_ANULACION = v; }
  void SetImportePosibleAnulacion(double v) { IMPORTEPOSIBLE_ANULACION = v; }
  void SetForzarCupo(bool v) { FORZAR_CUPO = v; }
  void SetPorCupo(bool v) { POR_CUPO = v; }
  void SetTotalDeposito(double v) { TOTAL_DEPOSITO = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetCheckIn(bool v) { CHECKIN = v; }
  void SetCheckOut(bool v) { CHECKOUT = v; }
  int32_t GetFacturada() const { return FACTURADA; }
  void SetFacturada(int32_t v) { FACTURADA = v; }
  void SetOta(const std::string& v) { OTA_ = v; }

  // ---- header (columns of RESERVA_HOTEL); texts are UTF-8 ----
  TDateTime FECHAIN = 0;
  TDateTime FECHAOUT = 0;
  int16_t NDIAS = 1;
  TDateTime HORALIMITE = 0;  // time of day
  bool PROPAGARCAMBIOS = false;
  // Discount percentages handed to the lines that have none.
  double DTO_ESTANCIA = 0;
  double DTO_SUPLEMENTOS = 0;
  double DTO_GASTOS = 0;
  std::string TITULAR;
  std::string TELEFONO;
  std::string EMAIL;
  std::string GRUPO;
  // Guarantee card, held and stored as the channel sends it.
  std::string TIPO_TARJETA;
  std::string NUMERO_TARJETA;
  std::string CADUCIDAD_TARJETA;
  std::string LOCALIZADOR_;
  std::string ID_RESERVA_CHANNEL;
  std::string ID_RESERVA_OTA;
  std::string OBS_RESERVAHOTEL;
  bool ANULADA = false;
  TDateTime FECHA_ANULACION = 0;
  int32_t PLAZO_ANULACION = 0;  // days before arrival
  double IMPORTEPOSIBLE_ANULACION = 0;
  double IMPORTEFINAL_ANULACION = 0;
  std::string MOTIVO_ANULACION;
  // A line of this reservation may take a room held by a quota reservation
  // that is not checked in.
  bool FORZAR_CUPO = false;
  double BASE_ESTANCIA = 0;
  double BASE_GASTOS = 0;
  double TOTALBASE = 0;
  double IMPIVA_ESTANCIA = 0;
  double IMPIVA_GASTOS = 0;
  double TOTALIVA = 0;
  double IMPREC_ESTANCIA = 0;
  double IMPREC_GASTOS = 0;
  double TOTALRECARGO = 0;
  double TOTAL_DEPOSITO = 0;
  std::string REFERENCIA;
  // This reservation draws its rooms from another one, its origin.
  bool POR_CUPO = false;
  bool CHECKIN = false;
  bool CHECKOUT = false;
  double IMPDTO_ESTANCIA = 0;
  double IMPDTO_GASTOS = 0;
  double TOTALDTO = 0;
  double TOTAL_OFERTAS = 0;
  int32_t FACTURADA = 0;  // 0 none, 1 invoiced, 2 partly
  std::string OTA_;
  int32_t PRESUPUESTADA = 0;  // read from the row, never written
  std::string NUMEROBONO;
  TDateTime FechaPago = 0;
  std::string MedioPago;
  std::string TitularPago;
  TDateTime FechaCadTarjetaPago = 0;

  // ---- owned objects, always present (an empty code means none) ----
  // Points back at this reservation.
  const std::unique_ptr<TSubcuenta> Subcuenta;
  const std::unique_ptr<TProcedenciaReserva> Procedencia;
  const std::unique_ptr<TTipoReserva> TipoReserva;
  const std::unique_ptr<TEstadoReserva> EstadoReserva;
  const std::unique_ptr<TVendedor> Vendedor;
  // The lines in order; new lines carry NUMERO_DETALLE_ -1.
  std::vector<std::unique_ptr<TDetalleReservaHotel>> Detalles;
  std::vector<std::unique_ptr<TVtoAnticipoCobro>> Depositos;
  // The reservation this one replaces (series and number), or none.
  std::unique_ptr<TReservaHotel> ReservaOrigen;
  const std::unique_ptr<TTarifaCorvana> Tarifa;
  const std::unique_ptr<TFormaPago> FormaPago;
  // The call's session data module; not owned. Gives the decimals of the
  // totals and the deposits' default collection concept (else the global
  // settings store does).
  ISesionDatos* DatosSesion = nullptr;

 private:
  // The columns both header readers take alike: key, holder, state and
  // origin (with their columns of the row), stay, notes and three flags.
  void LeerCabeceraComun(TDataSet& ds);
  // Moves the stored deposits of (40, serie, numero) under this
  // reservation's key; returns the rows moved.
  int MoverDepositos(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior);

  // The customer the base points at.
  std::unique_ptr<TCliente> cliente_;
};

// How log lines and messages name a booking: "0001/0000042" for series 1, number 42.
std::string TextoReserva(int serie, int numero);
std::string TextoReserva(const TReservaHotel& reserva);
