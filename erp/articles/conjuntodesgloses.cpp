/*
 * Keeps an article's variants in memory and matches them against the combinations its property
 * values allow. A full load reads the stored variants, then the property values, generates every
 * combination in a temporary set, adds those without a match and finally attaches barcodes by
 * variant number. Matching compares values and never numbers, and the same search serves document
 * lines that look for their variant. Articulo must be set first: loading, generating and saving
 * return 0 without it. The list owns the variants through pointers, so they keep their addresses
 * when it is sorted or grows.
 */
#include "erp/articles/conjuntodesgloses.h"

#include <algorithm>

#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"

namespace {

// The variant list's rows: one per variant, warehouse and property value for
// the variants with stock rows, then one per variant and value (no warehouse)
// for those without; margins the variant leaves NULL come from the article.
constexpr const char* kSelectDesglose =
    "SELECT D.DESGLOSE_,D.ARTICULO_,D.TARIFA1,D.TARIFA1S,D.TARIFA2,D.TARIFA2S,D.TARIFA3,D.TARIFA3S,D.FACTOR,"
    "D.FACTORCOMPRA,D.IMAGEN,\n"
    "COALESCE(D.MARGENT1,A.MARGENT1) AS MARGENT1,COALESCE(D.MARGENT2,A.MARGENT2) AS MARGENT2,COALESCE(D.MARGENT3,"
    "A.MARGENT3) AS MARGENT3,\n"
    "COALESCE(D.MARGENT1S,A.MARGENT1S) AS MARGENT1S,COALESCE(D.MARGENT2S,A.MARGENT2S) AS MARGENT2S,COALESCE("
    "D.MARGENT3S,A.MARGENT3S) AS MARGENT3S,\n"
    "COALESCE(D.MARGENCOMT1,A.MARGENCOMT1) AS MARGENCOMT1,COALESCE(D.MARGENCOMT2,A.MARGENCOMT2) AS MARGENCOMT2,"
    "COALESCE(D.MARGENCOMT3,A.MARGENCOMT3) AS MARGENCOMT3,\n"
    "COALESCE(D.MARGENCOMT1S,A.MARGENCOMT1S) AS MARGENCOMT1S,COALESCE(D.MARGENCOMT2S,A.MARGENCOMT2S) AS "
    "MARGENCOMT2S,COALESCE(D.MARGENCOMT3S,A.MARGENCOMT3S) AS MARGENCOMT3S,";

// Values are compared position by position, so both variants must list their properties in the
// same order. The caller checks beforehand that the counts agree. A variant without values matches
// nothing, not even another empty one.
bool MismosValores(const TDesglose& a, const TDesglose& b) {
  if (a.Valores.empty()) return false;
  for (size_t i = 0; i < a.Valores.size(); ++i)
    if (!a.Valores[i].Igual(b.Valores[i])) return false;
  return true;
}

// The first variant (in list order) with the candidate's values; a variant
// with another number of values is passed over.
int BuscarEn(const std::vector<TDesglose*>& lista, const TDesglose& candidato) {
  for (size_t i = 0; i < lista.size(); ++i)
    if (lista[i]->Valores.size() == candidato.Valores.size() && MismosValores(*lista[i], candidato)) return int(i);
  return -1;
}

}  // namespace

TConjuntoDesgloses::TConjuntoDesgloses() = default;

TConjuntoDesgloses::~TConjuntoDesgloses() { Limpiar(); }

// Articulo is kept, which lets the loading and generating methods empty the list and go on using
// it.
int TConjuntoDesgloses::Limpiar() {
  const int n = int(desgloses_.size());
  desgloses_.clear();
  CombinacionesGeneradas = false;
  return n;
}

