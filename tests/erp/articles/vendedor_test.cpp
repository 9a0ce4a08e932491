// Sellers and commission-table lines, against real embedded databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/lineatablacomision.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/tablacomision.h"
#include "erp/articles/vendedor.h"
#include "foundation/departamento.h"
#include "foundation/geografia.h"
#include "foundation/perfil.h"
#include "platform/formats.h"
#include "support/testdb.h"

namespace {

// ---------------------------------------------------------------- sellers

class Vendedor : public ::testing::Test {
 protected:
  // A seller with every field set.
  static void Fill(TVendedor& v) {
    v.SetVendedor("V9");
    v.SetNombre("Luis");
    v.SetComision(2.5);
    v.SetLogin("luis");
    v.SetPass("secreto");
    v.SetPin("4321");
    v.SetImagen("/img/luis.png");
    v.SetCosteMO(10.25);
    v.SetCosteMO2(11);
    v.SetTarifaMO1(12);
    v.SetTarifaMO2(13);
    v.Categoria = "Senior";
    v.Nif = "12345678Z";
    // Accented letters are written as UTF-8 bytes, here \xC3\xA9 for é. The r that follows is no
    // hex digit, so the escape ends by itself and the literal needs no split.
    v.NombreCompleto = "Luis P\xC3\xA9rez";
    v.Direccion = "Calle 1";
    v.Poblacion = "Bilbao";
    v.ProvinciaTexto = "Bizkaia";
    v.CPostal = "48001";
    // The literal is cut after \xB1 because a hex escape takes in all the hex digits that follow
    // it: with the a joined on, it would be read as \xB1a, which does not fit in a char.
    v.PaisTexto = "Espa\xC3\xB1"
                  "a";
    v.TlfFijo = "944000000";
    v.TlfMovil = "600000000";
    v.Email = "luis@example.com";
    v.Puesto = "Recepci\xC3\xB3n";
    v.GoogleCalendarId = "cal-1";
    v.AvisoAcciones = true;
    v.AvisoAntelacionMin = 30;
    v.EmailCC = "copia@example.com";
    v.CtaContable = "4650001";
    v.Repartidor = true;
    // The registration moment carries a time of day and the withdrawal only a date, so the round
    // trip shows whether the time part survives storage.
    v.FechaAlta = EncodeDateTime(2024, 3, 5, 14, 30, 15);
    v.FechaBaja = EncodeDate(2024, 12, 31);
    v.GetPerfil().SetCodigo("RECEP");
    v.GetDepartamento().SetCodigo("REC");
    v.GetProvincia().SetCodigo(48);
    // The country is set through the seller here, while the load check reads it through the
    // province as well, so both ways must lead to 724.
    v.GetPais().SetCodigo(724);
    v.GetTablaComision().SetCodigo(7);
    v.SetUsrTagId("TAG-LUIS");
    v.GetValoresDefecto().SERIE_ = 1;
  }
  // gtest builds a new fixture object for each TEST_F, so every test of this class starts with its
  // own TestDb.
  TestDb t;
};

// Round trip through two objects: v is stored and l, which knows only the key, is loaded, so the
// values checked come from the row and not from what Fill left in memory.
TEST_F(Vendedor, StoreAndLoadKeepEveryFieldAndDates) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  Fill(v);
  EXPECT_EQ(v.Insertar(*s), 1);
  // A successful insert also turns the object from new to stored, without a reload.
  EXPECT_EQ(v.GetNuevo(), 0);

