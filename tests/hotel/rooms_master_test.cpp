// Room characteristics, room states, room types with their lists and day
// availability, rooms, and the room-type list: what they store and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "hotel/caracteristicahabitacion.h"
#include "hotel/conjuntotiposhabitacion.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/estadohabitacion.h"
#include "hotel/habitacion.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"

namespace {

using HabitacionCaracteristicaTest = RoomsDbTest;
using HabitacionEstadoTest = RoomsDbTest;
using TipoHabTest = RoomsDbTest;
using HabitacionTest = RoomsDbTest;

// ---- characteristics ----

TEST_F(HabitacionCaracteristicaTest, RoundTripAndDelete) {
  TCaracteristicaHabitacion c;
  c.SetCodigo("WIFI");
  c.CARACTERISTICA = "Wifi rápido";
  c.OBS_CARACTERISTICA = "Fibra";
  // Insertar returns the number of rows written and clears the new flag, so the same object can go
  // on to be updated.
  EXPECT_EQ(c.Insertar(*sql), 1);
  EXPECT_FALSE(c.GetNuevo());

  // A second object that knows just the code: what it holds after Consultar can only have come
  // from the table.
  TCaracteristicaHabitacion leida;
  leida.SetCodigo("WIFI");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.GetDescripcion(), "Wifi rápido");
  EXPECT_EQ(leida.OBS_CARACTERISTICA, "Fibra");
  EXPECT_TRUE(leida.GetCargado());

  leida.CARACTERISTICA = "Wifi";
  EXPECT_EQ(leida.Actualizar(*sql), 1);
  // Scalar reads the column directly, so the check doesn't lean on the class's own reading code.
  EXPECT_EQ(Scalar("SELECT CARACTERISTICA FROM CARACTERISTICA_HABITACION WHERE CARACTERISTICA_='WIFI'"), "Wifi");

  EXPECT_EQ(leida.Eliminar(*sql), 1);
  // The result is the number of rows deleted, so a code that is already gone gives 0 and not an
  // exception.
  EXPECT_EQ(leida.Eliminar(*sql), 0);
}

// Consultar and CargarFila report a row as 1 and failure as 0. On failure the object must keep its
// earlier fields and flags, which callers can then still use.
TEST_F(HabitacionCaracteristicaTest, MissingCodeAndNarrowRowsLeaveTheObjectAlone) {
  TCaracteristicaHabitacion c;
  c.SetCodigo("NOPE");
  // A marker value: if Consultar cleared the object before finding out that the row is missing,
  // this text would be lost.
  c.CARACTERISTICA = "antes";
  EXPECT_EQ(c.Consultar(*q), 0);
  EXPECT_EQ(c.CARACTERISTICA, "antes");
  EXPECT_TRUE(c.GetNuevo());

  // A row without OBS_CARACTERISTICA keeps the notes the object had.
  c.OBS_CARACTERISTICA = "mis notas";
  // SQL.Add appends to the text, so the statement left from an earlier use of the shared query has
  // to go first.
  q->SQL.Clear();
  q->SQL.Add("SELECT CARACTERISTICA_, CARACTERISTICA FROM CARACTERISTICA_HABITACION WHERE CARACTERISTICA_='TER'");
  q->Open();
  EXPECT_EQ(c.CargarFila(*q), 1);
  EXPECT_EQ(c.CARACTERISTICA, "Terraza");
  EXPECT_EQ(c.OBS_CARACTERISTICA, "mis notas");

  // Without the key column the read fails and the flags stay as they were.
  q->Close();
  // A fresh object is needed here, because c has already read a row and could no longer show
  // untouched flags.
  TCaracteristicaHabitacion sinClave;
  q->SQL.Clear();
  q->SQL.Add("SELECT CARACTERISTICA FROM CARACTERISTICA_HABITACION WHERE CARACTERISTICA_='TER'");
  q->Open();
  EXPECT_EQ(sinClave.CargarFila(*q), 0);
  EXPECT_TRUE(sinClave.GetNuevo());
  EXPECT_FALSE(sinClave.GetCargado());
}

