// Foundation master tables: VAT types, shipping methods, geography, company
// databases and attached files, against real embedded databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/conexionbd.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/formaenvio.h"
#include "foundation/geografia.h"
#include "foundation/iva.h"
#include "platform/picture.h"
#include "support/testdb.h"

namespace {

// Split in two because "a" is a hex digit and would otherwise be read as part of the escape before
// it.
const std::string kEspana = "Espa\xC3\xB1"
                            "a";

// ---------------------------------------------------------------- VAT types

class FoundationIva : public ::testing::Test {
 protected:
  // gtest builds a new fixture object, and with it a new TestDb, for each test.
  TestDb t;
};

TEST_F(FoundationIva, RoundTripThroughInsertUpdateAndDelete) {
  auto q = t.Query();
  auto s = t.Sql();
  TIva iva;
  // A code not yet set is -1, so it can't be mistaken for a code 0.
  EXPECT_EQ(iva.GetCodigo(), -1);
  iva.SetCodigo(50);
  iva.SetIva(7.5);
  iva.SetRecargo(1.25);
  EXPECT_EQ(iva.Insertar(*s), 1);
  EXPECT_EQ(iva.GetNuevo(), 0);

  // Read back through a second object, so that the values checked come from the table and not from
  // the object that was just saved.
  TIva leido;
  leido.SetCodigo(50);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_DOUBLE_EQ(leido.GetIva(), 7.5);
  EXPECT_DOUBLE_EQ(leido.GetRecargo(), 1.25);
  EXPECT_EQ(leido.GetCargado(), 1);
  EXPECT_EQ(leido.GetClave().kind(), Variant::Kind::Int);

  // The surcharge goes from 1.25 to 0 to show that a zero is written too, not skipped as if it
  // were unset.
  leido.SetIva(8);
  leido.SetRecargo(0);
  EXPECT_EQ(leido.Actualizar(*s), 1);
  TIva otra;
  otra.SetCodigo(50);
  ASSERT_EQ(otra.Consultar(*q), 1);
  EXPECT_DOUBLE_EQ(otra.GetIva(), 8);
  EXPECT_DOUBLE_EQ(otra.GetRecargo(), 0);

  // Existe must not disturb the object's code, because Eliminar then works on this same object.
  EXPECT_TRUE(otra.Existe(*q));
  EXPECT_EQ(otra.GetCodigo(), 50);  // SetClave of the base leaves the code alone
  EXPECT_EQ(otra.Eliminar(*s), 1);
  EXPECT_FALSE(otra.Existe(*q));
}

TEST_F(FoundationIva, UnknownCodeLeavesZeroPercentages) {
  auto q = t.Query();
  TIva iva;
  iva.SetCodigo(77);
  EXPECT_EQ(iva.Consultar(*q), 0);
  EXPECT_EQ(iva.GetIva(), 0);
  EXPECT_EQ(iva.GetRecargo(), 0);
  // A lookup that finds nothing leaves the object marked as new, whereas a successful Insertar
  // clears that mark.
  EXPECT_EQ(iva.GetNuevo(), 1);
}

// The search starts at 1 and ignores codes below it, so {0, -3} gives 1 and {1, 2, 4} gives 3.
// With 1 to 120 all taken the answer is still 99, so a caller can't take the result as proof that
// the code is free.
TEST_F(FoundationIva, NextFreeCodeIsTheFirstGapAndNeverAbove99) {
  auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<int> codes;
    int expected;
  } cases[] = {
      {"1 2 4", {1, 2, 4}, 3},
      {"empty", {}, 1},
      {"zero and negatives only", {0, -3}, 1},
      {"1 to 98", range(1, 98), 99},
      {"1 to 120", range(1, 120), 99},
  };
  auto q = t.Query();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the table to itself; codes left from the case before would fill the gaps
    // this one looks for.
    t.Exec("DELETE FROM IVA");
    for (int code : c.codes) t.Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (" + std::to_string(code) + ", 0, 0)");
    TIva iva;
    Variant r = iva.SiguienteCodigoLibre(*q);
    EXPECT_EQ(r.kind(), Variant::Kind::Int);
    EXPECT_EQ(r.AsInteger(), c.expected);
  }
}