  TVendedor l;
  l.SetVendedor("V9");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetNombre(), "Luis");
  EXPECT_DOUBLE_EQ(l.GetComision(), 2.5);
  EXPECT_EQ(l.GetLogin(), "luis");
  EXPECT_EQ(l.GetPass(), "secreto");
  EXPECT_EQ(l.GetPin(), "4321");
  EXPECT_EQ(l.GetImagen(), "/img/luis.png");
  EXPECT_DOUBLE_EQ(l.GetCosteMO(), 10.25);
  EXPECT_DOUBLE_EQ(l.GetTarifaMO2(), 13);
  EXPECT_EQ(l.NombreCompleto, "Luis P\xC3\xA9rez");
  EXPECT_EQ(l.ProvinciaTexto, "Bizkaia");
  EXPECT_EQ(l.Puesto, "Recepci\xC3\xB3n");
  EXPECT_EQ(l.GoogleCalendarId, "cal-1");
  EXPECT_TRUE(l.AvisoAcciones);
  EXPECT_EQ(l.AvisoAntelacionMin, 30);
  EXPECT_EQ(l.EmailCC, "copia@example.com");
  EXPECT_EQ(l.CtaContable, "4650001");
  EXPECT_TRUE(l.Repartidor);
  // Dates are stored as date values: the registration moment keeps its time.
  EXPECT_DOUBLE_EQ(l.FechaAlta.Val, EncodeDateTime(2024, 3, 5, 14, 30, 15).Val);
  EXPECT_DOUBLE_EQ(l.FechaBaja.Val, EncodeDate(2024, 12, 31).Val);
  EXPECT_EQ(l.GetPerfil().GetCodigo(), "RECEP");
  EXPECT_EQ(l.GetDepartamento().GetCodigo(), "REC");
  EXPECT_EQ(l.GetProvincia().GetCodigo(), 48);
  EXPECT_EQ(l.GetProvincia().GetPais().GetCodigo(), 724);
  EXPECT_EQ(l.GetTablaComision().GetCodigo(), 7);
  EXPECT_EQ(l.GetUsrTagId(), "TAG-LUIS");
  EXPECT_EQ(l.GetValoresDefecto().SERIE_, 1);
  EXPECT_EQ(l.GetCargado(), 1);
  EXPECT_EQ(l.GetNuevo(), 0);

  // Stored again unchanged, the row keeps its texts (the province object was
  // never looked up, so the text read from the row is written back).
  EXPECT_EQ(l.Actualizar(*s), 1);
  // Add appends to the lines already in the query, so any text an earlier statement left in q has
  // to go first.
  q->SQL.Clear();
  q->SQL.Add(
      "SELECT PROVINCIA, PAIS, FECHAALTA, FECHABAJA, AVISO_ACCIONES, REPARTIDOR FROM VENDEDOR WHERE VENDEDOR_='V9'");
  q->Open();
  EXPECT_EQ(q->FieldByName("PROVINCIA").AsString(), "Bizkaia");
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "Espa\xC3\xB1"
                                               "a");
  EXPECT_DOUBLE_EQ(q->FieldByName("FECHAALTA").AsDateTime().Val, EncodeDateTime(2024, 3, 5, 14, 30, 15).Val);
  // The two flags are stored differently: AVISO_ACCIONES as the letter S or N, REPARTIDOR as the
  // number 1 or 0.
  EXPECT_EQ(q->FieldByName("AVISO_ACCIONES").AsString(), "S");
  EXPECT_EQ(q->FieldByName("REPARTIDOR").AsInteger(), 1);
}

// Only the key and the name are set, so each optional code keeps its empty or zero default. These
// must reach the row as NULL and not as "" or 0.
TEST_F(Vendedor, EmptyCodesZeroAndNoWithdrawalAreNull) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("V0");
  v.SetNombre("Nadie");
  ASSERT_EQ(v.Insertar(*s), 1);  // no profile: stored as NULL on insert
  q->SQL.Add("SELECT TABLACOMISION, PROVINCIA_, USRTAGID, FECHABAJA, FECHAALTA, MAGNITUD_, DEPARTAMENTO_, PERFIL_, "
             "AVISO_ACCIONES, REPARTIDOR FROM VENDEDOR WHERE VENDEDOR_='V0'");
  q->Open();
  // The column name is streamed into the assertion, so a failure in the loop tells which column
  // was not NULL.
  for (const char* col :
       {"TABLACOMISION", "PROVINCIA_", "USRTAGID", "FECHABAJA", "MAGNITUD_", "DEPARTAMENTO_", "PERFIL_"})
    EXPECT_TRUE(q->FieldByName(col).IsNull()) << col;
  // The registration date was not set by the test either, yet it has a value: a new seller brings
  // one of its own, unlike the withdrawal date.
  EXPECT_FALSE(q->FieldByName("FECHAALTA").IsNull());
  EXPECT_EQ(q->FieldByName("AVISO_ACCIONES").AsString(), "N");
  EXPECT_EQ(q->FieldByName("REPARTIDOR").AsInteger(), 0);
}

// An insert accepts a seller without a profile, but an update must throw. The check has to come
// before the write, since the stored name may not change.
TEST_F(Vendedor, UpdateWithoutProfileIsRefusedAndWritesNothing) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  v.SetNombre("Cambiado");
  v.GetPerfil().SetCodigo("");
  try {
    v.Actualizar(*s);
    // Reached only when the update returns normally; without this line a missing exception would
    // let the test pass.
    FAIL() << "expected the profile error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Debe seleccionar un perfil");
  }
  // The row is read into a second object because v still holds "Cambiado" in memory and would
  // prove nothing about the database.
  TVendedor l;
  l.SetVendedor("0001");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_NE(l.GetNombre(), "Cambiado");
}

// A search that finds no row returns 0 and must not clear or half fill the object: the name, the
// default values and the new flag all stay as they were before the call.
TEST_F(Vendedor, UnknownCodeKeepsTheObject) {
  auto q = t.Query();
  TVendedor v;
  v.SetVendedor("ZZ");
  v.SetNombre("previo");
  v.GetValoresDefecto().SERIE_ = 5;
  EXPECT_EQ(v.Consultar(*q), 0);
  EXPECT_EQ(v.GetNombre(), "previo");
  EXPECT_EQ(v.GetValoresDefecto().SERIE_, 5);
  EXPECT_EQ(v.GetNuevo(), 1);
}