// ---- states ----

TEST_F(HabitacionEstadoTest, RoundTripAndDeleteClears) {
  TEstadoHabitacion e;
  e.SetCodigo("REV");
  e.ESTADOHABITACION = "Revisar";
  // The two colours differ so that a swap of the columns, on writing or on reading, would show.
  e.COLOR_HABITACION = 0x00FF00;
  e.COLOR_FUENTE_HABITACION = 0x0000FF;
  e.OBS_ESTADOHABITACION = "tras salida";
  EXPECT_EQ(e.Insertar(*sql), 1);

  TEstadoHabitacion leido;
  leido.SetCodigo("REV");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetDescripcion(), "Revisar");
  EXPECT_EQ(leido.COLOR_HABITACION, 0x00FF00);
  EXPECT_EQ(leido.COLOR_FUENTE_HABITACION, 0x0000FF);

  TEstadoHabitacion copia;
  copia.Copiar(leido);
  EXPECT_EQ(copia.OBS_ESTADOHABITACION, "tras salida");

  // Eliminar also resets the object in memory: the code becomes empty, the room colour 0xFFFFFF
  // and the font colour 0. The count below therefore names the code literally instead of taking it
  // from the object.
  EXPECT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(leido.ESTADOHABITACION_, "");
  EXPECT_EQ(leido.COLOR_HABITACION, 0xFFFFFF);
  EXPECT_EQ(leido.COLOR_FUENTE_HABITACION, 0);
  EXPECT_EQ(Count("FROM ESTADO_HABITACION WHERE ESTADOHABITACION_='REV'"), 0);
}

// A NULL colour is read as 0, not skipped. The room colour shows the difference, since a cleared
// state has 0xFFFFFF there.
TEST_F(HabitacionEstadoTest, NullColoursReadAsBlack) {
  db.Exec("INSERT INTO ESTADO_HABITACION (ESTADOHABITACION_, ESTADOHABITACION) VALUES ('NUL', 'Sin colores')");
  TEstadoHabitacion e;
  e.SetCodigo("NUL");
  ASSERT_EQ(e.Consultar(*q), 1);
  EXPECT_EQ(e.COLOR_HABITACION, 0);
  EXPECT_EQ(e.COLOR_FUENTE_HABITACION, 0);
}

// ---- room types ----

// Supplements CAMA, CUNA and MASC come from the rates seed.
class TipoHabConSuplementosTest : public RoomsDbTest {
 protected:
  // Sets just the code and the maximum. A supplement name seen after a read therefore comes from
  // the database, and the owner pointer is set by the code under test. The type's list owns the
  // new object.
  static void AddSuplemento(TTipoHabitacion& t, const std::string& codigo, int maximo) {
    auto s = std::make_unique<TSuplemento>();
    s->SetCodigo(codigo);
    s->SetCantidadMaxima(maximo);
    t.Suplementos.push_back(std::move(s));
  }
  // Takes the list and not its owner, since a characteristic needs nothing from the type; the list
  // becomes the owner of the new object.
  static void AddCaracteristica(std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& lista,
                                const std::string& codigo) {
    auto c = std::make_unique<TCaracteristicaHabitacion>();
    c->SetCodigo(codigo);
    lista.push_back(std::move(c));
  }
};

