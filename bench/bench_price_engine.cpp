// The stay pricing of one reservation line (14 nights, one supplement, three
// offers on the rate: a percentage, a 3x2 that also takes the supplement and
// a Sunday amount) through TDetalleReservaHotel::CalcularPreciosDia, against
// the statements it runs executed bare through fbclient (isc_dsql_*) with
// the prices summed in plain code. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bare_fbclient.h"
#include "hotel/detallereservahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"

namespace {

// The stay priced: 2027-03-01 .. 2027-03-15.
TDateTime Llegada() { return EncodeDate(2027, 3, 1); }
TDateTime Salida() { return EncodeDate(2027, 3, 15); }

// Three room types and three boards priced every night of 2027 on rate PT,
// two supplements for DOB, and three offers on PT.
const char* const kData = R"SQL(
INSERT INTO REGIMEN (REGIMEN_, REGIMEN) VALUES ('SA', 'Solo alojamiento');
INSERT INTO REGIMEN (REGIMEN_, REGIMEN) VALUES ('AD', 'Alojamiento y desayuno');
INSERT INTO REGIMEN (REGIMEN_, REGIMEN) VALUES ('MP', 'Media pensión');
INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('CAMA', 'Cama supletoria');
INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('CUNA', 'Cuna');
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION) VALUES ('DOB', 'Doble');
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION) VALUES ('IND', 'Individual');
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION) VALUES ('SUI', 'Suite');
INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL) VALUES ('PT', 'Tarifa');
INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)
  WITH RECURSIVE D (DIA) AS (
    SELECT CAST('2027-01-01' AS DATE) FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-12-31' AS DATE))
  SELECT 'PT', T.TIPOHABITACION_, R.REGIMEN_, D.DIA, 80 FROM D CROSS JOIN TIPOHABITACION T CROSS JOIN REGIMEN R;
INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO)
  WITH RECURSIVE D (DIA) AS (
    SELECT CAST('2027-01-01' AS DATE) FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-12-31' AS DATE))
  SELECT 'PT', 'DOB', R.REGIMEN_, S.SUPLEMENTO_, D.DIA, 10 FROM D CROSS JOIN REGIMEN R CROSS JOIN SUPLEMENTO S;
INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, DTO_XY_Y,
    ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, APLICABLE_LUNES, APLICABLE_MARTES, APLICABLE_MIERCOLES,
    APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, APLICABLE_DOMINGO)
  VALUES (1, 'Diez', 'S', 10, 0, 0, 0, 0, 0, 0, 'S', 'S', 'S', 'S', 'S', 'S', 'S');
INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, DTO_XY_Y,
    ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, APLICABLE_LUNES, APLICABLE_MARTES, APLICABLE_MIERCOLES,
    APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, APLICABLE_DOMINGO)
  VALUES (2, '3x2', 'S', 0, 0, 3, 2, 3, 0, 0, 'S', 'S', 'S', 'S', 'S', 'S', 'S');
INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, DTO_XY_Y,
    ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, APLICABLE_LUNES, APLICABLE_MARTES, APLICABLE_MIERCOLES,
    APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, APLICABLE_DOMINGO)
  VALUES (3, 'Domingo', 'S', 0, 5, 0, 0, 7, 0, 0, 'N', 'N', 'N', 'N', 'N', 'N', 'S');
