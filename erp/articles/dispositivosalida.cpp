#include "erp/articles/dispositivosalida.h"

#include "erp/articles/articulo.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

TDispositivoSalida::TDispositivoSalida() { LongitudCodigo = 8; }

TDispositivoSalida::TDispositivoSalida(const char* tabla, const char* clave, const char* nombre, const char* tag,
                                       const char* enlace)
    : TDispositivoSalida() {
  Tabla = tabla;
  CampoClave = clave;
  NombreEntidad = nombre;
  Tag = tag;
  tablaEnlace_ = enlace;
}

TDispositivoSalida::~TDispositivoSalida() = default;

void TDispositivoSalida::Limpiar() {
  Codigo.clear();
  Descripcion.clear();
  LimpiarArticulos();
  MarcarNuevo();
}

int TDispositivoSalida::Consultar(TIBQuery& query) {
  LimpiarArticulos();
  // Table and key column are the kind's constants.
  OpenSQL(query, {"SELECT *", "FROM " + Tabla, "WHERE " + CampoClave + " = :COD_"}, {{"COD_", Codigo}});
  return LeerFilaConsultada(query);
}

int TDispositivoSalida::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM " + Tabla + " WHERE " + CampoClave + " = :COD_"}, {{"COD_", Codigo}});
  MarcarEliminado();
  return filas;
}

void TDispositivoSalida::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }

int TDispositivoSalida::LimpiarArticulos() {
  const int n = int(Articulos.size());
  Articulos.clear();
  return n;
}

TArticulo* TDispositivoSalida::GetArticulo(int32_t index) const {
  if (index < 0 || index >= int32_t(Articulos.size())) throw EListError(Format("List index out of bounds (%d)", index));
  return Articulos[size_t(index)].get();
}

bool TDispositivoSalida::TomarCodigoPor(TIBQuery& query, const std::string& columna, const std::string& valor) {
  OpenSQL(query, {"SELECT " + CampoClave + " FROM " + Tabla, "WHERE " + columna + " = :VALOR"}, {{"VALOR", valor}});
  const bool hay = !query.Eof();
  if (hay) Codigo = query.Fields(0).AsString();
  query.Close();
  return hay;
}