// Follows one type through insert, read, update and delete. The child rows in TIPOHAB_SUPLEMENTOS
// and TIPOHAB_CARACTERISTICAS must follow the lists in memory at each step.
TEST_F(TipoHabConSuplementosTest, RoundTripWithListsAndChannelFields) {
  TTipoHabitacion t;
  t.SetCodigo("FAM");
  t.TIPOHABITACION = "Familiar";
  t.DESCRIPCION_AMPLIADA = "Dos dormitorios";
  t.NUM_PLAZAS = 5;
  t.NUM_CAMAS = 3;
  t.MAXIMO = 4;
  t.ID_CHANNELMANAGER = "900";
  t.ADULTOS_CHANNEL = 4;
  t.NINOS_CHANNEL = 2;
  t.PRECIO_DEFECTO = 120.5;
  t.REGIMEN_CHANNEL = "bb";
  t.TIPOVentaEnWeb = true;
  AddSuplemento(t, "CAMA", 2);
  AddSuplemento(t, "CUNA", 1);
  AddCaracteristica(t.Caracteristicas, "TER");
  // The result counts the type's own row only: two supplements and one characteristic are stored
  // as well, yet it is 1.
  EXPECT_EQ(t.Insertar(*sql), 1);
  EXPECT_FALSE(t.GetNuevo());
  // Inserting ends the new state but doesn't count as loading; the loaded flag stays false until a
  // row is read.
  EXPECT_FALSE(t.GetCargado());
  EXPECT_EQ(
      Scalar("SELECT CANTIDAD_MAXIMA FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_='FAM' AND SUPLEMENTO_='CAMA'"),
      "2");

  TTipoHabitacion leido;
  leido.SetCodigo("FAM");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetDescripcion(), "Familiar");
  EXPECT_EQ(leido.MAXIMO, 4);
  EXPECT_EQ(leido.ADULTOS_CHANNEL, 4);
  EXPECT_DOUBLE_EQ(leido.PRECIO_DEFECTO, 120.5);
  EXPECT_EQ(leido.REGIMEN_CHANNEL, "bb");
  EXPECT_TRUE(leido.TIPOVentaEnWeb);
  // Supplements in code order, each with its maximum and this type as owner.
  ASSERT_EQ(leido.Suplementos.size(), 2u);
  EXPECT_EQ(leido.Suplementos[0]->SUPLEMENTO_, "CAMA");
  EXPECT_EQ(leido.Suplementos[0]->CantidadMaxima, 2);
  // The name was never set on the inserted object, which had only the code CUNA, so the read has
  // to look it up.
  EXPECT_EQ(leido.Suplementos[1]->SUPLEMENTO, "Cuna");
  EXPECT_EQ(leido.Suplementos[1]->TipoHabitacion, &leido);
  EXPECT_EQ(leido.BuscarSuplemento("CUNA"), 1);
  // The search returns the index or -1 and compares codes with their case.
  EXPECT_EQ(leido.BuscarSuplemento("cuna"), -1);
  ASSERT_EQ(leido.Caracteristicas.size(), 1u);
  EXPECT_EQ(leido.Caracteristicas[0]->GetDescripcion(), "Terraza");

  // An update rewrites the lists and clears IDCHANNEL.
  db.Exec("UPDATE TIPOHABITACION SET IDCHANNEL='77' WHERE TIPOHABITACION_='FAM'");
  // These two changes are made in memory only. Actualizar then brings the tables into line: CUNA
  // is the one supplement row left, and no characteristic row remains.
  leido.Suplementos.erase(leido.Suplementos.begin());  // CAMA
  leido.Caracteristicas.clear();
  EXPECT_EQ(leido.Actualizar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT IDCHANNEL FROM TIPOHABITACION WHERE TIPOHABITACION_='FAM'"), "<null>");
  EXPECT_EQ(Count("FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_='FAM'"), 1);
  EXPECT_EQ(Count("FROM TIPOHAB_CARACTERISTICAS WHERE TIPOHABITACION_='FAM'"), 0);

  // Deleting the type takes its lists along.
  EXPECT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(leido.Eliminar(*sql), 0);
  EXPECT_EQ(Count("FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_='FAM'"), 0);
}

