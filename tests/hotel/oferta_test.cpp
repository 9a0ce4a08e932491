// Hotel offers: storage with their four lists, reading rules, searches,
// copies, weekday flags and the discount on one applied day price.
#include <memory>

#include "customers/cliente.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "rates_fixture.h"

namespace {

using OfertaTest = RatesDbTest;

// The reference stays good while the list grows, since the vector moves only the pointers and not
// the objects they own.
template <class T>
T& Add(std::vector<std::unique_ptr<T>>& v) {
  v.push_back(std::make_unique<T>());
  return *v.back();
}

TEST_F(OfertaTest, InsertReadUpdateDeleteWithLists) {
  // The offer below is given only the client's number; the name checked after reading can come
  // only from this row.
  db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7, 'Ana Ruiz')");

  TOfertaHotel o;
  o.Limpiar();
  o.SetCodigo(10);
  o.SetNombre("Fin de semana");
  o.FECHAVIGENCIA_INI = D(2027, 5, 1);
  o.FECHAVIGENCIA_FIN = D(2027, 5, 31);
  o.DTO_IMPORTE = 15;
  o.ESTANCIA_MINIMA = 2;
  o.ESTANCIA_MAXIMA = 4;
  o.ANTELACION_RESERVA = 3;
  o.APLICABLE_LUNES = false;
  o.OBS_OFERTAHOTEL = "Solo viernes y sábado";
  Add(o.Suplementos).SetCodigo("CUNA");
  // Added against code order on purpose, so that reading DOB first shows the list is sorted and
  // not returned as it was filled.
  Add(o.TiposHabitacion).SetCodigo("SUI");
  Add(o.TiposHabitacion).SetCodigo("DOB");
  Add(o.Regimenes).SetCodigo("SA");
  Add(o.Clientes).SetCliente(7);
  // Insertar writes the offer row and its four lists, returns 1 and leaves the object no longer
  // marked as new.
  EXPECT_EQ(o.Insertar(*sql), 1);
  EXPECT_EQ(o.GetNuevo(), 0);
  // Weekday flags are stored as the letters S and N. Monday was cleared by hand and gives N;
  // Tuesday and the stay flag keep the value they had after Limpiar and give S, hence "NSS".
  EXPECT_EQ(
      Scalar(
          "SELECT APLICABLE_LUNES || APLICABLE_MARTES || APLICABLE_ESTANCIA FROM OFERTA_HOTEL WHERE OFERTAHOTEL_=10"),
      "NSS");

  // A second object given only the code, so that everything checked below has come from the
  // database.
  TOfertaHotel leida;
  leida.SetCodigo(10);
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.OFERTAHOTEL, "Fin de semana");
  EXPECT_EQ(leida.FECHAVIGENCIA_INI, D(2027, 5, 1));
  EXPECT_EQ(leida.FECHAVIGENCIA_FIN, D(2027, 5, 31));
  EXPECT_EQ(leida.DTO_IMPORTE, 15);
  EXPECT_EQ(leida.ESTANCIA_MINIMA, 2);
  EXPECT_EQ(leida.ESTANCIA_MAXIMA, 4);
  EXPECT_EQ(leida.ANTELACION_RESERVA, 3);
  EXPECT_FALSE(leida.APLICABLE_LUNES);
  EXPECT_TRUE(leida.APLICABLE_DOMINGO);
  EXPECT_EQ(leida.OBS_OFERTAHOTEL, "Solo viernes y sábado");
  ASSERT_EQ(leida.Suplementos.size(), 1u);
  EXPECT_EQ(leida.Suplementos[0]->SUPLEMENTO, "Cuna");  // joined master row
  // Each list element points back at the offer that was read into, so that offer must stay where
  // it is while its elements are in use.
  EXPECT_EQ(leida.Suplementos[0]->Oferta, &leida);
  ASSERT_EQ(leida.TiposHabitacion.size(), 2u);
  EXPECT_EQ(leida.TiposHabitacion[0]->TIPOHABITACION_, "DOB");  // code order
  EXPECT_EQ(leida.TiposHabitacion[1]->TIPOHABITACION, "Suite");
  ASSERT_EQ(leida.Regimenes.size(), 1u);
  EXPECT_EQ(leida.Regimenes[0]->REGIMEN, "Solo alojamiento");
  EXPECT_EQ(leida.Regimenes[0]->Oferta, &leida);
  ASSERT_EQ(leida.Clientes.size(), 1u);
  EXPECT_EQ(leida.Clientes[0]->GetNombre(), "Ana Ruiz");

  // An emptied list removes its rows; the others are rewritten as held.
  leida.LimpiarTiposHabitacion();
  leida.DTO_IMPORTE = 20;
  // Actualizar takes the lists in memory as the full content. An offer must therefore be read
  // before it is updated, or the lists it does not hold would lose their stored rows.
  EXPECT_EQ(leida.Actualizar(*sql), 1);
  EXPECT_EQ(Count("FROM OFERTAHOTEL_TIPOSHAB WHERE OFERTAHOTEL_=10"), 0);
  EXPECT_EQ(Count("FROM OFERTAHOTEL_REGIMENES WHERE OFERTAHOTEL_=10"), 1);
  // The cast drops the decimals, so the text compared is plain "20".
  EXPECT_EQ(Scalar("SELECT CAST(DTO_IMPORTE AS INTEGER) FROM OFERTA_HOTEL WHERE OFERTAHOTEL_=10"), "20");

  // Deleting the offer takes its links along, the rates' links included.
  db.Exec("INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('NRF', 10)");
  EXPECT_EQ(leida.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM OFERTAHOTEL_SUPLEMENTOS WHERE OFERTAHOTEL_=10"), 0);
  EXPECT_EQ(Count("FROM OFERTAHOTEL_CLIENTES WHERE OFERTAHOTEL_=10"), 0);
  EXPECT_EQ(Count("FROM TARIFAHOTEL_OFERTAS WHERE OFERTAHOTEL_=10"), 0);
}

