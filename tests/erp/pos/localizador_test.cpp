// Table positions of a salon's plan against a real embedded database: the
// next free code of a kind, the row written and read back (salon, font,
// image), and what clearing a position keeps. Seed
// (schema/hotel/seed/800_pos.sql): salon 9 "Comedor" with M01, M02 and B01.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/documents/conjuntodocsventa.h"
#include "erp/filas.h"
#include "erp/pos/localizador.h"
#include "erp/pos/salon.h"
#include "erp/pos/ticket.h"
#include "platform/db/statement.h"

namespace {

// Tests a table position as a row of LOCALIZADOR and as an object tied to a salon. Guardados
// replaces the stored codes for the free-code cases, and Rellenar gives a position known values
// that the write tests then look for in the columns or in a second object. Filas reads the table
// by SQL, independently of the class. The salon is attached as a plain pointer to an object of the
// test, and a read fills that object as well, so it has to outlive its use by the position.
class Localizadores : public PruebaConBase {
 protected:
  // Only these codes stored.
  void Guardados(const std::vector<std::string>& codigos) {
    // Takes the seed's positions away as well; M01, M02 and B01 would otherwise shift the expected
    // codes.
    t.Exec("DELETE FROM LOCALIZADOR");
    // Just the code is stored, without TIPO: the search tells bar from table by the shape of the
    // code. Codes are pasted into the SQL, so they must not contain quotes.
    for (const auto& c : codigos) t.Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_) VALUES ('" + c + "')");
  }

  // A position of every field set, on `salon` when given.
  static void Rellenar(TLocalizador& l, TSalon* salon) {
    // Lower case on purpose: the insert test expects the column to hold "M07" while the object
    // keeps "m07".
    l.SetCodigo("m07");
    l.SetTipo("MESA");
    l.SetDescLoc("Mesa de la ventana");
    l.SetTarifa("2");
    l.SetNComensales(6);
    l.SetRectangulo(10, 20, 30, 40);
    l.SetCodImagen(3);
    l.SetVisible(false);
    l.SetAngulo(45);
    // GetFuente gives a reference to the position's own font, so assigning to it changes the
    // position.
    l.GetFuente() = TFuente{"Verdana", 255, 14, TFuente::kCursiva};
    l.SetSalon(salon);
  }
};

