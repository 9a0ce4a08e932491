/*
 * Loads, prices and stores a menu made of ordered groups of dishes. Storing lets the kit base
 * write first and then flattens the groups into ARTMENU, one row per dish, each row carrying a
 * copy of its group's data. Loading runs one joined query sorted by group and dish and rebuilds
 * the groups from the flat rows. The positions of groups and dishes in memory decide the stored
 * order, so a reload returns them in the same sequence.
 */
#include "erp/pos/menutpv.h"

#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

const TDescripcionKit kMenu{"Men\xC3\xBA", "MENU", "MENU", "MENU_", "ARTMENU", "MEN", "MENU", 10, "U",
                            "", "", "", "", "", nullptr};

// FIJO and ARTINDIVIDUAL are named without a member, so the table cannot bind them;
// PrepararCabecera supplies both as 0 or 1.
const TColumnas<TMenuTPV>& Columnas() {
  using namespace columnas;
  static const TColumnas<TMenuTPV> columnas{{"MENU_", &TMenuTPV::Codigo, kGrabar | kClave},
                                            {"NOMBRE", &TMenuTPV::Nombre, kGrabar},
                                            {"NPLATOS", &TMenuTPV::NPlatos, kGrabar},
                                            {"FIJO"},
                                            {"ARTINDIVIDUAL"}};
  return columnas;
}

// One ARTMENU row: a dish of a group.
struct FilaMenu {
  std::string menu;
  int32_t ordgrupo = 0;
  int16_t gordart = 0;
  std::string articulo;
  int32_t desglose = 0;  // the dish's selected variant; 0 stores NULL
  double cantidad = 0;
  std::string descripcion;
  int32_t minplatos = 0, maxplatos = 0;
  double incprecio = 0;
  int16_t mordart = 0;
};

// Used for writing only: Consultar reads ARTMENU through its own AM aliases. The group's
// description and limits repeat in every dish row, because the groups are rebuilt from these rows.
const TColumnas<FilaMenu>& ColumnasFila() {
  using namespace columnas;
  static const TColumnas<FilaMenu> columnas{{"MENU_", &FilaMenu::menu, kGrabar},
                                            {"ORDGRUPO", &FilaMenu::ordgrupo, kGrabar},
                                            {"ARTICULO_", &FilaMenu::articulo, kGrabar},
                                            {"DESGLOSE_", &FilaMenu::desglose, kGrabar | kNulo},
                                            {"CANTIDAD", &FilaMenu::cantidad, kGrabar},
                                            {"DESCRIPCION", &FilaMenu::descripcion, kGrabar},
                                            {"MINPLATOS", &FilaMenu::minplatos, kGrabar},
                                            {"MAXPLATOS", &FilaMenu::maxplatos, kGrabar},
                                            {"INCPRECIO", &FilaMenu::incprecio, kGrabar},
                                            {"MORDART", &FilaMenu::mordart, kGrabar},
                                            {"GORDART", &FilaMenu::gordart, kGrabar}};
  return columnas;
}

// A column missing from the row leaves the flag at its current value, so a query that does not
// select it does not reset it. Any nonzero number counts as true.
bool Bandera(TDataSet& ds, const char* columna, bool actual) {
  int32_t v = 0;
  return ReadIfPresent(ds, columna, v) ? v != 0 : actual;
}

}  // namespace

TMenuTPV::TMenuTPV() : TKit(kMenu) {}

// Defined here, with grupo.h included, because destroying the owned groups needs the complete
// TGrupo type.
TMenuTPV::~TMenuTPV() = default;

void TMenuTPV::Limpiar() {
  TKit::Limpiar();
  NPlatos = 0;
  LimpiarGrupos();
}

void TMenuTPV::CargarDeDataSet(TDataSet& ds) {
  LeerCodigoYNombre(ds, "mmenu_", "mnombre");
  // Consultar delivers this column under the alias MNPLATOS; the plain name is tried only when the
  // alias is not in the row.
  if (!ReadIfPresent(ds, "mnplatos", NPlatos)) ReadIfPresent(ds, "nplatos", NPlatos);
  Fijo = Bandera(ds, "fijo", Fijo);
  ArtIndividual = Bandera(ds, "artindividual", ArtIndividual);
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
}

void TMenuTPV::CargarCabeceraDeDataSet(TDataSet& ds) {
  TKit::CargarCabeceraDeDataSet(ds);
  NPlatos = ds.FieldByName("NPLATOS").AsInteger();
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
}

void TMenuTPV::PrepararCabecera(TIBSQL& sql, bool alta) const {
  Columnas().Preparar(sql, "MENU", *this, alta);
  BindParams(sql, {{"FIJO", int32_t(Fijo ? 1 : 0)}, {"ARTINDIVIDUAL", int32_t(ArtIndividual ? 1 : 0)}});
}

void TMenuTPV::GuardarGrupos(TIBSQL& sql) {
  // Built once and shared by all menus, since the text depends only on the column table.
  static const std::string insertar = ColumnasFila().TextoAlta("ARTMENU");
  for (size_t i = 0; i < Grupos.size(); ++i) {
    TGrupo& grupo = *Grupos[i];
    // The number is the group's current position, so reordered groups are renumbered on each save.
    // A group without dishes writes no row: with groups 0, 1 and 2 and the middle one empty, only
    // 0 and 2 are stored, and a reload builds two groups.
    grupo.SetOrdGrupo(int32_t(i));
    for (size_t j = 0; j < grupo.Articulos.size(); ++j) {
      TArticulo& plato = *grupo.Articulos[j];
      TDesglose* variante = plato.GetDesgloses().GetSeleccionado();
      // A new variant is stored before its row names it.
      if (variante && variante->GetNuevo()) variante->Insertar(sql);
      // The text is set again for each dish because storing a new variant is handed this same
      // statement.
      SetSQL(sql, {insertar});
      ColumnasFila().Enlazar(sql,
                             FilaMenu{Codigo, grupo.OrdGrupo, int16_t(j), plato.GetCodigo(),
                                      variante ? variante->Desglose : 0, plato.factor, grupo.Descripcion,
                                      grupo.MinPlatos, grupo.MaxPlatos, plato.IncPrecio, plato.ordart},
                             true);
      ExecSQL(sql);
    }
  }
}

