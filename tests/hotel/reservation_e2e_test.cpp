// A hotel reservation through its whole life, each step on its own pooled
// attachment and committed transaction as the service's calls run it: lines
// priced from the rate and given rooms, totals, insertion, loading, a change
// (one line removed, one shortened with another supplement and guest, one
// added, a deposit), the update, a second update of the reloaded reservation
// with nothing changed, an update that fails half-way and is not committed,
// cancellation, and the reservation lists. After each
// write the stored rows of the reservation are compared, table by table, with
// what it holds, so that a row left behind by a removed or moved line, a
// night outside a shortened stay or a deposit stored twice shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/comidacorvana.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/huesped.h"
#include "hotel/nota.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "pool_fixture.h"

namespace {

using Filas = std::multiset<std::string>;
// The stored rows of one reservation, by table.
using Almacenado = std::map<std::string, Filas>;

// A day of April 2027: no season, no offer but offer 1 of the seeded rates.
TDateTime A(int d) { return EncodeDate(2027, 4, d); }

// The stay base each line of a priced reservation must have; the stay VAT
// is 10 % (the seed's VAT code 10).
using Importes = std::vector<double>;

// Rate STD of the seed in April: DOB AD 90 a night less 10 % (offer 1: booked
// at least 30 days ahead, DOB and SUI with AD; it lowers the night's price),
// CAMA 20 and CUNA 5 a day; IND SA 50; SUI MP 195 (offer 1 is for AD only).
const Importes kAlGuardar = {3 * 90 * 0.9 + 3 * 20, 2 * 50, 3 * 195};
const Importes kTrasCambio = {2 * 90 * 0.9 + 2 * 5, 3 * 195, 50};

// Money read back from a single-precision column is the nearest float.
void ExpectImporte(const char* que, double leido, double esperado) {
  SCOPED_TRACE(que);
  EXPECT_NEAR(leido, esperado, std::max(1.0, std::fabs(esperado)) * 1e-6);
}

void ExpectImportes(const TReservaHotel& r, const Importes& bases) {
  ASSERT_EQ(r.Detalles.size(), bases.size());
  double base = 0;
  for (size_t i = 0; i < bases.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const TDetalleReservaHotel& l = *r.Detalles[i];
    ExpectImporte("line base", l.BASE_ESTANCIA, bases[i]);
    ExpectImporte("line VAT", l.IMPIVA_ESTANCIA, bases[i] * 0.1);
    ExpectImporte("line total", l.TOTAL, bases[i] * 1.1);
    base += bases[i];
  }
  const struct {
    const char* que;
    double leido, esperado;
  } cabecera[] = {
      {"stay base", r.BASE_ESTANCIA, base},        {"total base", r.TOTALBASE, base},
      {"stay VAT", r.IMPIVA_ESTANCIA, base * 0.1}, {"total VAT", r.TOTALIVA, base * 0.1},
      {"charges base", r.BASE_GASTOS, 0},          {"total", r.GetTotal(), base * 1.1},
  };
  for (const auto& c : cabecera) ExpectImporte(c.que, c.leido, c.esperado);
}

class ReservationEndToEndTest : public PoolDbTest {
 protected:
  ReservationEndToEndTest() {
    Exec({"INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (21, 'Ana')",
          "INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (22, 'Luis')",
          "INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (23, 'Marta')",
          "INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (24, 'Eva')",
          "INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (25, 'Pablo')"});
  }

  // A booking-site reservation of customer 1 on rate STD, booked on 15
  // January 2027.
  static void Cabecera(TIBQuery& q, TReservaHotel& r) {
    r.GetSerie()->SetSerie(1);
    r.GetCliente()->SetCliente(1);
    r.SetTitular("Ana Ruiz");
    r.SetEmail("ana@example.com");
    r.SetFecha(EncodeDate(2027, 1, 15));
    r.Procedencia->SetCodigo("WEB");
    r.EstadoReserva->SetCodigo("CONF");
    r.Tarifa->SetCodigo("STD");
    ASSERT_EQ(r.Tarifa->Consultar(q), 1);
  }

