#pragma once
// A rate as the price of a stay reads it, kept in memory among what is kept
// of its database (hotel/datosguardados.h, under its change counter): the
// rate's row with its barred sellers and its offers as TTarifaCorvana::
// Consultar leaves them, each offer with its four lists, the rate's day
// conditions and its stay and supplement day prices from the first kept
// night on. TTarifaCorvana's loaders answer from it when their rate's
// LeerGuardado is set; the VAT types and the stay VAT setting are kept beside
// it.
//
// Ownership and lifetime: made once per rate and value of the counter, then
// shared read-only by the calls that read that value. Threads: any, once
// made.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TConfigAlmacen;
class TIBQuery;
class TIva;
class TTarifaCorvana;
class TCondicionesDiaTarifa;

class TTarifaGuardada {
 public:
  // A day price as the price of a stay reads it: the codes of its type, board
  // (and supplement) as the row holds them, its day and its price. Rows of a
  // type, board or supplement that does not exist are not kept, as the
  // loaders' joins leave them out.
  struct Precio {
    std::string tipo, regimen, suplemento;
    TDateTime dia = 0;
    double precio = 0;
  };

  TTarifaGuardada();
  ~TTarifaGuardada();
  TTarifaGuardada(const TTarifaGuardada&) = delete;
  TTarifaGuardada& operator=(const TTarifaGuardada&) = delete;

  // Reads the rate of that code from the night `desde` (a whole day) on;
  // false when the code has no row.
  bool Cargar(TIBQuery& q, const std::string& codigo, int desde);

  // Whether Cargar found the rate.
  bool Existe() const { return existe_; }
  // The first night whose conditions and prices are kept.
  int Desde() const { return desde_; }
  // The rate as Consultar leaves it, its offers with their four lists.
  const TTarifaCorvana& Tarifa() const { return *tarifa_; }
  // In the order the loaders read them: conditions by type and day, prices
  // by type, board (supplement) and day.
  const std::vector<std::unique_ptr<TCondicionesDiaTarifa>>& Condiciones() const { return condiciones_; }
  const std::vector<Precio>& PreciosEstancia() const { return estancia_; }
  const std::vector<Precio>& PreciosSuplemento() const { return suplementos_; }

 private:
  bool existe_ = false;
  int desde_ = 0;
  std::unique_ptr<TTarifaCorvana> tarifa_;
  std::vector<std::unique_ptr<TCondicionesDiaTarifa>> condiciones_;
  std::vector<Precio> estancia_, suplementos_;
};

// The kept rate whose code equals `codigo` as the database compares codes
// (trailing blanks aside), when q's database keeps what it reads (see
// DatosGuardados) and such a rate exists; null otherwise.
std::shared_ptr<const TTarifaGuardada> TarifaGuardada(TIBQuery& q, const std::string& codigo);

// TIva::Consultar of `iva`'s code (rows found, 0 or 1), from the VAT types
// kept of q's database when it keeps them, else read with q.
int ConsultarIvaGuardado(TIBQuery& q, TIva& iva);

// The stay VAT code of the settings store `config` (GetIVAEstancia; 10
// without a store). When the store reads q's database and that database
// keeps what it reads, the setting is read once per value of the change
// counter, which every write to CONFIG moves, from whatever program: the
// calls in between run no statement for it. Otherwise it is read from the
// store every time.
int CodigoIvaEstanciaGuardado(TIBQuery& q, TConfigAlmacen* config);

// Whether the booking site assigns rooms (GetAsignarHabReservasHotelWeb of
// the store `config`), kept and read as CodigoIvaEstanciaGuardado keeps and
// reads the stay VAT code.
bool AsignarHabReservasWebGuardado(TIBQuery& q, TConfigAlmacen& config);