int TMenuTPV::Insertar(TIBSQL& sql) {
  const int filas = TKit::Insertar(sql);
  // Runs after the base insert, since every dish row refers to the menu by its Codigo.
  GuardarGrupos(sql);
  return filas;
}

int TMenuTPV::Actualizar(TIBSQL& sql) {
  const int filas = TKit::Actualizar(sql);
  GuardarGrupos(sql);
  return filas;
}

int TMenuTPV::Eliminar(TIBSQL& sql) {
  const int filas = TKit::Eliminar(sql);
  // The groups in memory go as well, so the object does not keep dishes of a deleted menu.
  LimpiarGrupos();
  return filas;
}

int TMenuTPV::Consultar(TIBQuery& query) {
  // Emptied before the query, so reloading does not append to the old groups and a menu that is
  // not found ends with none.
  LimpiarGrupos();
  // The group being filled, kept across rows by the lambda's reference capture.
  TGrupo* grupo = nullptr;
  const int filas = cargar_lista::Recorrer(
      query,
      {std::string("SELECT M.MENU_ AS MMENU_, M.NOMBRE AS MNOMBRE, M.NPLATOS AS MNPLATOS, M.FIJO, M.ARTINDIVIDUAL, "
                   "AM.ORDGRUPO AS AMORDGRUPO, AM.ARTICULO_ AS AMARTICULO_, AM.CANTIDAD AS AMCANTIDAD, "
                   "AM.DESCRIPCION AS AMDESCRIPCION, AM.MINPLATOS AS AMMINPLATOS, AM.MAXPLATOS AS AMMAXPLATOS, "
                   "AM.INCPRECIO AS AMINCPRECIO, AM.MORDART, ") +
           kColumnasComponente + ", A.TIEMPOPREPARACION",
       "FROM MENU M LEFT OUTER JOIN ARTMENU AM ON M.MENU_=AM.MENU_ LEFT OUTER JOIN ARTICULO A ON "
       "A.ARTICULO_=AM.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
       "WHERE M.MENU_ = :menu_ AND A.FECHABAJA IS NULL", "ORDER BY M.MENU_, AM.ORDGRUPO, AM.GORDART"},
      {{"menu_", Codigo}}, [this, &grupo](TDataSet& fila, int indice) {
        if (indice == 0) CargarDeDataSet(fila);
        // A menu without dishes gives one row without a group.
        const TField& orden = fila.FieldByName("AMORDGRUPO");
        if (orden.IsNull()) return;
        // A new group starts whenever ORDGRUPO changes, which works only because the query sorts
        // by it. Rows numbered 0, 0, 1 give two groups, with two dishes and one dish.
        if (!grupo || grupo->OrdGrupo != orden.AsInteger()) {
          grupo = &NuevoGrupo();
          grupo->OrdGrupo = orden.AsInteger();
          grupo->Descripcion = fila.FieldByName("AMDESCRIPCION").AsString();
          grupo->MinPlatos = fila.FieldByName("AMMINPLATOS").AsInteger();
          grupo->MaxPlatos = fila.FieldByName("AMMAXPLATOS").AsInteger();
        }
        TArticulo& plato = grupo->NuevoArticulo();
        plato.CargarDeDataSet(fila);
        plato.IncPrecio = fila.FieldByName("AMINCPRECIO").AsFloat();
        plato.SetFactor(fila.FieldByName("AMCANTIDAD").AsFloat());
        plato.SetOrdArt(int16_t(fila.FieldByName("MORDART").AsInteger()));
      });
  if (filas == 0) return 0;
  // The menu's own article is loaded only after the rows have been walked, because it reuses the
  // same query object.
  GetArticulo().Consultar(query);
  GetArticulo().CargarAlmacenes(query);
  return filas;
}

// Estimates the menu's cost as the sum over its groups of the average dish cost, each dish
// weighted by its factor. With one group of dishes costing 2 and 4 and another with a single dish
// costing 5, all with factor 1, the result is 3 + 5 = 8. The value is also stored in the menu's
// article.
double TMenuTPV::CalcularPrecioCoste() {
  double coste = 0;
  for (const auto& g : Grupos) {
    // An empty group adds nothing; without this check the average would be 0 divided by 0.
    if (g->Articulos.empty()) continue;
    double suma = 0;
    for (const auto& plato : g->Articulos) suma += plato->preciocoste * plato->factor;
    coste += suma / double(g->Articulos.size());
  }
  GetArticulo().SetPrecioCoste(coste);
  return coste;
}

TGrupo& TMenuTPV::GetGrupo(int32_t indice) const {
  // Checked while still signed: a negative index cast to size_t would become a huge position.
  ComprobarIndice(indice, Grupos.size());
  return *Grupos[size_t(indice)];
}

TGrupo& TMenuTPV::NuevoGrupo() {
  // Each group has its own heap allocation, so the returned reference, and the pointer Consultar
  // keeps, stay valid when the vector grows.
  TGrupo& grupo = *Grupos.emplace_back(std::make_unique<TGrupo>());
  grupo.Menu = this;
  return grupo;
}
