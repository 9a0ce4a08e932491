// Kits against a real embedded database: packs, vouchers and combined
// articles keep their own article in step as each class says, store the
// components' cost first, read header and components in one joined read and
// delete their component rows; customer vouchers are numbered from the ids
// in use, stored under the sale document's column and deleted with their
// articles and consumption. Seeds (schema/hotel/seed/611_kits.sql): costs
// ENSALADA 2.5, SOPA 1.5, PESCADO 6, REFRESCO 0.6, SPA 0; pack PACKBIEN
// (ENSALADA ×1, REFRESCO ×2), voucher BONOSPA (SPA ×5, 90 days), combined
// COMBIENS (ENSALADA, REFRESCO).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/bono.h"
#include "erp/articles/combinado.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/pack.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/proveedor.h"
#include "erp/avisos.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/filas.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Picks the kit class a case runs on. Nombre takes whatever is neither Pack nor Bono for a
// combination, so a fourth value needs a change there as well as in the switches of Nuevo and
// TablasDe.
enum class Clase { Pack, Bono, Combinado };

// Hands the kit out as its base, so that one test body can run on the three classes. Tests that
// need TCombinado's own members cast back and rely on this mapping.
std::unique_ptr<TKit> Nuevo(Clase c) {
  switch (c) {
    case Clase::Pack: return std::make_unique<TPack>();
    case Clase::Bono: return std::make_unique<TBono>();
    case Clase::Combinado: return std::make_unique<TCombinado>();
  }
  // Reached only with a value outside the enumerators; it gives that path a return value.
  return nullptr;
}

// Used for the SCOPED_TRACE labels alone, never to build SQL.
const char* Nombre(Clase c) { return c == Clase::Pack ? "pack" : c == Clase::Bono ? "bono" : "combinado"; }

// The header and component tables of each class.
struct Tablas {
  const char* cabecera;
  const char* componentes;
  // The key column has the same name in the header and the component table, so one condition can
  // serve both, as in the deletion test.
  const char* clave;
};
Tablas TablasDe(Clase c) {
  switch (c) {
    case Clase::Pack: return {"PACK", "ARTPACK", "PACK_"};
    case Clase::Bono: return {"BONO", "ARTBONO", "BONO_"};
    case Clase::Combinado: return {"COMBINADO", "ARTCOMBINADO", "COMBINADO_"};
  }
  // Three null pointers, for a value outside the enumerators. They must not reach the callers'
  // std::string concatenations, which need real text.
  return {};
}

