// Saves of new bookings running at the same time, each on its own pooled
// attachment, the way the booking site saves one: the booking write lock,
// the free-unit check, the room, the prices and totals, the insertion, the
// commit. Twenty saves compete for the last three double rooms over
// overlapping stays; exactly three are stored, each in a room of its own, the
// others fail cleanly with nothing written, and the series counter follows
// the numbers taken.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/serie.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "pool_fixture.h"

namespace {

using std::chrono::milliseconds;

// How one save ended.
struct Resultado {
  enum Fin { Guardada, SinHabitacion, BloqueoOcupado, OtroError } fin = OtroError;
  int32_t numero = 0;
  std::string habitacion;
  std::string error;
};

// Raised by the save when the check finds no free unit or no free room.
struct ESinHabitacion : Exception {
  using Exception::Exception;
};

// Room 104 (DOB) is taken by a stored booking for the whole of 5-20 April
// 2027, so DOB has three free rooms there: 101, 102 and 103.
class ReservationConcurrencyTest : public PoolDbTest {
 protected:
  ReservationConcurrencyTest() {
    Exec({"INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, "
          "ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN) VALUES (40, 1, 900, '2027-01-10', '2027-04-05', '2027-04-20', "
          "'Ocupa la 104', 'N', 'N', 'N', 'N')",
          "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
          "HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES (40, 1, 900, 0, 'DOB', '104', "
          "'AD', '2027-04-05', '2027-04-20', 'N')"});
  }

  // One booking-site save of a DOB stay [llegada, salida) of April 2027 on
  // its own lease. Everything it wrote is rolled back when it fails.
  Resultado Guardar(int llegada, int salida, const std::string& titular, milliseconds espera,
                    std::barrier<>* salida_junta = nullptr) {
    Resultado res;
    try {
      Llamada c(pool);
      TReservaHotel r;
      r.GetSerie()->SetSerie(1);
      r.SetTitular(titular);
      r.SetFecha(EncodeDate(2027, 1, 20));
      r.Procedencia->SetCodigo("WEB");
      r.EstadoReserva->SetCodigo("CONF");
      r.Tarifa->SetCodigo("STD");
      r.Tarifa->Consultar(c.q);
      r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      TDetalleReservaHotel& l = *r.Detalles.back();
      l.Reserva = &r;
      l.TipoHabitacion->SetCodigo("DOB");
      l.Regimen->SetCodigo("AD");
      l.SetFechaIn(EncodeDate(2027, 4, llegada));
      l.SetFechaOut(EncodeDate(2027, 4, salida));
      l.SetNumAdultos(2);
      if (salida_junta) salida_junta->arrive_and_wait();

      BloquearReserva(c.sql, {"DOB"}, 1, espera);
      TConjuntoHabitaciones libres;
      if (libres.BuscarHabitacionesLibres(c.q, l.TipoHabitacion.get(), l.FECHAIN_DETALLE, l.FECHAOUT_DETALLE, &l, false,
                                          false) < 1)
        throw ESinHabitacion("No quedan habitaciones Doble libres para esas fechas.");
      l.AsignarHabitacion(c.q);
      if (l.Habitacion->HABITACION_.empty())
        throw ESinHabitacion("No queda ninguna habitación Doble libre para esas fechas.");
      l.CalcularDias();
      l.CalcularPreciosDia(c.q, nullptr);
      r.CalcularFechas();
      r.CalcularTotales(c.q);
      if (r.Insertar(c.sql) != 1) throw Exception("La reserva no se ha insertado.");
      c.Commit();
      res.fin = Resultado::Guardada;
      res.numero = r.GetNumero();
      res.habitacion = l.Habitacion->HABITACION_;
    } catch (const ESinHabitacion& e) {
      res.fin = Resultado::SinHabitacion;
      res.error = e.what();
    } catch (const EBloqueoReservas& e) {
      res.fin = Resultado::BloqueoOcupado;
      res.error = e.what();
    } catch (const std::exception& e) {
      res.error = e.what();
    }
    return res;
  }

  // What every save may change: reservations, lines, their day prices, the
  // deposits' due dates, and the series counter.
  std::map<std::string, std::string> Recuento() {
    std::map<std::string, std::string> r;
    for (const char* t : {"RESERVA_HOTEL", "DETALLERESERVA_HOTEL", "DETALLERESERVA_PRECIODIAEST", "VENCIMIENTO"})
      r[t] = Escalar(std::string("SELECT COUNT(*) FROM ") + t);
    r["counter"] = Escalar("SELECT SIGRESERVAHOTEL FROM SERIE WHERE SERIE_=1");
    return r;
  }

