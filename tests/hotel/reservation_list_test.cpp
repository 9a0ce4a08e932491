// Lists of reservations: the period list (which reservations and which of
// their lines touch a period, guests per line, the summary header), the
// customer's list and the list of every reservation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/huesped.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "support/seeded_db_test.h"

namespace {

// The seed's reservations of series 1 in March 2027 (1001: lines 0 and 1,
// 1002 cancelled, 1003: line 0), all given the state CONF.
class ReservationListTest : public SeededDbTest {
 protected:
  ReservationListTest() { db.Exec("UPDATE RESERVA_HOTEL SET ESTADORESERVA_='CONF'"); }

  void Reserva(int numero, const std::string& entrada, const std::string& salida) {
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHAIN, FECHAOUT, TITULAR, ANULADA, "
            "ESTADORESERVA_) VALUES (40, 1, " +
            std::to_string(numero) + ", '" + entrada + "', '" + salida + "', 'Prueba', 'N', 'CONF')");
  }
  void Linea(int numero, int linea, const std::string& entrada, const std::string& salida) {
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, " +
            std::to_string(numero) + ", " + std::to_string(linea) + ", 'DOB', 'AD', '" + entrada + "', '" + salida +
            "')");
  }
  void Huesped(int codigo, const std::string& nombre, const std::string& apellido, int numero, int linea) {
    db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (" + std::to_string(codigo) + ", '" +
            nombre + "', '" + apellido + "', 'Z')");
    db.Exec("INSERT INTO DETALLERESERVA_HUESPED (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, HUESPED_) "
            "VALUES (40, 1, " +
            std::to_string(numero) + ", " + std::to_string(linea) + ", " + std::to_string(codigo) + ")");
  }
  static std::vector<int> Numeros(const TConjuntoReservasHotel& lista) {
    std::vector<int> v;
    for (const auto& r : lista.Reservas) v.push_back(r->GetNumero());
    return v;
  }
  static std::vector<int> Lineas(const TReservaHotel& r) {
    std::vector<int> v;
    for (const auto& l : r.Detalles) v.push_back(l->NUMERO_DETALLE_);
    return v;
  }
};

// A reservation from the 10th to the 15th of April, one line of the same
// stay: listed when its stay contains the first day or begins within the
// period (both ends included), not when it leaves on the first day.
TEST_F(ReservationListTest, PeriodBoundaries) {
  Reserva(2001, "2027-04-10", "2027-04-15");
  Linea(2001, 0, "2027-04-10", "2027-04-15");
  struct Caso {
    int desde, hasta;
    bool listada;
  };
  for (const Caso& c : {Caso{12, 20, true}, Caso{15, 20, false}, Caso{1, 10, true}, Caso{1, 9, false},
                        Caso{10, 10, true}, Caso{14, 14, true}}) {
    SCOPED_TRACE(std::to_string(c.desde) + " to " + std::to_string(c.hasta));
    TConjuntoReservasHotel lista;
    EXPECT_EQ(lista.CargarIntervalo(*q, D(2027, 4, c.desde), D(2027, 4, c.hasta)), c.listada ? 1 : 0);
    EXPECT_EQ(Numeros(lista), c.listada ? std::vector<int>{2001} : std::vector<int>{});
  }
}

// A header whose own stay qualifies brings every line; one that does not
// brings only the lines that touch the period.
TEST_F(ReservationListTest, HeaderOutsideThePeriodBringsOnlyTheLinesInIt) {
  Reserva(2002, "2027-05-01", "2027-05-03");
  Linea(2002, 0, "2027-05-01", "2027-05-03");
  Linea(2002, 1, "2027-05-10", "2027-05-12");
  Linea(2002, 2, "2027-05-20", "2027-05-22");
  struct Caso {
    int desde, hasta;
    std::vector<int> lineas;
  };
  for (const Caso& c : {Caso{10, 11, {1}}, Caso{11, 21, {1, 2}}, Caso{1, 2, {0, 1, 2}}}) {
    SCOPED_TRACE(std::to_string(c.desde) + " to " + std::to_string(c.hasta));
    TConjuntoReservasHotel lista;
    EXPECT_EQ(lista.CargarIntervalo(*q, D(2027, 5, c.desde), D(2027, 5, c.hasta)), static_cast<int>(c.lineas.size()));
    ASSERT_EQ(lista.GetNumElementos(), 1);
    EXPECT_EQ(Lineas(*lista.Reservas[0]), c.lineas);
  }
}