INSERT INTO OFERTAHOTEL_TIPOSHAB (OFERTAHOTEL_, TIPOHABITACION_) VALUES (1, 'DOB');
INSERT INTO OFERTAHOTEL_REGIMENES (OFERTAHOTEL_, REGIMEN_) VALUES (1, 'SA');
INSERT INTO OFERTAHOTEL_SUPLEMENTOS (OFERTAHOTEL_, SUPLEMENTO_) VALUES (2, 'CAMA');
INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('PT', 1);
INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('PT', 2);
INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('PT', 3);
)SQL";

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/price.fdb";
  Fixture() { bench::BuildHotelDatabase(path, kData); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double g_objectsNs = 0, g_bareNs = 0;
double g_objectsSum = -1, g_bareSum = -2;

void BM_CalcularPreciosDia(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  TReservaHotel reserva;
  reserva.Tarifa->SetCodigo("PT");
  reserva.Tarifa->Consultar(q);
  reserva.FECHAOUT = Salida();
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TDetalleReservaHotel linea;
    linea.Reserva = &reserva;
    linea.TipoHabitacion->SetCodigo("DOB");
    linea.Regimen->SetCodigo("SA");
    linea.Suplementos.push_back(std::make_unique<TSuplemento>());
    linea.Suplementos.back()->SetCodigo("CAMA");
    linea.Suplementos.back()->SetCantidad(1);
    linea.SetFechaIn(Llegada());
    linea.SetFechaOut(Salida());
    linea.CalcularDias();
    linea.CalcularPreciosDia(q, nullptr);
    double suma = 0;
    for (const auto& e : linea.PreciosDiaEstancia) suma += e->PRECIO;
    for (const auto& e : linea.PreciosDiaSuplemento) suma += e->CANTIDAD_DIA * e->PRECIO;
    g_objectsSum = suma;
    benchmark::DoNotOptimize(suma);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  g_objectsNs = totalNs / double(state.iterations());
  state.counters["sum"] = g_objectsSum;
  tr.Commit();
}
BENCHMARK(BM_CalcularPreciosDia)->Unit(benchmark::kMicrosecond);

// ---- the same statements through the bare client ----

const char* const kFechaBaja = "SELECT FECHA_BAJA\nFROM TARIFA_HOTEL\nWHERE TARIFAHOTEL_=:TARIFAHOTEL_";
const char* const kEstancia =
    "SELECT *\nFROM PRECIODIA_ESTANCIA P JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN R "
    "ON R.REGIMEN_=P.REGIMEN_\nWHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.DIA>=:FECHA_INI \nAND P.DIA<=:FECHA_FIN \n"
    "ORDER BY P.TIPOHABITACION_, P.REGIMEN_, P.DIA ASC";
const char* const kSuplemento =
    "SELECT *\nFROM PRECIODIA_SUPLEMENTO P JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN "
    "R ON R.REGIMEN_=P.REGIMEN_ JOIN SUPLEMENTO S ON S.SUPLEMENTO_=P.SUPLEMENTO_\nWHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ "
    "AND DIA>=:FECHA_INI \nAND DIA<=:FECHA_FIN \nORDER BY P.TIPOHABITACION_, P.REGIMEN_, P.SUPLEMENTO_, P.DIA ASC";
const char* const kListas[] = {
    "SELECT * FROM OFERTAHOTEL_TIPOSHAB OH JOIN TIPOHABITACION T ON T.TIPOHABITACION_=OH.TIPOHABITACION_ \n"
    "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_\nORDER BY OH.TIPOHABITACION_ ASC;",
    "SELECT * FROM OFERTAHOTEL_REGIMENES OH JOIN REGIMEN R ON R.REGIMEN_=OH.REGIMEN_ \n"
    "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_\nORDER BY OH.REGIMEN_ ASC;",
    "SELECT * FROM OFERTAHOTEL_CLIENTES OH JOIN CLIENTE C ON C.CLIENTE_=OH.CLIENTE_ \n"
    "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_\nORDER BY OH.CLIENTE_ ASC;",
    "SELECT * FROM OFERTAHOTEL_SUPLEMENTOS OH JOIN SUPLEMENTO S ON S.SUPLEMENTO_=OH.SUPLEMENTO_ \n"
    "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_\nORDER BY OH.SUPLEMENTO_ ASC;",
};

using bench::BareConnection;
using bench::BareStatement;

// The statements the engine runs for this stay: the withdrawal date, the
// stay and supplement day prices, and for each of the three offers its room
// types, boards and customers, then the supplements of each kept copy. The
// offers are applied in plain code as the rate's rows say they apply.
double BarePricing(isc_db_handle* db, isc_tr_handle* tr) {
  {
    BareStatement s(db, tr, kFechaBaja);
    s.SetText("TARIFAHOTEL_", "PT");
    s.Execute();
    while (s.Fetch()) benchmark::DoNotOptimize(s.TouchRow());
    s.Close();
  }
  const int noches = int(Salida().Val - Llegada().Val);
  double estancia[32] = {};
  double suplemento[32] = {};
  // Columns: TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_ (, SUPLEMENTO_), DIA,
  // PRECIO; the rows of one key come day by day. Keeps the DOB/SA (CAMA) ones.
  auto precios = [&](const char* sql, bool conSuplemento, double* destino) {
    BareStatement s(db, tr, sql);
    s.SetText("TARIFAHOTEL_", "PT");
    s.SetDate("FECHA_INI", Llegada());
    s.SetDate("FECHA_FIN", Salida());
    s.Execute();
    int i = 0;
    const int precio = conSuplemento ? 5 : 4;
    while (s.Fetch()) {
      benchmark::DoNotOptimize(s.TouchRow());
      if (s.Text(1) == "DOB" && s.Text(2) == "SA" && (!conSuplemento || s.Text(3) == "CAMA") && i < noches)
        destino[i++] = s.Double(precio);
    }
    s.Close();
  };
  precios(kEstancia, false, estancia);
  precios(kSuplemento, true, suplemento);
  for (int oferta = 1; oferta <= 3; ++oferta)
    for (const char* sql : kListas) {
      BareStatement s(db, tr, sql);
      s.SetInteger("OFERTAHOTEL_", oferta);
      s.Execute();
      while (s.Fetch()) benchmark::DoNotOptimize(s.TouchRow());
      s.Close();
    }
  // The Sunday amount sorts first (longest minimum stay) and takes the
  // Sundays; the 3x2 then takes the other 12 nights in groups of three (every
  // third free) and the first 12 supplement days (the first 4 free); the 10 %
  // finds no night left.
  double suma = 0;
  int k = 0;
  for (int i = 0; i < noches; ++i) {
    if (DayOfWeek(Llegada().Val + i) == 1) {
      suma += estancia[i] - 5;
    } else {
      suma += (++k % 3 == 0) ? 0 : estancia[i];
    }
    suma += i < 4 ? 0 : suplemento[i];
  }
  return suma;
}

void BM_BareFbclient(benchmark::State& state) {
  BareConnection c(Data().path);
  c.Start();
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const double suma = BarePricing(c.Db(), c.Tr());
    benchmark::DoNotOptimize(suma);
    g_bareSum = suma;
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  g_bareNs = totalNs / double(state.iterations());
  state.counters["sum"] = g_bareSum;
  c.Commit();
}
BENCHMARK(BM_BareFbclient)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  if (g_objectsNs > 0 && g_bareNs > 0) {
    std::printf("\nprice engine / bare fbclient: %.2f (%.1f us vs %.1f us per 14-night line)\n", g_objectsNs / g_bareNs,
                g_objectsNs / 1000, g_bareNs / 1000);
    if (g_objectsSum != g_bareSum)
      std::printf("warning: the two sides priced the stay differently (%.2f vs %.2f)\n", g_objectsSum, g_bareSum);
  }
  return 0;
}