// The base fixture supplies t, q, s and Filas, which the tests use without declaring them.
class Kits : public PruebaConBase {
 protected:
  // A kit K1 named "Nuevo" with two components of the seed.
  std::unique_ptr<TKit> KitConComponentes(Clase c) {
    auto kit = Nuevo(c);
    kit->SetCodigo("K1");
    kit->SetNombre("Nuevo");
    for (auto [codigo, factor] : {std::pair{"ENSALADA", 2.0}, std::pair{"REFRESCO", 3.0}}) {
      // The reference is to the component held by the kit, so what is set here is what gets saved
      // later.
      TArticulo& a = kit->NuevoComponente();
      a.SetCodigo(codigo);
      // An EXPECT and not an ASSERT, because ASSERT macros return without a value and so do not
      // compile in a function that returns the kit.
      EXPECT_EQ(a.Consultar(*q), 1);
      // Set after the read, so that nothing loaded from the article can replace the factor.
      a.SetFactor(factor);
    }
    return kit;
  }
  // The count comes back as text, so callers compare it with "2" or "0". Both arguments go into
  // the SQL as they are, quotes included.
  std::string Cuenta(const std::string& tabla, const std::string& donde) {
    return Filas("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde);
  }
};

// The first twelve cases cross class, insert or update, and stored or missing article. An insert
// creates the missing article but leaves a stored one's name alone; an update renames the stored
// one and creates the missing one.
TEST_F(Kits, EachClassKeepsItsOwnArticleInStepAsItSays) {
  struct Case {
    Clase clase;
    bool alta;              // Insertar, else Actualizar
    bool articuloGuardado;  // an ARTICULO row K1 named "Viejo" before
    const char* propio;     // the own article's code (K1 unless said)
    const char* nombreK1;   // K1's ARTICULO name after (<none>: no row)
  } cases[] = {
      {Clase::Pack, true, false, "K1", "Nuevo"},
      {Clase::Pack, true, true, "K1", "Viejo"},
      {Clase::Pack, false, true, "K1", "Nuevo"},
      {Clase::Pack, false, false, "K1", "Nuevo"},
      {Clase::Bono, true, false, "K1", "Nuevo"},
      {Clase::Bono, true, true, "K1", "Viejo"},
      {Clase::Bono, false, true, "K1", "Nuevo"},
      {Clase::Bono, false, false, "K1", "Nuevo"},
      {Clase::Combinado, true, false, "K1", "Nuevo"},
      {Clase::Combinado, true, true, "K1", "Viejo"},
      {Clase::Combinado, false, true, "K1", "Nuevo"},
      {Clase::Combinado, false, false, "K1", "Nuevo"},
      // A blank own code: no article written, ARTICULO_ stored NULL.
      {Clase::Combinado, true, false, "  ", "<none>"},
      // Another article named by the combination: left as it is.
      {Clase::Combinado, false, true, "ENSALADA", "Viejo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Nombre(c.clase)) + (c.alta ? " insert " : " update ") +
                 (c.articuloGuardado ? "stored " : "missing ") + c.propio);
    // The cases share one database, so K1 is removed before each of them and put back only where
    // the case wants it stored.
    t.Exec("DELETE FROM ARTICULO WHERE ARTICULO_ = 'K1'");
    const Tablas tablas = TablasDe(c.clase);
    // The tables are emptied whole, seed rows included. The later read of COMBINADO without a
    // condition depends on it: K1's row must be the only one there.
    t.Exec(std::string("DELETE FROM ") + tablas.componentes);
    t.Exec(std::string("DELETE FROM ") + tablas.cabecera);
    if (c.articuloGuardado) t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('K1', 'Viejo')");
    // An update needs a header row to hit, or it could not return 1. The name 'x' is a placeholder
    // for the kit's own.
    if (!c.alta)
      t.Exec(std::string("INSERT INTO ") + tablas.cabecera + " (" + tablas.clave + ", NOMBRE) VALUES ('K1', 'x')");
    auto kit = KitConComponentes(c.clase);
    // Replaces the own article's code after the kit got its code, so that the last two cases can
    // tell the article apart from the kit.
    kit->GetArticulo().SetCodigo(c.propio);
    // Taken before the save and compared after it. It matters most in the last case, where the
    // combination's own article is ENSALADA and the kit is called "Nuevo": the stored name must
    // not change.
    const std::string ensalada = Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'ENSALADA'");
    EXPECT_EQ(c.alta ? kit->Insertar(*s) : kit->Actualizar(*s), 1);
    const std::string nombre = Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'K1'");
    EXPECT_EQ(nombre.empty() ? "<none>" : nombre, c.nombreK1);
    EXPECT_EQ(Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'ENSALADA'"), ensalada);
    EXPECT_EQ(Cuenta(tablas.componentes, std::string(tablas.clave) + " = 'K1'"), "2");
    if (c.clase == Clase::Combinado) {
      // Two blanks trim to nothing, and then the column is expected to be NULL, which Filas shows
      // as its null marker and not as an empty text.
      const std::string propio = Trim(c.propio);
      EXPECT_EQ(Filas("SELECT ARTICULO_ FROM COMBINADO"), propio.empty() ? "<null>" : propio);
    }
    EXPECT_EQ(kit->GetNuevo(), 0);
    // The kit itself was never read here, so the loaded mark of 1 comes from the update. An insert
    // clears the new mark but leaves the loaded one at 0.
    EXPECT_EQ(kit->GetCargado(), c.alta ? 0 : 1);
  }
}

TEST_F(Kits, SavingStoresTheComponentsCostInTheOwnArticleFirst) {
  for (Clase clase : {Clase::Pack, Clase::Bono, Clase::Combinado}) {
    SCOPED_TRACE(Nombre(clase));
    // An insert leaves a stored article's name as it is, so a K1 left by the previous class could
    // hide whether this one wrote its own article.
    t.Exec("DELETE FROM ARTICULO WHERE ARTICULO_ = 'K1'");
    auto kit = KitConComponentes(clase);
    // A cost set by hand must not survive: the save works the cost out from the components before
    // it writes the article, so the row holds 6.8 and not 99.
    kit->GetArticulo().SetPrecioCoste(99);
    ASSERT_EQ(kit->Insertar(*s), 1);
    // 2.5 × 2 + 0.6 × 3
    EXPECT_EQ(Filas("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'K1'"), "6.8");
    // With no components the sum is 0, and CalcularPrecioCoste also puts it into the own article,
    // replacing the 6.8 left by the insert.
    kit->LimpiarComponentes();
    EXPECT_DOUBLE_EQ(kit->CalcularPrecioCoste(), 0);
    EXPECT_DOUBLE_EQ(kit->GetArticulo().preciocoste, 0);
  }
}

TEST_F(Kits, ConsultarReadsTheHeaderAndEveryComponentInOneRead) {
  t.Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('VACIO', 'Sin componentes')");
  // This component names an article that does not exist. It still has to come back, with an empty
  // code and its factor, which is the "×4" expected below.
  t.Exec("INSERT INTO ARTPACK (PACK_, ARTICULO_, FACTOR) VALUES ('VACIO', 'NOEXISTE', 4)");
  t.Exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE, PROPIEDAD_, VALOR_PROP) VALUES "
         "('COMBI2', 'ENSALADA', 'Otro', 'TALLA', 'XL')");
  struct Case {
    Clase clase;
    const char* codigo;
    // What Consultar returns: the rows of the joined read, not the components. COMBI2 has a header
    // without components and gives 1; NADA has no header and gives 0.
    int filas;
    const char* nombre;
    const char* componentes;   // code×factor, in code order
    const char* propio;        // the own article's code after
    const char* nombrePropio;  // and its name
  } cases[] = {
      {Clase::Pack, "PACKBIEN", 2, "Pack de bienvenida", "ENSALADA×1 REFRESCO×2", "PACKBIEN", "Pack de bienvenida"},
      {Clase::Bono, "BONOSPA", 1, "Bono de 5 sesiones de spa", "SPA×5", "BONOSPA", "Bono de 5 sesiones de spa"},
      {Clase::Combinado, "COMBIENS", 2, "Ensalada con refresco", "ENSALADA×1 REFRESCO×1", "COMBIENS",
       "Ensalada con refresco"},
      // The own article read under the combination's code, named by ARTICULO_.
      {Clase::Combinado, "COMBI2", 1, "Otro", "", "ENSALADA", "Otro"},
      // A component missing from ARTICULO is still a component.
      {Clase::Pack, "VACIO", 1, "Sin componentes", "×4", "VACIO", "Sin componentes"},
      {Clase::Pack, "NADA", 0, "antes", "", "NADA", "antes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Nombre(c.clase)) + " " + c.codigo);
    auto kit = Nuevo(c.clase);
    kit->SetCodigo(c.codigo);
    // A marker. Kits that are found must replace it with the stored name, while NADA must keep it,
    // which shows that a failed read leaves the name alone.
    kit->SetNombre("antes");
    EXPECT_EQ(kit->Consultar(*q), c.filas);
    // Consultar closes the query itself, on a miss too, so the next case can reuse it.
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(kit->GetNombre(), c.nombre);
    std::vector<std::string> partes;
    for (int i = 0; i < kit->GetNumComponentes(); ++i)
      partes.push_back(kit->GetComponente(i).GetCodigo() + "×" + FloatToStr(kit->GetComponente(i).factor));
    // The test does not count on the order in which the components are read, so it sorts them
    // before comparing.
    std::sort(partes.begin(), partes.end());
    std::string componentes;
    for (const auto& p : partes) componentes += (componentes.empty() ? "" : " ") + p;
    EXPECT_EQ(componentes, c.componentes);
    // For COMBI2 the own article takes its code from the ARTICULO_ column, ENSALADA, but its name
    // from the combination, "Otro".
    EXPECT_EQ(kit->GetArticulo().GetCodigo(), c.propio);
    EXPECT_EQ(kit->GetArticulo().GetNombre(), c.nombrePropio);
    EXPECT_EQ(kit->GetCargado(), c.filas ? 1 : 0);
  }
  TBono bono;
  bono.SetCodigo("BONOSPA");
  ASSERT_EQ(bono.Consultar(*q), 1);
  EXPECT_EQ(bono.DiasCaducidad, 90);
  EXPECT_DOUBLE_EQ(bono.GetPrecio(), 100);
  EXPECT_EQ(bono.GetComponente(0).GetNombre(), "Sesión de spa");
  // The joined read brings more than the component's code and factor: its name and the rate of its
  // sale IVA are filled without a second query.
  EXPECT_DOUBLE_EQ(bono.GetComponente(0).GetIvaVenta().GetIva(), 21);
  TCombinado combinado;
  combinado.SetCodigo("COMBI2");
  ASSERT_EQ(combinado.Consultar(*q), 1);
  EXPECT_EQ(combinado.GetValorPropiedad().Propiedad->Codigo, "TALLA");
  EXPECT_EQ(combinado.GetValorPropiedad().Valor, "XL");
}

TEST_F(Kits, CargarComponentesReadsCodeQuantityAndStockFlagOnly) {
  // A lower-case 's' does not count as moving stock: REFRESCO is expected as N below, while
  // ENSALADA gives S.
  t.Exec("UPDATE ARTICULO SET AFECTA_STOCK = 's' WHERE ARTICULO_ = 'REFRESCO'");
  struct Case {
    Clase clase;
    const char* codigo;
    const char* componentes;  // code×factor:stock
  } cases[] = {
      {Clase::Pack, "PACKBIEN", "ENSALADA×1:S REFRESCO×2:N"},
      {Clase::Bono, "BONOSPA", "SPA×5:N"},
      {Clase::Combinado, "COMBIENS", "ENSALADA×1:S REFRESCO×1:N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codigo);
    auto kit = Nuevo(c.clase);
    kit->SetCodigo(c.codigo);
    // The return value is 0 even though components were loaded, so it is no count;
    // GetNumComponentes gives that.
    EXPECT_EQ(kit->CargarComponentes(*q), 0);
    std::string componentes;
    // Unlike the Consultar test, this one does not sort, so the expected texts also fix the order
    // of the read.
    for (int i = 0; i < kit->GetNumComponentes(); ++i) {
      const TArticulo& a = kit->GetComponente(i);
      componentes +=
          (i ? " " : "") + a.GetCodigo() + "×" + FloatToStr(a.factor) + ":" + (a.GetAfectaStock() ? "S" : "N");
    }
    EXPECT_EQ(componentes, c.componentes);
  }
}

TEST_F(Kits, DeletingAKitRemovesItsComponentRowsAndLeavesItsArticle) {
  for (auto [clase, codigo] : {std::pair{Clase::Pack, "PACKBIEN"}, std::pair{Clase::Bono, "BONOSPA"},
                               std::pair{Clase::Combinado, "COMBIENS"}}) {
    SCOPED_TRACE(codigo);
    const Tablas tablas = TablasDe(clase);
    const std::string donde = std::string(tablas.clave) + " = '" + codigo + "'";
    auto kit = Nuevo(clase);
    kit->SetCodigo(codigo);
    // The rows of the joined read again: BONOSPA has one component, the other two kits have two.
    ASSERT_EQ(kit->Consultar(*q), clase == Clase::Bono ? 1 : 2);
    // The result counts the header alone: it is 1 for PACKBIEN although two component rows go with
    // it.
    EXPECT_EQ(kit->Eliminar(*s), 1);
    EXPECT_EQ(Cuenta(tablas.componentes, donde), "0");
    EXPECT_EQ(Cuenta(tablas.cabecera, donde), "0");
    // The own article shares the kit's code but is a row apart, and it outlives the kit.
    EXPECT_EQ(Cuenta("ARTICULO", std::string("ARTICULO_ = '") + codigo + "'"), "1");
    EXPECT_EQ(kit->GetNumComponentes(), 0);
  }
}

TEST_F(Kits, CopiarTakesCodeNamePriceOwnArticleAndComponentsOfTheOther) {
  for (auto [clase, codigo] : {std::pair{Clase::Pack, "PACKBIEN"}, std::pair{Clase::Bono, "BONOSPA"},
                               std::pair{Clase::Combinado, "COMBIENS"}}) {
    SCOPED_TRACE(codigo);
    auto origen = Nuevo(clase);
    origen->SetCodigo(codigo);
    ASSERT_GT(origen->Consultar(*q), 0);
    if (clase == Clase::Combinado) {
      auto& combinado = static_cast<TCombinado&>(*origen);
      // Set by hand on the source, so the copy has to take the property from memory and not from
      // the database.
      combinado.GetValorPropiedad().Propiedad->SetCodigo("TALLA");
      combinado.GetValorPropiedad().SetValor("XL");
    }
    auto copia = Nuevo(clase);
    copia->Copiar(*origen);
    EXPECT_EQ(copia->GetCodigo(), codigo);
    EXPECT_EQ(copia->GetNombre(), origen->GetNombre());
    EXPECT_DOUBLE_EQ(copia->GetPrecio(), origen->GetPrecio());
    EXPECT_EQ(copia->GetArticulo().GetCodigo(), codigo);
    ASSERT_EQ(copia->GetNumComponentes(), origen->GetNumComponentes());
    for (int i = 0; i < copia->GetNumComponentes(); ++i) {
      // The components must be separate objects with equal contents; if they were shared, changing
      // one kit would change the other.
      EXPECT_NE(&copia->GetComponente(i), &origen->GetComponente(i));
      EXPECT_EQ(copia->GetComponente(i).GetCodigo(), origen->GetComponente(i).GetCodigo());
      EXPECT_DOUBLE_EQ(copia->GetComponente(i).factor, origen->GetComponente(i).factor);
    }
    if (clase == Clase::Combinado) {
      const auto& valor = static_cast<TCombinado&>(*copia).GetValorPropiedad();
      EXPECT_EQ(valor.Propiedad->Codigo, "TALLA");
      EXPECT_EQ(valor.Valor, "XL");
    }
  }
}

TEST_F(Kits, LimpiarPutsBackEachClassDefaults) {
  struct Case {
    Clase clase;
    const char* familia;
    const char* subfamilia;
    // One code serves for both sale and purchase IVA, as the two checks below show.
    int32_t iva;
  } cases[] = {
      {Clase::Pack, "PAC", "PACK", 21},
      {Clase::Bono, "", "", 21},
      {Clase::Combinado, "COM", "COMB", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Nombre(c.clase));
    auto kit = KitConComponentes(c.clase);
    // Moves the family and the sale IVA away from their defaults, so that Limpiar has something to
    // put back.
    kit->GetArticulo().GetFamilia().SetCodigo("X");
    kit->GetArticulo().GetIvaVenta().SetCodigo(1);
    kit->Limpiar();
    const TArticulo& a = kit->GetArticulo();
    EXPECT_EQ(a.GetCodigo(), "");
    EXPECT_EQ(a.GetFamilia().GetCodigo(), c.familia);
    // The subfamily carries a family code of its own, which must agree with the article's.
    EXPECT_EQ(a.GetSubFamilia().GetFamilia().GetCodigo(), c.familia);
    EXPECT_EQ(a.GetSubFamilia().GetCodigo(), c.subfamilia);
    EXPECT_EQ(a.GetIvaVenta().GetCodigo(), c.iva);
    EXPECT_EQ(a.GetIvaCompra().GetCodigo(), c.iva);
    EXPECT_EQ(a.GetMagnitud().GetCodigo(), "U");
    EXPECT_EQ(kit->GetNumComponentes(), 0);
    // A cleared kit counts as new again, whatever it was before.
    EXPECT_EQ(kit->GetNuevo(), 1);
  }
}

TEST_F(Kits, CustomerVoucherIdsAreTheFirstFreeOfTheirBlock) {
  struct Case {
    std::vector<int32_t> ids;
    // The block counts only with a delegation above zero; with 0 or -1 numbering starts at 1.
    // Block 2 starts at 2 × 1000000 + 1 = 2000001.
    int32_t bloque, delegacion, esperado;
  } cases[] = {
      {{}, 0, 0, 1},
      {{5, 6}, 0, 0, 1},
      {{1, 2, 4}, 0, -1, 3},
      {{1, 2, 3}, 0, 0, 4},
      // Without a delegation the blocks' ids count too.
      {{1, 2000001}, 2, 0, 2},
      {{1, 2, 3}, 2, 7, 2000001},
      {{2000001, 2000002}, 2, 7, 2000003},
      {{2000001, 2000003, 3000001}, 2, 7, 2000002},
  };
  TBono bono;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ids.size()) + " ids, block " + std::to_string(c.bloque) + ", delegation " +
                 std::to_string(c.delegacion));
    t.Exec("DELETE FROM CLIBONO");
    for (int32_t id : c.ids) t.Exec("INSERT INTO CLIBONO (IDCLIBONO_) VALUES (" + std::to_string(id) + ")");
    // The lowest gap wins, not the highest id plus one: with 2000001, 2000003 and 3000001 in use,
    // block 2 gives 2000002 and ignores the id of block 3.
    EXPECT_EQ(bono.SiguienteIdCliBono(*s, c.bloque, c.delegacion), c.esperado);
    // The number is also kept in the object, ready for the insert of the voucher.
    EXPECT_EQ(bono.IdCliBono, c.esperado);
  }
}

