// Kitchen monitors against a real embedded database: the defaults of a new
// monitor and of a row that leaves columns empty, every column stored and
// read back, the final hour and salon rules, Limpiar and Copiar. The seed
// holds monitor COC with only its description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/pos/monitorcocina.h"
#include "filas.h"

namespace {

// Adds nothing to its base, which supplies the query q, the statement s and the database t that
// the tests work with.
class Monitors : public PruebaConBase {};

// The font expected wherever a row names none. The name decides: with an empty name the whole
// default applies, size 11 included, while a stored name keeps its own colour and size even when
// those are NULL.
const TFuente kPorDefecto{"Arial", TFuente::kColorTextoVentana, 11, 0};

TEST_F(Monitors, DefaultsOfANewMonitorAndOfARowWithEmptyColumns) {
  TMonitorCocina nuevo;
  TMonitorCocina leido;
  leido.Codigo = "COC";
  ASSERT_EQ(leido.Consultar(*q), 1);
  // Consultar must close the shared query again, since the next caller sets its own SQL on it.
  EXPECT_FALSE(q->Active());
  struct Case {
    const char* name;
    const TMonitorCocina& m;
    // The two columns in which the cases differ: a new object starts with notice type 1 and width
    // 270, while the NULL columns of the read row give 0. The final hour has no such split and
    // ends as 4 in both.
    int16_t tipoAviso, anchoComanda;
  } cases[] = {{"new", nuevo, 1, 270}, {"row with only a description", leido, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m.Modo, 0);
    EXPECT_EQ(c.m.TipoAviso, c.tipoAviso);
    EXPECT_EQ(c.m.UltHoraFinal, 4);
    EXPECT_EQ(c.m.AnchoComanda, c.anchoComanda);
    EXPECT_EQ(c.m.FuenteCabecera, kPorDefecto);
    EXPECT_EQ(c.m.FuenteContenido, kPorDefecto);
    EXPECT_EQ(c.m.Salon, 0);
  }
  EXPECT_EQ(nuevo.GetNuevo(), 1);
  EXPECT_EQ(leido.GetNuevo(), 0);
  EXPECT_EQ(leido.GetCargado(), 1);
}

TEST_F(Monitors, EveryColumnComesBackAsStored) {
  TMonitorCocina m;
  m.Codigo = "PLANCHA";
  m.Descripcion = "Plancha";
  m.Modo = 2;
  m.AnchoComanda = 320;
  m.TipoAviso = 2;
  m.PathSonidoAviso = "C:\\sonidos\\campana.wav";
  m.TextoTtsAviso = "Nueva comanda";
  m.MaxTiempoPreparacion = 15;
  m.IdxVoice = 2;
  m.UltHoraFinal = 6;
  m.FuenteCabecera = {"Tahoma", 255, 14, TFuente::kNegrita};
  m.FuenteContenido = {"Verdana", 65280, 9, 0};
  m.Salon = 3;
  EXPECT_EQ(m.Insertar(*s), 1);
  // A sum of 0 stands for all three flags being down: a monitor just inserted does not count as
  // loaded, whereas one that was read does, and still does after Actualizar.
  EXPECT_EQ(m.GetNuevo() + m.GetModificado() + m.GetCargado(), 0);
  // Reads the raw columns, because a header and content font swapped in both Insertar and
  // Consultar would pass a round trip through the class unnoticed.
  EXPECT_EQ(Filas("SELECT HEADERFONTNAME||'/'||HEADERFONTCOLOR||'/'||HEADERFONTSIZE||'|'||CONTENTFONTNAME||'/'||"
                  "CONTENTFONTCOLOR||'/'||CONTENTFONTSIZE||'|'||SALON_ FROM MONITORCOCINA WHERE CODMON_='PLANCHA'"),
            "Tahoma/255/14|Verdana/65280/9|3");

  TMonitorCocina r;
  r.Codigo = "PLANCHA";
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(r.Descripcion, "Plancha");
  EXPECT_EQ(r.Modo, 2);
  EXPECT_EQ(r.AnchoComanda, 320);
  EXPECT_EQ(r.TipoAviso, 2);
  EXPECT_EQ(r.PathSonidoAviso, m.PathSonidoAviso);
  EXPECT_EQ(r.TextoTtsAviso, "Nueva comanda");
  EXPECT_EQ(r.MaxTiempoPreparacion, 15);
  EXPECT_EQ(r.IdxVoice, 2);
  EXPECT_EQ(r.UltHoraFinal, 6);
  // Styles are not stored.
  EXPECT_EQ(r.FuenteCabecera, (TFuente{"Tahoma", 255, 14, 0}));
  EXPECT_EQ(r.FuenteContenido, m.FuenteContenido);
  EXPECT_EQ(r.Salon, 3);

  r.Descripcion = "Plancha 2";
  r.Salon = 0;
  EXPECT_EQ(r.Actualizar(*s), 1);
  EXPECT_EQ(r.GetCargado(), 1);
  // Salon 0 has to overwrite the stored 3 with NULL. COALESCE is needed because joining text with
  // NULL gives NULL for the whole expression.
  EXPECT_EQ(Filas("SELECT DESCMON||'|'||COALESCE(SALON_, 'NULL') FROM MONITORCOCINA WHERE CODMON_='PLANCHA'"),
            "Plancha 2|NULL");
}

TEST_F(Monitors, FinalHourSalonAndFontNameRules) {
  struct Case {
    const char* name;
    int16_t ultHoraFinal;
    int32_t salon;
    const char* fuenteCabecera;  // stored afterwards by hand
    int16_t ultHoraLeida;
    const char* salonGuardado;
    TFuente cabeceraLeida;
  } cases[] = {
      {"final hour 0, no salon", 0, 0, "", 4, "NULL", kPorDefecto},
      {"negative final hour and salon", -2, -1, "", 4, "NULL", kPorDefecto},
      {"final hour 1 and a salon", 1, 5, "Courier", 1, "5", {"Courier", 0, 0, 0}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows of earlier cases stay in the table, so each case takes a code of its own: M1, M2,
    // M3.
    const std::string codigo = "M" + std::to_string(++n);
    TMonitorCocina m;
    m.Codigo = codigo;
    m.UltHoraFinal = c.ultHoraFinal;
    m.Salon = c.salon;
    ASSERT_EQ(m.Insertar(*s), 1);
    const std::string donde = " WHERE CODMON_='" + codigo + "'";
    EXPECT_EQ(Filas("SELECT COALESCE(SALON_, 'NULL') FROM MONITORCOCINA" + donde), c.salonGuardado);
    // Colour and size become NULL along with the new name. The Courier row then reads both as 0,
    // while an empty name brings back the default size 11.
    t.Exec("UPDATE MONITORCOCINA SET HEADERFONTNAME='" + std::string(c.fuenteCabecera) +
           "', HEADERFONTCOLOR=NULL, HEADERFONTSIZE=NULL" + donde);

    TMonitorCocina r;
    // A style left over from before the read: Consultar must reset it, as the expected fonts all
    // have style 0.
    r.FuenteCabecera.Estilos = TFuente::kCursiva;
    r.Codigo = codigo;
    ASSERT_EQ(r.Consultar(*q), 1);
    EXPECT_EQ(r.UltHoraFinal, c.ultHoraLeida);
    EXPECT_EQ(r.FuenteCabecera, c.cabeceraLeida);
    EXPECT_EQ(r.FuenteContenido, kPorDefecto);
  }
}

TEST_F(Monitors, LimpiarAndCopiarKeepTheLimitAndVoice) {
  TMonitorCocina origen;
  origen.Codigo = "ORIG";
  origen.Descripcion = "Origen";
  origen.Modo = 3;
  origen.AnchoComanda = 300;
  origen.TipoAviso = 2;
  origen.PathSonidoAviso = "a.wav";
  origen.TextoTtsAviso = "hola";
  origen.UltHoraFinal = 5;
  origen.MaxTiempoPreparacion = 30;
  origen.IdxVoice = 4;
  origen.FuenteCabecera = {"Tahoma", 1, 12, TFuente::kSubrayado};
  origen.Salon = 2;

  TMonitorCocina copia;
  // Differs from the 30 and 4 of the source, so that a copied limit or voice would show.
  copia.MaxTiempoPreparacion = 7;
  copia.IdxVoice = 1;
  // The source has no articles, so the copy must drop this one rather than keep it.
  copia.Articulos.push_back(std::make_unique<TArticulo>());
  copia.Copiar(origen);
  EXPECT_EQ(copia.Codigo + "|" + copia.Descripcion + "|" + copia.PathSonidoAviso + "|" + copia.TextoTtsAviso,
            "ORIG|Origen|a.wav|hola");
  EXPECT_EQ(copia.Modo, 3);
  EXPECT_EQ(copia.AnchoComanda, 300);
  EXPECT_EQ(copia.TipoAviso, 2);
  EXPECT_EQ(copia.UltHoraFinal, 5);
  EXPECT_EQ(copia.FuenteCabecera, origen.FuenteCabecera);
  EXPECT_EQ(copia.Salon, 2);
  EXPECT_EQ(copia.MaxTiempoPreparacion, 7);
  EXPECT_EQ(copia.IdxVoice, 1);
  EXPECT_TRUE(copia.Articulos.empty());

  origen.SetCargado(1);
  origen.Limpiar();
  EXPECT_EQ(origen.Codigo + origen.Descripcion + origen.PathSonidoAviso + origen.TextoTtsAviso, "");
  EXPECT_EQ(origen.Modo, 0);
  EXPECT_EQ(origen.TipoAviso, 1);
  EXPECT_EQ(origen.UltHoraFinal, 4);
  EXPECT_EQ(origen.FuenteCabecera, kPorDefecto);
  EXPECT_EQ(origen.Salon, 0);
  EXPECT_EQ(origen.MaxTiempoPreparacion, 30);
  // The width is copied by Copiar but not reset by Limpiar: it stays 300 and does not return to
  // the 270 of a new monitor.
  EXPECT_EQ(origen.AnchoComanda, 300);
  EXPECT_EQ(origen.IdxVoice, 4);
  EXPECT_EQ(origen.GetNuevo(), 1);
  EXPECT_EQ(origen.GetCargado(), 0);
}

}  // namespace