TEST_F(OfertaTest, ZeroValidityDatesAreStoredAsNullAndReadBackAsZero) {
  // Neither Limpiar nor the dates are set here: a newly built offer already has both validity
  // dates at zero.
  TOfertaHotel o;
  o.SetCodigo(11);
  o.Insertar(*sql);
  EXPECT_EQ(
      Count("FROM OFERTA_HOTEL WHERE OFERTAHOTEL_=11 AND FECHAVIGENCIA_INI IS NULL AND FECHAVIGENCIA_FIN IS NULL"), 1);
  TOfertaHotel leida;
  // Starts from a value other than zero, so the zero checked below must have been written by the
  // read of the NULL column.
  leida.FECHAVIGENCIA_INI = 5;
  leida.SetCodigo(11);
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.FECHAVIGENCIA_INI, 0.0);
  EXPECT_EQ(leida.FECHAVIGENCIA_FIN, 0.0);
}

// A code without a row returns 0 and touches nothing: neither the name nor the lists are cleared
// first. Callers must look at the result, as the object still shows its earlier content.
TEST_F(OfertaTest, ConsultarOfMissingIdLeavesTheOfferAsItWas) {
  TOfertaHotel o;
  o.SetCodigo(99);
  o.SetNombre("antes");
  Add(o.Regimenes).SetCodigo("AD");
  EXPECT_EQ(o.Consultar(*q), 0);
  EXPECT_EQ(o.OFERTAHOTEL, "antes");
  EXPECT_EQ(o.Regimenes.size(), 1u);
}

TEST_F(OfertaTest, ReadingRules) {
  // Three ways for a flag to read as false: a lower-case 's', NULL and 'N'. Wednesday is left as
  // stored and reads as true.
  db.Exec(
      "UPDATE OFERTA_HOTEL SET APLICABLE_LUNES='s', APLICABLE_MARTES=NULL, APLICABLE_ESTANCIA='N', DTO_XY_Y=2.9 WHERE OFERTAHOTEL_=2");
  TOfertaHotel o;
  o.SetCodigo(2);
  ASSERT_EQ(o.Consultar(*q), 1);
  EXPECT_FALSE(o.APLICABLE_LUNES);
  EXPECT_FALSE(o.APLICABLE_MARTES);
  EXPECT_TRUE(o.APLICABLE_MIERCOLES);
  EXPECT_FALSE(o.APLICABLE_ESTANCIA);
  EXPECT_EQ(o.DTO_XY_X, 3);
  EXPECT_EQ(o.DTO_XY_Y, 2);  // truncated

  // A row of an older schema without ANTELACION_RESERVA keeps the field.
  TOfertaHotel vieja;
  // The query below has no such column, so this value must still be there after the row is loaded.
  vieja.ANTELACION_RESERVA = 0;
  // The query last served Consultar; it is closed before its text is replaced.
  q->Close();
  q->SQL.Clear();
  q->SQL.Add("SELECT OFERTAHOTEL_, OFERTAHOTEL, DTO_PORCENTAJE FROM OFERTA_HOTEL WHERE OFERTAHOTEL_=1");
  q->Open();
  // CargarFila runs no statement of its own: it takes the current row of a query the caller has
  // already opened, and copes with a row that holds just some of the columns.
  EXPECT_EQ(vieja.CargarFila(*q), 1);
  EXPECT_EQ(vieja.OFERTAHOTEL, "Reserva anticipada");
  EXPECT_EQ(vieja.DTO_PORCENTAJE, 10);
  EXPECT_EQ(vieja.ANTELACION_RESERVA, 0);
}

