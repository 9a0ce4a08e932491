#include "erp/pos/monitorcocina.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TMonitorCocina::TMonitorCocina() {
  NombreEntidad = "Monitor Cocina";
  Tag = "MONCOC";
  Tabla = "MONITORCOCINA";
  CampoClave = "CODMON_";
  tablaEnlace_ = "ARTMONITOR";
}

void TMonitorCocina::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("CODMON_").AsString();
  Descripcion = ds.FieldByName("DESCMON").AsString();
  Nuevo = 0;
  Modificado = 0;
}

int TMonitorCocina::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"INSERT INTO MONITORCOCINA (CODMON_, DESCMON) VALUES (:CODMON_, :DESCMON)"},
                            {{"CODMON_", Codigo}, {"DESCMON", Descripcion}});
  Nuevo = Modificado = 0;
  return filas;
}

int TMonitorCocina::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE MONITORCOCINA SET DESCMON = :DESCMON WHERE CODMON_ = :CODMON_"},
                            {{"CODMON_", Codigo}, {"DESCMON", Descripcion}});
  Nuevo = Modificado = 0;
  return filas;
}

bool TMonitorCocina::BuscarCodigo(TIBQuery& query, bool porNombre) {
  return porNombre ? TomarCodigoPor(query, "DESCMON", Descripcion) : TomarCodigoPor(query, CampoClave, Codigo);
}

TMonitorCocina& TMonitorCocina::Copiar(const TMonitorCocina& o) {
  Codigo = o.Codigo;
  Descripcion = o.Descripcion;
  LimpiarArticulos();
  return *this;
}