// Without an article the list stays as it is; with an article that has no properties it ends up
// empty. The result counts query rows, not variants: one variant with 2 values in 3 warehouses
// adds 6.
int TConjuntoDesgloses::Cargar(TIBQuery& query, bool soloGuardados) {
  if (!Articulo) return 0;
  Limpiar();
  if (Articulo->Propiedades.Vacio()) return 0;
  // ORDER BY uses column positions: 1 is the variant, 30 the warehouse and 24 the property. Adding
  // or removing a column in kSelectDesglose or before ALMACEN_ shifts them, and the rows of one
  // variant must stay together for the loop below. Both halves of the UNION need the same columns
  // in the same order, hence the typed NULLs in the second.
  SetSQL(query,
         {kSelectDesglose,
          "DPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,DA.ALMACEN_ AS ALMACEN_,"
          "CAST(DA.STOCK AS DOUBLE PRECISION) AS STOCK,DA.EXMIN AS EXMIN,DA.EXMAX AS EXMAX, D.PRECIOCOSTE, "
          "D.PORTASA, D.IMPTASA, D.DTO_COMPRA, D.COSTE_BRUTO, D.FECHACAD, D.VISIBLE",
          "FROM DESGLOSE D", "JOIN DESG_PROP_VAL DPV ON (D.DESGLOSE_=DPV.DESGLOSE_ AND D.ARTICULO_ = DPV.ARTICULO_)",
          "JOIN VALOR_PROP VP ON (VP.PROPIEDAD_ = DPV.PROPIEDAD_ AND VP.VALOR = DPV.VALOR_)",
          "JOIN DESG_ALMACEN DA ON (D.DESGLOSE_=DA.DESGLOSE_ AND D.ARTICULO_ = DA.ARTICULO_)",
          "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_", "WHERE D.ARTICULO_ = :articulo_", "UNION", kSelectDesglose,
          "DPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,CAST(NULL AS VARCHAR(3)) "
          "AS ALMACEN_,CAST(NULL AS DOUBLE PRECISION) AS STOCK,CAST(NULL AS DOUBLE PRECISION) AS EXMIN ,CAST(NULL "
          "AS DOUBLE PRECISION) AS EXMAX, D.PRECIOCOSTE, D.PORTASA, D.IMPTASA, D.DTO_COMPRA, D.COSTE_BRUTO, "
          "D.FECHACAD, D.VISIBLE",
          "FROM DESGLOSE D", "JOIN DESG_PROP_VAL DPV ON (D.DESGLOSE_=DPV.DESGLOSE_ AND D.ARTICULO_ = DPV.ARTICULO_)",
          "JOIN VALOR_PROP VP ON (VP.PROPIEDAD_ = DPV.PROPIEDAD_ AND VP.VALOR = DPV.VALOR_)",
          "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_",
          "WHERE D.ARTICULO_ = :articulo_ AND D.DESGLOSE_ NOT IN (SELECT DG.DESGLOSE_ FROM DESGLOSE DG JOIN "
          "DESG_ALMACEN DAL ON (DG.DESGLOSE_=DAL.DESGLOSE_ AND DG.ARTICULO_ = DAL.ARTICULO_) WHERE "
          "DG.ARTICULO_=:articulo_)",
          "ORDER BY 1 ASC, 30 ASC, 24;"});
  BindParams(query, {{"articulo_", Articulo->GetCodigo()}});
  int filas = 0;
  try {
    query.Open();
    const bool dinamicos = Articulo->TieneValoresDinamicos();
    // The loop has no Next of its own: CargarDeDataSet has to move the cursor past all the rows of
    // its variant, otherwise the loop would not end.
    for (query.First(); !query.Eof();) {
      auto d = std::make_unique<TDesglose>();
      d->Articulo = Articulo;
      d->CargarDeDataSet(query);
      // With dynamic values the article's factors replace those read from the variant's row.
      if (dinamicos) {
        d->Factor = Articulo->factor;
        d->FactorCompra = Articulo->factorcompra;
      }
      desgloses_.push_back(std::move(d));
    }
    filas = query.RecordCount();
  } catch (...) {
    // Variants read before the failure stay in the list; only the query is closed.
    query.Close();
    throw;
  }
  query.Close();
  // The values must be read before the combinations are built from them. The query is reused here,
  // so it has been closed first.
  if (!soloGuardados) {
    CargarValoresPropiedades(query);
    filas += AgregarCombinacionesQueFaltan();
  }
  std::stable_sort(desgloses_.begin(), desgloses_.end(),
                   [](const auto& a, const auto& b) { return a->Desglose < b->Desglose; });
  if (!soloGuardados) CargarCodigosBarras(query);
  return filas;
}

