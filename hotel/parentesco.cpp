/*
 * Loads one kinship row by its code: Consultar binds the code the object already holds and, when a
 * row comes back, CargarDeDataSet replaces both texts from it.
 */
#include "hotel/parentesco.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TParentesco::~TParentesco() = default;

void TParentesco::Limpiar() {
  PARENTESCO_.clear();
  PARENTESCO.clear();
}

void TParentesco::CargarDeDataSet(TDataSet& ds) {
  PARENTESCO_ = ds.FieldByName("parentesco_").AsString();
  PARENTESCO = ds.FieldByName("parentesco").AsString();
}

int TParentesco::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT parentesco_, parentesco", "FROM parentesco P ", "WHERE P.parentesco_=:parentesco_",
           "ORDER BY P.PArentesco_ ASC;"},
          {{"Parentesco_", PARENTESCO_}});
  const int filas = query.RecordCount();
  // With no row, both texts stay as they were, so the caller must test the returned count.
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  return filas;
}

Variant TParentesco::GetClave() const { return Variant(PARENTESCO_); }

std::string TParentesco::GetDescripcion() const { return PARENTESCO; }

std::string TParentesco::GetDescripcionCorta() const { return std::string(); }
