#include "erp/articles/marca.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

const TColumnas<TMarca>& TMarca::Columnas() {
  using namespace columnas;
  static const TColumnas<TMarca> columnas{
      {"MARCA_", &TMarca::codigo_, kFila | kRequerida | kClave},
      {"MARCA", &TMarca::nombre_, kFila | kRequerida},
      {"DESCRIPCION", &TMarca::descripcion_, kFila | kRequerida},
  };
  return columnas;
}

TMarca::TMarca() {
  NombreEntidad = "Marca";
  Tag = "MARCA";
  Tabla = "MARCA";
  CampoClave = "MARCA_";
  LongitudCodigo = 8;
}

const TColumnasBase* TMarca::TablaColumnas() const { return &Columnas(); }

int TMarca::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO MARCA ", " (MARCA_,MARCA, DESCRIPCION)", " VALUES (:MARCA_,:MARCA,:DESCRIPCION)"});
  Columnas().Enlazar(sql, *this, true);
  const int filas = ExecSQL(sql);
  MarcarEliminado();
  return filas;
}

int TMarca::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE MARCA SET MARCA=:MARCA,DESCRIPCION = :DESCRIPCION WHERE MARCA_ = :MARCA_"});
  Columnas().Enlazar(sql, *this, false);
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

Variant TMarca::GetClave() const { return Variant(codigo_); }
void TMarca::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMarca::GetDescripcion() const { return descripcion_; }

TMarca& TMarca::Copiar(const TMarca& origen) {
  CopiarColumnas(origen);
  CID = origen.CID;
  return *this;
}