TEST(FoundationIvaText, DescriptionIsThePercentageInTheRegionalFormat) {
  struct Case {
    double iva;
    // At most two decimals, rounded, with a decimal comma and no trailing zeros: 5.255 gives
    // "5,26%", 10.5 gives "10,5%" and 21 gives "21%".
    const char* expected;
  } cases[] = {{21, "21%"}, {4, "4%"}, {0, "0%"}, {10.5, "10,5%"}, {5.255, "5,26%"}};
  for (const auto& c : cases) {
    TIva iva;
    iva.SetIva(c.iva);
    EXPECT_EQ(iva.GetDescripcion(), c.expected) << c.iva;
  }
}

TEST_F(FoundationIva, AliasedReadersTakeTheirOwnColumns) {
  auto q = t.Query();
  // RDB$DATABASE is a Firebird system table with exactly one row, so selecting constants from it
  // yields one row with whatever column names a reader needs.
  q->SQL.Add(
      "SELECT 5 AS IVACOMPRA_, 21.0 AS IVA1, 5.2 AS REC1, 6 AS IVACOMPRA_TASA_, 10.0 AS IVA2, 7 AS IVAVENTA_TASA_, "
      "4.0 AS IVA3, 0.5 AS REC3 FROM RDB$DATABASE");
  q->Open();

  TIva compra;
  // Each aliased reader has its own code column and its own numbered percentages: IVACOMPRA_ with
  // IVA1 and REC1, IVACOMPRA_TASA_ with IVA2, IVAVENTA_TASA_ with IVA3 and REC3. They read the
  // current row without moving the query, so one open query serves them all.
  compra.CargarIvaCompra(*q);
  EXPECT_EQ(compra.GetCodigo(), 5);
  EXPECT_DOUBLE_EQ(compra.GetIva(), 21);
  EXPECT_DOUBLE_EQ(compra.GetRecargo(), 5.2);
  EXPECT_EQ(compra.GetCargado(), 1);

  TIva tasas;
  tasas.SetRecargo(9);  // no REC2 column: kept
  tasas.CargarIvaCompraTasas(*q);
  EXPECT_EQ(tasas.GetCodigo(), 6);
  EXPECT_DOUBLE_EQ(tasas.GetIva(), 10);
  EXPECT_DOUBLE_EQ(tasas.GetRecargo(), 9);

  TIva venta;
  venta.CargarIvaVentaTasas(*q);
  EXPECT_EQ(venta.GetCodigo(), 7);
  EXPECT_DOUBLE_EQ(venta.GetIva(), 4);
  EXPECT_DOUBLE_EQ(venta.GetRecargo(), 0.5);

  // The plain reader needs iva_.
  TIva plain;
  EXPECT_THROW(plain.CargarDeDataSet(*q), Exception);
}

// ---------------------------------------------------------- shipping methods

class FoundationFormaEnvio : public ::testing::Test {
 protected:
  // The phones and the fax differ only in their last digit, so two columns swapped in an INSERT or
  // a load would show up in ExpectSame.
  void Fill(TFormaEnvio& f) {
    f.SetCodigo("SEUR");
    f.SetDescripcion("Seur urgente");
    f.SetRazonSocial("Seur S.A.");
    f.SetNif("A28000000");
    f.SetDireccion("Calle Mayor 1");
    f.SetPoblacion("Getafe");
    f.SetCPostal("28901");
    f.GetProvincia().SetCodigo(28);
    f.GetProvincia().SetNombre("Madrid");
    f.GetPais().SetCodigo(724);
    f.GetPais().SetNombre(kEspana);
    f.SetTelefono1("910000001");
    f.SetTelefono2("910000002");
    f.SetEmail("info@seur.example");
    f.SetFax("910000003");
    f.SetRopo("ROPO-1");
    f.GetMunicipio().SetCodigo(28065);
    f.GetMunicipio().SetNombre("Getafe");
  }
  // A field added to TFormaEnvio needs a line here and a value in Fill, or the round trip and copy
  // tests won't notice when it is lost.
  static void ExpectSame(const TFormaEnvio& a, const TFormaEnvio& b) {
    EXPECT_EQ(a.GetCodigo(), b.GetCodigo());
    EXPECT_EQ(a.GetDescripcion(), b.GetDescripcion());
    EXPECT_EQ(a.GetRazonSocial(), b.GetRazonSocial());
    EXPECT_EQ(a.GetNif(), b.GetNif());
    EXPECT_EQ(a.GetDireccion(), b.GetDireccion());
    EXPECT_EQ(a.GetPoblacion(), b.GetPoblacion());
    EXPECT_EQ(a.GetCPostal(), b.GetCPostal());
    EXPECT_EQ(a.GetProvincia().GetCodigo(), b.GetProvincia().GetCodigo());
    EXPECT_EQ(a.GetProvincia().GetNombre(), b.GetProvincia().GetNombre());
    EXPECT_EQ(a.GetPais().GetCodigo(), b.GetPais().GetCodigo());
    EXPECT_EQ(a.GetPais().GetNombre(), b.GetPais().GetNombre());
    EXPECT_EQ(a.GetTelefono1(), b.GetTelefono1());
    EXPECT_EQ(a.GetTelefono2(), b.GetTelefono2());
    EXPECT_EQ(a.GetEmail(), b.GetEmail());
    EXPECT_EQ(a.GetFax(), b.GetFax());
    EXPECT_EQ(a.GetRopo(), b.GetRopo());
    EXPECT_EQ(a.GetMunicipio().GetCodigo(), b.GetMunicipio().GetCodigo());
    EXPECT_EQ(a.GetMunicipio().GetNombre(), b.GetMunicipio().GetNombre());
  }
  // Reads the stored column directly, without going through TFormaEnvio, and returns "<null>" so
  // that a NULL can be told from an empty text. The column name is joined into the SQL because a
  // parameter can only stand for a value.
  std::string Column(const std::string& code, const std::string& col) {
    auto q = t.Query();
    q->SQL.Add("SELECT " + col + " FROM FORMAENVIO WHERE FORMAENVIO_=:C");
    q->ParamByName("C").SetString(code);
    q->Open();
    return q->Fields(0).IsNull() ? "<null>" : q->Fields(0).AsString();
  }
  TestDb t;
};

