#include "hotel/suplemento.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TSuplemento::TSuplemento() {
  Tabla = "SUPLEMENTO";
  CampoClave = "SUPLEMENTO_";
  LongitudCodigo = 8;
  NombreEntidad = "Suplemento Hotel";
  Tag = "SUPHOT";
}

TSuplemento::~TSuplemento() = default;

void TSuplemento::Limpiar() {
  SUPLEMENTO_.clear();
  SUPLEMENTO.clear();
  OBS_SUPLEMENTO.clear();
  CantidadMaxima = 0;
  Cantidad = 0;
  MarcarNuevo();
}

void TSuplemento::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TSuplemento::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    SUPLEMENTO_ = ds.FieldByName("suplemento_").AsString();
    ReadIfPresent(ds, "suplemento", SUPLEMENTO);
    ReadIfPresent(ds, "obs_suplemento", OBS_SUPLEMENTO);
    MarcarLeido();
  });
}

int TSuplemento::Insertar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql,
              {"INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO, OBS_SUPLEMENTO) ",
               "VALUES (:SUPLEMENTO_, :SUPLEMENTO, :OBS_SUPLEMENTO) "},
              {{"SUPLEMENTO_", SUPLEMENTO_}, {"SUPLEMENTO", SUPLEMENTO}, {"OBS_SUPLEMENTO", OBS_SUPLEMENTO}});
  MarcarGuardado();
  return filas;
}

int TSuplemento::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_"}, {{"SUPLEMENTO_", SUPLEMENTO_}});
  return LeerFilaConsultada(query);
}

int TSuplemento::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_"}, {{"SUPLEMENTO_", SUPLEMENTO_}});
}

int TSuplemento::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(
      sql,
      {"UPDATE SUPLEMENTO SET SUPLEMENTO=:SUPLEMENTO, OBS_SUPLEMENTO=:OBS_SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_"},
      {{"SUPLEMENTO_", SUPLEMENTO_}, {"SUPLEMENTO", SUPLEMENTO}, {"OBS_SUPLEMENTO", OBS_SUPLEMENTO}});
  MarcarGuardado();
  return filas;
}

Variant TSuplemento::GetClave() const { return Variant(SUPLEMENTO_); }

void TSuplemento::SetClave(const Variant& clave) { SUPLEMENTO_ = clave.AsString(); }

std::string TSuplemento::GetDescripcion() const { return SUPLEMENTO; }

std::string TSuplemento::GetDescripcionCorta() const { return std::string(); }

void TSuplemento::Copiar(const TSuplemento& origen) {
  SUPLEMENTO_ = origen.SUPLEMENTO_;
  SUPLEMENTO = origen.SUPLEMENTO;
  OBS_SUPLEMENTO = origen.OBS_SUPLEMENTO;
  CantidadMaxima = origen.CantidadMaxima;
  Cantidad = origen.Cantidad;
}
