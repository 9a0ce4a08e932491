// Boards and supplements: round trips, yes/no reading, partial rows, lists.
#include <memory>

#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/errors.h"
#include "rates_fixture.h"

namespace {

using RegimenTest = RatesDbTest;
using SuplementoTest = RatesDbTest;

TEST_F(RegimenTest, InsertReadUpdateDelete) {
  TRegimen r;
  // COMIDA is not set after this, yet the row must store it as "N", so the cleared object has to
  // hold false there.
  r.Limpiar();
  r.SetCodigo("PC");
  r.REGIMEN = "Pensión completa";
  r.DESAYUNO = true;
  r.CENA = true;
  EXPECT_EQ(r.Insertar(*sql), 1);
  EXPECT_EQ(r.GetNuevo(), 0);
  // The flags are joined in the order breakfast, lunch, dinner, so "SNS" means yes, no, yes. In
  // SQL a NULL operand makes the whole concatenation NULL, so a match also proves that no flag was
  // stored as NULL.
  EXPECT_EQ(Scalar("SELECT DESAYUNO || COMIDA || CENA FROM REGIMEN WHERE REGIMEN_='PC'"), "SNS");

  TRegimen leido;
  leido.SetCodigo("PC");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.REGIMEN, "Pensión completa");
  EXPECT_TRUE(leido.DESAYUNO);
  EXPECT_FALSE(leido.COMIDA);
  EXPECT_TRUE(leido.CENA);
  EXPECT_EQ(leido.GetCargado(), 1);

  leido.COMIDA = true;
  leido.REGIMEN = "PC";
  EXPECT_EQ(leido.Actualizar(*sql), 1);
  // The new name "PC" followed by three "S" flags gives "PCSSS", so one comparison covers every
  // column the update may change.
  EXPECT_EQ(Scalar("SELECT REGIMEN || DESAYUNO || COMIDA || CENA FROM REGIMEN WHERE REGIMEN_='PC'"), "PCSSS");

  // All three flags false are written as "N" three times.
  leido.DESAYUNO = leido.COMIDA = leido.CENA = false;
  leido.Actualizar(*sql);
  EXPECT_EQ(Scalar("SELECT DESAYUNO || COMIDA || CENA FROM REGIMEN WHERE REGIMEN_='PC'"), "NNN");

  EXPECT_EQ(leido.Eliminar(*sql), 1);
  // Deleting a row that is already gone returns 0 rows and does not throw.
  EXPECT_EQ(leido.Eliminar(*sql), 0);
}

TEST_F(RegimenTest, ConsultarOfMissingCodeLeavesObjectAsItWas) {
  TRegimen r;
  r.SetCodigo("XX");
  r.REGIMEN = "antes";
  r.DESAYUNO = true;
  EXPECT_EQ(r.Consultar(*q), 0);
  EXPECT_EQ(r.REGIMEN, "antes");
  EXPECT_TRUE(r.DESAYUNO);
  // With no row found the object still counts as new, whereas a successful insert sets this to 0.
  EXPECT_EQ(r.GetNuevo(), 1);
}

TEST_F(RegimenTest, OnlyUpperCaseSReadsAsTrue) {
  struct Case {
    const char* code;
    const char* value;  // SQL literal
    bool expected;
  } cases[] = {
      {"B1", "'S'", true}, {"B2", "'s'", false}, {"B3", "'N'", false}, {"B4", "NULL", false}, {"B5", "''", false}};
  for (const Case& c : cases) {
    // The value goes into the statement unquoted because each case carries its own quotes. That is
    // what lets B4 store a real NULL and B5 an empty string.
    db.Exec(std::string("INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) VALUES ('") + c.code +
            "', 'x', " + c.value + ", " + c.value + ", " + c.value + ")");
    TRegimen r;
    // Each flag starts as the opposite of what is expected, so a load that skipped a column would
    // fail. For B4 the flags go from true to false: a NULL in the row overwrites the field, while
    // a column absent from the row leaves it alone.
    r.DESAYUNO = r.COMIDA = r.CENA = !c.expected;
    r.SetCodigo(c.code);
    ASSERT_EQ(r.Consultar(*q), 1) << c.value;
    EXPECT_EQ(r.DESAYUNO, c.expected) << c.value;
    EXPECT_EQ(r.COMIDA, c.expected) << c.value;
    EXPECT_EQ(r.CENA, c.expected) << c.value;
  }
}

TEST_F(RegimenTest, RowWithoutDinnerColumnKeepsDinner) {
  q->SQL.Add("SELECT regimen_, regimen, desayuno, comida FROM REGIMEN WHERE REGIMEN_='MP'");
  q->Open();
  TRegimen r;
  r.CENA = false;
  EXPECT_EQ(r.CargarFila(*q), 1);
  EXPECT_EQ(r.GetCodigo(), "MP");
  EXPECT_TRUE(r.DESAYUNO);
  EXPECT_FALSE(r.CENA);  // MP has dinner, but the row did not say so
}

