#pragma once
// The bare side of the stock-document benchmarks: the statements that a
// delivery note or goods receipt runs on its articles, on their stock and on
// its lines, prepared once through fbclient (bare_fbclient.h) and run the
// way the objects run them.
//
// Use: one object per benchmark run, on that run's connection; it owns its
// statements, which live as long as it does. One thread.
#include <cstdint>
#include <string>

#include "bench/bare_fbclient.h"

namespace bench {

// Executes a select, touches every row (added to `suma`) and closes it.
inline void Recorrer(BareStatement& st, uint64_t& suma) {
  st.Execute();
  while (st.Fetch()) suma += st.TouchRow();
  st.Close();
}

// Binds a document's key as the line tables name it.
inline void PorDocumento(BareStatement& st, int numero, int serie = 1, int tipo = 10) {
  st.SetInteger("NUMERO_", numero);
  st.SetInteger("SERIE_", serie);
  st.SetInteger("TIPO_", tipo);
}

// Stock moved by one line: ARTALMACEN's stock less :cantidad.
inline const char* const kMoverStock =
    "UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado "
    "WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);";

// What a line loader reads of the articles: every article of the document's
// lines once (with the VAT, fee VAT and magnitude rows; `columnas` adds to
// the select list), then per line the pack check and the article's
// properties.
struct LecturasArticulos {
  LecturasArticulos(BareConnection& con, const std::string& tablaLineas, const std::string& columnas = "")
      : articulos(con, "SELECT A.*,I.*,IC.*,IVT.*,ICT.*,M.*" + columnas +
                           " FROM ARTICULO A "
                           "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ "
                           "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ LEFT OUTER JOIN IVA ICT ON "
                           "A.IVACOMPRATASAS_=ICT.IVA_ "
                           "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_ "
                           "WHERE A.ARTICULO_ IN (SELECT L.ARTICULO_ FROM " +
                           tablaLineas + " L WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_)"),
        pack(con, "SELECT PACK_ FROM PACK WHERE PACK_ = :codigo_"),
        propiedades(con,
                    "SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, "
                    "P.VALORESNUMERICOS, P.VALORESFECHA, P.VALORESFECHACAD, P.IMAGEN, P.CONTADOR_GA, P.MASCARA_GA, "
                    "P.NUMDIGITCONTADOR "
                    "FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P ON "
                    "AP.PROPIEDAD_=P.PROPIEDAD_ "
                    "WHERE AP.ARTICULO_ = :ARTICULO_ ORDER BY P.PROPIEDAD_ ASC;") {}

  // The document's articles, read once before its lines.
  void DelDocumento(int numero, uint64_t& suma) {
    PorDocumento(articulos, numero);
    Recorrer(articulos, suma);
  }
  // One line's look-ups of its article.
  void DeLinea(const std::string& articulo, uint64_t& suma) {
    pack.SetText("CODIGO_", articulo);
    Recorrer(pack, suma);
    propiedades.SetText("ARTICULO_", articulo);
    Recorrer(propiedades, suma);
  }

  BareStatement articulos, pack, propiedades;
};

}  // namespace bench