TEST_F(TipoHabConSuplementosTest, CopyIsDeepAndLeavesDaysAndSession) {
  TTipoHabitacion t;
  t.SetCodigo("X");
  t.MAXIMO = 3;
  AddSuplemento(t, "CUNA", 1);
  AddCaracteristica(t.Caracteristicas, "TER");
  // One day in the source, so that the empty list in the copy shows that Copiar leaves days out.
  t.Disponibilidad.push_back(std::make_unique<TDisponibilidadDia>());

  TTipoHabitacion copia;
  copia.Copiar(t);
  EXPECT_EQ(copia.MAXIMO, 3);
  ASSERT_EQ(copia.Suplementos.size(), 1u);
  // Different addresses mean that each type owns its supplements, and changing or destroying one
  // leaves the other intact.
  EXPECT_NE(copia.Suplementos[0].get(), t.Suplementos[0].get());
  EXPECT_EQ(copia.Suplementos[0]->CantidadMaxima, 1);
  // The owner pointer has to be set anew. Copied as it is, it would still lead to t, and would
  // dangle once t is gone.
  EXPECT_EQ(copia.Suplementos[0]->TipoHabitacion, &copia);
  EXPECT_EQ(copia.Caracteristicas.size(), 1u);
  EXPECT_TRUE(copia.Disponibilidad.empty());
}

// CargarFila fills the fields from the current row and leaves the lists alone; Consultar goes on
// to load supplements, characteristics and days.
TEST_F(TipoHabTest, RowAloneLeavesListsEmptyAndConsultarFillsAll) {
  // The 6th goes in before the 5th, so a read in insertion order would put 1 unit first instead of
  // 2 and fail the order check below.
  db.Exec(
      "INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('SUI', '2027-03-06', 1)");
  db.Exec(
      "INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('SUI', '2027-03-05', 2)");

  q->SQL.Add("SELECT * FROM TIPOHABITACION WHERE TIPOHABITACION_='SUI'");
  q->Open();
  TTipoHabitacion solo;
  EXPECT_EQ(solo.CargarFila(*q), 1);
  q->Close();
  EXPECT_EQ(solo.MAXIMO, 2);
  EXPECT_TRUE(solo.Suplementos.empty());
  EXPECT_TRUE(solo.Caracteristicas.empty());
  EXPECT_TRUE(solo.Disponibilidad.empty());

  TTipoHabitacion t;
  t.SetCodigo("SUI");
  ASSERT_EQ(t.Consultar(*q), 1);
  EXPECT_EQ(t.Suplementos.size(), 2u);
  EXPECT_EQ(t.Caracteristicas.size(), 2u);
  ASSERT_EQ(t.Disponibilidad.size(), 2u);
  // Days in date order, each pointing back to the type.
  EXPECT_EQ(t.Disponibilidad[0]->UDSVENTA_CHANNEL, 2);
  EXPECT_EQ(t.Disponibilidad[0]->TipoHabitacion, &t);
  // Sorted by date, the 5th has index 0 and the 6th index 1.
  EXPECT_EQ(t.BuscarDisponibilidadDia(M(6)), 1);
  // The same day with a time of day is another value.
  EXPECT_EQ(t.BuscarDisponibilidadDia(EncodeDateTime(2027, 3, 6, 12, 0, 0)), -1);
  EXPECT_EQ(t.BuscarDisponibilidadDia(M(7)), -1);
}

TEST_F(TipoHabTest, DayAvailabilityStoresTheBareDate) {
  TTipoHabitacion t;
  t.SetCodigo("DOB");
  TDisponibilidadDia d;
  // The day has no type code of its own: the key for the insert comes through this pointer, so it
  // must be set first.
  d.TipoHabitacion = &t;
  // A time of 18:30 adds about 0.77 to the day's value. Were it stored, a search by the bare date,
  // which compares exactly, would miss the row.
  d.DIA = EncodeDateTime(2027, 4, 1, 18, 30, 0);
  d.UDSVENTA_CHANNEL = 3;
  // Set by hand so that the false below shows that Insertar resets the flag.
  d.MarcarModificado();
  EXPECT_EQ(d.Insertar(*sql), 1);
  EXPECT_FALSE(d.GetModificado());

  // Loading the days needs nothing but the type's code; t itself was never read from the table.
  ASSERT_EQ(t.CargarDisponibilidad(*q), 1);
  EXPECT_EQ(t.Disponibilidad[0]->DIA.Val, D(2027, 4, 1).Val);
  EXPECT_EQ(t.Disponibilidad[0]->UDSVENTA_CHANNEL, 3);

  // A copy keeps the row state but not the type.
  TDisponibilidadDia copia;
  // The insert cleared the flag, so it is set again to give the copy a state worth checking.
  d.MarcarModificado();
  copia.Copiar(d);
  EXPECT_TRUE(copia.GetModificado());
  EXPECT_EQ(copia.TipoHabitacion, nullptr);
  EXPECT_EQ(copia.UDSVENTA_CHANNEL, 3);

  // A row without the units keeps them and is still marked read.
  q->SQL.Clear();
  q->SQL.Add("SELECT DIA FROM TIPOHAB_DISPONIBILIDAD");
  q->Open();
  copia.CargarDeDataSet(*q);
  EXPECT_EQ(copia.UDSVENTA_CHANNEL, 3);
  EXPECT_FALSE(copia.GetModificado());

  // Without a room type the insert is refused instead of crashing.
  TDisponibilidadDia huerfana;
  EXPECT_THROW(huerfana.Insertar(*sql), Exception);
}