TEST_F(Localizadores, SiguienteCodigoLibreTakesTheFirstCodeNoStoredOrPlacedPositionHolds) {
  std::vector<std::string> hastaB99;
  // Codes have at least two digits, so the padding stops at 10; after B99 the search is expected
  // to go on to B100.
  for (int i = 1; i <= 99; ++i) hastaB99.push_back((i < 10 ? "B0" : "B") + std::to_string(i));
  struct Case {
    const char* nombre;
    std::vector<std::string> guardados;
    const char* tipo;
    std::vector<std::string> enSalon;  // placed on the attached salon, not stored
    bool conSalon;
    const char* esperado;
  } cases[] = {
      {"gap", {"B01", "B02", "B04"}, "BARRA", {}, false, "B03"},
      {"none of the kind", {"M01"}, "BARRA", {}, false, "B01"},
      {"tables", {"M01", "M02", "B03"}, "MESA", {}, false, "M03"},
      {"bar codes do not count for tables", {"B01", "B02"}, "MESA", {}, false, "M01"},
      {"first free below the stored", {"M02", "M03"}, "MESA", {}, false, "M01"},
      {"other shapes do not count", {"B1", "B001", "BX1", "B0A"}, "BARRA", {}, false, "B01"},
      {"past 99", hastaB99, "BARRA", {}, false, "B100"},
      {"placed on the salon", {"B01"}, "BARRA", {"B02", "B03"}, true, "B04"},
      // The placed B02 must not make the stored B03 look free.
      {"placed between stored", {"B01", "B03"}, "BARRA", {"B02"}, true, "B04"},
      {"placed, none stored", {}, "BARRA", {"B01"}, true, "B02"},
      {"placed past 99", hastaB99, "BARRA", {"B100"}, true, "B101"},
      {"empty salon", {"M01"}, "MESA", {}, true, "M02"},
      {"other kind", {"B01"}, "TERRAZA", {}, false, ""},
      {"no kind", {}, "", {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nombre);
    Guardados(c.guardados);
    TSalon salon;
    // These codes exist only in memory, on the salon, and count as taken once that salon is
    // attached to the position.
    for (const auto& codigo : c.enSalon) salon.NuevoLocalizador().SetCodigo(codigo);
    TLocalizador l;
    l.SetTipo(c.tipo);
    // An attached salon without positions must not hide the stored codes: the "empty salon" case
    // still skips M01 and gives M02.
    l.SetSalon(c.conSalon ? &salon : nullptr);
    EXPECT_EQ(l.SiguienteCodigoLibre(*q).AsString(), c.esperado);
    // The query must be closed on each path, including the kinds that have no code and give an
    // empty text.
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(Localizadores, InsertarAndConsultarKeepEveryField) {
  TSalon salon;
  salon.Codigo = 9;
  TLocalizador l;
  Rellenar(l, &salon);
  ASSERT_EQ(l.Insertar(*s), 1);
  EXPECT_EQ(l.GetCodigo(), "m07");
  // An insert leaves all three flags at 0, so the object does not count as loaded until it is
  // read.
  EXPECT_EQ(l.GetNuevo() + l.GetModificado() + l.GetCargado(), 0);
  // UPPER finds the row whatever its case, so the "M07" in the result shows what was really
  // stored. Joining with || gives NULL if one column is NULL, so all four must hold a value.
  EXPECT_EQ(Filas("SELECT LOCALIZADOR_ || ':' || SALON || ':' || LOCVISIBLE || ':' || FONT_STYLE FROM LOCALIZADOR "
                  "WHERE UPPER(LOCALIZADOR_) = 'M07'"),
            "M07:9:0:1");

  TSalon leido;
  TLocalizador r;
  r.SetCodigo("M07");
  // The attached salon starts blank and receives its code and name from the position's read;
  // "Comedor" comes from the SALON row, as the position stores just the 9.
  r.SetSalon(&leido);
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(r.GetCodigo(), "M07");
  EXPECT_EQ(r.GetTipo(), "MESA");
  EXPECT_EQ(r.GetDescLoc(), "Mesa de la ventana");
  EXPECT_EQ(r.GetTarifa(), "2");
  EXPECT_EQ(r.GetNComensales(), 6);
  EXPECT_EQ(r.GetLeft(), 10);
  EXPECT_EQ(r.GetTop(), 20);
  EXPECT_EQ(r.GetWidth(), 30);
  EXPECT_EQ(r.GetHeight(), 40);
  EXPECT_EQ(r.GetCodImagen(), 3);
  EXPECT_FALSE(r.GetVisible());
  EXPECT_EQ(r.GetAngulo(), 45);
  EXPECT_EQ(r.GetFuente(), l.GetFuente());
  EXPECT_EQ(leido.Codigo, 9);
  EXPECT_EQ(leido.Nombre, "Comedor");
  EXPECT_EQ(r.GetNuevo(), 0);
  EXPECT_EQ(r.GetCargado(), 1);

  // A code that is not stored leaves the object as it was.
  TLocalizador nada;
  nada.SetCodigo("M99");
  nada.SetTipo("MESA");
  // A miss returns 0 and resets nothing: the kind set above stays and the object still counts as
  // new.
  EXPECT_EQ(nada.Consultar(*q), 0);
  EXPECT_EQ(nada.GetTipo(), "MESA");
  EXPECT_EQ(nada.GetNuevo(), 1);
  EXPECT_FALSE(nada.Existe(*q));
  EXPECT_TRUE(r.Existe(*q));
  EXPECT_FALSE(q->Active());
}

TEST_F(Localizadores, TheFontKeepsItsLastStyleAndNoStyleIsNull) {
  using F = TFuente;
  // The column holds one number per style, not the bit set: bold 0, italic 1, underline 2,
  // strikeout 3. Bold with italic therefore stores "1" and reads back as italic alone. Since 0
  // already means bold, no style has to be NULL.
  struct Case {
    uint8_t estilos;
    const char* columna;
    uint8_t leido;
  } cases[] = {
      {0, "<null>", 0},
      {F::kNegrita, "0", F::kNegrita},
      {F::kNegrita | F::kCursiva, "1", F::kCursiva},
      {F::kNegrita | F::kSubrayado, "2", F::kSubrayado},
      {F::kCursiva | F::kTachado, "3", F::kTachado},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.estilos));
    TLocalizador l;
    l.SetCodigo("B50");
    l.GetFuente().Estilos = c.estilos;
    ASSERT_EQ(l.Insertar(*s), 1);
    EXPECT_EQ(Filas("SELECT FONT_STYLE FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'B50'"), c.columna);
    TLocalizador r;
    r.SetCodigo("B50");
    ASSERT_EQ(r.Consultar(*q), 1);
    EXPECT_EQ(int(r.GetFuente().Estilos), int(c.leido));
    // Frees code B50 for the insert of the next case.
    EXPECT_EQ(l.Eliminar(*s), 1);
  }
  // A number of no style reads as none.
  t.Exec("UPDATE LOCALIZADOR SET FONT_STYLE = 7 WHERE LOCALIZADOR_ = 'B01'");
  TLocalizador r;
  r.SetCodigo("B01");
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(int(r.GetFuente().Estilos), 0);
}

TEST_F(Localizadores, TheSalonColumnIsNullWithoutAStoredSalon) {
  // sinCodigo keeps code 0, which is written as no salon at all, not as a reference to salon 0.
  TSalon conCodigo, sinCodigo;
  conCodigo.Codigo = 9;
  struct Case {
    const char* nombre;
    bool alta;
    TSalon* salon;
    const char* columna;
  } cases[] = {
      {"insert, no salon", true, nullptr, "<null>"},  {"insert, salon 9", true, &conCodigo, "9"},
      {"update, no salon", false, nullptr, "<null>"}, {"update, salon code 0", false, &sinCodigo, "<null>"},
      {"update, salon 9", false, &conCodigo, "9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nombre);
    TLocalizador l;
    // Inserts need a code not yet stored, while updates need an existing row and use the seed's
    // M01.
    l.SetCodigo(c.alta ? "B60" : "M01");
    l.SetSalon(c.salon);
    ASSERT_EQ(c.alta ? l.Insertar(*s) : l.Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT SALON FROM LOCALIZADOR WHERE LOCALIZADOR_ = '" + l.GetCodigo() + "'"), c.columna);
    // The two insert cases share B60, so the first must remove its row.
    if (c.alta) l.Eliminar(*s);
  }
}

TEST_F(Localizadores, ActualizarAndEliminarReportTheRowsTheyTouch) {
  TLocalizador l;
  Rellenar(l, nullptr);
  // Must follow Rellenar, which sets the code to "m07"; in the other order the update would look
  // for that code.
  l.SetCodigo("M02");
  ASSERT_EQ(l.Actualizar(*s), 1);
  // An update marks the object as loaded, where an insert leaves the flag at 0.
  EXPECT_EQ(l.GetCargado(), 1);
  EXPECT_EQ(Filas("SELECT TIPO || ':' || DESCLOC || ':' || TARIFA || ':' || NCOMENSALES || ':' || PIXELS_LEFT || ':' "
                  "|| PIXELS_TOP || ':' || PIXELS_WIDTH || ':' || PIXELS_HEIGHT || ':' || CODIMAGEN_ || ':' || "
                  "FONT_NAME || ':' || FONT_COLOR || ':' || FONT_SIZE || ':' || LOCVISIBLE || ':' || LOCANGLE "
                  "FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'M02'"),
            "MESA:Mesa de la ventana:2:6:10:20:30:40:3:Verdana:255:14:0:45");

  TLocalizador otro;
  otro.SetCodigo("M98");
  // Updating a code that isn't stored reports 0 rows and does not insert it.
  EXPECT_EQ(otro.Actualizar(*s), 0);
  EXPECT_EQ(otro.Eliminar(*s), 0);
  EXPECT_EQ(l.Eliminar(*s), 1);
  EXPECT_EQ(l.GetNuevo() + l.GetModificado(), 0);
  // The loaded flag set by the update survives the delete, so it doesn't tell whether the row
  // still exists.
  EXPECT_EQ(l.GetCargado(), 1);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'M02'"), "0");
}

TEST_F(Localizadores, ARowOfTheWholeTableKeepsTheImageCodeAndTheSalonIsReadOnlyWhenAttached) {
  t.Exec("UPDATE LOCALIZADOR SET CODIMAGEN_ = 5 WHERE LOCALIZADOR_ = 'M01'");
  // A different image code from the position's 5, so that mixing up the two CODIMAGEN_ columns of
  // the joined read would show.
  t.Exec("UPDATE SALON SET CODIMAGEN_ = 8 WHERE SALON_ = 9");
  struct Case {
    bool consultar, conSalon;
    int32_t imagen;
    const char* salon;
  } cases[] = {
      {false, false, -1, ""},
      {false, true, -1, "9:"},  // SELECT * has the salon's code, not its name
      {true, false, 5, ""},
      {true, true, 5, "9:Comedor:8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.consultar ? "Consultar" : "SELECT *") + (c.conSalon ? " with salon" : ""));
    TSalon salon;
    // -1 marks a value the read did not touch, here and in the position's image code below.
    salon.CodImagen = -1;
    TLocalizador l;
    l.SetCodigo("M01");
    l.SetCodImagen(-1);
    l.SetSalon(c.conSalon ? &salon : nullptr);
    if (c.consultar) {
      ASSERT_EQ(l.Consultar(*q), 1);
    } else {
      OpenSQL(*q, {"SELECT * FROM LOCALIZADOR WHERE localizador_ = 'M01'"});
      // Loaded from a plain row of the table, the position keeps its -1 although CODIMAGEN_ is 5
      // there; Consultar does bring the 5.
      l.CargarDeDataSet(*q);
      q->Close();
    }
    EXPECT_EQ(l.GetCodImagen(), c.imagen);
    EXPECT_EQ(l.GetDescLoc(), "Mesa 1");
    EXPECT_EQ(l.GetNComensales(), 4);
    // Builds "code:name:image", with nothing for a salon still at code 0 and no image part while
    // it is at -1. "9:" thus means that the code was read but neither the name nor the image.
    const std::string leido =
        salon.Codigo ? std::to_string(salon.Codigo) + ":" + salon.Nombre +
                           (salon.CodImagen >= 0 ? std::string(":").append(std::to_string(salon.CodImagen)) : "")
                     : "";
    EXPECT_EQ(leido, c.salon);
  }
}

// A sales document open on a position, to see it deleted.
struct Vigilado : TTicket {
  explicit Vigilado(int& borrados) : borrados_(borrados) {}
  // Counts through a reference, so the counter must outlive the document; the test declares it
  // before the position.
  ~Vigilado() override { ++borrados_; }
  int& borrados_;
};

TEST(Localizador, LimpiarKeepsCodeAndKindAndVaciarParaVentaKeepsOnlyTheCode) {
  for (bool venta : {false, true}) {
    SCOPED_TRACE(venta ? "VaciarParaVenta" : "Limpiar");
    int borrados = 0;
    TSalon salon;
    TLocalizador l;
    l.SetCodigo("M05");
    l.SetTipo("MESA");
    l.SetDescLoc("Mesa 5");
    l.SetTarifa("3");
    l.SetNComensales(4);
    l.SetRectangulo(1, 2, 3, 4);
    l.SetCodImagen(7);
    l.SetAngulo(90);
    l.SetVisible(false);
    l.GetFuente().Estilos = TFuente::kNegrita;
    l.GetImagen().Assign("GIF89a", TPicture::Format::Gif);
    l.SetSalon(&salon);
    // Sets the flags to not new and loaded, so the checks below can tell Limpiar, which turns both
    // round, from VaciarParaVenta, which leaves them.
    l.MarcarLeido();
    l.GetDocumentos().Documentos.push_back(std::make_unique<Vigilado>(borrados));
    venta ? l.VaciarParaVenta() : l.Limpiar();

    EXPECT_EQ(l.GetCodigo(), "M05");
    EXPECT_EQ(l.GetTipo(), venta ? "" : "MESA");
    EXPECT_EQ(l.GetDescLoc(), "");
    // The cleared rate is "1", not an empty text.
    EXPECT_EQ(l.GetTarifa(), "1");
    // Each of these was set to a positive number, so a sum of 0 shows that none kept its value.
    EXPECT_EQ(
        l.GetNComensales() + l.GetLeft() + l.GetTop() + l.GetWidth() + l.GetHeight() + l.GetCodImagen() + l.GetAngulo(),
        0);
    EXPECT_EQ(l.GetFuente(), TFuente::DeTexto());
    EXPECT_TRUE(l.GetImagen().Empty());
    // The position owns its open documents: clearing it destroys them at once, before the position
    // itself goes.
    EXPECT_EQ(borrados, 1);
    EXPECT_TRUE(l.GetDocumentos().Documentos.empty());
    // Limpiar makes the position visible again and detaches the salon; VaciarParaVenta keeps the
    // false set above and the salon pointer.
    EXPECT_EQ(l.GetVisible(), !venta);
    EXPECT_EQ(l.GetSalon(), venta ? &salon : nullptr);
    EXPECT_EQ(l.GetNuevo(), venta ? 0 : 1);
    EXPECT_EQ(l.GetCargado(), venta ? 1 : 0);
  }
}

TEST(Localizador, DescriptionsFallBackToTheCodeAndGiveTheImage) {
  TLocalizador l;
  l.SetCodigo("B02");
  EXPECT_EQ(l.GetDescripcion(), "B02");
  l.SetDescLoc("Barra 2");
  EXPECT_EQ(l.GetDescripcion(), "Barra 2");
  l.SetCodImagen(12);
  // The short description is the image code as text, whatever the long description holds.
  EXPECT_EQ(l.GetDescripcionCorta(), "12");
  // The generic key is the position's code, so setting it replaces "B02".
  l.SetClave(Variant(std::string("M03")));
  EXPECT_EQ(l.GetClave().AsString(), "M03");
}

}  // namespace
