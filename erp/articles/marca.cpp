#include "erp/articles/marca.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TMarca::TMarca() {
  NombreEntidad = "Marca";
  Tag = "MARCA";
  Tabla = "MARCA";
  CampoClave = "MARCA_";
  LongitudCodigo = 8;
}

void TMarca::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  descripcion_.clear();
  MarcarNuevo();
}

void TMarca::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("MARCA_").AsString();
  nombre_ = ds.FieldByName("MARCA").AsString();
  descripcion_ = ds.FieldByName("DESCRIPCION").AsString();
  MarcarLeido();
}

int TMarca::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"INSERT INTO MARCA ", " (MARCA_,MARCA, DESCRIPCION)", " VALUES (:MARCA_,:MARCA,:DESCRIPCION)"},
                            {{"MARCA_", codigo_}, {"MARCA", nombre_}, {"DESCRIPCION", descripcion_}});
  MarcarEliminado();
  return filas;
}

int TMarca::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE MARCA SET MARCA=:MARCA,DESCRIPCION = :DESCRIPCION WHERE MARCA_ = :MARCA_"},
                            {{"MARCA_", codigo_}, {"MARCA", nombre_}, {"DESCRIPCION", descripcion_}});
  MarcarLeido();
  return filas;
}

Variant TMarca::GetClave() const { return Variant(codigo_); }
void TMarca::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMarca::GetDescripcion() const { return descripcion_; }

TMarca& TMarca::Copiar(const TMarca& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  descripcion_ = origen.descripcion_;
  CID = origen.CID;
  return *this;
}