  // A new line at the end of `r`'s lines, for two adults and one guest.
  static TDetalleReservaHotel& NuevaLinea(TReservaHotel& r, const char* tipo, const char* regimen, int llegada,
                                          int salida, int32_t huesped) {
    auto l = std::make_unique<TDetalleReservaHotel>();
    l->Reserva = &r;
    l->TipoHabitacion->SetCodigo(tipo);
    l->Regimen->SetCodigo(regimen);
    l->SetFechaIn(A(llegada));
    l->SetFechaOut(A(salida));
    l->SetNumAdultos(2);
    PonerHuesped(*l, huesped);
    r.Detalles.push_back(std::move(l));
    return *r.Detalles.back();
  }
  static void PonerHuesped(TDetalleReservaHotel& l, int32_t huesped) {
    l.LimpiarHuespedes();
    l.Huespedes.push_back(std::make_unique<THuesped>());
    l.Huespedes.back()->SetCodigo(huesped);
    l.Huespedes.back()->Detalle = &l;
  }
  static void PonerSuplemento(TDetalleReservaHotel& l, const char* codigo) {
    l.Suplementos.push_back(std::make_unique<TSuplemento>());
    l.Suplementos.back()->SetCodigo(codigo);
    l.Suplementos.back()->SetCantidad(1);
    l.Suplementos.back()->DetalleReserva = &l;
  }
  static void PonerNota(TDetalleReservaHotel& l, const char* texto) {
    l.Notas.push_back(std::make_unique<TNota>());
    l.Notas.back()->SetFecha(l.FECHAIN_DETALLE);
    l.Notas.back()->SetNota(texto);
    l.Notas.back()->SetLinea(&l);
  }
  // Parking, not billable: stored with the line, outside its totals.
  static void PonerParking(TDetalleReservaHotel& l) {
    l.Gastos.push_back(std::make_unique<TGastoReserva>());
    l.Gastos.back()->fecha = l.FECHAIN_DETALLE;
    l.Gastos.back()->Articulo->SetCodigo("PARKING");
    l.Gastos.back()->facturable = 'N';
    l.Gastos.back()->Detalle = &l;
  }

  // What a save does before it writes: nights and day prices of every line,
  // a room for each line without one, the stay dates and the totals.
  static void Preparar(TIBQuery& q, TReservaHotel& r) {
    for (auto& l : r.Detalles) {
      l->CalcularDias();
      l->CalcularPreciosDia(q, nullptr);
      if (l->Habitacion->HABITACION_.empty()) {
        l->AsignarHabitacion(q);
        ASSERT_FALSE(l->Habitacion->HABITACION_.empty()) << l->TipoHabitacion->TIPOHABITACION_;
      }
    }
    r.CalcularFechas();
    r.CalcularTotales(q);
  }

  // The stored rows of reservation `numero` of series 1, table by table.
  Almacenado Leer(int32_t numero) {
    const std::string clave = " WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=" + std::to_string(numero);
    const struct {
      const char* tabla;
      const char* fila;
    } tablas[] = {
        {"DETALLERESERVA_HOTEL",
         "NUMERO_DETALLE_ || '|' || TIPOHABITACION_ || '|' || REGIMEN_ || '|' || FECHAIN_DETALLE || '|' || "
         "FECHAOUT_DETALLE"},
        {"DETALLERESERVA_HUESPED", "NUMERO_DETALLE_ || '|' || HUESPED_"},
        {"DETALLERESERVA_PRECIODIAEST", "NUMERO_DETALLE_ || '|' || DIA"},
        {"DETALLERESERVA_PRECIODIASUPL", "NUMERO_DETALLE_ || '|' || SUPLEMENTO_ || '|' || DIA || '|' || CANTIDAD_DIA"},
        {"DETALLERESERVA_SUPLEMENTO", "NUMERO_DETALLE_ || '|' || SUPLEMENTO_"},
        {"DETALLERESERVA_COMIDA", "NUMERO_DETALLE_ || '|' || FECHACOMIDA"},
        {"DETALLERESERVA_GASTO", "NUMERO_DETALLE_ || '|' || ARTICULO_"},
        {"NOTA_HABITACION", "NUMERO_DETALLE_ || '|' || NOTAHABITACION"},
        {"REFERENCIAS_RH", "NUMERO_DETALLE_"},
    };
    Almacenado a;
    for (const auto& t : tablas) a[t.tabla] = Consulta(std::string("SELECT ") + t.fila + " FROM " + t.tabla + clave);
    // Each deposit: its amount and how many movements its due date has.
    a["deposits"] = Consulta(
        "SELECT CAST(V.IMPORTE AS NUMERIC(18,2)) || '|' || (SELECT COUNT(*) FROM MOVIMIENTOCARTERA M "
        "WHERE M.VENCIMIENTO_=V.VENCIMIENTO_) FROM VTOANTICOBRO C JOIN VENCIMIENTO V ON V.VENCIMIENTO_=C.VENCIMIENTO_ "
        "WHERE C.TIPO_=40 AND C.SERIE_=1 AND C.NUMEROSALIDA_=" +
        std::to_string(numero));
    return a;
  }