TEST_F(RegimenTest, ListLoadsEveryBoardInCodeOrderOnce) {
  TConjuntoRegimenes lista;
  EXPECT_EQ(lista.Cargar(*q), 3);
  // Loading again replaces the contents; appending would give 6.
  EXPECT_EQ(lista.Cargar(*q), 3);
  ASSERT_EQ(lista.GetNumElementos(), 3);
  EXPECT_EQ(lista.GetElemento(0)->GetCodigo(), "AD");
  EXPECT_EQ(lista.GetElemento(1)->GetCodigo(), "MP");
  EXPECT_EQ(lista.GetElemento(2)->GetCodigo(), "SA");
  EXPECT_TRUE(lista.GetElemento(1)->CENA);
  EXPECT_THROW(lista.GetElemento(3), EListError);

  db.Exec("DELETE FROM REGIMEN");
  // An empty result empties the list, unlike Consultar on a single object, which keeps its old
  // values when no row is found.
  EXPECT_EQ(lista.Cargar(*q), 0);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

TEST_F(SuplementoTest, InsertReadUpdateDelete) {
  TSuplemento s;
  s.SetCodigo("PARK");
  s.SUPLEMENTO = "Parking";
  s.OBS_SUPLEMENTO = "Plaza cubierta";
  s.SetCantidad(4);  // not a column
  EXPECT_EQ(s.Insertar(*sql), 1);

  TSuplemento leido;
  leido.SetCodigo("PARK");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.SUPLEMENTO, "Parking");
  EXPECT_EQ(leido.OBS_SUPLEMENTO, "Plaza cubierta");
  // The 4 set before the insert was not stored, so a freshly read supplement has quantity 0.
  EXPECT_EQ(leido.Cantidad, 0);

  leido.SUPLEMENTO = "Garaje";
  EXPECT_EQ(leido.Actualizar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT SUPLEMENTO FROM SUPLEMENTO WHERE SUPLEMENTO_='PARK'"), "Garaje");
  EXPECT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(leido.Eliminar(*sql), 0);
  EXPECT_EQ(leido.Consultar(*q), 0);
  EXPECT_EQ(leido.SUPLEMENTO, "Garaje");
}

TEST_F(SuplementoTest, PartialRowsAndMissingKey) {
  TSuplemento s;
  s.OBS_SUPLEMENTO = "previa";
  q->SQL.Add("SELECT SUPLEMENTO_, SUPLEMENTO FROM SUPLEMENTO WHERE SUPLEMENTO_='CUNA'");
  q->Open();
  EXPECT_EQ(s.CargarFila(*q), 1);
  EXPECT_EQ(s.SUPLEMENTO, "Cuna");
  EXPECT_EQ(s.OBS_SUPLEMENTO, "previa");
  q->Close();

  TSuplemento sinClave;
  // Add appends to the statement text, so the earlier SELECT has to be cleared first.
  q->SQL.Clear();
  q->SQL.Add("SELECT SUPLEMENTO FROM SUPLEMENTO WHERE SUPLEMENTO_='CUNA'");
  q->Open();
  // Without the key column SUPLEMENTO_ the row is refused, although the query did return one, and
  // the object stays new.
  EXPECT_EQ(sinClave.CargarFila(*q), 0);
  EXPECT_EQ(sinClave.GetNuevo(), 1);
}

TEST_F(SuplementoTest, LimpiarAndCopiarKeepTheOwner) {
  TTipoHabitacion tipo;
  TSuplemento s;
  // The supplement only points at the room type, which is a local declared before it and so
  // outlives it.
  s.TipoHabitacion = &tipo;
  s.SetCodigo("CAMA");
  s.SetCantidadMaxima(2);
  s.Limpiar();
  EXPECT_EQ(s.TipoHabitacion, &tipo);
  EXPECT_EQ(s.GetCodigo(), "");
  EXPECT_EQ(s.CantidadMaxima, 0);

  TSuplemento origen;
  origen.SetCodigo("CUNA");
  origen.SetCantidadMaxima(1);
  origen.SetCantidad(1);
  // The source has no room type assigned, so copying that pointer too would lose the one set on
  // the target.
  s.Copiar(origen);
  EXPECT_EQ(s.GetCodigo(), "CUNA");
  EXPECT_EQ(s.CantidadMaxima, 1);
  EXPECT_EQ(s.Cantidad, 1);
  EXPECT_EQ(s.TipoHabitacion, &tipo);
}

}  // namespace
