#pragma once
// The hotel rate: one TARIFA_HOTEL row with the lists that hang from it (day
// prices of stays and supplements, day conditions, barred sellers, offers)
// and the board the channel manager sells it with; and the list of rates.
//
// Day-keyed look-ups match a day by exact equality of the date-time value (the
// database holds whole dates, so a day with a time of day matches nothing) and
// codes by exact, case-sensitive equality. A price of 0 means "no price".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TPrecioDiaEstancia;
class TPrecioDiaSuplemento;
class TCondicionesDiaTarifa;
class TVendedor;
class TOfertaHotel;
class TRegimen;
class TTipoHabitacion;
class TTarifaGuardada;

class TTarifaCorvana : public TMaestroCodigo<TTarifaCorvana> {
 public:
  TTarifaCorvana();
  ~TTarifaCorvana() override;

  std::string TARIFAHOTEL_;  // code, the key
  std::string TARIFAHOTEL;   // name
  bool REEMBOLSABLE = false;
  bool VISIBLE_WEB = false;  // offered on the booking site
  std::string OBS_TARIFAHOTEL;
  TDateTime FECHA_ALTA = 0;  // 0: not yet set (saving sets it to now)
  TDateTime FECHA_BAJA = 0;  // withdrawal date; 0 none (stored NULL)
  double IMPORTE_DEPOSITO = 0;
  double PORCENTAJE_DEPOSITO = 0;
  int32_t CCAR_DEPOSITO_ = 0;  // collection concept of the deposit; 0 or less none
  int32_t PLAZO_CANCELACION = 0;
  double IMPORTE_CANCELACION = 0;
  double PORCENTAJE_CANCELACION = 0;
  std::string ID_CHANNELMANAGER;           // the rate's id at the channel manager
  int32_t IDREST_CHANNEL = 0;              // restriction plan at the channel manager
  std::string Descripcion_ChannelManager;  // name at the channel manager
  std::string DESC_REST_CHANNELMANAGER;    // restriction plan's name at the channel manager

  // Owned lists; every item points back to this rate. Day prices and
  // conditions are filled only by the loaders below (or by callers).
  std::vector<std::unique_ptr<TPrecioDiaSuplemento>> PreciosDiaSuplemento;
  std::vector<std::unique_ptr<TPrecioDiaEstancia>> PreciosDiaEstancia;
  std::vector<std::unique_ptr<TCondicionesDiaTarifa>> CondicionesDia;
  std::vector<std::unique_ptr<TVendedor>> Vendedores;  // sellers barred from the rate
  std::vector<std::unique_ptr<TOfertaHotel>> Ofertas;

  // The board the channel manager sells the rate with (owned).
  TRegimen& RegimenChannel() const { return *regimenChannel_; }

  // For calls that only read: Consultar, CargarCondicionesDiaIntervalo (so
  // EsAplicable) and CargarPreciosDia take the rate as kept of the database (hotel/tarifaguardada.h) when it is kept
  // and covers the days asked, with no statement: the same rows, the offers
  // with their four lists already read, and the day prices carrying only the
  // codes of their room type, board and supplement (what the price of a stay
  // reads). Not copied.
  bool LeerGuardado = false;

  void Limpiar() override;
  // Reads TARIFAHOTEL_ (required) and every other column the row has; a
  // joined REGIMEN row fills the channel board. The lists are not touched.
  void CargarDeDataSet(TDataSet& ds) override;
  // Save the header, then the lists: zero-priced day rows of the rate are
  // deleted, modified day prices and conditions rewritten, sellers and offers
  // replaced by exactly the ones held. Returns the header's rows affected.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  // The rate row (with its channel board), its sellers and its offers; 0 and
  // the object unchanged when the code has no row. Day prices and conditions
  // are neither read nor emptied.
  int Consultar(TIBQuery& query) override;
  // Eliminar (the base's) deletes the TARIFA_HOTEL row; the database takes
  // the rate's lists along.

  // Makes this rate an independent deep copy of `origen` (flags untouched).
  void Copiar(const TTarifaCorvana& origen);
  void SetFechaAlta(TDateTime v) { FECHA_ALTA = v; }
  void SetFechaBaja(TDateTime v) { FECHA_BAJA = v; }
  // True when FECHA_BAJA's whole-day part is above 0.
  bool TieneFechaBaja() const;

