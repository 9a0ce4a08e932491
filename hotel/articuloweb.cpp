/*
 * Reads web articles with two fixed statements on the caller's query; each opens it, copies the
 * fields into a TArticuloWeb and closes it again.
 */
#include "hotel/articuloweb.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

void RecorrerGastosWeb(TIBQuery& q, const std::function<void(const TArticuloWeb&)>& cada) {
  // Ordered by code so that the site shows the extras the same way each time.
  OpenSQL(q, {"SELECT A.ARTICULO_, I.IVA, A.NOMBRE, A.TARIFA1 FROM ARTICULO A", "LEFT JOIN IVA I ON I.IVA_=A.IVA_",
              "WHERE ART_GASTOHOTEL = 'S' AND ARTWEB=1", "AND (FECHABAJA IS NULL OR FECHABAJA>CAST('NOW' AS DATE))",
              "ORDER BY A.ARTICULO_"});
  // The loop still reads from q while cada runs, so cada must not use the same query for a
  // statement of its own.
  for (; !q.Eof(); q.Next()) {
    TArticuloWeb a;
    a.articulo = q.FieldByName("ARTICULO_").AsString();
    a.iva = q.FieldByName("IVA").AsFloat();
    a.nombre = q.FieldByName("NOMBRE").AsString();
    a.tarifa1 = q.FieldByName("TARIFA1").AsFloat();
    cada(a);
  }
  q.Close();
}

bool LeerPrecioArticulo(TIBQuery& q, const std::string& codigo, TArticuloWeb& articulo) {
  OpenSQL(q,
          {"SELECT ARTICULO_, TARIFA1, IVA FROM ARTICULO A", "LEFT JOIN IVA I ON I.IVA_=A.IVA_",
           "WHERE A.ARTICULO_ = :ARTICULO_"},
          {{"ARTICULO_", codigo}});
  // Without a row articulo keeps what it held; with one, nombre is still left alone because the
  // statement does not select it.
  const bool hay = !q.Eof();
  if (hay) {
    articulo.articulo = q.FieldByName("ARTICULO_").AsString();
    articulo.tarifa1 = q.FieldByName("TARIFA1").AsFloat();
    articulo.iva = q.FieldByName("IVA").AsFloat();
  }
  q.Close();
  return hay;
}