TEST_F(FoundationFormaEnvio, RoundTripKeepsEveryField) {
  auto q = t.Query();
  auto s = t.Sql();
  TFormaEnvio f;
  Fill(f);
  EXPECT_EQ(f.Insertar(*s), 1);
  EXPECT_EQ(f.GetNuevo(), 0);

  TFormaEnvio leido;
  leido.SetClave(Variant("SEUR"));
  ASSERT_EQ(leido.Consultar(*q), 1);
  ExpectSame(leido, f);
  EXPECT_EQ(leido.GetCargado(), 1);

  leido.SetTelefono2("999");
  // An emptied text is stored as an empty string, not as NULL, unlike the zero codes tested
  // further down.
  leido.SetRopo("");
  EXPECT_EQ(leido.Actualizar(*s), 1);
  EXPECT_EQ(Column("SEUR", "TLF2"), "999");
  EXPECT_EQ(Column("SEUR", "ROPO"), "");

  EXPECT_EQ(leido.Eliminar(*s), 1);
  EXPECT_EQ(leido.GetCargado(), 0);
  EXPECT_FALSE(leido.Existe(*q));
}

// Loading a method and saving it straight back must not blank the province
// and country names stored in its row.
TEST_F(FoundationFormaEnvio, SavingALoadedMethodKeepsTheStoredNames) {
  auto q = t.Query();
  auto s = t.Sql();
  TFormaEnvio f;
  f.SetClave(Variant("PROPIO"));  // seeded with Málaga / España
  ASSERT_EQ(f.Consultar(*q), 1);
  EXPECT_EQ(f.Actualizar(*s), 1);
  EXPECT_EQ(Column("PROPIO", "PROVINCIA"), "M\xC3\xA1laga");
  EXPECT_EQ(Column("PROPIO", "PAIS"), kEspana);
  EXPECT_EQ(Column("PROPIO", "PROVINCIA_"), "29");
}

TEST_F(FoundationFormaEnvio, ZeroCodesAreWrittenAsNull) {
  auto s = t.Sql();
  TFormaEnvio f;
  Fill(f);
  f.SetCodigo("NULOS");
  // Only the codes are zeroed and the names from Fill stay, which shows what happens to a name
  // without its code: the municipality's is stored as NULL along with its code, the province's is
  // still written.
  f.GetProvincia().SetCodigo(0);
  f.GetPais().SetCodigo(0);
  f.GetMunicipio().SetCodigo(0);
  ASSERT_EQ(f.Insertar(*s), 1);
  for (const char* col : {"PROVINCIA_", "PAIS_", "MUNICIPIO_", "MUNICIPIO"})
    EXPECT_EQ(Column("NULOS", col), "<null>") << col;
  EXPECT_EQ(Column("NULOS", "PROVINCIA"), "Madrid");
}

