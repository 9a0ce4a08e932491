/*
 * Stores and reads a set menu whose dishes sit in ordered groups, each dish with a quantity, a
 * price increase and perhaps a chosen variant. Saving goes through TKit, which writes the header
 * and calls GuardarDetalle for the ARTMENU rows. Reading is done here with one ordered join, where
 * a dish takes as many rows as its variant has values, so the helpers that read a dish also move
 * the cursor. Dishes live in Grupos and not in Componentes, hence the menu's own cost, copy and
 * delete.
 */
#include "erp/articles/menutpv.h"

#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/grupo.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

using namespace columnas;

// FIJO and ARTINDIVIDUAL are bound by hand.
const TColumnas<TMenuTPV> kCabecera{{"MENU_", &TMenuTPV::Codigo, kGrabar | kClave},
                                    {"NOMBRE", &TMenuTPV::Nombre, kGrabar},
                                    {"NPLATOS", &TMenuTPV::NPlatos, kGrabar},
                                    {"FIJO"},
                                    {"ARTINDIVIDUAL"}};

// TKit deletes by the table names given here, so ARTMENU is emptied before an update writes the
// dishes again. The menu builds its own statement in Consultar and does not use the joined-read
// fields.
const TDescripcionKit kMenu{"Men\xC3\xBA", "MENU", "MENU", "MENU_", "ARTMENU", "MEN", "MENU",  10,
                            "U",           "",     "",     "",      "",        "",    nullptr, &kCabecera};

// One ARTMENU row: a dish of a group.
struct FilaMenu {
  // GuardarDetalle fills this struct by position, so a field moved or added here must be moved or
  // added there too.
  std::string menu;
  int32_t ordgrupo = 0;
  // The dish's index within its group, by which Consultar orders the rows; mordart is instead the
  // article's own ordart.
  int16_t gordart = 0;
  std::string articulo;
  int32_t desglose = 0;  // the dish's selected variant; 0 stores NULL
  double cantidad = 0;
  std::string descripcion;
  int32_t minplatos = 0, maxplatos = 0;
  double incprecio = 0;
  int16_t mordart = 0;
};

const TColumnas<FilaMenu>& ColumnasFila() {
  static const TColumnas<FilaMenu> columnas{
      {"MENU_", &FilaMenu::menu, kGrabar},          {"ORDGRUPO", &FilaMenu::ordgrupo, kGrabar},
      {"ARTICULO_", &FilaMenu::articulo, kGrabar},  {"DESGLOSE_", &FilaMenu::desglose, kGrabar | kNulo},
      {"CANTIDAD", &FilaMenu::cantidad, kGrabar},   {"DESCRIPCION", &FilaMenu::descripcion, kGrabar},
      {"MINPLATOS", &FilaMenu::minplatos, kGrabar}, {"MAXPLATOS", &FilaMenu::maxplatos, kGrabar},
      {"INCPRECIO", &FilaMenu::incprecio, kGrabar}, {"MORDART", &FilaMenu::mordart, kGrabar},
      {"GORDART", &FilaMenu::gordart, kGrabar}};
  return columnas;
}

// Any non-zero number is true; a row without the column keeps the current value.
bool Bandera(TDataSet& ds, const char* columna, bool actual) {
  int32_t v = 0;
  return ReadIfPresent(ds, columna, v) ? v != 0 : actual;
}

std::string Texto(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsString(); }
int32_t Entero(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsInteger(); }