// March: 1001 (its second line with two guests) and 1003 are listed, the
// cancelled 1002 is not. One row per line and guest.
TEST_F(ReservationListTest, PeriodListGroupsLinesAndGuestsAndReadsTheSummary) {
  Huesped(7, "Eva", "Luna", 1001, 1);
  Huesped(8, "Juan", "Sol", 1001, 1);
  db.Exec("UPDATE RESERVA_HOTEL SET PROCEDENCIA_='WEB', FACTURADA=2, CHECKIN='N', LOCALIZADOR_='L1' "
          "WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S', FACTURADA='S' WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  db.Exec("UPDATE RESERVA_HOTEL SET CHECKIN='S' WHERE RESERVAHOTEL_=1003");
  TConjuntoReservasHotel lista;

  EXPECT_EQ(lista.CargarIntervalo(*q, D(2027, 3, 1), D(2027, 3, 31)), 4);

  ASSERT_EQ(Numeros(lista), (std::vector<int>{1001, 1003}));
  const TReservaHotel& r = *lista.Reservas[0];
  EXPECT_EQ(r.TITULAR, "Ana Ruiz");
  EXPECT_EQ(r.LOCALIZADOR_, "L1");
  EXPECT_EQ(r.EstadoReserva->ESTADORESERVA, "Confirmada");
  EXPECT_EQ(r.Procedencia->PROCEDENCIA, "Página Web");
  EXPECT_EQ(r.FACTURADA, 2);
  // The flags of its first listed line, not its own.
  EXPECT_TRUE(r.CHECKIN);
  EXPECT_FALSE(lista.Reservas[1]->CHECKIN);
  EXPECT_EQ(r.GetNuevo(), 0);
  EXPECT_EQ(r.GetModificado(), 0);
  ASSERT_EQ(Lineas(r), (std::vector<int>{0, 1}));
  EXPECT_TRUE(r.Detalles[0]->Huespedes.empty());
  EXPECT_EQ(r.Detalles[0]->Habitacion->HABITACION, "Doble 101");
  EXPECT_EQ(r.Detalles[1]->Reserva, &r);
  const auto& huespedes = r.Detalles[1]->Huespedes;
  ASSERT_EQ(huespedes.size(), 2u);
  EXPECT_EQ(huespedes[0]->HUESPED_, 7);
  EXPECT_EQ(huespedes[0]->GetDescripcion(), "Eva Luna Z");
  EXPECT_EQ(huespedes[1]->HUESPED_, 8);
  EXPECT_EQ(huespedes[1]->Detalle, r.Detalles[1].get());
  EXPECT_EQ(Lineas(*lista.Reservas[1]), std::vector<int>{0});
}

TEST_F(ReservationListTest, EmptyPeriodEmptiesTheList) {
  TConjuntoReservasHotel lista;
  ASSERT_EQ(lista.CargarIntervalo(*q, D(2027, 3, 1), D(2027, 3, 31)), 3);
  ASSERT_EQ(lista.GetNumElementos(), 2);
  EXPECT_EQ(lista.CargarIntervalo(*q, D(2030, 1, 1), D(2030, 1, 31)), 0);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

// Customer 1 holds 1001 and the cancelled 1002; each comes with its lines,
// their guests and supplements, and nothing else of the lines.
TEST_F(ReservationListTest, CustomerListIncludesCancelledReservations) {
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1, FACTURADA=1, CHECKIN='S' WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1 WHERE RESERVAHOTEL_=1002");
  Huesped(7, "Eva", "Luna", 1001, 1);
  Huesped(8, "Juan", "Sol", 1001, 1);
  db.Exec(
      "INSERT INTO DETALLERESERVA_SUPLEMENTO (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, SUPLEMENTO_, CANTIDAD) "
      "VALUES (40, 1, 1001, 0, 'CAMA', 1)");
  TConjuntoReservasHotel lista;

  EXPECT_EQ(lista.CargarCliente(*q, 1), 2);

  ASSERT_EQ(Numeros(lista), (std::vector<int>{1001, 1002}));
  const TReservaHotel& r = *lista.Reservas[0];
  EXPECT_EQ(r.FACTURADA, 1);
  EXPECT_TRUE(r.CHECKIN);
  EXPECT_EQ(r.EstadoReserva->ESTADORESERVA, "Confirmada");
  EXPECT_EQ(r.GetNuevo(), 0);
  ASSERT_EQ(Lineas(r), (std::vector<int>{0, 1}));
  ASSERT_EQ(r.Detalles[0]->Suplementos.size(), 1u);
  EXPECT_EQ(r.Detalles[0]->Suplementos[0]->SUPLEMENTO_, "CAMA");
  EXPECT_TRUE(r.Detalles[0]->Notas.empty());  // the seed's note of line 0 is not read
  ASSERT_EQ(r.Detalles[1]->Huespedes.size(), 2u);
  EXPECT_EQ(r.Detalles[1]->Huespedes[1]->NOMBRE, "Juan");
  EXPECT_TRUE(lista.Reservas[1]->ANULADA);
  EXPECT_EQ(Lineas(*lista.Reservas[1]), std::vector<int>{0});

  EXPECT_EQ(lista.CargarCliente(*q, 99), 0);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

// Every reservation in key order with what its row names: series, customer
// and deposits (1001 has one).
TEST_F(ReservationListTest, AllReservationsWithSeriesCustomerAndDeposits) {
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1 WHERE RESERVAHOTEL_=1003");
  TConjuntoReservasHotel lista;

  EXPECT_EQ(lista.Cargar(*q), 3);

  ASSERT_EQ(Numeros(lista), (std::vector<int>{1001, 1002, 1003}));
  for (int i = 0; i < lista.GetNumElementos(); ++i) {
    SCOPED_TRACE(i);
    TReservaHotel* r = lista.GetElemento(i);
    EXPECT_EQ(r, lista.Reservas[i].get());
    EXPECT_EQ(r->GetSerie()->GetDescripcion(), "Serie general");
    EXPECT_EQ(r->Depositos.size(), i == 0 ? 1u : 0u);
    EXPECT_TRUE(r->Detalles.empty());
    EXPECT_EQ(r->GetNuevo(), 0);
    EXPECT_EQ(r->GetModificado(), 0);
  }
  EXPECT_EQ(lista.Reservas[2]->GetCliente()->NOMBRE, "Viajes Aurora S.L.");
  EXPECT_TRUE(lista.Reservas[1]->ANULADA);
  EXPECT_THROW(lista.GetElemento(3), EListError);
  EXPECT_THROW(lista.GetElemento(-1), EListError);
  EXPECT_EQ(lista.Limpiar(), 3);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

}  // namespace