TEST_F(FoundationFormaEnvio, NarrowRowLoadsOnlyItsColumns) {
  auto q = t.Query();
  q->SQL.Add("SELECT 'X1' AS FORMAENVIO_, 'Otro' AS DESCRIPCION FROM RDB$DATABASE");
  q->Open();
  TFormaEnvio f;
  // Filling the object first makes the kept fields visible: the row has two columns, so only the
  // code and the description may change.
  Fill(f);
  f.CargarDeDataSet(*q);
  EXPECT_EQ(f.GetCodigo(), "X1");
  EXPECT_EQ(f.GetDescripcion(), "Otro");
  EXPECT_EQ(f.GetRopo(), "ROPO-1");
  EXPECT_EQ(f.GetNif(), "A28000000");
  EXPECT_EQ(f.GetProvincia().GetCodigo(), 28);
  EXPECT_EQ(f.GetMunicipio().GetNombre(), "Getafe");

  // The description is required.
  auto q2 = t.Query();
  q2->SQL.Add("SELECT 'X1' AS FORMAENVIO_ FROM RDB$DATABASE");
  q2->Open();
  EXPECT_THROW(f.CargarDeDataSet(*q2), Exception);
}

TEST_F(FoundationFormaEnvio, CopiarCopiesEveryField) {
  TFormaEnvio a, b;
  Fill(a);
  b.Copiar(a);
  ExpectSame(b, a);
}

TEST_F(FoundationFormaEnvio, NextFreeCodeUsesTheTextSearch) {
  auto q = t.Query();
  t.Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('ENV001', 'a')");
  t.Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('ENV002', 'b')");
  TFormaEnvio f;
  // The codes ENV001 and ENV002 are taken, and the answer keeps their form, prefix and zero
  // padding included: ENV003.
  f.SetClave(Variant("ENV001"));
  EXPECT_EQ(f.SiguienteCodigoLibre(*q).AsString(), "ENV003");
}

// ---------------------------------------------------------------- geography

class FoundationGeografia : public ::testing::Test {
 protected:
  TestDb t;
};

TEST_F(FoundationGeografia, ListHoldsEachCountryWithItsProvincesInOrder) {
  auto q = t.Query();
  TConjuntoPaises paises;
  // The test keeps ownership of the query, and Cargar takes no argument but reads through this
  // pointer, so q has to live for as long as the set is loaded from it.
  paises.SetQuery(q.get());
  // 5 Spanish provinces + 4 countries without provinces.
  EXPECT_EQ(paises.Cargar(), 9);
  // Cargar returns the rows read, not the countries: Spain's five rows are folded into one
  // element, so nine rows make five elements.
  ASSERT_EQ(paises.GetNumElementos(), 5);
  std::vector<int> codes;
  for (int i = 0; i < paises.GetNumElementos(); ++i) codes.push_back(paises.GetElemento(i)->GetCodigo());
  EXPECT_EQ(codes, (std::vector<int>{250, 276, 620, 724, 826}));

  // BuscarIso2 returns a position, or -1 when there is no match, which GetElemento rejects with
  // EListError. Its comparison is case sensitive, as the search for "es" below shows.
  TPais* es = paises.GetElemento(paises.BuscarIso2("ES"));
  EXPECT_EQ(es->GetNombre(), kEspana);
  EXPECT_EQ(es->GetIso3(), "ESP");
  ASSERT_EQ(es->GetNumProvincias(), 5);
  std::vector<int> provs;
  for (int i = 0; i < es->GetNumProvincias(); ++i) provs.push_back(es->GetProvincia(i)->GetCodigo());
  EXPECT_EQ(provs, (std::vector<int>{8, 28, 29, 41, 46}));
  TProvincia* mad = es->GetProvincia(1);
  EXPECT_EQ(mad->GetNombre(), "Madrid");
  EXPECT_EQ(mad->GetAutonomia(), 13);
  EXPECT_EQ(mad->GetNombreAutonomia(), "Comunidad de Madrid");
  EXPECT_EQ(mad->GetNut3(), "ES300");
  EXPECT_EQ(mad->GetPais().GetCodigo(), 724);

  EXPECT_EQ(paises.GetElemento(paises.BuscarIso2("FR"))->GetNumProvincias(), 0);
  EXPECT_EQ(paises.BuscarIso2("es"), -1);
  EXPECT_EQ(paises.BuscarIso2("XX"), -1);

  // Loading again replaces the list.
  paises.Cargar();
  EXPECT_EQ(paises.GetNumElementos(), 5);
  // Had the second load added to the list instead of replacing it, there would be an element at 5.
  EXPECT_THROW(paises.GetElemento(5), EListError);
}