TEST_F(Kits, AFullDelegationBlockRaisesAndItsLastIdIsStillGiven) {
  // Every id of block 3 but its last, 3999999.
  t.Exec("INSERT INTO CLIBONO (IDCLIBONO_) WITH RECURSIVE D (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
         "SELECT N + 1 FROM D WHERE N < 999) SELECT 3000001 + A.N * 1000 + B.N FROM D A CROSS JOIN D B "
         "WHERE A.N * 1000 + B.N < 999998");
  TBono bono;
  // Pairs of numbers from 0 to 999 make 0 to 999997, so ids 3000001 to 3999998 are taken and
  // 3999999 is the one left in the block.
  EXPECT_EQ(bono.SiguienteIdCliBono(*s, 3, 1), 3999999);
  t.Exec("INSERT INTO CLIBONO (IDCLIBONO_) VALUES (3999999)");
  // The first id of the next block. It shows that a full block 3 does not run over into block 4,
  // and it makes 4000002 the next number there.
  t.Exec("INSERT INTO CLIBONO (IDCLIBONO_) VALUES (4000001)");
  // A marker: when the search raises, the object must keep the id it had.
  bono.SetIdCliBono(5);
  EXPECT_THROW(bono.SiguienteIdCliBono(*s, 3, 1), Exception);
  EXPECT_EQ(bono.IdCliBono, 5);
  EXPECT_EQ(bono.SiguienteIdCliBono(*s, 4, 1), 4000002);
}

