/*
 * Gives the kinds of device their common reading, deletion and code look-up, with SQL put together
 * from the table and key names handed to the protected constructor. Those names become SQL text,
 * while codes and searched values travel as bound parameters.
 */
#include "erp/articles/dispositivosalida.h"

#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TDispositivoSalida::TDispositivoSalida() : TObjetoGestion({"", "", "", "", 8}) {}

TDispositivoSalida::TDispositivoSalida(const char* tabla, const char* clave, const char* nombre, const char* tag,
                                       const char* enlace)
    : TObjetoGestion({tabla, clave, nombre, tag, 8}), tablaEnlace_(enlace) {}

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
  return CargarFilaConsultada(query);
}

int TDispositivoSalida::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM " + Tabla + " WHERE " + CampoClave + " = :COD_"}, {{"COD_", Codigo}});
  MarcarEliminado();
  return filas;
}

// An empty variant becomes an empty code, without asking it for a string.
void TDispositivoSalida::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }

int TDispositivoSalida::LimpiarArticulos() { return Vaciar(Articulos); }

TArticulo* TDispositivoSalida::GetArticulo(int32_t index) const { return &ElementoDe(Articulos, index); }

// The column name enters the SQL text as it stands, so it must be a constant and not typed input.
// With several matches the first row fetched decides, as there is no ORDER BY; with none, Codigo
// keeps its value.
bool TDispositivoSalida::TomarCodigoPor(TIBQuery& query, const std::string& columna, const std::string& valor) {
  OpenSQL(query, {"SELECT " + CampoClave + " FROM " + Tabla, "WHERE " + columna + " = :VALOR"}, {{"VALOR", valor}});
  const bool hay = !query.Eof();
  if (hay) Codigo = query.Fields(0).AsString();
  query.Close();
  return hay;
}