// The dish's chosen variant (DESGLOSE_ above 0) from its property-value rows,
// which follow one another: an equal variant the dish has is selected, else
// the rebuilt one is added selected. Leaves the query on the dish's last row.
void LeerVarianteElegida(TIBQuery& fila, TIBQuery& consulta, TArticulo& plato) {
  const int32_t numero = Entero(fila, "DESGLOSE_");
  // PROPIEDAD_ is NULL when the outer join found no values for the variant.
  if (numero <= 0 || fila.FieldByName("PROPIEDAD_").IsNull()) return;
  // Needs the second query, because the first is still in the middle of its rows.
  plato.CargarPropiedades(consulta);
  if (plato.Propiedades.Vacio()) return;
  auto variante = std::make_unique<TDesglose>();
  variante->Desglose = numero;
  const int32_t grupo = Entero(fila, "AMORDGRUPO");
  const std::string codigo = Texto(fila, "AMARTICULO_");
  // Group, article and variant must all match, so the same article in the next group starts a new
  // dish. A variant with two properties takes two rows and gives two values.
  while (!fila.Eof() && Entero(fila, "AMORDGRUPO") == grupo && Texto(fila, "AMARTICULO_") == codigo &&
         Entero(fila, "DESGLOSE_") == numero) {
    TValorPropiedad& valor = variante->Valores.emplace_back();
    valor.PropiedadPropia().SetCodigo(Texto(fila, "PROPIEDAD_"));
    const int32_t propiedad = plato.Propiedades.BuscarPropiedad(valor.PropiedadPropia());
    if (propiedad >= 0) valor.NombrarPropiedad(*plato.Propiedades.GetPropiedad(propiedad));
    valor.SetValor(Texto(fila, "VALOR_"));
    valor.SetDescripcion(Texto(fila, "VALORDESC"));
    // The pointer stays good after the move below, which hands over the owner and leaves the
    // object where it is.
    valor.Desglose = variante.get();
    fila.Next();
  }
  plato.GetDesgloses().SeleccionarOAgregar(consulta, std::move(variante));
  // The loop stopped on the next dish's first row and the caller's Next will advance again. With
  // dish A on rows 1 and 2 and dish B on row 3, it stops on 3, steps back to 2, and Next reaches
  // 3. At the end there is no next dish, and stepping back would bring rows already read round
  // again.
  if (!fila.Eof()) fila.Prior();
}

// The dish of the current row: its article, its place in the menu and its
// chosen variant, whose values follow its name.
void LeerPlato(TIBQuery& fila, TIBQuery& consulta, TArticulo& plato) {
  plato.CargarDeDataSet(fila);
  plato.IncPrecio = fila.FieldByName("AMINCPRECIO").AsFloat();
  plato.SetFactor(fila.FieldByName("AMCANTIDAD").AsFloat());
  plato.SetOrdArt(int16_t(Entero(fila, "MORDART")));
  LeerVarianteElegida(fila, consulta, plato);
  // The name changes only in memory, on the menu's copy of the article, so one holding a chosen
  // variant no longer has the plain catalogue name.
  if (const TDesglose* elegida = plato.GetDesgloses().GetSeleccionado())
    plato.SetNombre(plato.GetNombre() + " " + elegida->GetDescripcionValores());
}

}  // namespace

TMenuTPV::TMenuTPV() : TKit(kMenu) {}

TMenuTPV::~TMenuTPV() = default;

void TMenuTPV::Limpiar() {
  TKit::Limpiar();
  NPlatos = 0;
  LimpiarGrupos();
}

// Reads through the aliases of Consultar's joined row or the plain names of a simple one.
// SetCodigo also gives the own article its code, which Consultar needs later.
void TMenuTPV::CargarDeDataSet(TDataSet& ds) {
  LeerCodigoYNombre(ds, "mmenu_", "mnombre");
  if (!ReadIfPresent(ds, "mnplatos", NPlatos)) ReadIfPresent(ds, "nplatos", NPlatos);
  Fijo = Bandera(ds, "fijo", Fijo);
  ArtIndividual = Bandera(ds, "artindividual", ArtIndividual);
  MarcarLeido();
}

void TMenuTPV::CargarCabeceraDeDataSet(TDataSet& ds) {
  TKit::CargarCabeceraDeDataSet(ds);
  NPlatos = ds.FieldByName("NPLATOS").AsInteger();
  MarcarLeido();
}

// Supplies the two header columns that kCabecera lists without a member; the names must match
// there and here. The flags are stored as 1 or 0.
void TMenuTPV::EnlazarAparte(TIBSQL& sql, bool) const {
  BindParams(sql, {{"FIJO", int32_t(Fijo ? 1 : 0)}, {"ARTINDIVIDUAL", int32_t(ArtIndividual ? 1 : 0)}});
}