  int CargarVendedores(TIBQuery& query);
  int CargarOfertas(TIBQuery& query);
  // Index of the first offer with that id, -1 when none.
  int BuscarOferta(int32_t id) const;
  void LimpiarVendedores();
  void LimpiarOfertas();
  void LimpiarCondicionesDia();
  void LimpiarPreciosDia();

  // How the loaders below learn the withdrawal date they check: read again
  // first (a rate object kept a while), or as the object holds it (its row
  // read by Consultar in the same call, passed along).
  enum class FechaBaja { Releer, ComoSeLeyo };

  // Adds the stay and supplement day prices of [inicio, fin] (fin 0: open),
  // of one board when given, that are not held yet; returns the rows read.
  // With `comprobar` set, a rate withdrawn on or before `fin` raises an
  // Exception and loads nothing.
  int CargarPreciosDia(TIBQuery& query, TDateTime inicio, TDateTime fin, const TRegimen* regimen, bool comprobar,
                       FechaBaja fechaBaja = FechaBaja::Releer);
  // Replaces the conditions by every condition of the rate.
  int CargarCondicionesDia(TIBQuery& query);
  // Adds the conditions of [inicio, fin] not held yet. With `comprobar` set,
  // a rate withdrawn on or before `fin` gets a warning and 0, nothing loaded.
  int CargarCondicionesDiaIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin, bool comprobar,
                                    FechaBaja fechaBaja = FechaBaja::Releer);
  // Whether the rate may sell `noches` nights of the room type arriving on
  // `llegada` and leaving on `salida`, booked on `fechaReserva`: not
  // withdrawn, and the arrival day's advance, maximum and minimum stay limits
  // and no closed night in [llegada, salida).
  bool EsAplicable(TIBQuery& query, TDateTime fechaReserva, TDateTime llegada, TDateTime salida, int noches,
                   const TTipoHabitacion& tipoHabitacion, FechaBaja fechaBaja = FechaBaja::Releer);

  // Look-ups in the loaded lists: the price, 0 when none.
  double GetPrecioDiaEstancia(TDateTime dia, const std::string& tipoHabitacion, const std::string& regimen) const;
  double GetPrecioDiaSuplemento(TDateTime dia, const std::string& tipoHabitacion, const std::string& regimen,
                                const std::string& suplemento) const;
  // The same keys, as an index in their list, -1 when none.
  int BuscarPrecioDiaEstancia(TDateTime dia, const std::string& tipoHabitacion, const std::string& regimen) const;
  int BuscarPrecioDiaSuplemento(TDateTime dia, const std::string& tipoHabitacion, const std::string& regimen,
                                const std::string& suplemento) const;
  int BuscarCondicionDia(TDateTime dia, const std::string& tipoHabitacion) const;
  // The stored price, bypassing the lists; 0 when there is no row.
  double ConsultarPrecioDiaEstancia(TIBQuery& query, TDateTime dia, const std::string& tipoHabitacion,
                                    const std::string& regimen);
  double ConsultarPrecioDiaSuplemento(TIBQuery& query, TDateTime dia, const std::string& tipoHabitacion,
                                      const std::string& regimen, const std::string& suplemento);

 private:
  int Guardar(TIBSQL& sql, bool nuevo);
  void GuardarListas(TIBSQL& sql);
  // Re-reads FECHA_BAJA from the database (the query is left open).
  void RefrescarFechaBaja(TIBQuery& query);
  std::string MensajeNoAplicable() const;
  // The kept rate of this code when LeerGuardado is set and it is kept.
  const TTarifaGuardada* Guardada(TIBQuery& query);
  void ConsultarGuardada(const TTarifaGuardada& guardada);
  // The loaders' work from the kept rate; the rows in the interval.
  int CargarCondicionesGuardadas(const TTarifaGuardada& guardada, TDateTime inicio, TDateTime fin);
  int CargarPreciosGuardados(const TTarifaGuardada& guardada, TDateTime inicio, TDateTime fin, const TRegimen* regimen);

  std::unique_ptr<TRegimen> regimenChannel_;
  std::shared_ptr<const TTarifaGuardada> guardada_;
};

class TConjuntoTarifasCorvana : public TConjuntoLista<TTarifaCorvana> {
 public:
  // Every rate, in code order, with its channel board; returns the row count.
  int Cargar(TIBQuery& query) override;
  // The rates offered on the booking site that are not withdrawn by today.
  virtual int CargarWeb(TIBQuery& query);

 private:
  int CargarSQL(TIBQuery& query, bool soloWeb);
};
