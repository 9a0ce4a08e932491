#include "hotel/preciodiatarifa.h"

#include <string>

#include "foundation/dbfields.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The code of the rate that holds a record. Records are written only through
// their rate, which sets the reference; a record without one has no row.
const std::string& CodigoTarifa(const TTarifaCorvana* tarifa) {
  if (!tarifa) throw Exception("Registro de día sin tarifa");
  return tarifa->TARIFAHOTEL_;
}

// Reads the room type's code from TIPOHABITACION_ (when present) and lets the
// room type read the rest of the joined row.
void ReadRoomType(TDataSet& ds, TTipoHabitacion& tipo, bool fullRow) {
  std::string codigo;
  if (ReadIfPresent(ds, "TIPOHABITACION_", codigo)) {
    tipo.SetCodigo(codigo);
    if (fullRow) tipo.CargarDeDataSet(ds);
  }
}

void ReadBoard(TDataSet& ds, TRegimen& regimen) {
  std::string codigo;
  if (ReadIfPresent(ds, "REGIMEN_", codigo)) {
    regimen.SetCodigo(codigo);
    regimen.CargarDeDataSet(ds);
  }
}

}  // namespace

// ---- day conditions ----

TCondicionesDiaTarifa::TCondicionesDiaTarifa() : tipoHabitacion_(std::make_unique<TTipoHabitacion>()) {}

TCondicionesDiaTarifa::~TCondicionesDiaTarifa() = default;

void TCondicionesDiaTarifa::Copiar(const TCondicionesDiaTarifa& origen) {
  tipoHabitacion_->Copiar(*origen.tipoHabitacion_);
  DIA = origen.DIA;
  ESTANCIA_MINIMA = origen.ESTANCIA_MINIMA;
  ESTANCIA_MIN_LLEGADA = origen.ESTANCIA_MIN_LLEGADA;
  ESTANCIA_MAXIMA = origen.ESTANCIA_MAXIMA;
  ANTELACION_RESERVA = origen.ANTELACION_RESERVA;
  TARIFA_CERRADA = origen.TARIFA_CERRADA;
  Modificado = origen.Modificado;
}

void TCondicionesDiaTarifa::CargarDeDataSet(TDataSet& ds) {
  ReadRoomType(ds, *tipoHabitacion_, false);
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "ESTANCIA_MINIMA", ESTANCIA_MINIMA);
  ReadIfPresent(ds, "ESTANCIA_MAXIMA", ESTANCIA_MAXIMA);
  ReadIfPresent(ds, "ANTELACION_RESERVA", ANTELACION_RESERVA);
  std::string cerrada;
  if (ReadIfPresent(ds, "TARIFA_CERRADA", cerrada)) TARIFA_CERRADA = cerrada.empty() ? '\0' : cerrada[0];
  ReadIfPresent(ds, "ESTANCIA_MIN_LLEGADA", ESTANCIA_MIN_LLEGADA);
  Modificado = false;
}

int TCondicionesDiaTarifa::Insertar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  SetSQL(
      sql,
      {"INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, TARIFA_CERRADA, ESTANCIA_MIN_LLEGADA)",
       "VALUES (:TARIFAHOTEL_, :TIPOHABITACION_, :DIA, :ESTANCIA_MINIMA, :ESTANCIA_MAXIMA, :ANTELACION_RESERVA, :TARIFA_CERRADA, :ESTANCIA_MIN_LLEGADA)"});
  sql.ParamByName("TARIFAHOTEL_").SetString(tarifa);
  sql.ParamByName("TIPOHABITACION_").SetString(tipoHabitacion_->TIPOHABITACION_);
  sql.ParamByName("DIA").SetDate(DIA);
  sql.ParamByName("ESTANCIA_MINIMA").SetInteger(ESTANCIA_MINIMA);
  sql.ParamByName("ESTANCIA_MAXIMA").SetInteger(ESTANCIA_MAXIMA);
  sql.ParamByName("ANTELACION_RESERVA").SetInteger(ANTELACION_RESERVA);
  // A condition read from NULL holds character 0: it goes back as NULL.
  if (TARIFA_CERRADA == '\0') sql.ParamByName("TARIFA_CERRADA").Clear();
  else sql.ParamByName("TARIFA_CERRADA").SetString(std::string(1, TARIFA_CERRADA));
  sql.ParamByName("ESTANCIA_MIN_LLEGADA").SetInteger(ESTANCIA_MIN_LLEGADA);
  const int filas = ExecSQL(sql);
  Modificado = false;
  return filas;
}

