/*
 * Loads countries and their provinces from joined queries that return one row per province. A
 * country takes a whole run of consecutive rows with its code and leaves the dataset on the next
 * country's first row, which is what lets the full list be built in one pass; the queries must
 * therefore sort by country. Each country owns its provinces, and each province owns a separate
 * country object instead of pointing back to its parent. An emptied country is Spain, not a blank.
 */
#include "foundation/geografia.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {
void CheckListIndex(int32_t index, size_t count) {
  if (index < 0 || size_t(index) >= count) throw EListError(Format("List index out of bounds (%d)", index));
}
}  // namespace

// ---- TMunicipio ----

void TMunicipio::Copiar(const TMunicipio& o) {
  codigo_ = o.codigo_;
  nombre_ = o.nombre_;
}

void TMunicipio::Limpiar() {
  // TFormaEnvio treats code 0 as no municipality and stores NULL for it.
  codigo_ = 0;
  nombre_.clear();
}

// ---- TProvincia ----

TProvincia::TProvincia() : TObjetoGestion(kSinFicha), pais_(std::make_unique<TPais>()) {}

TProvincia::~TProvincia() = default;

// The country goes back to Spain. The row flags and the municipality list are not touched;
// LiberarMunicipios empties the latter.
void TProvincia::Limpiar() {
  codigo_ = 0;
  nombre_.clear();
  nut3_.clear();
  nombreAutonomia_.clear();
  autonomia_ = 0;
  pais_->Limpiar();
}

// Reads the current row without advancing, as TPais::CargarDeDataSet moves the dataset itself. All
// seven columns are required, so any query that feeds provinces must select them, the country's
// code and name included.
void TProvincia::CargarDeDataSet(TDataSet& ds) {
  Limpiar();
  codigo_ = ds.FieldByName("PROVINCIA_").AsInteger();
  nombre_ = ds.FieldByName("PROVINCIA").AsString();
  nut3_ = ds.FieldByName("NUT_III").AsString();
  autonomia_ = ds.FieldByName("AUTONOMIA_").AsInteger();
  pais_->SetCodigo(ds.FieldByName("PAIS_").AsInteger());
  pais_->SetNombre(ds.FieldByName("PAIS").AsString());
  nombreAutonomia_ = ds.FieldByName("AUTONOMIA").AsString();
  MarcarLeido();
}

int TProvincia::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT PR.PROVINCIA_, PR.PROVINCIA, A.AUTONOMIA_, A.AUTONOMIA, P.PAIS_, P.PAIS, PR.NUT_III",
           "FROM PROVINCIA PR LEFT OUTER JOIN AUTONOMIA A ON PR.AUTONOMIA_=A.AUTONOMIA_ LEFT OUTER JOIN PAIS P ON "
           "P.PAIS_=A.PAIS_",
           "WHERE PR.PROVINCIA_=:PROVINCIA_ AND PR.PAIS_=:PAIS_", "ORDER BY PR.PROVINCIA_ ASC"},
          {{"PROVINCIA_", codigo_}, {"PAIS_", pais_->GetCodigo()}});
  const int filas = query.RecordCount();
  // The fields are cleared one by one because Limpiar would also turn the country into Spain; this
  // way the country searched for is kept.
  if (filas == 0) {
    codigo_ = 0;
    nombre_.clear();
    nombreAutonomia_.clear();
    nut3_.clear();
    autonomia_ = 0;
  } else {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  return filas;
}

void TProvincia::Copiar(const TProvincia& o) {
  codigo_ = o.codigo_;
  nombre_ = o.nombre_;
  autonomia_ = o.autonomia_;
  nombreAutonomia_ = o.nombreAutonomia_;
  nut3_ = o.nut3_;
}

void TProvincia::LiberarMunicipios() { municipios_.clear(); }

// ---- TPais ----

TPais::TPais() : TObjetoGestion(kSinFicha) {}

TPais::~TPais() = default;

void TPais::SetSpain() {
  codigo_ = 724;
  // The literal is split because the "a" is a hexadecimal digit and would otherwise be read as
  // part of the \xB1 escape.
  nombre_ = "Espa\xC3\xB1"
            "a";
  iso2_ = "ES";
  iso3_ = "ESP";
}