TEST_F(Vendedor, LoadedSellerHoldsOnlyTheCodesOfItsProvinceAndCountry) {
  t.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PROVINCIA, PAIS, PROVINCIA_, PAIS_, PERFIL_) "
         "VALUES ('PT1', 'Ana', 'ana', 'x', 'Lisboa', 'Portugal', 11, 620, 'RECEP')");
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("PT1");
  ASSERT_EQ(v.Consultar(*q), 1);
  EXPECT_EQ(v.GetProvincia().GetCodigo(), 11);
  EXPECT_EQ(v.GetPais().GetCodigo(), 620);
  // The row has the texts Lisboa and Portugal, but the load does not put them into the geography
  // objects: those get codes 11 and 620 and keep empty names.
  EXPECT_EQ(v.GetProvincia().GetNombre(), "");
  EXPECT_EQ(v.GetPais().GetNombre(), "");

  // Stored again, the row keeps its own country text.
  ASSERT_EQ(v.Actualizar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PROVINCIA, PAIS, PAIS_ FROM VENDEDOR WHERE VENDEDOR_ = 'PT1'");
  q->Open();
  EXPECT_EQ(q->FieldByName("PROVINCIA").AsString(), "Lisboa");
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "Portugal");
  EXPECT_EQ(q->FieldByName("PAIS_").AsInteger(), 620);
  q->Close();

  // A new seller given no country stores none.
  TVendedor n;
  n.SetVendedor("N1");
  ASSERT_EQ(n.Insertar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PAIS, PAIS_ FROM VENDEDOR WHERE VENDEDOR_ = 'N1'");
  q->Open();
  EXPECT_TRUE(q->FieldByName("PAIS_").IsNull());
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "");
}

TEST_F(Vendedor, UnitsLoadWithTheirFlags) {
  // The two flags get opposite values, so a load that swapped them would be noticed.
  t.Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS) VALUES ('H', 'Horas', 'S', 'N')");
  t.Exec("UPDATE VENDEDOR SET MAGNITUD_ = 'H', MAGNITUD2_ = NULL WHERE VENDEDOR_ = '0001'");
  auto q = t.Query();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  EXPECT_EQ(v.GetMagnitud().GetCodigo(), "H");
  EXPECT_TRUE(v.GetMagnitud().GetSexagesimal());
  EXPECT_FALSE(v.GetMagnitud().GetPorCajas());
  EXPECT_EQ(v.GetMagnitud2().GetCodigo(), "");

  // A plain row without the joined unit flags takes the code and keeps the
  // flags cleared.
  q->SQL.Clear();
  q->SQL.Add("SELECT * FROM VENDEDOR WHERE VENDEDOR_ = '0001'");
  q->Open();
  TVendedor w;
  // CargarDeDataSet works on whatever row the caller has open, so it must cope with a SELECT that
  // lacks the joined columns.
  w.CargarDeDataSet(*q);
  EXPECT_EQ(w.GetMagnitud().GetCodigo(), "H");
  EXPECT_FALSE(w.GetMagnitud().GetSexagesimal());
  EXPECT_EQ(w.GetCargado(), 1);
}

// A unit code that MAGNITUD does not hold is the look-up's empty result: the
// seller loads with the code alone. A unit look-up that fails reaches the
// caller instead of leaving the seller loaded without its unit.
TEST_F(Vendedor, UnknownUnitLoadsItsCodeAndAFailingLookUpRaises) {
  t.Exec("UPDATE VENDEDOR SET MAGNITUD_ = 'X', MAGNITUD2_ = NULL WHERE VENDEDOR_ = '0001'");
  auto q = t.Query();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  EXPECT_EQ(v.GetMagnitud().GetCodigo(), "X");
  EXPECT_FALSE(v.GetMagnitud().GetSexagesimal());
  EXPECT_EQ(v.GetCargado(), 1);

  // The table is dropped in a database of its own, so t keeps its MAGNITUD while q is still using
  // it. The seller is given unit H first, so that there is a unit to look up.
  TestDb sinMagnitudes;
  sinMagnitudes.ExecCommitted("UPDATE VENDEDOR SET MAGNITUD_ = 'H' WHERE VENDEDOR_ = '0001'");
  sinMagnitudes.ExecCommitted("DROP TABLE MAGNITUD");
  auto q2 = sinMagnitudes.Query();
  TVendedor w;
  w.SetVendedor("0001");
  EXPECT_THROW(w.Consultar(*q2), EDatabaseError);
}

