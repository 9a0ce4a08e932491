#include "erp/articles/magnitud.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

const TColumnas<TMagnitud>& TMagnitud::Columnas() {
  using namespace columnas;
  static const TColumnas<TMagnitud> columnas{
      {"MAGNITUD_", &TMagnitud::codigo_, kFila | kRequerida | kClave},
      {"DESCRIPCION", &TMagnitud::descripcion_, kFila},
      {"SEXAGESIMAL", &TMagnitud::sexagesimal_, kFila},
      {"PORCAJAS", &TMagnitud::porCajas_, kFila},
      {"RETO_CODUD", &TMagnitud::retoCodUd_, kFila},
  };
  return columnas;
}

TMagnitud::TMagnitud() {
  NombreEntidad = "Magnitud";
  Tag = "MAGNIT";
  Tabla = "MAGNITUD";
  CampoClave = "MAGNITUD_";
  LongitudCodigo = 2;
}

const TColumnasBase* TMagnitud::TablaColumnas() const { return &Columnas(); }

int TMagnitud::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM magnitud WHERE magnitud_ = :magnitud_"}, {{"magnitud_", codigo_}});
  return LeerFilaConsultada(query);
}

int TMagnitud::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO magnitud (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS, RETO_CODUD) VALUES "
               "(UPPER(:magnitud_), :descripcion, :sexagesimal, :porcajas, :RETO_CODUD)"});
  Columnas().Enlazar(sql, *this, true);
  const int filas = ExecSQL(sql);
  MarcarEliminado();
  return filas;
}

int TMagnitud::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE magnitud SET descripcion = :descripcion, sexagesimal=:sexagesimal, "
               "porcajas=:porcajas, RETO_CODUD=:RETO_CODUD WHERE magnitud_ = :magnitud_"});
  Columnas().Enlazar(sql, *this, false);
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

Variant TMagnitud::GetClave() const { return Variant(codigo_); }
void TMagnitud::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMagnitud::GetDescripcion() const { return descripcion_; }

TMagnitud& TMagnitud::Copiar(const TMagnitud& origen) {
  CopiarColumnas(origen);
  return *this;
}