  // Pairs of lines of bookings not cancelled that hold one room on a common
  // night.
  std::multiset<std::string> HabitacionesDobles() {
    return Consulta(
        "SELECT A.HABITACION_ || ' ' || A.RESERVAHOTEL_ || '/' || B.RESERVAHOTEL_ FROM DETALLERESERVA_HOTEL A "
        "JOIN RESERVA_HOTEL RA ON RA.TIPO_=A.TIPO_ AND RA.SERIE_=A.SERIE_ AND RA.RESERVAHOTEL_=A.RESERVAHOTEL_ "
        "JOIN DETALLERESERVA_HOTEL B ON B.HABITACION_=A.HABITACION_ AND B.FECHAIN_DETALLE<A.FECHAOUT_DETALLE AND "
        "B.FECHAOUT_DETALLE>A.FECHAIN_DETALLE AND NOT (B.TIPO_=A.TIPO_ AND B.SERIE_=A.SERIE_ AND "
        "B.RESERVAHOTEL_=A.RESERVAHOTEL_ AND B.NUMERO_DETALLE_=A.NUMERO_DETALLE_) "
        "JOIN RESERVA_HOTEL RB ON RB.TIPO_=B.TIPO_ AND RB.SERIE_=B.SERIE_ AND RB.RESERVAHOTEL_=B.RESERVAHOTEL_ "
        "WHERE COALESCE(RA.ANULADA, 'N')<>'S' AND COALESCE(RB.ANULADA, 'N')<>'S'");
  }
};

TEST_F(ReservationConcurrencyTest, TwentySavesForTheLastThreeRoomsStoreExactlyThree) {
  constexpr int kSaves = 20;
  const auto antes = Recuento();
  const int32_t primerNumero = std::stoi(antes.at("counter"));

  // Stays of 10/11/12 to 14/15 April: every two share the nights of the
  // 12th and 13th.
  std::vector<Resultado> resultados(kSaves);
  std::barrier<> salida(kSaves);
  {
    std::vector<std::thread> hilos;
    for (int i = 0; i < kSaves; ++i)
      hilos.emplace_back([&, i] {
        resultados[size_t(i)] =
            Guardar(10 + i % 3, 14 + i % 2, "Cliente " + std::to_string(i), kEsperaBloqueoReservas, &salida);
      });
    for (auto& h : hilos) h.join();
  }

  std::set<int32_t> numeros;
  std::set<std::string> habitaciones;
  int fallidas = 0;
  for (int i = 0; i < kSaves; ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    const Resultado& r = resultados[size_t(i)];
    switch (r.fin) {
      case Resultado::Guardada:
        numeros.insert(r.numero);
        habitaciones.insert(r.habitacion);
        break;
      case Resultado::SinHabitacion:
      case Resultado::BloqueoOcupado:
        EXPECT_FALSE(r.error.empty());
        ++fallidas;
        break;
      case Resultado::OtroError: ADD_FAILURE() << "the save failed with an unexpected error: " << r.error; break;
    }
  }
  EXPECT_EQ(numeros, (std::set<int32_t>{primerNumero, primerNumero + 1, primerNumero + 2}));
  EXPECT_EQ(habitaciones, (std::set<std::string>{"101", "102", "103"}));
  EXPECT_EQ(fallidas, kSaves - 3);

  // Stored: three one-line bookings with their nights, no deposit, the
  // counter after the last number; nothing of the failed saves.
  std::set<std::string> guardadas;
  for (int32_t n : numeros) guardadas.insert(std::to_string(n));
  const auto filas = Consulta("SELECT R.RESERVAHOTEL_ FROM RESERVA_HOTEL R WHERE R.TIPO_=40 AND R.SERIE_=1 AND "
                              "R.RESERVAHOTEL_ NOT IN (900, 1001, 1002, 1003)");
  EXPECT_EQ(std::set<std::string>(filas.begin(), filas.end()), guardadas);
  const auto despues = Recuento();
  int noches = 0;
  for (const std::string& n : Consulta("SELECT FECHAOUT_DETALLE - FECHAIN_DETALLE FROM DETALLERESERVA_HOTEL "
                                       "WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_ NOT IN (900, 1001, 1002, 1003)"))
    noches += std::stoi(n);
  EXPECT_EQ(std::stoi(despues.at("RESERVA_HOTEL")), std::stoi(antes.at("RESERVA_HOTEL")) + 3);
  EXPECT_EQ(std::stoi(despues.at("DETALLERESERVA_HOTEL")), std::stoi(antes.at("DETALLERESERVA_HOTEL")) + 3);
  EXPECT_EQ(std::stoi(despues.at("DETALLERESERVA_PRECIODIAEST")),
            std::stoi(antes.at("DETALLERESERVA_PRECIODIAEST")) + noches);
  EXPECT_EQ(despues.at("VENCIMIENTO"), antes.at("VENCIMIENTO"));
  EXPECT_EQ(std::stoi(despues.at("counter")), primerNumero + 3);
  EXPECT_EQ(HabitacionesDobles(), std::multiset<std::string>{});
}

// A save that cannot take the booking write lock in time reports it and
// writes nothing; once the lock is free the same save goes through.
TEST_F(ReservationConcurrencyTest, ASaveThatCannotLockInTimeFailsAndWritesNothing) {
  const auto antes = Recuento();
  {
    Llamada otra(pool);
    BloquearReserva(otra.sql, {"DOB"}, 0);
    const Resultado r = Guardar(10, 12, "Espera", milliseconds(150));
    EXPECT_EQ(r.fin, Resultado::BloqueoOcupado) << r.error;
    EXPECT_EQ(Recuento(), antes);
  }
  const Resultado r = Guardar(10, 12, "Espera", milliseconds(150));
  EXPECT_EQ(r.fin, Resultado::Guardada) << r.error;
  EXPECT_EQ(std::stoi(Recuento().at("RESERVA_HOTEL")), std::stoi(antes.at("RESERVA_HOTEL")) + 1);
}

}  // namespace