TEST_F(Vendedor, DeleteLeavesDefaultsAndAsignarCopiesLines) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  // The test does not delete the line: once AgregarLinea has taken it, it is left to the table.
  auto* linea = new TLineaTablaComision();
  linea->SetComision(4);
  linea->GetFamilia().SetCodigo("F1");
  v.GetTablaComision().SetCodigo(2);
  v.GetTablaComision().AgregarLinea(linea);

  TVendedor copia;
  copia.Asignar(v);
  EXPECT_EQ(copia.GetLogin(), "recepcion");
  EXPECT_EQ(copia.GetVendedor(), "0001");
  // The profile is shared and not copied: both sellers return the same object, so a change made
  // through one shows in the other.
  EXPECT_EQ(&copia.GetPerfil(), &v.GetPerfil());
  EXPECT_EQ(copia.GetValoresDefecto().SERIE_, 1);
  ASSERT_EQ(copia.GetTablaComision().GetNumLineas(), 1);
  // The lines, in contrast, are cloned: the copy has another pointer with the same family, and its
  // line points back to the copy's own table instead of the source's.
  EXPECT_NE(copia.GetTablaComision().GetLinea(0), linea);
  EXPECT_EQ(copia.GetTablaComision().GetLinea(0)->GetFamilia().GetCodigo(), "F1");
  EXPECT_EQ(copia.GetTablaComision().GetLinea(0)->GetTabla(), &copia.GetTablaComision());

  EXPECT_EQ(v.Eliminar(*s), 1);
  EXPECT_EQ(v.GetCargado(), 0);
  q->SQL.Clear();
  q->SQL.Add("SELECT COUNT(*) FROM VEND_DEFVAL WHERE VENDEDOR_ = '0001'");
  q->Open();
  // Deleting the seller clears its loaded flag but leaves its VEND_DEFVAL row in place.
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
}

TEST_F(Vendedor, LimpiarResetsFlagsAndDates) {
  TVendedor v;
  Fill(v);
  // Marking the seller as stored first makes the last check count: only Limpiar can have set the
  // new flag back to 1.
  v.MarcarGuardado();
  v.Limpiar();
  EXPECT_FALSE(v.AvisoAcciones);
  // A date value of 0 stands for no withdrawal.
  EXPECT_EQ(v.FechaBaja.Val, 0.0);
  EXPECT_GT(v.FechaAlta.Val, EncodeDate(2024, 1, 1).Val);
  EXPECT_EQ(v.GetLogin(), "");
  EXPECT_EQ(v.GetPerfil().GetCodigo(), "");
  EXPECT_EQ(v.GetTablaComision().GetCodigo(), 0);
  EXPECT_EQ(v.GetNuevo(), 1);
}

// ---------------------------------------------------------------- commission lines

TEST(LineaTablaComision, StoreForAFamilyOnly) {
  TestDb t;
  auto q = t.Query();
  auto s = t.Sql();
  TTablaComision tabla;
  tabla.SetCodigo(3);
  auto* l = new TLineaTablaComision();
  // A line outside a table has number -1; AgregarLinea gives it its position, counted from 0,
  // which is then stored as NUM_LIN.
  EXPECT_EQ(l->GetNumLinea(), -1);
  l->GetFamilia().SetCodigo("BEB");
  l->SetComision(1.5);
  tabla.AgregarLinea(l);
  EXPECT_EQ(l->GetNumLinea(), 0);
  // The line has no table code of its own set here; the 3 found in TABLACOMISION_ comes from the
  // table it was added to.
  EXPECT_EQ(l->Insertar(*s), 1);

  q->SQL.Add("SELECT * FROM COMISIONVENDEDOR WHERE TABLACOMISION_ = 3");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("NUM_LIN").AsInteger(), 0);
  EXPECT_TRUE(q->FieldByName("ARTICULO_").IsNull());
  EXPECT_TRUE(q->FieldByName("SUBFAMILIA_").IsNull());
  EXPECT_EQ(q->FieldByName("FAMILIA_").AsString(), "BEB");

  // Read back from a row without the names: the names keep their values.
  TLineaTablaComision leida;
  leida.GetArticulo().SetNombre("antes");
  leida.CargarDeDataSet(*q);
  EXPECT_EQ(leida.GetFamilia().GetCodigo(), "BEB");
  EXPECT_DOUBLE_EQ(leida.GetComision(), 1.5);
  EXPECT_EQ(leida.GetArticulo().GetNombre(), "antes");

  // A copy has no table until one adds it, and cannot be stored before.
  TLineaTablaComision copia;
  copia.Copiar(*l);
  // Copiar leaves out the number and the table, because both belong to the place a line has in one
  // table.
  EXPECT_EQ(copia.GetNumLinea(), -1);
  EXPECT_EQ(copia.GetTabla(), nullptr);
  EXPECT_THROW(copia.Insertar(*s), EDatabaseError);
}

}  // namespace
