#pragma once
// What the point-of-sale document benchmarks (point-of-sale invoice, ticket)
// share on their bare side: the texts of the look-ups a document's load
// runs (customer, VAT, kits, properties), binding a whole row as the object
// binds it, reading a statement to its end, and the rollback between runs.
//
// Ownership and threads: as bare_fbclient.h (statements of one connection,
// one thread at a time); the texts are constants.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"

namespace bench {

// The customer as TCliente::Consultar reads it.
inline constexpr const char* kSqlCliente =
    "SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID "
    "FROM CLIENTE C LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ "
    "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ LEFT OUTER JOIN CUENTABANCARIA CB ON "
    "C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND C.SUCURSAL=CB.SUCURSAL "
    "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL "
    "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT "
    "ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_ LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_ "
    "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_ LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON "
    "A3I.CLIENTE_=C.CLIENTE_ WHERE C.cliente_ = :cliente_";
// The look-ups of a sale line's article: VAT, the three kits, properties.
inline constexpr const char* kSqlIva = "SELECT * FROM iva WHERE iva_ = :iva_";
inline constexpr const char* kSqlCombinado = "SELECT COMBINADO_ FROM COMBINADO WHERE COMBINADO_ = :codigo_";
inline constexpr const char* kSqlPack = "SELECT PACK_ FROM PACK WHERE PACK_ = :codigo_";
inline constexpr const char* kSqlBono = "SELECT BONO_ FROM BONO WHERE BONO_ = :codigo_";
inline constexpr const char* kSqlPropiedades =
    "SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, "
    "P.VALORESNUMERICOS, P.VALORESFECHA, P.VALORESFECHACAD, P.IMAGEN, P.CONTADOR_GA, P.MASCARA_GA, "
    "P.NUMDIGITCONTADOR FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P "
    "ON AP.PROPIEDAD_=P.PROPIEDAD_ WHERE AP.ARTICULO_ = :ARTICULO_ ORDER BY P.PROPIEDAD_ ASC;";

// "INSERT INTO tabla (A, B) VALUES (:A, :B)".
template <class Columnas>
std::string Insercion(const std::string& tabla, const Columnas& columnas) {
  std::string lista, valores;
  for (const auto& columna : columnas) {
    const std::string c(columna);
    lista += (lista.empty() ? "" : ", ") + c;
    valores += (valores.empty() ? ":" : ", :") + c;
  }
  return "INSERT INTO " + tabla + " (" + lista + ") VALUES (" + valores + ")";
}

// Every parameter as a text or a double, as the values the object binds;
// NULL where the object binds none.
template <class Columnas>
void EnlazarFila(BareStatement& st, const Columnas& columnas, const std::vector<std::string>& nulos,
                 const std::vector<std::pair<std::string, std::string>>& textos) {
  for (const auto& columna : columnas) {
    const std::string c(columna);
    bool hecho = false;
    for (const auto& n : nulos)
      if (n == c) st.SetNull(c), hecho = true;
    for (const auto& [nombre, valor] : textos)
      if (nombre == c) st.SetText(c, valor), hecho = true;
    if (!hecho) st.SetDouble(c, 0);
  }
}

// Runs the statement and touches every row; a sum of what it read.
inline uint64_t LeerTodo(BareStatement& st) {
  uint64_t suma = 0;
  st.Execute();
  while (st.Fetch()) suma += st.TouchRow();
  st.Close();
  return suma;
}

// Rolls the connection's transaction back and starts the next one.
inline void Deshacer(BareConnection& con) {
  ISC_STATUS_ARRAY estado{};
  if (isc_rollback_transaction(estado, con.Tr())) throw IscError(estado);
  con.Start();
}

}  // namespace bench
