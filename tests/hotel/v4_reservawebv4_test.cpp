// The older generation's next free booking and booking-source codes, and a
// code taken by two calls at once, on the older fixture database (seed:
// bookings with rooms 1-3, one provisional booking, booking sources 1-2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/codigolibre.h"
#include "foundation/svccontext.h"
#include "hotel/reservaweb.h"
#include "hotel/v4/reservawebv4.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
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
  for (int r = 4; r <= 10; ++r)
    filas.push_back("INSERT INTO RESERVA_CORVANA (RESERVA_) VALUES (" + std::to_string(r) + ")");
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
    return InsertarConCodigoLibre(
        sql, {"PROCEDENCIA", "PROCEDENCIA_"},
        [&](int32_t desde) { return reservas.PrimerCodigoLibreProcedencia(desde); },
        [&](int32_t codigo) {
          ExecSQL(sql, {"INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION) VALUES (:P, 'Otra')"}, {{"P", codigo}});
        });
  };
  EXPECT_EQ(insertar(*primera), 3);
  EXPECT_EQ(insertar(*segunda), 4);
  primera->Transaction().Commit();
  segunda->Transaction().Commit();
}

// The lines writer takes the free-room count it is given: a line the count
// refuses is not written and fails the lines; a line without nights raises.
// A change names its booking by code and locator together.
TEST(OlderWebBookings, TheWriterFollowsTheCountItIsGivenAndChangesOnlyTheBookingOfTheLocator) {
  TestDb db(schema::Kind::HotelV4);
  db.tr.StartTransaction();
  SinServicio svc;
  int libres = 0;
  TReservaWebV4 reservas(db.db, db.tr, svc,
                         {[&](const std::string&, TDateTime, TDateTime) { return libres; },
                          [](const std::string&, TDateTime, TDateTime) { return std::string("101"); }});
  auto lineas = [&db] {
    TIBQuery q(db.db, db.tr);
    OpenSQL(q, {"SELECT COUNT(*) FROM DETALLERESERVA_CORVANA WHERE RESERVA_=1"});
    return q.Fields(0).AsInteger();
  };
  const int antes = lineas();
  booking::LineaWeb l;
  l.tipoHabitacion = "IND";
  l.regimen = "AD";
  l.fechaEntrada = Date() + 10;
  l.fechaSalida = Date() + 12;
  EXPECT_FALSE(reservas.GuardarLineas(1, "CONH", {l}, true));
  EXPECT_EQ(lineas(), antes);
  libres = 1;
  EXPECT_TRUE(reservas.GuardarLineas(1, "CONH", {l}, true));
  EXPECT_EQ(lineas(), antes + 1);
  l.fechaSalida = l.fechaEntrada;
  EXPECT_THROW(reservas.GuardarLineas(1, "CONH", {l}, true), EConvertError);
  EXPECT_FALSE(reservas.Modificar(1, "R202601100000002", "CONH", "Otro", "1", 0, {}));
  EXPECT_EQ(lineas(), antes + 1);
}

}  // namespace