TEST_F(TipoHabTest, ListLoadsAllOrOnlyExactWebFlag) {
  db.Exec("UPDATE TIPOHABITACION SET TIPOVENTAENWEB='s' WHERE TIPOHABITACION_='SUI'");
  db.Exec(
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPOVENTAENWEB) VALUES ('NUL', 'Sin marca', NULL)");

  TConjuntoTiposHabitacion tipos;
  // The three seeded types plus the NUL row added above.
  EXPECT_EQ(tipos.Cargar(*q), 4);
  EXPECT_EQ(tipos.GetElemento(0)->TIPOHABITACION_, "DOB");
  EXPECT_EQ(tipos.GetElemento(0)->Caracteristicas.size(), 1u);
  EXPECT_TRUE(tipos.GetElemento(0)->Disponibilidad.empty());
  // Valid indexes run from 0 to 3; one past the end throws instead of returning a null pointer.
  EXPECT_THROW(tipos.GetElemento(4), EListError);

  // A reload holds only the new rows: "s" and NULL are not web types.
  EXPECT_EQ(tipos.CargarVentaWeb(*q), 1);
  ASSERT_EQ(tipos.GetNumElementos(), 1);
  EXPECT_EQ(tipos.GetElemento(0)->TIPOHABITACION_, "DOB");
}

// No rows is a normal result for both loads: they return 0 and leave an empty list, without an
// exception.
TEST_F(TipoHabTest, EmptyTableLoadsNothing) {
  db.Exec("DELETE FROM TIPOHABITACION");
  TConjuntoTiposHabitacion tipos;
  EXPECT_EQ(tipos.Cargar(*q), 0);
  EXPECT_EQ(tipos.CargarVentaWeb(*q), 0);
  EXPECT_EQ(tipos.GetNumElementos(), 0);
}

// ---- rooms ----