  // Rows that hang on nothing anywhere in the database: line child rows of no
  // line, day prices outside their line's stay, due dates of the deposit kind
  // without their deposit row.
  Filas Huerfanas() {
    Filas todas;
    for (const char* t : {"DETALLERESERVA_HUESPED", "DETALLERESERVA_PRECIODIAEST", "DETALLERESERVA_PRECIODIASUPL",
                          "DETALLERESERVA_SUPLEMENTO", "DETALLERESERVA_COMIDA", "DETALLERESERVA_GASTO",
                          "NOTA_HABITACION", "REFERENCIAS_RH"})
      for (const std::string& f :
           Consulta(std::string("SELECT '") + t + " ' || X.RESERVAHOTEL_ || '/' || X.NUMERO_DETALLE_ FROM " + t +
                    " X WHERE X.RESERVAHOTEL_ IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DETALLERESERVA_HOTEL D "
                    "WHERE D.TIPO_=X.TIPO_ AND D.SERIE_=X.SERIE_ AND D.RESERVAHOTEL_=X.RESERVAHOTEL_ "
                    "AND D.NUMERO_DETALLE_=X.NUMERO_DETALLE_)"))
        todas.insert(f);
    for (const char* t : {"DETALLERESERVA_PRECIODIAEST", "DETALLERESERVA_PRECIODIASUPL"})
      for (const std::string& f :
           Consulta(std::string("SELECT '") + t +
                    " outside the stay ' || X.RESERVAHOTEL_ || '/' || X.NUMERO_DETALLE_ || "
                    "'/' || X.DIA FROM " +
                    t +
                    " X JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=X.TIPO_ AND "
                    "D.SERIE_=X.SERIE_ AND D.RESERVAHOTEL_=X.RESERVAHOTEL_ AND D.NUMERO_DETALLE_=X.NUMERO_DETALLE_ "
                    "WHERE X.DIA < D.FECHAIN_DETALLE OR X.DIA >= D.FECHAOUT_DETALLE"))
        todas.insert(f);
    for (const std::string& f :
         Consulta("SELECT 'due date ' || V.VENCIMIENTO_ FROM VENCIMIENTO V WHERE V.TIPO='A' AND "
                  "NOT EXISTS (SELECT 1 FROM VTOANTICOBRO C WHERE C.VENCIMIENTO_=V.VENCIMIENTO_)"))
      todas.insert(f);
    return todas;
  }

  // The first free DOB room for 10-12 April, for a new reservation.
  std::string HabitacionDobleLibre() {
    Llamada c(pool);
    TReservaHotel otra;
    TDetalleReservaHotel& l = NuevaLinea(otra, "DOB", "AD", 10, 12, 21);
    l.AsignarHabitacion(c.q);
    return l.Habitacion->HABITACION_;
  }

