/*
 * Prepares and runs the look-up and the delete of a row by its code, taking the master's own text
 * when it has one and otherwise building a one-line statement from the table and key column.
 */
#include "foundation/maestrocodigo.h"

#include "platform/db/ibx.h"

namespace {

template <class S>
void Poner(S& s, std::span<const std::string_view> lineas) {
  SetSQL(s, {});
  for (std::string_view l : lineas) s.SQL.Add(std::string(l));
}

template <class S>
void PonerOConstruir(S& s, std::span<const std::string_view> texto, const std::string& inicio,
                     const std::string& clave) {
  // Table REGIMEN with key REGIMEN_ gives "... WHERE REGIMEN_ = :REGIMEN_"; the parameter repeats
  // the column name because callers bind the code under that name.
  if (texto.empty()) SetSQL(s, {inicio + " WHERE " + clave + " = :" + clave});
  else Poner(s, texto);
}

}  // namespace

void PonerTexto(TIBSQL& s, std::span<const std::string_view> lineas) { Poner(s, lineas); }

void AbrirConsulta(TIBQuery& q, std::span<const std::string_view> texto, const std::string& tabla,
                   const std::string& clave, const SqlParam& codigo) {
  PonerOConstruir(q, texto, "SELECT * FROM " + tabla, clave);
  BindParams(q, {codigo});
  q.Open();
}

int EjecutarBaja(TIBSQL& s, std::span<const std::string_view> texto, const std::string& tabla, const std::string& clave,
                 const SqlParam& codigo) {
  PonerOConstruir(s, texto, "DELETE FROM " + tabla, clave);
  BindParams(s, {codigo});
  return ExecSQL(s);
}