TEST_F(HabitacionTest, InsertStoresNowAndNotWithdrawnThenUpdateWritesTheFields) {
  THabitacion h;
  h.SetCodigo("401");
  h.HABITACION = "Ático";
  h.TipoHabitacion->SetCodigo("SUI");
  h.EstadoHabitacion->SetCodigo("LIM");
  h.PLANTA = "  4 \t";
  h.NUM_CAMAS = 2;
  h.NUM_PLAZAS = 3;
  h.EXTENSION = 401;
  h.HABVentaEnWeb = true;
  // Both dates are set on purpose to values that Insertar must ignore: it stores the current time
  // as FECHAALTA and no FECHABAJA.
  h.FECHAALTA = D(2001, 1, 1);
  h.FECHABAJA = D(2030, 1, 1);
  auto c = std::make_unique<TCaracteristicaHabitacion>();
  c->SetCodigo("VMAR");
  h.Caracteristicas.push_back(std::move(c));
  const TDateTime antes = Now();
  EXPECT_EQ(h.Insertar(*sql), 1);
  EXPECT_FALSE(h.GetNuevo());

  THabitacion leida;
  leida.SetCodigo("401");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.PLANTA, "4");
  // A missing withdrawal date is read as 0.
  EXPECT_EQ(leida.FECHABAJA.Val, 0.0);
  // TDateTime counts in days, so 1.0 / 24 is a tolerance of one hour.
  EXPECT_LT(std::fabs(leida.FECHAALTA.Val - antes.Val), 1.0 / 24);
  EXPECT_TRUE(leida.HABVentaEnWeb);
  EXPECT_EQ(leida.GetDescripcion(), "Ático");
  EXPECT_EQ(leida.EXTENSION, 401);
  EXPECT_EQ(leida.TipoHabitacion->TIPOHABITACION, "Suite");
  EXPECT_EQ(leida.TipoHabitacion->Caracteristicas.size(), 2u);
  EXPECT_EQ(leida.EstadoHabitacion->ESTADOHABITACION, "Limpia");
  ASSERT_EQ(leida.Caracteristicas.size(), 1u);
  EXPECT_EQ(leida.Caracteristicas[0]->GetDescripcion(), "Vistas al mar");

  // The same two dates as before the insert, but Actualizar does write them, as the third object
  // confirms.
  leida.FECHAALTA = D(2001, 1, 1);
  leida.FECHABAJA = D(2030, 1, 1);
  EXPECT_EQ(leida.Actualizar(*sql), 1);
  EXPECT_TRUE(leida.GetCargado());
  THabitacion otra;
  otra.SetCodigo("401");
  ASSERT_EQ(otra.Consultar(*q), 1);
  EXPECT_EQ(otra.FECHAALTA.Val, D(2001, 1, 1).Val);
  EXPECT_EQ(otra.FECHABAJA.Val, D(2030, 1, 1).Val);
}

TEST_F(HabitacionTest, UnknownRoomTypeIsRefusedBeforeWriting) {
  THabitacion h;
  h.SetCodigo("999");
  h.TipoHabitacion->SetCodigo("NOEXISTE");
  try {
    h.Insertar(*sql);
    // Reached only if Insertar doesn't throw. FAIL records the failure and returns from the test,
    // so the handler below never sees it.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "¡Debe indicar un tipo de habitación válido!");
  }
  EXPECT_EQ(Count("FROM HABITACION WHERE HABITACION_='999'"), 0);

  THabitacion existente;
  existente.SetCodigo("101");
  ASSERT_EQ(existente.Consultar(*q), 1);
  existente.TipoHabitacion->SetCodigo("dob");  // codes compare with their case
  existente.HABITACION = "cambiada";
  EXPECT_THROW(existente.Actualizar(*sql), Exception);
  // The old name is still stored, so the type is checked before the room's row is touched.
  EXPECT_EQ(Scalar("SELECT HABITACION FROM HABITACION WHERE HABITACION_='101'"), "Doble 101");
}

TEST_F(HabitacionTest, EmptyStateIsStoredNullAndReadBackCleared) {
  THabitacion h;
  h.SetCodigo("101");
  ASSERT_EQ(h.Consultar(*q), 1);
  ASSERT_EQ(h.EstadoHabitacion->ESTADOHABITACION_, "LIM");
  // A cleared state has an empty code, which must reach the column as NULL and not as an empty
  // string.
  h.EstadoHabitacion->Limpiar();
  ASSERT_EQ(h.Actualizar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT ESTADOHABITACION_ FROM HABITACION WHERE HABITACION_='101'"), "<null>");
  // The update rewrote the characteristics it had loaded.
  EXPECT_EQ(Count("FROM HABITACION_CARACTERISTICAS WHERE HABITACION_='101'"), 3);

  THabitacion leida;
  leida.SetCodigo("101");
  // A leftover code in the object: a read that skipped the NULL column would keep it, and the room
  // would appear to have a state.
  leida.EstadoHabitacion->SetCodigo("quedará vacío");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.EstadoHabitacion->ESTADOHABITACION_, "");
  EXPECT_EQ(leida.EstadoHabitacion->COLOR_HABITACION, 0xFFFFFF);
}