void TMenuTPV::GuardarDetalle(TIBSQL& sql) {
  static const std::string insertar = ColumnasFila().TextoAlta("ARTMENU");
  for (size_t i = 0; i < Grupos.size(); ++i) {
    TGrupo& grupo = *Grupos[i];
    // The position becomes the stored order, so gaps close: groups numbered 0 and 2 are saved as 0
    // and 1. The group's text and limits are repeated on each of its dishes' rows, so a group
    // without dishes leaves nothing in the table.
    grupo.SetOrdGrupo(int32_t(i));
    for (size_t j = 0; j < grupo.Articulos.size(); ++j) {
      TArticulo& plato = *grupo.Articulos[j];
      TDesglose* variante = plato.GetDesgloses().GetSeleccionado();
      // A new variant is stored before its row names it.
      if (variante && variante->GetNuevo()) variante->Insertar(sql);
      // Set again for each dish, since storing a new variant uses the same statement object and
      // puts another text in it.
      SetSQL(sql, {insertar});
      ColumnasFila().Enlazar(
          sql,
          FilaMenu{Codigo, grupo.OrdGrupo, int16_t(j), plato.GetCodigo(), variante ? variante->Desglose : 0,
                   plato.factor, grupo.Descripcion, grupo.MinPlatos, grupo.MaxPlatos, plato.IncPrecio, plato.ordart},
          true);
      ExecSQL(sql);
    }
  }
}

int TMenuTPV::Eliminar(TIBSQL& sql) {
  const int filas = TKit::Eliminar(sql);
  LimpiarGrupos();
  return filas;
}

int TMenuTPV::Consultar(TIBQuery& query) {
  LimpiarGrupos();
  // Outer joins keep a menu that has no dishes. Dishes whose article has a FECHABAJA are left out,
  // while a missing article passes that test with NULL. The order by group is what lets the loop
  // below build the groups in one pass.
  OpenSQL(query,
          {std::string("SELECT M.MENU_ AS MMENU_, M.NOMBRE AS MNOMBRE, M.NPLATOS AS MNPLATOS, M.FIJO, M.ARTINDIVIDUAL, "
                       "AM.ORDGRUPO AS AMORDGRUPO, AM.ARTICULO_ AS AMARTICULO_, AM.DESGLOSE_, DPV.PROPIEDAD_, "
                       "DPV.VALOR_, VP.DESCRIPCION AS VALORDESC, AM.SUBFAMILIA_ AS AMSUBFAMILIA_, AM.FAMILIA_ AS "
                       "AMFAMILIA_, AM.IVA_ AS AMIVA_, AM.MAGNITUD_ AS AMMAGNITUD_, AM.PROVEEDOR_ AS AMPROVEEDOR_, "
                       "AM.CANTIDAD AS AMCANTIDAD, AM.DESCRIPCION AS AMDESCRIPCION, AM.MINPLATOS AS AMMINPLATOS, "
                       "AM.MAXPLATOS AS AMMAXPLATOS, AM.INCPRECIO AS AMINCPRECIO, AM.MORDART, A.AFECTA_STOCK AS "
                       "AMAFECTA_STOCK, ") +
               kColumnasComponente + ", A.TIEMPOPREPARACION",
           "FROM MENU M LEFT OUTER JOIN ARTMENU AM ON M.MENU_=AM.MENU_ LEFT OUTER JOIN ARTICULO A ON "
           "A.ARTICULO_=AM.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
           "LEFT OUTER JOIN DESG_PROP_VAL DPV ON AM.ARTICULO_=DPV.ARTICULO_ AND AM.DESGLOSE_=DPV.DESGLOSE_",
           "LEFT OUTER JOIN VALOR_PROP VP ON VP.PROPIEDAD_=DPV.PROPIEDAD_ AND VP.VALOR=DPV.VALOR_",
           "WHERE M.MENU_ = :menu_ AND A.FECHABAJA IS NULL", "ORDER BY M.MENU_, AM.ORDGRUPO, AM.GORDART"},
          {{"menu_", Codigo}});
  // Counts joined rows, not dishes: two dishes, one of them with a two-value variant, give 3.
  const int filas = query.RecordCount();
  if (filas == 0) {
    query.Close();
    return 0;
  }
  // Shares the transaction of the main query, so both see the same data while the main one stays
  // open.
  TIBQuery consulta(query.Database(), query.Transaction());
  CargarDeDataSet(query);
  TGrupo* grupo = nullptr;
  for (; !query.Eof(); query.Next()) {
    // A menu without dishes gives one row without a group.
    if (query.FieldByName("AMORDGRUPO").IsNull()) continue;
    const int32_t orden = query.FieldByName("AMORDGRUPO").AsInteger();
    // A change of number opens a group: rows numbered 0, 0, 1 give two groups, the first with two
    // rows' dishes.
    if (!grupo || grupo->OrdGrupo != orden) {
      grupo = &NuevoGrupo();
      grupo->OrdGrupo = orden;
      grupo->Descripcion = query.FieldByName("AMDESCRIPCION").AsString();
      grupo->MinPlatos = query.FieldByName("AMMINPLATOS").AsInteger();
      grupo->MaxPlatos = query.FieldByName("AMMAXPLATOS").AsInteger();
    }
    LeerPlato(query, consulta, grupo->NuevoArticulo());
  }
  query.Close();
  // The own article comes last here, unlike in TKit: its code has been set from the header row,
  // and the query is free again once closed.
  GetArticulo().Consultar(query);
  GetArticulo().CargarAlmacenes(query);
  return filas;
}