TEST_F(FoundationGeografia, CountryLookUp) {
  auto q = t.Query();
  TPais pt;
  pt.SetCodigo(620);
  // The result counts rows, not provinces: a country without provinces still gives 1, and Spain
  // gives 5. Only 0 means that the code was not found.
  EXPECT_EQ(pt.Consultar(*q), 1);
  EXPECT_EQ(pt.GetNombre(), "Portugal");
  EXPECT_EQ(pt.GetIso2(), "PT");
  EXPECT_EQ(pt.GetNumProvincias(), 0);

  TPais es;
  es.SetCodigo(724);
  EXPECT_EQ(es.Consultar(*q), 5);
  EXPECT_EQ(es.GetNumProvincias(), 5);

  // An unknown code gives Spain and 0.
  TPais x;
  // These values are there to be overwritten. After a miss the object holds a complete, plausible
  // country, so only the returned 0 tells a caller that the code was unknown.
  x.SetCodigo(999);
  x.SetNombre("Nada");
  x.SetIso2("NA");
  EXPECT_EQ(x.Consultar(*q), 0);
  EXPECT_EQ(x.GetCodigo(), 724);
  EXPECT_EQ(x.GetNombre(), kEspana);
  EXPECT_EQ(x.GetIso2(), "ES");
  EXPECT_EQ(x.GetIso3(), "ESP");
}

TEST_F(FoundationGeografia, ProvinceLookUp) {
  auto q = t.Query();
  TProvincia nueva;
  EXPECT_EQ(nueva.GetPais().GetCodigo(), 724);
  EXPECT_EQ(nueva.GetPais().GetNombre(), kEspana);

  TProvincia p;
  // No country is set here: a new province already belongs to Spain, and the lookup goes by
  // province and country together.
  p.SetCodigo(41);
  EXPECT_EQ(p.Consultar(*q), 1);
  EXPECT_EQ(p.GetNombre(), "Sevilla");
  EXPECT_EQ(p.GetNombreAutonomia(), "Andaluc\xC3\xAD"
                                    "a");
  EXPECT_EQ(p.GetNut3(), "ES618");
  EXPECT_EQ(p.GetPais().GetNombre(), kEspana);

  TProvincia missing;
  missing.SetCodigo(41);
  missing.GetPais().SetCodigo(620);  // Sevilla is not Portuguese
  // A miss clears the province's own code and name but keeps the country that was asked for.
  EXPECT_EQ(missing.Consultar(*q), 0);
  EXPECT_EQ(missing.GetCodigo(), 0);
  EXPECT_EQ(missing.GetNombre(), "");
  EXPECT_EQ(missing.GetPais().GetCodigo(), 620);

  TProvincia copia;
  copia.Copiar(p);
  EXPECT_EQ(copia.GetCodigo(), 41);
  EXPECT_EQ(copia.GetAutonomia(), 1);
  EXPECT_EQ(copia.GetNut3(), "ES618");
}

// ---------------------------------------------------------- company databases

class FoundationConexiones : public ::testing::Test {
 protected:
  TestDb t{schema::Kind::Sistema};
};