TEST_F(HabitacionTest, YesNoColumnsReadTrueOnlyForExactS) {
  struct Case {
    const char* stored;
    bool expected;
  };
  // The values carry their own SQL quotes, so that NULL can go into the statement bare.
  const Case cases[] = {{"'S'", true}, {"'s'", false}, {"'N'", false}, {"NULL", false}, {"''", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    db.Exec(std::string("UPDATE HABITACION SET DISPONIBLE=") + c.stored + ", INE=" + c.stored +
            ", HABVENTAENWEB=" + c.stored + " WHERE HABITACION_='201'");
    THabitacion h;
    h.SetCodigo("201");
    // Each flag starts as the opposite of what is expected, so a read that left the field alone
    // would fail in every case.
    h.DISPONIBLE = !c.expected;
    h.INE = !c.expected;
    h.HABVentaEnWeb = !c.expected;
    ASSERT_EQ(h.Consultar(*q), 1);
    EXPECT_EQ(h.DISPONIBLE, c.expected);
    EXPECT_EQ(h.INE, c.expected);
    EXPECT_EQ(h.HABVentaEnWeb, c.expected);
  }
}

TEST_F(HabitacionTest, AvailableFlagIsWrittenAlone) {
  THabitacion h;
  h.SetCodigo("103");
  ASSERT_EQ(h.Consultar(*q), 1);
  // Changed in memory only; ActualizarDisponible must not carry it into the table along with the
  // flag.
  h.HABITACION = "no se guarda";
  h.SetDisponible(false);
  EXPECT_EQ(h.ActualizarDisponible(*sql), 1);
  EXPECT_EQ(Scalar("SELECT DISPONIBLE FROM HABITACION WHERE HABITACION_='103'"), "N");
  EXPECT_EQ(Scalar("SELECT HABITACION FROM HABITACION WHERE HABITACION_='103'"), "Doble 103");
}

TEST_F(HabitacionTest, DeleteTakesTheCharacteristicRowsAlong) {
  THabitacion h;
  h.SetCodigo("101");
  // The code alone is enough to delete. The result counts the room and not its characteristic
  // rows, of which 101 has three.
  EXPECT_EQ(h.Eliminar(*sql), 1);
  EXPECT_EQ(h.Eliminar(*sql), 0);
  EXPECT_EQ(Count("FROM HABITACION_CARACTERISTICAS WHERE HABITACION_='101'"), 0);
}

TEST_F(HabitacionTest, ConsultarConTipoReadsRoomAndTypeFromOneRow) {
  THabitacion h;
  h.SetCodigo("301");
  ASSERT_EQ(h.ConsultarConTipo(*q), 1);
  // The query is left open on the row it read, so a caller that wants to reuse it has to close it
  // first.
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(h.FOTO, "suite301.jpg");
  EXPECT_EQ(h.GetDescripcionCorta(), "suite301.jpg");
  EXPECT_EQ(h.TipoHabitacion->MAXIMO, 2);
  EXPECT_TRUE(h.Caracteristicas.empty());
  // The state table is not joined: the state gets its code only.
  EXPECT_EQ(h.EstadoHabitacion->ESTADOHABITACION_, "LIM");
  EXPECT_EQ(h.EstadoHabitacion->ESTADOHABITACION, "");
}

TEST_F(HabitacionTest, CopyIsDeep) {
  THabitacion h;
  h.SetCodigo("101");
  ASSERT_EQ(h.Consultar(*q), 1);
  THabitacion copia;
  copia.Copiar(h);
  EXPECT_EQ(copia.HABITACION_, "101");
  EXPECT_EQ(copia.TipoHabitacion->TIPOHABITACION, "Doble");
  EXPECT_EQ(copia.EstadoHabitacion->ESTADOHABITACION, "Limpia");
  ASSERT_EQ(copia.Caracteristicas.size(), 3u);
  // The copy has its own characteristic objects, so the two rooms don't share ownership.
  EXPECT_NE(copia.Caracteristicas[0].get(), h.Caracteristicas[0].get());
  EXPECT_EQ(copia.Caracteristicas[0]->CARACTERISTICA, "Bañera");
}

}  // namespace
