// Families, subfamilies, brands, units and properties against a real
// embedded database. The seed holds family BEB over subfamily BEB, which
// lists property TAMANO (values P, G), and brand CASA.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/marca.h"
#include "erp/articles/propiedad.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

class Classification : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(Classification, CodesAreUpperCasedOnInsertOnlyWhereTheTableSaysSo) {
  TFamilia f;
  f.SetCodigo("lac");
  f.SetNombre("Lácteos");
  TMagnitud m;
  m.SetCodigo("kg");
  TMarca b;
  b.SetCodigo("marcax");
  TSubFamilia sf;
  sf.SetCodigo("leche");
  sf.GetFamilia().SetCodigo("LAC");
  TSubFamilia sinFamilia;
  sinFamilia.SetCodigo("suelt");
  struct Case {
    TObjetoGestion* objeto;
    const char* keeps;
    const char* select;
    const char* stored;
  } cases[] = {
      {&f, "lac", "SELECT FAMILIA_ FROM FAMILIA WHERE NOMBRE = 'Lácteos'", "LAC"},
      {&m, "kg", "SELECT MAGNITUD_ FROM MAGNITUD WHERE MAGNITUD_ = 'KG'", "KG"},
      {&b, "marcax", "SELECT MARCA_ FROM MARCA WHERE MARCA_ = 'marcax'", "marcax"},
      {&sf, "leche", "SELECT SUBFAMILIA_||'/'||FAMILIA_ FROM SUBFAMILIA WHERE SUBFAMILIA_ = 'leche'", "leche/LAC"},
      // A subfamily without a family code stores no family.
      {&sinFamilia, "suelt",
       "SELECT SUBFAMILIA_||'/'||COALESCE(FAMILIA_, 'NULL') FROM SUBFAMILIA WHERE SUBFAMILIA_ = "
       "'suelt'",
       "suelt/NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.objeto->Insertar(*s), 1);
    EXPECT_EQ(c.objeto->GetClave().AsString(), c.keeps);
    EXPECT_EQ(c.objeto->GetNuevo(), 0);
    t.tr.Commit();
    EXPECT_EQ(t.Valor(c.select), c.stored);
  }
  // The unit stored upper-cased is not found by its lower-case code.
  EXPECT_EQ(m.Consultar(*q), 0);
}

TEST_F(Classification, FamilyReadsAliasesFirstAndLoadsEverySubfamily) {
  TFamilia f;
  f.SetCodigo("BEB");
  ASSERT_EQ(f.Consultar(*q), 1);
  EXPECT_EQ(f.GetNombre(), "Bebidas");
  EXPECT_EQ(f.CtaConVentas, "7000000001");
  EXPECT_EQ(f.CtaConCompras, "6000000001");

  // A subfamily joined with its family: each object reads its own aliases.
  TSubFamilia sf;
  sf.SetCodigo("BEB");
  ASSERT_EQ(sf.Consultar(*q), 1);
  EXPECT_EQ(sf.GetNombre(), "Bebidas");
  EXPECT_EQ(sf.CtaConVentas, "7000000002");
  EXPECT_EQ(sf.GetFamilia().GetCodigo(), "BEB");
  EXPECT_EQ(sf.GetFamilia().CtaConVentas, "7000000001");

  // A subfamily whose family row is missing is not found.
  t.ExecCommitted("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('HUER', 'ZZZ', 'Huérfana')");
  TSubFamilia huerfana;
  huerfana.SetCodigo("HUER");
  EXPECT_EQ(huerfana.Consultar(*q), 0);

  // Cargar appends every subfamily of the table, without family.
  // (the seed's BEB and ROPA and this HUER, by code).
  EXPECT_EQ(f.Cargar(*q), 3);
  EXPECT_EQ(f.Cargar(*q), 3);
  ASSERT_EQ(f.GetNumElementos(), 6);
  EXPECT_EQ(f.GetSubFamilia(0)->GetCodigo(), "BEB");
  EXPECT_EQ(f.GetSubFamilia(4)->GetCodigo(), "HUER");
  EXPECT_EQ(f.GetSubFamilia(3)->GetFamilia().GetCodigo(), "");
  TConjuntoBaseClass& comoLista = f;
  comoLista.Limpiar();
  EXPECT_EQ(f.GetNumElementos(), 0);
  EXPECT_EQ(f.GetCodigo(), "BEB");  // the collection's Limpiar frees the list only
}

TEST_F(Classification, SubfamilyPropertyLinksAreWrittenAndRewrittenWhole) {
  TSubFamilia sf;
  sf.SetCodigo("NUEV");
  sf.GetFamilia().SetCodigo("BEB");
  for (const char* p : {"TAMANO", "COLOR", "SABOR"})
    sf.GetPropiedades().AgregarPropiedad(std::make_unique<TPropiedad>()).SetCodigo(p);
  EXPECT_EQ(sf.Insertar(*s), 1);
  auto enlaces = [&] {
    return t.Valor("SELECT LIST(PROPIEDAD_, ',') FROM (SELECT PROPIEDAD_ FROM SUBF_PROP WHERE SUBFAMILIA_='NUEV' "
                   "ORDER BY PROPIEDAD_)");
  };
  t.tr.Commit();
  EXPECT_EQ(enlaces(), "COLOR,SABOR,TAMANO");
  sf.GetPropiedades().Elementos.erase(sf.GetPropiedades().Elementos.begin());
  EXPECT_EQ(sf.Actualizar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(enlaces(), "COLOR,SABOR");
  // Deleting the subfamily leaves its links.
  EXPECT_EQ(sf.Eliminar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(enlaces(), "COLOR,SABOR");
}

// Family, subfamily and property through the base interface: the key set
// from a Variant finds the stored row, its description is the one the class
// shows, and the delete takes the row once.
TEST_F(Classification, MastersAreFoundDescribedAndDeletedByTheirKey) {
  t.ExecCommitted("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('ZZF', 'Familia Z')");
  t.ExecCommitted("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('ZZS', 'ZZF', 'Sub Z')");
  t.ExecCommitted("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('ZZP', 'Nombre Z', 'Desc Z')");
  TSubFamilia sf;
  TPropiedad p;
  TFamilia f;
  struct Case {
    TObjetoGestion* objeto;
    const char* code;
    const char* description;  // a property is described by its description, not its name
    const char* count;
  } cases[] = {
      // The subfamily goes first: its row names the family.
      {&sf, "ZZS", "Sub Z", "SELECT COUNT(*) FROM SUBFAMILIA WHERE SUBFAMILIA_ = 'ZZS'"},
      {&p, "ZZP", "Desc Z", "SELECT COUNT(*) FROM PROPIEDAD WHERE PROPIEDAD_ = 'ZZP'"},
      {&f, "ZZF", "Familia Z", "SELECT COUNT(*) FROM FAMILIA WHERE FAMILIA_ = 'ZZF'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    c.objeto->SetClave(Variant(std::string(c.code)));
    EXPECT_EQ(c.objeto->GetClave().AsString(), c.code);
    ASSERT_EQ(c.objeto->Consultar(*q), 1);
    EXPECT_EQ(c.objeto->GetDescripcion(), c.description);
    EXPECT_EQ(c.objeto->Eliminar(*s), 1);
    t.tr.Commit();
    EXPECT_EQ(t.Valor(c.count), "0");
    EXPECT_EQ(c.objeto->Eliminar(*s), 0);
    t.tr.Commit();
    c.objeto->SetClave(Variant());
    EXPECT_EQ(c.objeto->GetClave().AsString(), "");
  }
}

TEST_F(Classification, BrandAndUnitRowsReadBack) {
  TMarca b;
  b.SetCodigo("CASA");
  ASSERT_EQ(b.Consultar(*q), 1);
  EXPECT_EQ(b.GetNombre(), "Café de la Casa");
  EXPECT_EQ(b.GetDescripcion(), "Café de tueste propio");
  b.SetDescripcion("");
  EXPECT_EQ(b.GetDescripcion(), "");

  t.ExecCommitted(
      "INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS) VALUES ('H', 'Horas', 's', 'S')");
  TMagnitud m;
  m.SetCodigo("H");
  ASSERT_EQ(m.Consultar(*q), 1);
  EXPECT_FALSE(m.GetSexagesimal());  // only "S" is yes
  EXPECT_TRUE(m.GetPorCajas());
  m.SetSexagesimal(true);
  EXPECT_EQ(m.Actualizar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT SEXAGESIMAL||PORCAJAS FROM MAGNITUD WHERE MAGNITUD_='H'"), "SS");

  // A row with the code only keeps the rest.
  OpenSQL(*q, {"SELECT MAGNITUD_ FROM MAGNITUD WHERE MAGNITUD_='H'"});
  TMagnitud parcial;
  parcial.SetDescripcion("antes");
  parcial.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(parcial.GetCodigo(), "H");
  EXPECT_EQ(parcial.GetDescripcion(), "antes");
}

TEST_F(Classification, PropertiesStoreAndLoadTheirValues) {
  TPropiedad p;
  p.SetCodigo("ACABADO");
  p.ValoresDinamicos = true;
  p.NumDigitContador = 6;
  for (const char* v : {"R", "V", "A"}) {
    auto& valor = p.AgregarValor(std::make_unique<TValorPropiedad>());
    valor.SetValor(v);
    valor.Orden = int16_t(p.GetNumValores());
  }
  p.AgregarValor(std::make_unique<TValorPropiedad>()).Propiedad = nullptr;  // counted, never stored
  EXPECT_EQ(p.Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM VALOR_PROP WHERE PROPIEDAD_='ACABADO'"), "3");

  TPropiedad leida;
  leida.SetCodigo("ACABADO");
  ASSERT_EQ(leida.Consultar(*q), 1);  // dynamic, but no article: every value
  EXPECT_TRUE(leida.ValoresDinamicos);
  EXPECT_EQ(leida.NumDigitContador, 6);
  ASSERT_EQ(leida.GetNumValores(), 3);
  EXPECT_EQ(leida.GetValor(2).Valor, "A");
  EXPECT_EQ(leida.GetValor(2).Propiedad, &leida);

  leida.LimpiarValores();
  EXPECT_EQ(leida.Actualizar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM VALOR_PROP WHERE PROPIEDAD_='ACABADO'"), "0");

  // With the seed's COLOR and TALLA, by code.
  TConjuntoPropiedades lista;
  EXPECT_EQ(lista.Cargar(*q), 4);
  TPropiedad buscada;
  buscada.SetCodigo("TAMANO ");
  EXPECT_EQ(lista.BuscarPropiedad(buscada), 3);
  EXPECT_TRUE(lista.HayValoresDinamicos());
  EXPECT_EQ(lista.GetPropiedad(3)->GetDescripcionCorta(), "");
}

}  // namespace
