// Barcodes of articles and of their variants, and the scanner's look-up,
// against a real embedded database.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/filas.h"
#include "foundation/iva.h"
#include "support/testdb.h"

namespace {

// Writes barcode rows through TCodigoBarras and reads them back either as one line of text or
// through the scanner's look-up. The barcode object holds pointers to an article or a variant that
// the test owns, and Insertar and Actualizar take the classification columns from there. The
// connection, query and statement objects come from the base fixture, and every test body works
// through them.
class CodigosBarras : public PruebaConBase {
 protected:
  // NULL columns show as "-", so an unset value can be told from a stored one: article A2 without
  // unit, VAT, subfamily or family gives "A2:0:-:-:-:-:EAN13". A code without rows gives "".
  std::string Fila(const std::string& codigo) {
    return Filas("SELECT ARTICULO_||':'||DESGLOSE_||':'||COALESCE(MAGNITUD_,'-')||':'||COALESCE(IVA_,'-')||':'||"
                 "COALESCE(SUBFAMILIA_,'-')||':'||COALESCE(FAMILIA_,'-')||':'||TIPO FROM CODIGOBARRAS WHERE "
                 "CODIGO_='" +
                 codigo + "' ORDER BY ARTICULO_");
  }
};

TEST_F(CodigosBarras, InsertarWritesTheOwningArticlesClassification) {
  TArticulo a1;
  a1.SetCodigo("A1");
  a1.GetMagnitud().SetCodigo("UD");
  a1.GetIvaVenta().SetCodigo(1);
  a1.GetSubFamilia().SetCodigo("ROPA");
  a1.GetSubFamilia().GetFamilia().SetCodigo("FR");
  TArticulo vacio;
  vacio.SetCodigo("A2");
  vacio.GetIvaVenta().SetCodigo(0);
  TArticulo sinCodigo;
  TDesglose tres;
  // The variant's case leaves b.articulo null, so A1 and its classification can only be reached
  // through this pointer.
  tres.Articulo = &a1;
  tres.Desglose = 3;
  struct Case {
    const char* name;
    const char* code;
    TArticulo* article;
    TDesglose* variant;
    int rows;
    const char* stored;
  } cases[] = {
      {"the article's own", "111", &a1, nullptr, 1, "A1:0:UD:1:ROPA:FR:EAN13"},
      {"a variant's", "333", nullptr, &tres, 1, "A1:3:UD:1:ROPA:FR:EAN13"},
      {"an article without classification", "222", &vacio, nullptr, 1, "A2:0:-:-:-:-:EAN13"},
      {"an empty text", "", &a1, nullptr, 0, ""},
      {"an article without code", "444", &sinCodigo, nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCodigoBarras b;
    b.SetCodigo(c.code);
    b.SetTipo("EAN13");
    b.articulo = c.article;
    b.desglose = c.variant;
    EXPECT_EQ(b.Insertar(*s), c.rows);
    EXPECT_EQ(Fila(c.code), c.stored);
  }
}

TEST_F(CodigosBarras, BuscarPorCodigoAnswersOnlyForASingleRow) {
  t.Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('DOBLE', 'EAN13', 'CUNA', 0)");
  t.Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('DOBLE', 'EAN13', 'GARAJE', 0)");
  struct Case {
    const char* code;
    bool found;
    const char* article;
    int32_t variant;
  } cases[] = {
      {"8400000000024", true, "CAMISETA", 1},
      {"DOBLE", false, "", 0},  // clears what the search before found
      {"8400000000017", true, "CAMISETA", 0},
      {"NINGUNO", false, "", 0},
  };
  // One object serves all the searches, so a miss has to reset ArticuloHallado and
  // DesgloseHallado: "DOBLE" comes right after a hit on CAMISETA variant 1 and must leave "" and
  // 0.
  TCodigoBarras b;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(b.BuscarPorCodigo(*q, c.code), c.found);
    EXPECT_EQ(b.ArticuloHallado, c.article);
    EXPECT_EQ(b.DesgloseHallado, c.variant);
  }
}

TEST_F(CodigosBarras, ActualizarMovesAStoredBarcodeToAVariant) {
  TArticulo a;
  a.SetCodigo("CAMISETA");
  a.GetSubFamilia().SetCodigo("ROPA");
  a.GetIvaVenta().SetCodigo(21);
  TDesglose dos;
  dos.Articulo = &a;
  dos.Desglose = 2;
  TCodigoBarras b;
  b.SetCodigo("8400000000017");
  b.SetTipo("EAN8");
  b.desglose = &dos;
  EXPECT_FALSE(b.Existe(*q));  // not stored for variant 2 yet
  // The row is matched by its code and not by its variant: the stored row of variant 0 becomes
  // variant 2, and no second row appears.
  EXPECT_EQ(b.Actualizar(*s), 1);
  EXPECT_TRUE(b.Existe(*q));
  EXPECT_EQ(Fila("8400000000017"), "CAMISETA:2:-:21:ROPA:-:EAN8");
  b.SetCodigo("NO-GUARDADO");
  // An update of an unknown code gives 0 and does not insert it.
  EXPECT_EQ(b.Actualizar(*s), 0);
  EXPECT_EQ(Fila("NO-GUARDADO"), "");
}

}  // namespace