// The result is the number of dishes visited, whether or not they have extras.
int TMenuTPV::CargarGruposExtras(TIBQuery& query) {
  int platos = 0;
  for (const auto& g : Grupos)
    for (const auto& plato : g->Articulos) {
      plato->CargarGruposExtras(query);
      ++platos;
    }
  return platos;
}

// Each group adds the average cost of its dishes, not their sum. A group with dishes at 2 and 4
// and another with one at 5, all with factor 1, give 3 + 5 = 8.
double TMenuTPV::CalcularPrecioCoste() {
  double coste = 0;
  for (const auto& g : Grupos) {
    // An empty group would divide by zero, and the whole cost would stop being a number.
    if (g->Articulos.empty()) continue;
    double suma = 0;
    for (const auto& plato : g->Articulos) suma += plato->preciocoste * plato->factor;
    coste += suma / double(g->Articulos.size());
  }
  GetArticulo().SetPrecioCoste(coste);
  return coste;
}

TGrupo& TMenuTPV::GetGrupo(int32_t indice) const { return ElementoDe(Grupos, indice); }

TMenuTPV& TMenuTPV::Copiar(const TKit& otro) {
  TKit::Copiar(otro);
  const auto* menu = dynamic_cast<const TMenuTPV*>(&otro);
  // From another kind of kit only the shared part is copied, and this menu's groups stay. On a
  // self-copy, going on would clear the groups about to be read.
  if (!menu || menu == this) return *this;
  NPlatos = menu->NPlatos;
  Fijo = menu->Fijo;
  ArtIndividual = menu->ArtIndividual;
  LimpiarGrupos();
  for (const auto& g : menu->Grupos) {
    // Groups are made anew through NuevoGrupo so that they point back to this menu and not to the
    // source.
    TGrupo& grupo = NuevoGrupo();
    grupo.OrdGrupo = g->OrdGrupo;
    grupo.Descripcion = g->Descripcion;
    grupo.MinPlatos = g->MinPlatos;
    grupo.MaxPlatos = g->MaxPlatos;
    for (const auto& plato : g->Articulos) {
      TArticulo& copia = grupo.NuevoArticulo();
      copia.Copiar(*plato);
      copia.CopiarEleccion(*plato);
    }
  }
  return *this;
}

// CopiaDe creates a TMenuTPV and runs the Copiar above, so the groups come along.
std::unique_ptr<TKit> TMenuTPV::Clonar() const { return CopiaDe(*this); }

// The group holds a plain pointer to the menu, so it must not be used after the menu is gone.
TGrupo& TMenuTPV::NuevoGrupo() {
  TGrupo& grupo = *Grupos.emplace_back(std::make_unique<TGrupo>());
  grupo.Menu = this;
  return grupo;
}