// The searches return the position in the list, or -1 when nothing matches or the list is empty.
// Case, prefixes and trailing blanks all count: "hb", "H" and "DOB " do not find "HB" or "DOB".
TEST_F(OfertaTest, SearchesCompareCodesExactly) {
  TOfertaHotel o;
  EXPECT_EQ(o.BuscarCliente(7), -1);
  Add(o.Regimenes).SetCodigo("HB");
  Add(o.Regimenes).SetCodigo("AD");
  Add(o.Clientes).SetCliente(7);
  Add(o.Suplementos).SetCodigo("CUNA");
  Add(o.TiposHabitacion).SetCodigo("DOB");
  // AD was added second, so its position is 1.
  EXPECT_EQ(o.BuscarRegimen("AD"), 1);
  EXPECT_EQ(o.BuscarRegimen("hb"), -1);
  EXPECT_EQ(o.BuscarRegimen("H"), -1);
  EXPECT_EQ(o.BuscarCliente(7), 0);
  EXPECT_EQ(o.BuscarCliente(8), -1);
  EXPECT_EQ(o.BuscarSuplemento("CUNA"), 0);
  EXPECT_EQ(o.BuscarSuplemento("cuna"), -1);
  EXPECT_EQ(o.BuscarTipoHabitacion("DOB"), 0);
  EXPECT_EQ(o.BuscarTipoHabitacion("DOB "), -1);
}

TEST_F(OfertaTest, CopiarAppendsIndependentCopies) {
  TTarifaCorvana tarifa;
  auto origen = std::make_unique<TOfertaHotel>();
  origen->SetCodigo(1);
  ASSERT_EQ(origen->Consultar(*q), 1);
  // Set to a real rate so that the null checked in the copy means something.
  origen->Tarifa = &tarifa;

  TOfertaHotel destino;
  // Entries held before the copy show that Copiar overwrites the plain fields but adds to the
  // lists: two here plus one from offer 1 make three, the copied one last. Copying twice into one
  // object would double the entries.
  Add(destino.Regimenes).SetCodigo("X1");
  Add(destino.Regimenes).SetCodigo("X2");
  destino.Copiar(*origen);
  // The source is destroyed before the checks, so the copy must own its elements; a shared pointer
  // into the source would be left dangling.
  origen.reset();

  EXPECT_EQ(destino.OFERTAHOTEL_, 1);
  EXPECT_EQ(destino.DTO_PORCENTAJE, 10);
  EXPECT_EQ(destino.Tarifa, nullptr);  // the owning rate is not copied
  ASSERT_EQ(destino.Regimenes.size(), 3u);
  EXPECT_EQ(destino.Regimenes[0]->REGIMEN_, "X1");
  EXPECT_EQ(destino.Regimenes[1]->REGIMEN_, "X2");
  EXPECT_EQ(destino.Regimenes[2]->REGIMEN_, "AD");
  EXPECT_EQ(destino.Regimenes[2]->Oferta, &destino);
  ASSERT_EQ(destino.TiposHabitacion.size(), 2u);
  EXPECT_EQ(destino.TiposHabitacion[1]->TIPOHABITACION_, "SUI");
}

TEST(OfertaDiaSemana, WeekdayNumberedFromSunday) {
  // DayOfWeek numbering: 1 Sunday ... 7 Saturday; each flag alone.
  bool TOfertaHotel::*flags[] = {&TOfertaHotel::APLICABLE_DOMINGO, &TOfertaHotel::APLICABLE_LUNES,
                                 &TOfertaHotel::APLICABLE_MARTES,  &TOfertaHotel::APLICABLE_MIERCOLES,
                                 &TOfertaHotel::APLICABLE_JUEVES,  &TOfertaHotel::APLICABLE_VIERNES,
                                 &TOfertaHotel::APLICABLE_SABADO};
  // Every flag is tried against days 0 to 8. With only Sunday set, day 1 gives true and the rest
  // false; 0 and 8 lie outside the week and give false whichever flag is set.
  for (int only = 1; only <= 7; ++only) {
    TOfertaHotel o;
    for (auto f : flags) o.*f = false;
    o.*flags[only - 1] = true;
    for (int dia = 0; dia <= 8; ++dia) EXPECT_EQ(o.AplicableDiaSemana(dia), dia == only) << only << " " << dia;
  }
  // 2027-03-07 is a Sunday.
  TOfertaHotel domingo;
  // Only Sunday is cleared, so the Monday check also shows that a new offer applies on that day by
  // default.
  domingo.APLICABLE_DOMINGO = false;
  EXPECT_FALSE(domingo.AplicableDiaSemana(DayOfWeek(EncodeDate(2027, 3, 7))));
  EXPECT_TRUE(domingo.AplicableDiaSemana(DayOfWeek(EncodeDate(2027, 3, 8))));
}

