// The price of a stay with the rate taken from what is kept of the database
// (TTarifaCorvana::LeerGuardado, hotel/tarifaguardada.h) against the same
// price read from the database: the rate's row, its conditions (advance,
// shortest and longest stay, closed nights), its withdrawal, its stay and
// supplement day prices, its offers with their lists (room types, boards,
// customers that exist and one that does not, supplements) and the VAT, over
// every rate, room type, board, stay and booking date of the tables below;
// and what each kind of change to them does to the next kept price. The stay
// VAT setting of a settings store, kept under the counter of the database the
// store reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "customers/cliente.h"
#include "foundation/iva.h"
#include "hotel/detallereservahotel.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tarifaguardada.h"
#include "hotel/tipohabitacion.h"
#include "platform/formats.h"
#include "rates_fixture.h"
#include "support/fake_svc_context.h"
#include "support/lectura.h"
#include "support/testdb.h"

namespace {

// "day:price" per entry, with "*offer" when one was applied.
template <class Lista>
std::string Dias(const Lista& lista) {
  std::string s;
  for (const auto& e : lista) {
    char precio[32];
    std::snprintf(precio, sizeof precio, "%g", e->PRECIO);
    s += std::to_string(int(e->DIA.Val)) + ":" + precio;
    if (e->OfertaAplicada().OFERTAHOTEL_)
      s += std::string("*").append(std::to_string(e->OfertaAplicada().OFERTAHOTEL_));
    s += " ";
  }
  return s;
}

// The seed's rates STD (offers 1 and 2, conditions) and NRF (withdrawn from
// October 2027), and CLI: STD's prices for DOB, an offer of 15 % for
// customer 1 (of customers 1 and 2), one of 5 off a night on weekends for a
// customer that does not exist (so for anyone), and a closed night on
// 2027-05-12.
class TarifaGuardadaTest : public RatesDbTest {
 protected:
  TarifaGuardadaTest() : lectura(db.db) {
    db.Exec("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('CLI', 'Clientes', 'S')");
    db.Exec("INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO) SELECT 'CLI', "
            "TIPOHABITACION_, REGIMEN_, DIA, PRECIO FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='STD' AND "
            "TIPOHABITACION_='DOB'");
    db.Exec("INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO) "
            "SELECT 'CLI', TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO + 1 FROM PRECIODIA_SUPLEMENTO");
    db.Exec("INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, APLICABLE_LUNES, "
            "APLICABLE_MARTES, APLICABLE_MIERCOLES, APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, "
            "APLICABLE_DOMINGO) VALUES (30, 'Clientes', 'S', 15, 'S', 'S', 'S', 'S', 'S', 'S', 'S')");
    db.Exec("INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_IMPORTE, APLICABLE_LUNES, "
            "APLICABLE_MARTES, APLICABLE_MIERCOLES, APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, "
            "APLICABLE_DOMINGO) VALUES (31, 'Fin de semana', 'S', 5, 'N', 'N', 'N', 'N', 'N', 'S', 'S')");
    db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (2, 'Otro')");
    db.Exec("INSERT INTO OFERTAHOTEL_CLIENTES (OFERTAHOTEL_, CLIENTE_) VALUES (30, 1)");
    db.Exec("INSERT INTO OFERTAHOTEL_CLIENTES (OFERTAHOTEL_, CLIENTE_) VALUES (31, 99999)");
    db.Exec("INSERT INTO OFERTAHOTEL_SUPLEMENTOS (OFERTAHOTEL_, SUPLEMENTO_) VALUES (31, 'CUNA')");
    db.Exec("INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('CLI', 30)");
    db.Exec("INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('CLI', 31)");
    db.Exec("INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, TARIFA_CERRADA) VALUES "
            "('CLI', 'DOB', '2027-05-12', 'C')");
    db.tr.Commit();
  }

  struct Pedido {
    std::string tarifa, tipo, regimen;
    TDateTime llegada, salida, fechaReserva;
    int32_t cliente = 0;
  };

