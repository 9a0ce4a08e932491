// The older generation's next free booking and booking-source codes, and a
// code taken by two calls at once, on the older fixture database (seed:
// bookings with rooms 1-3, one provisional booking, booking sources 1-2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/codigolibre.h"
#include "foundation/svccontext.h"
#include "hotel/v4/reservawebv4.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

using Strings = std::vector<std::string>;

void Ejecutar(TestDb& db, const Strings& sentencias) {
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

// A service context of defaults: the code look-ups never use it.
class SinServicio : public TSvcContext {
 public:
  TConfigAlmacen* GetConfigAlmacen() override { return nullptr; }
};

TEST(OlderWebBookings, TheBookingCodeComesFromTheTableThatReceivesTheHeader) {
  TestDb db(schema::Kind::HotelV4);
  Strings filas;
  for (int r = 4; r <= 10; ++r) filas.push_back("INSERT INTO RESERVA_CORVANA (RESERVA_) VALUES (" + std::to_string(r) + ")");
  for (int r = 2; r <= 3; ++r)
    filas.push_back("INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_) VALUES (" + std::to_string(r) + ")");
  Ejecutar(db, filas);
  db.tr.StartTransaction();
  SinServicio svc;
  TReservaWebV4 reservas(db.db, db.tr, svc, {});
  EXPECT_EQ(reservas.PrimerCodigoLibreReserva(true), 11);
  EXPECT_EQ(reservas.PrimerCodigoLibreReserva(true, 12), 12);
  EXPECT_EQ(reservas.PrimerCodigoLibreReserva(false), 4);
  EXPECT_EQ(reservas.PrimerCodigoLibreProcedencia(), 3);
}

// Two calls take the same free code: the second insert meets the first's
// uncommitted row and writes the next free code instead.
TEST(OlderWebBookings, AnInsertRefusedForItsCodeTakesTheNextFreeOne) {
  TestDb db(schema::Kind::HotelV4);
  TIBConnectionPool pool{db.path, "SYSDBA", ""};
  const std::unique_ptr<TIBLease> primera = pool.Acquire(), segunda = pool.Acquire();
  SinServicio svc;
  auto insertar = [&svc](TIBLease& l) {
    if (!l.Transaction().InTransaction()) l.Transaction().StartTransaction();
    TReservaWebV4 reservas(l.Database(), l.Transaction(), svc, {});
    TIBSQL sql(l.Database(), l.Transaction());
    return InsertarConCodigoLibre([&](int32_t desde) { return reservas.PrimerCodigoLibreProcedencia(desde); },
                                  [&](int32_t codigo) {
                                    ExecSQL(sql, {"INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION) VALUES (:P, 'Otra')"},
                                            {{"P", codigo}});
                                  });
  };
  EXPECT_EQ(insertar(*primera), 3);
  EXPECT_EQ(insertar(*segunda), 4);
  primera->Transaction().Commit();
  segunda->Transaction().Commit();
}

}  // namespace