// Each of the article's properties again, with its values for this article:
// all of them in ORDEN order, or, for dynamic values, those its stored
// variants use, once per use.
void TConjuntoDesgloses::CargarValoresPropiedades(TIBQuery& query) {
  for (const auto& p : Articulo->Propiedades.Elementos) p->ConsultarConValores(query, Articulo->GetCodigo());
}

int TConjuntoDesgloses::AgregarCombinacionesQueFaltan() {
  TConjuntoDesgloses candidatos;
  candidatos.Articulo = Articulo;
  candidatos.GenerarCombinaciones();
  // Only the variants present before the loop are compared, so candidates are not checked against
  // each other. The pointers stay valid during the insertions because the list moves its
  // unique_ptrs, not the variants.
  std::vector<TDesglose*> guardados;
  for (const auto& d : desgloses_) guardados.push_back(d.get());
  int agregados = 0;
  for (const auto& c : candidatos.desgloses_) {
    if (BuscarEn(guardados, *c) >= 0) continue;
    Articulo->MarcarModificado();
    auto d = std::make_unique<TDesglose>();
    d->Copiar(*c);
    d->Valores = c->Valores;
    // The copied values still point to the candidate, which is destroyed with the temporary set on
    // return, so they are pointed at the new variant.
    for (TValorPropiedad& v : d->Valores) v.Desglose = d.get();
    // Finds the first gap, which requires the list to be in ascending order. With 1, 2 and 4
    // stored, the walk stops at 3 and inserts there; the next addition finds 1 to 4 taken and
    // becomes 5.
    size_t j = 1;
    while (j <= desgloses_.size() && desgloses_[j - 1]->Desglose == int32_t(j)) ++j;
    d->Desglose = int32_t(j);
    desgloses_.insert(desgloses_.begin() + std::ptrdiff_t(j - 1), std::move(d));
    ++agregados;
  }
  return agregados;
}

// The left join also returns variants without a barcode, as a row with a NULL text, which is
// skipped. A barcode whose variant is not in the list is ignored.
int TConjuntoDesgloses::CargarCodigosBarras(TIBQuery& query) {
  if (!Articulo) return 0;
  return cargar_lista::Recorrer(
      query,
      {"SELECT D.DESGLOSE_,D.ARTICULO_,CB.CODIGO_, CB.TIPO",
       "FROM DESGLOSE D LEFT JOIN CODIGOBARRAS CB ON (D.DESGLOSE_=CB.DESGLOSE_ AND D.ARTICULO_ = CB.ARTICULO_)",
       "WHERE D.ARTICULO_ = :articulo_", "ORDER BY D.DESGLOSE_ ASC;"},
      {{"articulo_", Articulo->GetCodigo()}}, [this](TDataSet& fila, int) {
        if (fila.FieldByName("CODIGO_").IsNull()) return;
        const int32_t numero = fila.FieldByName("DESGLOSE_").AsInteger();
        for (const auto& d : desgloses_) {
          if (d->Desglose != numero) continue;
          TCodigoBarras& c = d->NuevoCodigoBarras();
          c.SetCodigo(fila.FieldByName("CODIGO_").AsString());
          c.SetTipo(fila.FieldByName("TIPO").AsString());
          break;
        }
      });
}

// Without an article or a subfamily the current list is left untouched. With a variable-values
// property it is emptied and still marked as generated, since there is no fixed set to combine.
int TConjuntoDesgloses::GenerarCombinaciones() {
  if (!Articulo || Articulo->GetSubFamilia().GetCodigo().empty()) return 0;
  Limpiar();
  const auto& propiedades = Articulo->Propiedades.Elementos;
  if (std::any_of(propiedades.begin(), propiedades.end(), [](const auto& p) { return p->ValoresVariables; })) {
    CombinacionesGeneradas = true;
    return 0;
  }
  // No properties, or one property without values, gives 0; the loop then never runs and the
  // divisions below cannot meet a zero size.
  size_t total = propiedades.empty() ? 0 : 1;
  for (const auto& p : propiedades) total *= p->Valores.size();
  for (size_t k = 1; k <= total; ++k) {
    auto d = std::make_unique<TDesglose>();
    d->Desglose = int32_t(k);
    d->Generado = true;
    d->Articulo = Articulo;
    d->Factor = Articulo->factor;
    d->FactorCompra = Articulo->factorcompra;
    // The first property varies slowest.
    size_t bloque = total;
    // With properties of 2 and 3 values, total is 6 and bloque becomes 3, then 1. For k = 5, 4 / 3
    // % 2 = 1 and 4 / 1 % 3 = 1, so the variant takes the second value of both.
    for (const auto& p : propiedades) {
      bloque = std::max<size_t>(bloque / p->Valores.size(), 1);
      TValorPropiedad& v = d->Valores.emplace_back();
      v.Copiar(*p->Valores[((k - 1) / bloque) % p->Valores.size()]);
      v.NombrarPropiedad(*p);
      v.Desglose = d.get();
    }
    desgloses_.push_back(std::move(d));
  }
  CombinacionesGeneradas = true;
  return int(desgloses_.size());
}