TEST_F(Kits, ACustomerVoucherIsStoredUnderItsSaleDocumentColumnOnly) {
  struct Case {
    const char* docVenta;
    const char* leido;  // DocVenta read back; nullptr: the insert raises
  } cases[] = {
      {"ticket_", "TICKET"},
      {"TICKET_", "TICKET"},
      {"Factura_", "FACTURA"},
      {"factura_", "FACTURA"},
      {"", nullptr},
      {"serie_", nullptr},
      {"ticket_) VALUES (1); --", nullptr},
  };
  // Raised before each insert, rejected cases included, so the accepted ones get 1 to 4 in the
  // order of the table.
  int32_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.docVenta);
    TBono bono;
    bono.SetCodigo("BONOSPA");
    ASSERT_EQ(bono.Consultar(*q), 1);
    bono.SetIdCliBono(++id);
    bono.SetDocVenta(c.docVenta);
    bono.SetSerie(3);
    bono.SetNumDoc(77);
    // The single quotes must come back unchanged, so the text has to be stored exactly as given.
    bono.SetObservaciones("Vendido en 'recepción'");
    if (!c.leido) {
      // A try block instead of EXPECT_THROW, because the message is checked too: it must quote the
      // document name that was refused.
      try {
        bono.InsertarBonoCliente(*s, 1);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.docVenta + "\""), std::string::npos) << e.what();
      }
      // The refusal leaves no row behind, not even one without a document.
      EXPECT_EQ(Cuenta("CLIBONO", "IDCLIBONO_ = " + std::to_string(id)), "0");
      continue;
    }
    bono.InsertarBonoCliente(*s, 1);
    TBono leido;
    leido.SetCodigo("BONOSPA");
    ASSERT_EQ(leido.CargarBonoCliente(*q, id), 1);
    // Read back in upper case and without the final underscore, whatever the case it was set in.
    EXPECT_EQ(leido.DocVenta, c.leido);
    EXPECT_EQ(leido.NumDoc, 77);
    EXPECT_EQ(leido.Serie, 3);
    EXPECT_EQ(leido.IdCliBono, id);
    EXPECT_EQ(leido.Observaciones, "Vendido en 'recepción'");
    EXPECT_GT(double(leido.Fecha), 1);  // the moment of the insert
    // The 90 days of the voucher do not become an expiry date by themselves: none was set on the
    // object, so 0 is read back.
    EXPECT_DOUBLE_EQ(double(leido.FechaCaducidad), 0);
    ASSERT_EQ(leido.GetNumComponentes(), 1);
    EXPECT_EQ(leido.GetComponente(0).GetCodigo(), "SPA");
    EXPECT_DOUBLE_EQ(leido.GetComponente(0).factor, 5);
  }
  // COALESCE keeps a NULL column from making the whole joined text NULL. The 77 must stand in one
  // column and leave the other empty: two tickets, then two invoices.
  EXPECT_EQ(Filas("SELECT COALESCE(TICKET_, 0) || '/' || COALESCE(FACTURA_, 0) FROM CLIBONO ORDER BY IDCLIBONO_"),
            "77/0|77/0|0/77|0/77");
}