void TPais::Limpiar() {
  SetSpain();
  LimpiarProvincias();
}

void TPais::CargarDeDataSet(TDataSet& ds) {
  Limpiar();
  codigo_ = ds.FieldByName("PAIS_").AsInteger();
  nombre_ = ds.FieldByName("PAIS").AsString();
  iso2_ = ds.FieldByName("ISO3166_2").AsString();
  iso3_ = ds.FieldByName("ISO3166_3").AsString();
  // For rows 724/1, 724/2 and 250/1 the loop adds two provinces to country 724 and stops with the
  // row of 250 current.
  while (!ds.Eof() && ds.FieldByName("PAIS_").AsInteger() == codigo_) {
    // The outer join gives a country without provinces a single row with a NULL PROVINCIA_; it
    // adds no province but must still be stepped over.
    if (!ds.FieldByName("PROVINCIA_").IsNull()) {
      provincias_.push_back(std::make_unique<TProvincia>());
      provincias_.back()->CargarDeDataSet(ds);
    }
    ds.Next();
  }
  MarcarLeido();
}

int TPais::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT P.PAIS_, P.ISO3166_3, P.ISO3166_2, PAIS, R.PROVINCIA_, R.PROVINCIA, R.AUTONOMIA_, R.NUT_III, "
           "A.AUTONOMIA",
           "FROM PAIS P ", "LEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_",
           "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=R.AUTONOMIA_", "WHERE P.PAIS_=:PAIS_",
           "ORDER BY P.PAIS ASC, R.PROVINCIA_ ASC;"},
          {{"PAIS_", codigo_}});
  const int filas = query.RecordCount();
  // An unknown code leaves the object as Spain, not with the code asked for, so callers have to
  // check for the returned 0.
  if (filas == 0) {
    SetSpain();
  } else {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  return filas;
}

// Copies the country's own fields; the target's province list stays as it was.
void TPais::Copiar(const TPais& o) {
  codigo_ = o.codigo_;
  iso2_ = o.iso2_;
  iso3_ = o.iso3_;
  nombre_ = o.nombre_;
}

void TPais::LimpiarProvincias() { provincias_.clear(); }

// The country keeps ownership; the pointer ends when the provinces are cleared or loaded again.
TProvincia* TPais::GetProvincia(int32_t index) const {
  CheckListIndex(index, provincias_.size());
  return provincias_[size_t(index)].get();
}

// ---- TConjuntoPaises ----

TConjuntoPaises::~TConjuntoPaises() { Limpiar(); }

int TConjuntoPaises::Cargar() {
  // Runs before the query check, so a call without a query empties the list and then raises.
  Limpiar();
  if (!query_) throw Exception("TConjuntoPaises: no query attached");
  TIBQuery& q = *query_;
  OpenSQL(q, {"SELECT *", "FROM PAIS P ", "LEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_",
              "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=R.AUTONOMIA_", "ORDER BY P.PAIS_ ASC, R.PROVINCIA_ ASC;"});
  // Counts joined rows, not countries: one country with three provinces and one with none give 4
  // for two elements.
  const int filas = q.RecordCount();
  q.First();
  // No Next is needed here: the first row always matches the code just read from it, so each
  // country consumes at least one row and the loop ends.
  while (!q.Eof()) {
    paises_.push_back(std::make_unique<TPais>());
    paises_.back()->CargarDeDataSet(q);
  }
  q.Close();
  return filas;
}

void TConjuntoPaises::Limpiar() { paises_.clear(); }

// Compares exactly, so "es" does not find "ES"; the first match wins, and -1 means none. The
// result is an index for GetElemento, valid until the list is cleared or loaded again.
int32_t TConjuntoPaises::BuscarIso2(const std::string& iso2) const {
  for (size_t i = 0; i < paises_.size(); ++i)
    if (paises_[i]->GetIso2() == iso2) return int32_t(i);
  return -1;
}

TPais* TConjuntoPaises::GetElemento(int32_t index) const {
  CheckListIndex(index, paises_.size());
  return paises_[size_t(index)].get();
}
