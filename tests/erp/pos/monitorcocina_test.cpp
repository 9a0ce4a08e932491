// Kitchen monitors against a real embedded database: the defaults of a new
// monitor and of a row that leaves columns empty, every column stored and
// read back, the final hour and salon rules, Limpiar and Copiar. The seed
// holds monitor COC with only its description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/filas.h"
#include "erp/pos/monitorcocina.h"

namespace {

// Checks how a kitchen monitor moves between its object and MONITORCOCINA. Rellenar sets
// distinctive values and Campos flattens a monitor into one line, so a whole object can be
// compared with an expected text or with another monitor. The tests write with one object and read
// with a fresh one, which separates values that came from the row from those the constructor gave.
// Filas and direct updates reach the columns where the class converts a value on its way in or
// out.
class Monitors : public PruebaConBase {};

// The font of a new monitor, and also the one expected when a stored row has no font name.
const TFuente kPorDefecto{"Arial", TFuente::kColorTextoVentana, 11, 0};

// Every field a value no default has.
void Rellenar(TMonitorCocina& m) {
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
  // Bold is set so that the read can show it lost: the header comes back with style 0.
  m.FuenteCabecera = {"Tahoma", 255, 14, TFuente::kNegrita};
  m.FuenteContenido = {"Verdana", 65280, 9, 0};
  m.Salon = 3;
}

std::string Texto(const TFuente& f) {
  return f.Nombre + "/" + std::to_string(f.Color) + "/" + std::to_string(f.Tamano) + "/" + std::to_string(f.Estilos);
}

// Every field but the preparation-time limit and the voice, "|"-joined.
std::string Campos(const TMonitorCocina& m) {
  // The limit and the voice stay out because Copiar and Limpiar leave them alone; the tests check
  // those two fields one by one.
  return m.Codigo + "|" + m.Descripcion + "|" + std::to_string(m.Modo) + "|" + std::to_string(m.AnchoComanda) + "|" +
         std::to_string(m.TipoAviso) + "|" + m.PathSonidoAviso + "|" + m.TextoTtsAviso + "|" +
         std::to_string(m.UltHoraFinal) + "|" + Texto(m.FuenteCabecera) + "|" + Texto(m.FuenteContenido) + "|" +
         std::to_string(m.Salon);
}

TEST_F(Monitors, DefaultsOfANewMonitorAndOfARowWithEmptyColumns) {
  TMonitorCocina nuevo;
  EXPECT_EQ(Campos(nuevo), "||0|270|1|||4|Arial/-16777208/11/0|Arial/-16777208/11/0|0");
  EXPECT_EQ(nuevo.GetNuevo(), 1);
  EXPECT_EQ(nuevo.GetTabla() + "|" + nuevo.GetCampoClave() + "|" + nuevo.GetNombreEntidad() + "|" + nuevo.GetTag() +
                "|" + nuevo.GetTablaEnlace(),
            "MONITORCOCINA|CODMON_|Monitor Cocina|MONCOC|ARTMONITOR");
  EXPECT_EQ(nuevo.GetLongitudCodigo(), 8);

  TMonitorCocina leido;
  leido.Codigo = "COC";
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  // Empty columns don't give a new monitor's values throughout: width and alert type read as 0
  // instead of 270 and 1, while the final hour 4 and both fonts do fall back to the defaults.
  EXPECT_EQ(Campos(leido), "COC|Cocina principal|0|0|0|||4|Arial/-16777208/11/0|Arial/-16777208/11/0|0");
  EXPECT_EQ(leido.GetNuevo(), 0);
  EXPECT_EQ(leido.GetCargado(), 1);
}

TEST_F(Monitors, EveryColumnComesBackAsStored) {
  TMonitorCocina m;
  Rellenar(m);
  EXPECT_EQ(m.Insertar(*s), 1);
  EXPECT_EQ(m.GetNuevo() + m.GetModificado() + m.GetCargado(), 0);

  TMonitorCocina r;
  r.Codigo = "PLANCHA";
  ASSERT_EQ(r.Consultar(*q), 1);
  // Styles are not stored.
  EXPECT_EQ(Campos(r),
            "PLANCHA|Plancha|2|320|2|C:\\sonidos\\campana.wav|Nueva comanda|6|Tahoma/255/14/0|Verdana/65280/9/0|3");
  EXPECT_EQ(r.MaxTiempoPreparacion, 15);
  EXPECT_EQ(r.IdxVoice, 2);

  r.Descripcion = "Plancha 2";
  // Salon 0 means none and must be stored as NULL, replacing the 3 written by the insert.
  r.Salon = 0;
  EXPECT_EQ(r.Actualizar(*s), 1);
  EXPECT_EQ(r.GetCargado(), 1);
  EXPECT_EQ(Filas("SELECT DESCMON||'|'||COALESCE(SALON_, 'NULL') FROM MONITORCOCINA WHERE CODMON_='PLANCHA'"),
            "Plancha 2|NULL");
}

TEST_F(Monitors, FinalHourSalonAndFontNameRules) {
  // A final hour below 1 reads back as 4, and a salon below 1 is stored as NULL. An empty font
  // name brings the whole default font, but a name without colour and size keeps the name and
  // takes 0 for both.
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
    // A code of its own for each case (M1, M2, M3), since the rows are not deleted.
    const std::string codigo = "M" + std::to_string(++n);
    TMonitorCocina m;
    m.Codigo = codigo;
    m.UltHoraFinal = c.ultHoraFinal;
    m.Salon = c.salon;
    ASSERT_EQ(m.Insertar(*s), 1);
    const std::string donde = " WHERE CODMON_='" + codigo + "'";
    EXPECT_EQ(Filas("SELECT COALESCE(SALON_, 'NULL') FROM MONITORCOCINA" + donde), c.salonGuardado);
    // Done by SQL after the insert, as the insert writes the object's own header font and these
    // column states must be forced.
    t.Exec("UPDATE MONITORCOCINA SET HEADERFONTNAME='" + std::string(c.fuenteCabecera) +
           "', HEADERFONTCOLOR=NULL, HEADERFONTSIZE=NULL" + donde);

    TMonitorCocina r;
    // A style left in the object must be gone after the read, since both expected fonts have style
    // 0.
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
  Rellenar(origen);

  TMonitorCocina copia;
  copia.MaxTiempoPreparacion = 7;
  copia.IdxVoice = 1;
  // Copiar empties the target's article list, so this article must disappear.
  copia.Articulos.push_back(std::make_unique<TArticulo>());
  copia.Copiar(origen);
  // Unlike a trip through the table, copying keeps the header's bold, which Campos includes.
  EXPECT_EQ(Campos(copia), Campos(origen));
  EXPECT_EQ(copia.MaxTiempoPreparacion, 7);
  EXPECT_EQ(copia.IdxVoice, 1);
  EXPECT_TRUE(copia.Articulos.empty());

  // Marks the monitor as read first, so that the flag checks at the end show Limpiar turning it
  // back to new and not loaded.
  origen.MarcarLeido();
  origen.Limpiar();
  // The width is expected at 320 here, against 270 in a newly built monitor; the other fields in
  // the line match the new one.
  EXPECT_EQ(Campos(origen), "||0|320|1|||4|Arial/-16777208/11/0|Arial/-16777208/11/0|0");
  EXPECT_EQ(origen.MaxTiempoPreparacion, 15);
  EXPECT_EQ(origen.IdxVoice, 2);
  EXPECT_EQ(origen.GetNuevo(), 1);
  EXPECT_EQ(origen.GetCargado(), 0);
}

}  // namespace
