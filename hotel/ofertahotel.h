#pragma once
// Hotel offers: a percentage off, an amount off or an X-for-Y deal on nights,
// carried by rates and recorded on every applied day price of a reservation
// line. The offer only holds its conditions and lowers one day price; the
// reservation line decides which offers fit its days.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TSuplemento;
class TCliente;
class TRegimen;
class TTipoHabitacion;
class TTarifaCorvana;
class TPrecioDiaEstanciaDetalle;
class TPrecioDiaSuplementoDetalle;

class TOfertaHotel : public TMaestroCodigo<TOfertaHotel, int32_t> {
 public:
  TOfertaHotel();
  ~TOfertaHotel() override;

  int32_t OFERTAHOTEL_ = 0;         // id, the key
  std::string OFERTAHOTEL;          // name
  TDateTime FECHAVIGENCIA_INI = 0;  // first day that may take the offer; below 1: no bound
  TDateTime FECHAVIGENCIA_FIN = 0;  // last day that may take the offer; below 1: no bound
  bool APLICABLE_ESTANCIA = true;   // lowers the stay (room) day prices
  double DTO_PORCENTAJE = 0;        // percentage off
  double DTO_IMPORTE = 0;           // amount off, when the percentage is 0
  int32_t DTO_XY_X = 0;             // nights in one group of an X-for-Y deal
  int32_t DTO_XY_Y = 0;             // nights charged per group; the deal holds when X and Y are not 0
  int32_t ESTANCIA_MINIMA = 0;      // fewest nights of the line; 0 none
  int32_t ESTANCIA_MAXIMA = 0;      // most nights of the line; 0 none
  int32_t ANTELACION_RESERVA = 0;   // fewest whole days between booking and arrival; 0 none
  bool APLICABLE_LUNES = true;
  bool APLICABLE_MARTES = true;
  bool APLICABLE_MIERCOLES = true;
  bool APLICABLE_JUEVES = true;
  bool APLICABLE_VIERNES = true;
  bool APLICABLE_SABADO = true;
  bool APLICABLE_DOMINGO = true;
  std::string OBS_OFERTAHOTEL;  // notes
  // The rate that holds this offer; not owned, not copied.
  TTarifaCorvana* Tarifa = nullptr;

  // Owned lists. Empty room-type, board and customer lists mean "any"; an
  // empty supplement list means the offer never lowers supplement prices.
  std::vector<std::unique_ptr<TSuplemento>> Suplementos;
  std::vector<std::unique_ptr<TTipoHabitacion>> TiposHabitacion;
  std::vector<std::unique_ptr<TRegimen>> Regimenes;
  std::vector<std::unique_ptr<TCliente>> Clientes;
  // Set by whoever read all four lists for the offer as it is stored (a kept
  // rate, hotel/tarifaguardada.h); the price of a stay then reads them no
  // more. Copiar copies it; emptying a list clears it.
  bool ListasCargadas = false;

  // Every field but the owning rate back to its default; the four lists emptied.
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Copies the present columns of the row (not the lists). 1, or 0 when
  // reading raised an error (silently; fields read so far stay).
  int CargarFila(TDataSet& ds);
  // Insert / update the OFERTA_HOTEL row, then rewrite the four link tables.
  int Insertar(TIBSQL& sql) override;
  // Reads the offer and its four lists; 0 (object unchanged) when missing.
  int Consultar(TIBQuery& query) override;
  // Eliminar (the base's) deletes the OFERTA_HOTEL row; the database takes
  // its links along.
  int Actualizar(TIBSQL& sql) override;

  void SetNombre(const std::string& nombre) { OFERTAHOTEL = nombre; }

  // Copies every field but the owning rate and appends deep copies of the
  // source's four lists (the lists are not emptied first).
  void Copiar(const TOfertaHotel& origen);

  // Each replaces one list from the database; returns the rows read.
  int CargarSuplementos(TIBQuery& query);
  int CargarTiposHabitacion(TIBQuery& query);
  int CargarRegimenes(TIBQuery& query);
  int CargarClientes(TIBQuery& query);
  // Index of the first item whose code equals the given one exactly, or -1.
  int BuscarSuplemento(const std::string& codigo) const;
  int BuscarTipoHabitacion(const std::string& codigo) const;
  int BuscarRegimen(const std::string& codigo) const;
  int BuscarCliente(int32_t codigo) const;
  void LimpiarSuplementos();
  void LimpiarTiposHabitacion();
  void LimpiarRegimenes();
  void LimpiarClientes();
  void EliminarSuplementos(TIBSQL& sql);
  void EliminarTiposHabitacion(TIBSQL& sql);
  void EliminarRegimenes(TIBSQL& sql);
  void EliminarClientes(TIBSQL& sql);
  void InsertarSuplementos(TIBSQL& sql);
  void InsertarTiposHabitacion(TIBSQL& sql);
  void InsertarRegimenes(TIBSQL& sql);
  void InsertarClientes(TIBSQL& sql);

  // The weekday flag of a day numbered as DayOfWeek does (1 Sunday, 2
  // Monday ... 7 Saturday); false outside 1..7.
  bool AplicableDiaSemana(int diaSemana) const;

  // Lowers one applied day price by this offer and records a copy of the
  // offer on it: the stay price when the offer applies to stays and one is
  // given, otherwise the supplement price when one is given and the offer
  // lists supplements. The percentage wins over the amount; with both 0
  // nothing changes. The price is not bounded below.
  void AplicarDescuento(TPrecioDiaEstanciaDetalle* precioEstancia, TPrecioDiaSuplementoDetalle* precioSuplemento);

 private:
  // Insertar (alta) or Actualizar, with the four lists.
  int Guardar(TIBSQL& sql, bool alta);
  void GuardarListas(TIBSQL& sql);
};
