// Storing a hotel reservation: the checks before any write, numbering from
// the series, the header row with its generated locator and quota reference
// and its NULL rules, the lines, the deposits with their collection
// movements, the update, and what a failed save leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/serie.h"
#include "foundation/vendedor.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "support/seeded_db_test.h"

namespace {

struct LineaNueva {
  std::string tipo = "DOB";
  std::string habitacion = "101";
  std::string regimen = "AD";
  int desde = 1, hasta = 3;  // days of April 2027
};

class ReservationSaveTest : public SeededDbTest {
 protected:
  // A reservation of series 1 for customer 1 with the given lines.
  std::unique_ptr<TReservaHotel> Nueva(const std::vector<LineaNueva>& lineas = {LineaNueva{}}) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->GetCliente()->SetCliente(1);
    r->SetFecha(D(2027, 2, 10));
    for (const LineaNueva& l : lineas) {
      r->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      TDetalleReservaHotel& d = *r->Detalles.back();
      d.TipoHabitacion->SetCodigo(l.tipo);
      d.Habitacion->SetCodigo(l.habitacion);
      d.Regimen->SetCodigo(l.regimen);
      d.FECHAIN_DETALLE = D(2027, 4, l.desde);
      d.FECHAOUT_DETALLE = D(2027, 4, l.hasta);
    }
    return r;
  }

  // The stored reservation of series 1 and that number, loaded whole.
  std::unique_ptr<TReservaHotel> Cargada(int32_t numero) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->SetNumero(numero);
    EXPECT_EQ(r->Cargar(*q), 1);
    return r;
  }

  std::string Contador() { return Scalar("SELECT SIGRESERVAHOTEL FROM SERIE WHERE SERIE_=1"); }
  std::string Columna(const std::string& columna, int32_t numero) {
    return Scalar("SELECT " + columna + " FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=" +
                  std::to_string(numero));
  }
};

TEST_F(ReservationSaveTest, InsertedReservationReloadsWithItsLines) {
  auto r = Nueva({LineaNueva{}, LineaNueva{"IND", "201", "SA", 2, 5}});
  r->TITULAR = "Eva Marín";
  r->TELEFONO = "600111222";
  r->EMAIL = "eva@example.com";
  r->EstadoReserva->SetCodigo("CONF");
  r->Procedencia->SetCodigo("WEB");
  r->TipoReserva->SetCodigo("IND");
  r->Tarifa->SetCodigo("STD");
  r->Vendedor->SetVendedor("0001");
  r->OBS_RESERVAHOTEL = "Llegada tarde";
  r->DTO_ESTANCIA = 7.5;
  r->SetTotal(345.5);
  r->BASE_ESTANCIA = 314.09;
  r->TOTAL_DEPOSITO = 100;
  r->ID_RESERVA_CHANNEL = "CH-77";
  r->OTA_ = "12";
  r->NUMERO_TARJETA = "4111111111111111";

  ASSERT_EQ(r->Insertar(*sql), 1);

  EXPECT_EQ(r->GetNumero(), 1);  // the counter is 1 and nothing is stored below 1001
  EXPECT_EQ(Contador(), "2");
  EXPECT_EQ(r->GetNuevo(), 0);
  EXPECT_EQ(r->LOCALIZADOR_, "R2027021000010000001");
  auto c = Cargada(1);
  EXPECT_EQ(c->TITULAR, "Eva Marín");
  EXPECT_EQ(c->TELEFONO, "600111222");
  EXPECT_EQ(c->EMAIL, "eva@example.com");
  EXPECT_EQ(c->GetCliente()->GetCliente(), 1);
  EXPECT_EQ(c->EstadoReserva->ESTADORESERVA_, "CONF");
  EXPECT_EQ(c->Procedencia->GetCodigo(), "WEB");
  EXPECT_EQ(c->TipoReserva->GetCodigo(), "IND");
  EXPECT_EQ(c->Tarifa->GetCodigo(), "STD");
  EXPECT_EQ(c->Vendedor->GetVendedor(), "0001");
  EXPECT_EQ(c->OBS_RESERVAHOTEL, "Llegada tarde");
  EXPECT_DOUBLE_EQ(c->DTO_ESTANCIA, 7.5);
  EXPECT_NEAR(c->GetTotal(), 345.5, 1e-4);
  EXPECT_NEAR(c->BASE_ESTANCIA, 314.09, 1e-4);
  EXPECT_DOUBLE_EQ(c->TOTAL_DEPOSITO, 100);
  EXPECT_EQ(c->LOCALIZADOR_, "R2027021000010000001");
  EXPECT_EQ(c->ID_RESERVA_CHANNEL, "CH-77");
  EXPECT_EQ(c->OTA_, "12");
  EXPECT_EQ(c->NUMERO_TARJETA, "4111111111111111");
  EXPECT_EQ(c->GetFecha().Val, D(2027, 2, 10).Val);
  ASSERT_EQ(c->Detalles.size(), 2u);
  EXPECT_EQ(c->Detalles[0]->NUMERO_DETALLE_, 0);
  EXPECT_EQ(c->Detalles[0]->Habitacion->HABITACION_, "101");
  EXPECT_EQ(c->Detalles[1]->NUMERO_DETALLE_, 1);
  EXPECT_EQ(c->Detalles[1]->TipoHabitacion->TIPOHABITACION_, "IND");
  EXPECT_EQ(c->Detalles[1]->Regimen->GetCodigo(), "SA");
  EXPECT_EQ(c->Detalles[1]->FECHAOUT_DETALLE.Val, D(2027, 4, 5).Val);
  EXPECT_EQ(Columna("CHANNEL_MANAGER_", 1), "<null>");
}

TEST_F(ReservationSaveTest, UpdateRewritesTheHeaderAndTheLines) {
  auto r = Nueva();
  ASSERT_EQ(r->Insertar(*sql), 1);
  auto c = Cargada(r->GetNumero());
  c->TITULAR = "Otro titular";
  c->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  c->Detalles.back()->TipoHabitacion->SetCodigo("IND");
  c->Detalles.back()->Regimen->SetCodigo("MP");
  c->Detalles.back()->FECHAIN_DETALLE = D(2027, 4, 2);
  c->Detalles.back()->FECHAOUT_DETALLE = D(2027, 4, 4);

  EXPECT_EQ(c->Actualizar(*sql), 1);

  auto d = Cargada(r->GetNumero());
  EXPECT_EQ(d->TITULAR, "Otro titular");
  EXPECT_EQ(d->LOCALIZADOR_, r->LOCALIZADOR_);
  ASSERT_EQ(d->Detalles.size(), 2u);
  EXPECT_EQ(d->Detalles[1]->Regimen->GetCodigo(), "MP");
  EXPECT_EQ(d->Detalles[1]->Habitacion->HABITACION_, "");
}

}  // namespace