TEST_F(Kits, DeletingACustomerVoucherRemovesItsArticlesAndConsumption) {
  TBono bono;
  bono.SetCodigo("BONOSPA");
  ASSERT_EQ(bono.Consultar(*q), 1);
  // InsertarBonoCliente raises without a known sale document, so this has to come before the loop.
  bono.SetDocVenta("ticket_");
  // Two vouchers of the same kind, so that deleting the first also shows that the second is left
  // alone.
  for (int32_t id : {1, 2}) {
    bono.SetIdCliBono(id);
    bono.InsertarBonoCliente(*s, 1);
    // The units go on the component first, because InsertarConsumo takes them from there.
    bono.GetComponente(0).UdsConsumidas = 2;
    bono.InsertarConsumo(*s, "V1", 0);
  }
  TBono otro;
  // The id is enough to find the voucher; no code has been set on this object.
  ASSERT_EQ(otro.CargarBonoCliente(*q, 1), 1);
  EXPECT_EQ(otro.EliminarBonoCliente(*s, 0), 1);
  EXPECT_EQ(otro.IdCliBono, 0);
  for (const char* tabla : {"CLIBONO", "ARTCLIBONO", "CONSUMO_ARTCLIBONO"}) {
    SCOPED_TRACE(tabla);
    // The "2" is the id of the voucher that remains, not a number of rows.
    EXPECT_EQ(Filas(std::string("SELECT IDCLIBONO_ FROM ") + tabla), "2");
  }
  EXPECT_EQ(Filas("SELECT VENDEDOR_ || ':' || CAST(UDS AS INTEGER) FROM CONSUMO_ARTCLIBONO"), "V1:2");
  // The first deletion put the object's id back to 0, so a second one finds nothing to delete.
  EXPECT_EQ(otro.EliminarBonoCliente(*s, 1), 0);
}