TEST_F(FoundationConexiones, ListLoadsInDisplayOrder) {
  // This puts connection 1 behind connection 2, so the display order differs from the order of the
  // ids and a list sorted by id would fail.
  t.Exec("UPDATE CONEXIONBD SET ORDEN = 5 WHERE ID = 1");
  auto q = t.Query();
  TConjuntoConexiones lista;
  EXPECT_EQ(lista.Cargar(*q), 2);
  ASSERT_EQ(lista.GetNumElementos(), 2);
  TConexionBD* c = lista.GetElemento(0);
  EXPECT_EQ(c->GetId(), 2);
  EXPECT_EQ(c->GetDescripcion(), "Hotel Corvana Playa");
  EXPECT_EQ(c->GetIP(), "127.0.0.1");
  EXPECT_EQ(c->GetPort(), 3050);
  EXPECT_EQ(c->GetPrefijoCfg(), 2);
  EXPECT_EQ(c->GetCargado(), 1);
  EXPECT_EQ(lista.GetElemento(1)->GetId(), 1);
  EXPECT_EQ(lista.GetElemento(1)->GetOrden(), 5);

  // Loading from an empty table must also drop the two elements held from the load before.
  t.Exec("DELETE FROM CONEXIONBD");
  EXPECT_EQ(lista.Cargar(*q), 0);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

TEST(FoundationConexionPath, PathIsKeptInNormalForm) {
  // Quotes are dropped and each pair of backslashes becomes one in a single pass whose result is
  // not reduced again, so four leave two, and three leave two. A path that still holds a pair
  // would therefore change if it were set a second time.
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"\"C:\\\\Datos\\\\HOTEL.FDB\"", "C:\\Datos\\HOTEL.FDB"},
      {"C:\\\\\\\\Datos", "C:\\\\Datos"},                      // four backslashes keep two
      {"\\\\server\\share\\H.FDB", "\\server\\share\\H.FDB"},  // UNC loses one
      {"/var/lib/h.fdb", "/var/lib/h.fdb"},
      {"C:\\\\\\Datos", "C:\\\\Datos"},  // three: one pair, then one
  };
  for (const auto& c : cases) {
    TConexionBD con;
    con.SetPath(c.stored);
    EXPECT_EQ(con.GetPath(), c.expected) << c.stored;
  }
}

TEST_F(FoundationConexiones, StoreAndReloadWithLogoAndPath) {
  auto q = t.Query();
  auto s = t.Sql();
  // The PNG signature holds a non-ASCII byte and line ends, so any text conversion on the way to
  // the table and back would show. What follows is no real picture, so the bytes have to be kept
  // as given.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-picture";
  TConexionBD c;
  // The table starts with connections 1 and 2, so 3 is the next code.
  EXPECT_EQ(c.SiguienteCodigoLibre(*q).AsInteger(), 3);
  c.SetId(3);
  c.SetDescripcion("Hotel Nuevo");
  c.SetIP("10.0.0.5");
  c.SetPort(3051);
  c.SetPath("\"D:\\\\BD\\\\NUEVO.FDB\"");
  c.SetPrefijoCfg(7);
  c.SetOrden(9);
  c.GetLogo().Assign(png, TPicture::Format::Png);
  EXPECT_EQ(c.Insertar(*s), 1);

  TConexionBD r;
  r.SetId(3);
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(r.GetDescripcion(), "Hotel Nuevo");
  EXPECT_EQ(r.GetIP(), "10.0.0.5");
  EXPECT_EQ(r.GetPort(), 3051);
  EXPECT_EQ(r.GetPath(), "D:\\BD\\NUEVO.FDB");
  EXPECT_EQ(r.GetPrefijoCfg(), 7);
  EXPECT_EQ(r.GetOrden(), 9);
  EXPECT_EQ(r.GetLogo().Bytes(), png);

  // The update writes everything but the order.
  r.SetOrden(1);
  r.SetDescripcion("Hotel Renovado");
  EXPECT_EQ(r.Actualizar(*s), 1);
  TConexionBD again;
  again.SetId(3);
  ASSERT_EQ(again.Consultar(*q), 1);
  EXPECT_EQ(again.GetDescripcion(), "Hotel Renovado");
  EXPECT_EQ(again.GetOrden(), 9);
  // The update ran on a loaded object, so the logo survives only if Consultar brought its bytes
  // in.
  EXPECT_EQ(again.GetLogo().Bytes(), png);
}

TEST_F(FoundationConexiones, NarrowSelectKeepsTheLogoAndOtherFields) {
  auto q = t.Query();
  q->SQL.Add("SELECT ID, DESCRIPCION, PATH FROM CONEXIONBD WHERE ID = 1");
  q->Open();
  TConexionBD c;
  // Set before the load because the query has no ORDEN column: a reader that reset absent fields
  // would lose the 4.
  c.SetOrden(4);
  c.CargarDeDataSet(*q);
  EXPECT_EQ(c.GetId(), 1);
  EXPECT_EQ(c.GetDescripcion(), "Hotel Corvana Demo");
  EXPECT_TRUE(c.GetLogo().Empty());
  EXPECT_EQ(c.GetOrden(), 4);
  // Neither the test nor the row gives a port, so this is the value the object has by itself.
  EXPECT_EQ(c.GetPort(), 3050);

  c.Limpiar();
  EXPECT_EQ(c.GetId(), 0);
  EXPECT_EQ(c.GetPath(), "");
  EXPECT_EQ(c.GetOrden(), 4);  // order survives Limpiar
}