int TConjuntoDesgloses::Buscar(const TDesglose* candidato) const {
  if (!candidato) return -1;
  std::vector<TDesglose*> lista;
  for (const auto& d : desgloses_) lista.push_back(d.get());
  return BuscarEn(lista, *candidato);
}

// The property of each value is named again from the source after the variant's own copy.
// CombinacionesGeneradas is not taken over and stays false after the reset.
void TConjuntoDesgloses::Copiar(const TConjuntoDesgloses& otro) {
  Limpiar();
  for (const auto& o : otro.desgloses_) {
    auto d = std::make_unique<TDesglose>();
    d->Copiar(*o);
    for (size_t i = 0; i < d->Valores.size(); ++i)
      if (o->Valores[i].Propiedad) d->Valores[i].NombrarPropiedad(*o->Valores[i].Propiedad);
    desgloses_.push_back(std::move(d));
  }
  Articulo = otro.Articulo;
}

// Neither numbers nor sorts: the caller gives the number, and the variant goes last whatever it
// is.
void TConjuntoDesgloses::Agregar(std::unique_ptr<TDesglose> desglose) {
  desglose->Articulo = Articulo;
  desgloses_.push_back(std::move(desglose));
}

// Other selections are not cleared. If an earlier variant is already selected, GetSeleccionado
// returns that one, so clear the selection first when only one is wanted.
void TConjuntoDesgloses::SeleccionarOAgregar(TIBQuery& query, std::unique_ptr<TDesglose> leido) {
  const int existente = Buscar(leido.get());
  if (existente >= 0) {
    GetElemento(existente)->Seleccionado = true;
    return;
  }
  leido->Seleccionado = true;
  leido->MarcarGuardado();
  // Agregar sets the article too, but only after the stock has been read; here it is in place
  // before CargarStock runs.
  leido->Articulo = Articulo;
  leido->CargarStock(query);
  Agregar(std::move(leido));
}

TDesglose* TConjuntoDesgloses::GetSeleccionado() const {
  for (const auto& d : desgloses_)
    if (d->Seleccionado) return d.get();
  return nullptr;
}

int TConjuntoDesgloses::GetNumeroSeleccionado() const {
  const TDesglose* d = GetSeleccionado();
  return d ? d->Desglose : 0;
}

// Also deselects the rest, so a number not in the list, such as 0, leaves nothing selected.
void TConjuntoDesgloses::Seleccionar(int numero) {
  for (const auto& d : desgloses_) d->Seleccionado = d->Desglose == numero;
}

void TConjuntoDesgloses::LimpiarSeleccion(bool conCantidades) {
  for (const auto& d : desgloses_) {
    d->Seleccionado = false;
    if (conCantidades) d->Cantidad = 0;
  }
}

int TConjuntoDesgloses::InsertarTodos(TIBSQL& sql) {
  if (!Articulo || Articulo->GetNuevo()) return 0;
  int filas = 0;
  for (const auto& d : desgloses_) filas += d->Insertar(sql);
  return filas;
}

// A new variant that was never modified is written by neither branch, so generating combinations
// does not by itself store them. The new test comes first because a new variant has no row to
// update.
int TConjuntoDesgloses::GuardarCambios(TIBSQL& sql) {
  if (!Articulo) return 0;
  int filas = 0;
  for (const auto& d : desgloses_) {
    if (d->GetNuevo() && d->GetModificado()) filas += d->Insertar(sql);
    else if (d->GetModificado()) filas += d->Actualizar(sql);
  }
  return filas;
}