  // The reservations a list holds, as "number|ANULADA|lines".
  static Filas Resumen(const TConjuntoReservasHotel& lista) {
    Filas f;
    for (const auto& r : lista.Reservas)
      f.insert(std::to_string(r->GetNumero()) + "|" + (r->ANULADA ? "S" : "N") + "|" +
               std::to_string(r->Detalles.size()));
    return f;
  }
  Filas ListaAbril() {
    Llamada c(pool);
    TConjuntoReservasHotel lista;
    lista.CargarIntervalo(c.q, A(1), A(30));
    return Resumen(lista);
  }
  Filas ListaCliente() {
    Llamada c(pool);
    TConjuntoReservasHotel lista;
    lista.CargarCliente(c.q, 1);
    return Resumen(lista);
  }
};

TEST_F(ReservationEndToEndTest, PricedStoredReloadedChangedCancelledAndListed) {
  const Almacenado sembrada = Leer(1001);
  const std::string libreAntes = HabitacionDobleLibre();

  // 1. A new booking of three lines, priced, given rooms and inserted.
  int32_t numero = 0;
  std::string localizador;
  {
    Llamada c(pool);
    TReservaHotel r;
    Cabecera(c.q, r);
    TDetalleReservaHotel& doble = NuevaLinea(r, "DOB", "AD", 10, 13, 21);
    PonerSuplemento(doble, "CAMA");
    PonerNota(doble, "Cuna");
    PonerParking(doble);
    TDetalleReservaHotel& individual = NuevaLinea(r, "IND", "SA", 10, 12, 22);
    for (int d : {10, 11}) {
      individual.Comidas.push_back(std::make_unique<TComidaCorvana>());
      individual.Comidas.back()->fechacomida = A(d);
      individual.Comidas.back()->desayuno = 1;
      individual.Comidas.back()->Detalle = &individual;
    }
    PonerNota(individual, "Planta baja");
    TDetalleReservaHotel& suite = NuevaLinea(r, "SUI", "MP", 11, 14, 23);
    PonerNota(suite, "Flores");
    PonerParking(suite);
    Preparar(c.q, r);
    {
      SCOPED_TRACE("priced");
      ExpectImportes(r, kAlGuardar);
    }
    ASSERT_EQ(r.Insertar(c.sql), 1);
    c.Commit();
    numero = r.GetNumero();
    localizador = r.LOCALIZADOR_;
    EXPECT_EQ(doble.Habitacion->HABITACION_, libreAntes);
  }
  ASSERT_GT(numero, 0);
  EXPECT_FALSE(localizador.empty());
  EXPECT_EQ(Escalar("SELECT SIGRESERVAHOTEL FROM SERIE WHERE SERIE_=1"), std::to_string(numero + 1));
  const Almacenado alGuardar = {
      {"DETALLERESERVA_HOTEL",
       {"0|DOB|AD|2027-04-10|2027-04-13", "1|IND|SA|2027-04-10|2027-04-12", "2|SUI|MP|2027-04-11|2027-04-14"}},
      {"DETALLERESERVA_HUESPED", {"0|21", "1|22", "2|23"}},
      {"DETALLERESERVA_PRECIODIAEST",
       {"0|2027-04-10", "0|2027-04-11", "0|2027-04-12", "1|2027-04-10", "1|2027-04-11", "2|2027-04-11", "2|2027-04-12",
        "2|2027-04-13"}},
      {"DETALLERESERVA_PRECIODIASUPL", {"0|CAMA|2027-04-10|1", "0|CAMA|2027-04-11|1", "0|CAMA|2027-04-12|1"}},
      {"DETALLERESERVA_SUPLEMENTO", {"0|CAMA"}},
      {"DETALLERESERVA_COMIDA", {"1|2027-04-10", "1|2027-04-11"}},
      {"DETALLERESERVA_GASTO", {"0|PARKING", "2|PARKING"}},
      {"NOTA_HABITACION", {"0|Cuna", "1|Planta baja", "2|Flores"}},
      {"REFERENCIAS_RH", {}},
      {"deposits", {}},
  };
  EXPECT_EQ(Leer(numero), alGuardar);
  EXPECT_NE(HabitacionDobleLibre(), libreAntes);

  // 2. Loaded on another attachment: the totals as priced, within what a
  // single-precision column keeps.
  TReservaHotel r;
  {
    Llamada c(pool);
    r.GetSerie()->SetSerie(1);
    r.SetNumero(numero);
    ASSERT_EQ(r.Cargar(c.q), 1);
  }
  {
    SCOPED_TRACE("reloaded");
    ExpectImportes(r, kAlGuardar);
  }
  EXPECT_EQ(r.LOCALIZADOR_, localizador);
  ASSERT_EQ(r.Detalles.size(), 3u);

  // 3. The change: the single line goes, the double leaves a day earlier
  // with a cot instead of the extra bed and another guest, the suite moves up
  // to the single's place, a new single is added after it; a deposit of 100.
  {
    Llamada c(pool);
    r.Detalles.erase(r.Detalles.begin() + 1);
    TDetalleReservaHotel& doble = *r.Detalles[0];
    doble.SetFechaOut(A(12));
    ASSERT_EQ(doble.Suplementos.size(), 1u);
    doble.LimpiarPreciosDiaSuplemento(doble.Suplementos[0].get());
    doble.Suplementos.clear();
    PonerSuplemento(doble, "CUNA");
    PonerHuesped(doble, 24);
    NuevaLinea(r, "IND", "SA", 12, 13, 25);
    r.Depositos.push_back(std::make_unique<TVtoAnticipoCobro>());
    TVtoAnticipoCobro& deposito = *r.Depositos.back();
    deposito.Importe = 100;
    deposito.Fecha = EncodeDate(2027, 1, 15);
    deposito.ConceptoCartera = 1;
    deposito.Reserva = &r;
    r.SetTotalDeposito(100);
    Preparar(c.q, r);
    {
      SCOPED_TRACE("changed");
      ExpectImportes(r, kTrasCambio);
    }
    EXPECT_EQ(r.Actualizar(c.sql), 1);
    c.Commit();
  }
  const Almacenado trasCambio = {
      {"DETALLERESERVA_HOTEL",
       {"0|DOB|AD|2027-04-10|2027-04-12", "1|SUI|MP|2027-04-11|2027-04-14", "2|IND|SA|2027-04-12|2027-04-13"}},
      {"DETALLERESERVA_HUESPED", {"0|24", "1|23", "2|25"}},
      {"DETALLERESERVA_PRECIODIAEST",
       {"0|2027-04-10", "0|2027-04-11", "1|2027-04-11", "1|2027-04-12", "1|2027-04-13", "2|2027-04-12"}},
      {"DETALLERESERVA_PRECIODIASUPL", {"0|CUNA|2027-04-10|1", "0|CUNA|2027-04-11|1"}},
      {"DETALLERESERVA_SUPLEMENTO", {"0|CUNA"}},
      {"DETALLERESERVA_COMIDA", {}},
      {"DETALLERESERVA_GASTO", {"0|PARKING", "1|PARKING"}},
      {"NOTA_HABITACION", {"0|Cuna", "1|Flores"}},
      {"REFERENCIAS_RH", {}},
      {"deposits", {"100.00|2"}},
  };
  EXPECT_EQ(Leer(numero), trasCambio);
  EXPECT_EQ(Huerfanas(), Filas{});

  // 4. Reloaded, and stored again with nothing changed: the same rows, the
  // deposit still once.
  {
    TReservaHotel leida;
    {
      Llamada c(pool);
      leida.GetSerie()->SetSerie(1);
      leida.SetNumero(numero);
      ASSERT_EQ(leida.Cargar(c.q), 1);
    }
    {
      SCOPED_TRACE("reloaded after the change");
      ExpectImportes(leida, kTrasCambio);
    }
    ASSERT_EQ(leida.Depositos.size(), 1u);
    ExpectImporte("deposit", leida.Depositos[0]->Importe, 100);
    ExpectImporte("deposit total", leida.TOTAL_DEPOSITO, 100);
    {
      Llamada c(pool);
      EXPECT_EQ(leida.Actualizar(c.sql), 1);
      c.Commit();
    }
    // A change whose last line names a guest the register does not hold
    // fails after the header and the first lines were written; the call
    // does not commit, and nothing of it stays.
    leida.Detalles[0]->SetFechaOut(A(11));
    NuevaLinea(leida, "IND", "SA", 20, 21, 999);
    Llamada c(pool);
    try {
      leida.Actualizar(c.sql);
      ADD_FAILURE() << "a guest the register does not hold was stored";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("FK_DETRES_HUESPED_HUESPED"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Leer(numero), trasCambio);
  EXPECT_EQ(Huerfanas(), Filas{});

  // 5. Listed for April and for its customer.
  const std::string listada = std::to_string(numero) + "|N|3";
  EXPECT_EQ(ListaAbril().count(listada), 1u);
  EXPECT_EQ(ListaCliente().count(listada), 1u);

  // 6. Cancelled: the row says so and takes the cancelled state; lines and
  // deposit stay; the double room is free again.
  {
    Llamada c(pool);
    TReservaHotel anular;
    anular.GetSerie()->SetSerie(1);
    anular.SetNumero(numero);
    ASSERT_EQ(anular.Cargar(c.q), 1);
    EXPECT_EQ(anular.Anular(c.sql), 1);
    c.Commit();
  }
  EXPECT_EQ(Escalar("SELECT ANULADA || '|' || ESTADORESERVA_ FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND "
                    "RESERVAHOTEL_=" +
                    std::to_string(numero)),
            "S|ANUL");
  EXPECT_EQ(Leer(numero), trasCambio);
  EXPECT_EQ(HabitacionDobleLibre(), libreAntes);

  // 7. No longer in the period's list; still the customer's, cancelled; found
  // by its locator.
  const std::string anulada = std::to_string(numero) + "|S|3";
  const Filas abril = ListaAbril();
  EXPECT_EQ(abril.count(listada) + abril.count(anulada), 0u);
  EXPECT_EQ(ListaCliente().count(anulada), 1u);
  {
    Llamada c(pool);
    TReservaHotel buscada;
    buscada.SetLocalizador(localizador);
    EXPECT_EQ(buscada.CargarPorLocalizador(c.q), 1);
    EXPECT_EQ(buscada.GetNumero(), numero);
    EXPECT_TRUE(buscada.ANULADA);
  }

  // The seeded reservation of the same series was never touched.
  EXPECT_EQ(Leer(1001), sembrada);
}

}  // namespace
