#include "hotel/regimen.h"

#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "hotel/ratesupport.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TRegimen::TRegimen() {
  Tabla = "REGIMEN";
  CampoClave = "REGIMEN_";
  LongitudCodigo = 8;
  NombreEntidad = "Regimen Hotel";
  Tag = "REGHOT";
}

TRegimen::~TRegimen() = default;

void TRegimen::Limpiar() {
  REGIMEN_.clear();
  REGIMEN.clear();
  DESAYUNO = COMIDA = CENA = false;
  MarcarNuevo();
}

void TRegimen::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TRegimen::CargarFila(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    ReadIfPresent(ds, "regimen_", REGIMEN_);
    ReadIfPresent(ds, "regimen", REGIMEN);
    ReadYesNoIfPresent(ds, "desayuno", DESAYUNO);
    ReadYesNoIfPresent(ds, "comida", COMIDA);
    ReadYesNoIfPresent(ds, "cena", CENA);
    MarcarLeido();
  });
}

namespace {

void BindBoard(TIBSQL& sql, const TRegimen& r) {
  sql.ParamByName("regimen_").SetString(r.REGIMEN_);
  sql.ParamByName("regimen").SetString(r.REGIMEN);
  sql.ParamByName("desayuno").SetString(YesNo(r.DESAYUNO));
  sql.ParamByName("comida").SetString(YesNo(r.COMIDA));
  sql.ParamByName("cena").SetString(YesNo(r.CENA));
}

}  // namespace

int TRegimen::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO REGIMEN (regimen_, regimen, desayuno, comida, cena) VALUES (:regimen_, :regimen, :desayuno, :comida, :cena)"});
  BindBoard(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TRegimen::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM REGIMEN WHERE regimen_ = :regimen_"}, {{"regimen_", REGIMEN_}});
  return LeerFilaConsultada(query);
}

int TRegimen::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM REGIMEN WHERE regimen_ = :regimen_"}, {{"regimen_", REGIMEN_}});
}

int TRegimen::Actualizar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"UPDATE REGIMEN SET regimen=:regimen, desayuno=:desayuno, comida=:comida, cena=:cena WHERE regimen_=:regimen_"});
  BindBoard(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant TRegimen::GetClave() const { return Variant(REGIMEN_); }

void TRegimen::SetClave(const Variant& clave) { REGIMEN_ = clave.AsString(); }

std::string TRegimen::GetDescripcion() const { return REGIMEN; }

std::string TRegimen::GetDescripcionCorta() const { return std::string(); }

void TRegimen::Copiar(const TRegimen& origen) {
  REGIMEN_ = origen.REGIMEN_;
  REGIMEN = origen.REGIMEN;
  DESAYUNO = origen.DESAYUNO;
  COMIDA = origen.COMIDA;
  CENA = origen.CENA;
}

// ---- list of boards ----

int TConjuntoRegimenes::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT * FROM REGIMEN ORDER BY regimen_ ASC;"});
}