  // What the booking site's price of a room line reads, as text: the rate's
  // row, whether it applies, the line's day prices with the supplements
  // CAMA, CUNA (2) and MASC, and the stay VAT; or the error that stops it.
  static std::string Precio(TIBQuery& q, bool deLoGuardado, const Pedido& p) {
    try {
      TTarifaCorvana tarifa;
      tarifa.LeerGuardado = deLoGuardado;
      tarifa.SetCodigo(p.tarifa);
      const int filas = tarifa.Consultar(q);
      std::string s = std::to_string(filas) + " " + tarifa.TARIFAHOTEL_ + "/" + tarifa.TARIFAHOTEL + "/" +
                      std::to_string(tarifa.FECHA_BAJA.Val) + "/" + std::to_string(tarifa.Ofertas.size()) + "/" +
                      std::to_string(tarifa.Vendedores.size()) + " ";
      TTipoHabitacion tipo;
      tipo.SetCodigo(p.tipo);
      const int noches = int(std::trunc(std::fabs(p.salida.Val - p.llegada.Val)));
      const bool aplicable = tarifa.EsAplicable(q, p.fechaReserva, p.llegada, p.salida, noches, tipo,
                                                TTarifaCorvana::FechaBaja::ComoSeLeyo);
      s += std::to_string(tarifa.CondicionesDia.size()) + " conditions ";
      if (!aplicable) return s + "not applicable";
      TReservaHotel reserva;
      reserva.SetFecha(p.fechaReserva);
      reserva.GetCliente()->SetCliente(p.cliente);
      TDetalleReservaHotel linea;
      linea.Reserva = &reserva;
      linea.TipoHabitacion->SetCodigo(p.tipo);
      linea.Regimen->SetCodigo(p.regimen);
      linea.SetFechaIn(p.llegada);
      linea.SetFechaOut(p.salida);
      linea.CalcularDias();
      for (const auto& [codigo, cantidad] : {std::pair{"CAMA", 1}, std::pair{"CUNA", 2}, std::pair{"MASC", 1}}) {
        linea.Suplementos.push_back(std::make_unique<TSuplemento>());
        linea.Suplementos.back()->SetCodigo(codigo);
        linea.Suplementos.back()->SetCantidad(cantidad);
        linea.Suplementos.back()->DetalleReserva = &linea;
      }
      reserva.Tarifa->Copiar(tarifa);
      const int precios = tarifa.CargarPreciosDia(q, p.llegada, p.salida, linea.Regimen.get(), true,
                                                  TTarifaCorvana::FechaBaja::ComoSeLeyo);
      s += std::to_string(precios) + " rows: ";
      linea.CalcularPreciosDia(q, &tarifa);
      TIva iva;
      iva.SetCodigo(1);
      const int ivas = deLoGuardado ? ConsultarIvaGuardado(q, iva) : iva.Consultar(q);
      return s + Dias(linea.PreciosDiaEstancia) + "| " + Dias(linea.PreciosDiaSuplemento) + "| VAT " +
             std::to_string(ivas) + " " + std::to_string(iva.GetIva());
    } catch (const std::exception& e) {
      return std::string("error ") + e.what();
    }
  }

  std::string Leido(const Pedido& p) {
    const std::string s = Precio(*q, false, p);
    if (db.tr.InTransaction()) db.tr.Commit();
    return s;
  }
  std::string Guardado(const Pedido& p) {
    const std::string s = Precio(lectura.q, true, p);
    lectura.Fin();
    return s;
  }

  Lectura lectura;
};

TEST_F(TarifaGuardadaTest, EveryRateTypeBoardStayAndBookingDateAsTheDatabaseAnswers) {
  const TDateTime llegadas[] = {D(2027, 1, 9), D(2027, 3, 29), D(2027, 8, 14), D(2027, 9, 28), D(2027, 12, 30)};
  for (const std::string tarifa : {"STD", "NRF", "CLI", "STD ", "NOPE"})
    for (const std::string tipo : {"DOB", "SUI", "dob"})
      for (const std::string regimen : {"SA", "AD", "XX"})
        for (const TDateTime llegada : llegadas)
          for (const int noches : {1, 4})
            for (const int antelacion : {2, 60}) {
              const Pedido p{tarifa,
                             tipo,
                             regimen,
                             llegada,
                             llegada.Val + noches,
                             llegada.Val - antelacion,
                             antelacion == 60 ? 1 : 0};
              SCOPED_TRACE(tarifa + " " + tipo + " " + regimen + " from " + FormatDateTime("yyyy-mm-dd", llegada) +
                           ", " + std::to_string(noches) + " nights, booked " + std::to_string(antelacion) +
                           " days ahead");
              EXPECT_EQ(Guardado(p), Leido(p));
            }
}

// Each change, committed, shows in the next kept price, which is the one the
// database gives.
TEST_F(TarifaGuardadaTest, EveryChangeToARateShowsInTheNextPrice) {
  const Pedido p{"CLI", "DOB", "AD", D(2027, 5, 7), D(2027, 5, 10), D(2027, 2, 1), 1};
  const struct {
    const char* nombre;
    const char* sql;
    const char* deshacer;
  } cambios[] = {
      {"a day price", "UPDATE PRECIODIA_ESTANCIA SET PRECIO=99 WHERE TARIFAHOTEL_='CLI' AND DIA='2027-05-08'",
       "UPDATE PRECIODIA_ESTANCIA SET PRECIO=90 WHERE TARIFAHOTEL_='CLI' AND DIA='2027-05-08'"},
      {"a supplement price",
       "UPDATE PRECIODIA_SUPLEMENTO SET PRECIO=7 WHERE TARIFAHOTEL_='CLI' AND SUPLEMENTO_='CAMA' AND DIA='2027-05-07'",
       "UPDATE PRECIODIA_SUPLEMENTO SET PRECIO=21 WHERE TARIFAHOTEL_='CLI' AND SUPLEMENTO_='CAMA' AND "
       "DIA='2027-05-07'"},
      {"a condition",
       "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA) VALUES ('CLI', 'DOB', "
       "'2027-05-07', 4)",
       "DELETE FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='CLI' AND DIA='2027-05-07'"},
      {"the rate withdrawn", "UPDATE TARIFA_HOTEL SET FECHA_BAJA='2027-05-09' WHERE TARIFAHOTEL_='CLI'",
       "UPDATE TARIFA_HOTEL SET FECHA_BAJA=NULL WHERE TARIFAHOTEL_='CLI'"},
      {"an offer", "UPDATE OFERTA_HOTEL SET DTO_PORCENTAJE=25 WHERE OFERTAHOTEL_=30",
       "UPDATE OFERTA_HOTEL SET DTO_PORCENTAJE=15 WHERE OFERTAHOTEL_=30"},
      {"an offer's room types", "INSERT INTO OFERTAHOTEL_TIPOSHAB (OFERTAHOTEL_, TIPOHABITACION_) VALUES (30, 'SUI')",
       "DELETE FROM OFERTAHOTEL_TIPOSHAB WHERE OFERTAHOTEL_=30"},
      {"an offer's boards", "INSERT INTO OFERTAHOTEL_REGIMENES (OFERTAHOTEL_, REGIMEN_) VALUES (30, 'SA')",
       "DELETE FROM OFERTAHOTEL_REGIMENES WHERE OFERTAHOTEL_=30"},
      {"an offer's customers", "UPDATE OFERTAHOTEL_CLIENTES SET CLIENTE_=2 WHERE OFERTAHOTEL_=30",
       "UPDATE OFERTAHOTEL_CLIENTES SET CLIENTE_=1 WHERE OFERTAHOTEL_=30"},
      {"an offer's supplements", "DELETE FROM OFERTAHOTEL_SUPLEMENTOS WHERE OFERTAHOTEL_=31",
       "INSERT INTO OFERTAHOTEL_SUPLEMENTOS (OFERTAHOTEL_, SUPLEMENTO_) VALUES (31, 'CUNA')"},
      {"the rate's offers", "DELETE FROM TARIFAHOTEL_OFERTAS WHERE OFERTAHOTEL_=31",
       "INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('CLI', 31)"},
      {"a listed customer comes to exist", "INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (99999, 'Nuevo')",
       "DELETE FROM CLIENTE WHERE CLIENTE_=99999"},
      {"the VAT", "UPDATE IVA SET IVA=IVA+1 WHERE IVA_=1", "UPDATE IVA SET IVA=IVA-1 WHERE IVA_=1"},
  };
  for (const auto& c : cambios) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = Guardado(p);
    ASSERT_EQ(antes, Leido(p));
    db.ExecCommitted(c.sql);
    const std::string despues = Guardado(p);
    EXPECT_EQ(despues, Leido(p));
    EXPECT_NE(despues, antes) << "the change does not show";
    db.ExecCommitted(c.deshacer);
    EXPECT_EQ(Guardado(p), antes) << "undoing the change does not show";
  }
}