// ------------------------------------------------------------ attached files

class TVendedorPrueba : public TObjetoGestion {
 public:
  // The set receives its owner and gets the value for the VENDEDOR_ column from it, which is why
  // the tests can fill in codigo after construction.
  TVendedorPrueba() : TObjetoGestion({"VENDEDOR", "VENDEDOR_", "", "", TFichaObjeto::kSinCodigo}) {
    Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_VENDEDOR", "VENDEDOR_");
  }
  void Limpiar() override {}
  void CargarDeDataSet(TDataSet&) override {}
  Variant GetClave() const override { return Variant(codigo); }
  std::string codigo;
};

class FoundationFicheros : public ::testing::Test {
 protected:
  int Rows(const std::string& code) {
    auto q = t.Query();
    q->SQL.Add("SELECT COUNT(*) FROM FICHERO_VENDEDOR WHERE VENDEDOR_=:V");
    q->ParamByName("V").SetString(code);
    q->Open();
    return q->Fields(0).AsInteger();
  }
  TestDb t;
};

TEST_F(FoundationFicheros, SaveLoadAndDeleteAnObjectsAttachments) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedorPrueba v;
  // The apostrophe would break any statement that pasted the key into its SQL unescaped.
  v.codigo = "V'1";
  auto& set = *v.GetFicheros();
  // Add takes ownership and returns a plain pointer for filling the element in. Cargar replaces
  // the elements, so a and b must not be used after the first load below.
  auto* a = set.Add(std::make_unique<TFicheroAdjunto>());
  a->Descripcion = "contrato";
  a->Path = "C:\\docs\\contrato.pdf";
  // The length is explicit because the text holds a NUL: 4 characters, the NUL and 6 more make 11.
  // Without it the string would end after "%PDF".
  a->Documento = std::string("%PDF\0binary", 11);
  // The fraction is the time of day, here noon, so a column that kept only the date would fail the
  // check below.
  a->Fecha = 45000.5;
  auto* b = set.Add(std::make_unique<TFicheroAdjunto>());
  b->Descripcion = "sin contenido";
  set.Guardar(*s);
  EXPECT_EQ(Rows("V'1"), 2);
  EXPECT_EQ(Rows("OTRO"), 0);

  // Loading twice gives the same list, not a doubled one.
  EXPECT_EQ(set.Cargar(*q), 2);
  EXPECT_EQ(set.Cargar(*q), 2);
  ASSERT_EQ(set.GetNumElementos(), 2);
  // The two rows are told apart by description, so the test doesn't depend on the order in which
  // they load.
  const TFicheroAdjunto* conDoc =
      set.GetElemento(0)->Descripcion == "contrato" ? set.GetElemento(0) : set.GetElemento(1);
  const TFicheroAdjunto* sinDoc = conDoc == set.GetElemento(0) ? set.GetElemento(1) : set.GetElemento(0);
  ASSERT_TRUE(conDoc->Documento.has_value());
  EXPECT_EQ(*conDoc->Documento, std::string("%PDF\0binary", 11));
  EXPECT_EQ(conDoc->Path, "C:\\docs\\contrato.pdf");
  EXPECT_DOUBLE_EQ(conDoc->Fecha.Val, 45000.5);
  // An attachment saved without a document comes back without one, not with an empty one.
  EXPECT_FALSE(sinDoc->Documento.has_value());
  EXPECT_THROW(set.GetElemento(2), EListError);

  set.Eliminar(*s);
  EXPECT_EQ(Rows("V'1"), 0);
  EXPECT_EQ(set.Cargar(*q), 0);
}

TEST_F(FoundationFicheros, DatasetWithoutDateLeavesItZero) {
  auto q = t.Query();
  // The row also lacks a document column, and the loader has to accept both gaps without raising.
  q->SQL.Add("SELECT 'p' AS PATH, 'd' AS DESCRIPCION FROM RDB$DATABASE");
  q->Open();
  TFicheroAdjunto f;
  f.CargarDeDataSet(*q);
  EXPECT_EQ(f.Path, "p");
  EXPECT_EQ(f.Descripcion, "d");
  EXPECT_EQ(f.Fecha.Val, 0.0);
  EXPECT_FALSE(f.Documento.has_value());
}

}  // namespace