// A kit's own article read from the seed moves stock by its factors: sold,
// its stock goes down by the quantity; received, up by it.
TEST_F(Kits, SeededKitArticlesMoveStockWhenSoldOrReceived) {
  Avisos avisos;
  struct Case {
    const char* articulo;
    bool venta;
    double cantidad;
    const char* stock;  // the article's stock in A01 afterwards, from 100
  } cases[] = {
      {"PACKBIEN", true, 2, "98"},
      {"COMBIENS", true, 1, "99"},
      {"PACKBIEN", false, 3, "103"},
      {"COMBIENS", false, 2, "102"},
  };
  // Raised before use, so the four notes take numbers 61 to 64 and none repeats within series 1.
  int32_t numero = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.articulo) + (c.venta ? " sold" : " received"));
    // Sets the starting stock of 100 whether or not the article already has a row in this
    // warehouse.
    t.Exec(std::string("UPDATE OR INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + c.articulo +
           "', 'A01', 100) MATCHING (ARTICULO_, ALMACEN_)");
    // The line is complete before it is handed over: after the move into AnadirLinea the note owns
    // it and this pointer is empty.
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->GetArticulo().SetCodigo(c.articulo);
    ASSERT_GT(linea->GetArticulo().Consultar(*q), 0);
    linea->CANTIDAD = c.cantidad;
    if (c.venta) {
      TAlbaranVenta nota;
      nota.GetSerie()->SetSerie(1);
      nota.SetNumero(++numero);
      nota.GetCliente()->SetCliente(1);
      nota.GetAlmacen().SetCodigo("A01");
      nota.AnadirLinea(std::move(linea));
      ASSERT_EQ(nota.Insertar(*s), 1) << avisos.Textos();
      // Called apart from the insert. The two together must move the stock once: 100 - 2 = 98 for
      // PACKBIEN.
      nota.AplicarStock(*s);
    } else {
      TAlbaranCompra nota;
      nota.GetSerie()->SetSerie(1);
      nota.SetNumero(++numero);
      nota.GetProveedor().SetCodigo("PROV0001");
      nota.GetAlmacen().SetCodigo("A01");
      nota.AnadirLinea(std::move(linea));
      ASSERT_EQ(nota.Insertar(*s), 1) << avisos.Textos();
      nota.AplicarStock(*s);
    }
    EXPECT_EQ(
        Filas(std::string("SELECT CAST(STOCK AS INTEGER) FROM ARTALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ = '") +
              c.articulo + "'"),
        c.stock);
    // Puts every article of the warehouse back to 100, not just the one sold or received, so that
    // no case inherits stock from the last.
    t.Exec("UPDATE ARTALMACEN SET STOCK = 100 WHERE ALMACEN_ = 'A01'");
  }
}

}  // namespace