int TCondicionesDiaTarifa::Eliminar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  return ExecSQL(
      sql,
      {"DELETE FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND TIPOHABITACION_=:TIPOHABITACION_ AND DIA=:DIA"},
      {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_}, {"DIA", SqlDate{DIA}}});
}

// ---- stay day prices ----

TPrecioDiaEstancia::TPrecioDiaEstancia()
    : regimen_(std::make_unique<TRegimen>()), tipoHabitacion_(std::make_unique<TTipoHabitacion>()) {}

TPrecioDiaEstancia::~TPrecioDiaEstancia() = default;

void TPrecioDiaEstancia::Copiar(const TPrecioDiaEstancia& origen) {
  regimen_->Copiar(*origen.regimen_);
  tipoHabitacion_->Copiar(*origen.tipoHabitacion_);
  DIA = origen.DIA;
  PRECIO = origen.PRECIO;
  Modificado = origen.Modificado;
}

void TPrecioDiaEstancia::CargarDeDataSet(TDataSet& ds) {
  ReadRoomType(ds, *tipoHabitacion_, true);
  ReadBoard(ds, *regimen_);
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "PRECIO", PRECIO);
  Modificado = false;
}

int TPrecioDiaEstancia::Insertar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  const int filas = ExecSQL(sql,
                            {"INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)",
                             "VALUES (:TARIFAHOTEL_, :TIPOHABITACION_, :REGIMEN_, :DIA, :PRECIO)"},
                            {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_},
                             {"REGIMEN_", regimen_->REGIMEN_}, {"DIA", SqlDate{DIA}}, {"PRECIO", PRECIO}});
  Modificado = false;
  return filas;
}

int TPrecioDiaEstancia::Eliminar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  return ExecSQL(
      sql,
      {"DELETE FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND TIPOHABITACION_=:TIPOHABITACION_ AND REGIMEN_=:REGIMEN_ AND DIA=:DIA"},
      {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_},
       {"REGIMEN_", regimen_->REGIMEN_}, {"DIA", SqlDate{DIA}}});
}

// ---- supplement day prices ----

TPrecioDiaSuplemento::TPrecioDiaSuplemento()
    : regimen_(std::make_unique<TRegimen>()),
      tipoHabitacion_(std::make_unique<TTipoHabitacion>()),
      suplemento_(std::make_unique<TSuplemento>()) {}

TPrecioDiaSuplemento::~TPrecioDiaSuplemento() = default;

void TPrecioDiaSuplemento::Copiar(const TPrecioDiaSuplemento& origen) {
  regimen_->Copiar(*origen.regimen_);
  tipoHabitacion_->Copiar(*origen.tipoHabitacion_);
  suplemento_->Copiar(*origen.suplemento_);
  DIA = origen.DIA;
  PRECIO = origen.PRECIO;
  Modificado = origen.Modificado;
}

void TPrecioDiaSuplemento::CargarDeDataSet(TDataSet& ds) {
  ReadRoomType(ds, *tipoHabitacion_, true);
  ReadBoard(ds, *regimen_);
  std::string codigo;
  if (ReadIfPresent(ds, "SUPLEMENTO_", codigo)) {
    suplemento_->SetCodigo(codigo);
    suplemento_->CargarDeDataSet(ds);
  }
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "PRECIO", PRECIO);
  Modificado = false;
}

int TPrecioDiaSuplemento::Insertar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  const int filas =
      ExecSQL(sql,
              {"INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO)",
               "VALUES (:TARIFAHOTEL_, :TIPOHABITACION_, :REGIMEN_, :SUPLEMENTO_, :DIA, :PRECIO)"},
              {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_},
               {"REGIMEN_", regimen_->REGIMEN_}, {"SUPLEMENTO_", suplemento_->SUPLEMENTO_}, {"DIA", SqlDate{DIA}},
               {"PRECIO", PRECIO}});
  Modificado = false;
  return filas;
}

int TPrecioDiaSuplemento::Eliminar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  return ExecSQL(
      sql,
      {"DELETE FROM PRECIODIA_SUPLEMENTO WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND TIPOHABITACION_=:TIPOHABITACION_ AND REGIMEN_=:REGIMEN_ AND SUPLEMENTO_=:SUPLEMENTO_ AND DIA=:DIA"},
      {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_},
       {"REGIMEN_", regimen_->REGIMEN_}, {"SUPLEMENTO_", suplemento_->SUPLEMENTO_}, {"DIA", SqlDate{DIA}}});
}