TEST(OfertaDescuento, LowersOneStayPriceAndRecordsTheOffer) {
  struct Case {
    double porcentaje, importe, precio, esperado;
    bool registra;
  } cases[] = {
      {10, 5, 80, 72, true},    // the percentage wins
      {0, 5, 80, 75, true},     // then the amount
      {0, 0, 80, 80, false},    // nothing to take off
      {0, 100, 60, -40, true},  // not bounded below
  };
  // The two discounts never add up: 10 percent of 80 gives 72 and the amount of 5 is ignored; with
  // no percentage, 80 less 5 gives 75. An amount above the price goes through zero, 60 less 100
  // being -40.
  for (const Case& c : cases) {
    TOfertaHotel o;
    o.SetCodigo(4);
    o.SetNombre("Promo");
    o.DTO_PORCENTAJE = c.porcentaje;
    o.DTO_IMPORTE = c.importe;
    TPrecioDiaEstanciaDetalle dia;
    dia.SetPrecio(c.precio);
    // Either price may be null; here there is no supplement price to lower.
    o.AplicarDescuento(&dia, nullptr);
    EXPECT_DOUBLE_EQ(dia.PRECIO, c.esperado) << c.porcentaje << "/" << c.importe;
    // The offer is recorded on the day only if it took something off; otherwise the day keeps an
    // empty offer with code 0 and no name.
    EXPECT_EQ(dia.OfertaAplicada().OFERTAHOTEL_, c.registra ? 4 : 0);
    EXPECT_EQ(dia.OfertaAplicada().OFERTAHOTEL, c.registra ? "Promo" : "");
    EXPECT_EQ(dia.TOTAL_OFERTA, 0);
  }
}

TEST(OfertaDescuento, SupplementPricesOnlyForOffersListingSupplements) {
  TOfertaHotel o;
  o.SetCodigo(5);
  o.DTO_PORCENTAJE = 50;
  TPrecioDiaSuplementoDetalle supl;
  supl.SetPrecio(20);

  o.AplicarDescuento(nullptr, &supl);  // empty supplement list: nothing
  EXPECT_EQ(supl.PRECIO, 20);
  EXPECT_EQ(supl.OfertaAplicada().OFERTAHOTEL_, 0);

  // One entry is enough to open the supplement path. The price object was given no code, so the
  // discount does not depend on a match with "CAMA": 50 percent of 20 leaves 10.
  Add(o.Suplementos).SetCodigo("CAMA");
  o.AplicarDescuento(nullptr, &supl);
  EXPECT_EQ(supl.PRECIO, 10);
  EXPECT_EQ(supl.OfertaAplicada().OFERTAHOTEL_, 5);
  // The offer recorded on the price carries its supplement list too, not just code and name.
  ASSERT_EQ(supl.OfertaAplicada().Suplementos.size(), 1u);

  // A stay offer given both prices lowers the stay price only.
  TPrecioDiaEstanciaDetalle estancia;
  estancia.SetPrecio(100);
  TPrecioDiaSuplementoDetalle otro;
  otro.SetPrecio(20);
  // With both prices given and the offer valid for stays, the stay price takes the discount, 100
  // to 50, and the supplement stays at 20 although the offer lists one.
  o.AplicarDescuento(&estancia, &otro);
  EXPECT_EQ(estancia.PRECIO, 50);
  EXPECT_EQ(otro.PRECIO, 20);

  // An offer that does not apply to stays goes to the supplement price.
  o.APLICABLE_ESTANCIA = false;
  TPrecioDiaEstanciaDetalle estancia2;
  estancia2.SetPrecio(100);
  // The same supplement price is used again, still at 20 from the call before, so 10 is the result
  // of a single discount.
  o.AplicarDescuento(&estancia2, &otro);
  EXPECT_EQ(estancia2.PRECIO, 100);
  EXPECT_EQ(otro.PRECIO, 10);
}

}  // namespace