// A store over this database is read once per change it counts; one over
// another database, whose writes this counter does not see, every time. A
// change committed to CONFIG shows in the next read either way, for each
// setting the booking site keeps.
TEST_F(TarifaGuardadaTest, TheKeptSettingsFollowTheirStoreWhicheverDatabaseItReads) {
  TestDb otra;
  const struct {
    const char* what;
    TestDb& base;
  } stores[] = {{"a store over this database", db}, {"a store over another database", otra}};
  const struct {
    const char* setting;
    const char* insert;  // a value other than the default
    const char* remove;
    std::function<int(TIBQuery&, TConfigAlmacen&)> read;
    int byDefault, set;
  } settings[] = {
      {"the stay VAT", "INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'IVAEstancia', '1')",
       "DELETE FROM CONFIG WHERE SECTION='Corvana' AND OPTIONNAME='IVAEstancia'",
       [](TIBQuery& q, TConfigAlmacen& c) { return CodigoIvaEstanciaGuardado(q, &c); }, 10, 1},
      {"the web's room assignment",
       "INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CorvanaWS', 'AsignarHabReservasHotelWeb', "
       "'FALSE')",
       "DELETE FROM CONFIG WHERE SECTION='CorvanaWS' AND OPTIONNAME='AsignarHabReservasHotelWeb'",
       [](TIBQuery& q, TConfigAlmacen& c) { return int(AsignarHabReservasWebGuardado(q, c)); }, 1, 0},
  };
  for (const auto& s : settings) {
    for (const auto& c : stores) {
      SCOPED_TRACE(std::string(s.setting) + ", " + c.what);
      FakeSvcContext contexto;
      contexto.AbrirConfig(c.base.path, c.base.dir.File("QEWA.ini"));
      const auto leer = [&] {
        const int valor = s.read(lectura.q, *contexto.config);
        lectura.Fin();
        return valor;
      };
      EXPECT_EQ(leer(), s.byDefault);
      c.base.ExecCommitted(s.insert);
      EXPECT_EQ(leer(), s.set);
      EXPECT_EQ(leer(), s.set);
      c.base.ExecCommitted(s.remove);
      EXPECT_EQ(leer(), s.byDefault);
    }
  }
  EXPECT_EQ(CodigoIvaEstanciaGuardado(lectura.q, nullptr), 10) << "without a store";
  lectura.Fin();
}

}  // namespace
