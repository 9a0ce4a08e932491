/*
 * Runs one fixed SELECT per catalogue and copies the rows into plain structs. The braces fill
 * members by position, so the field reads must follow the order in which the struct declares them.
 */
#include "hotel/v4/catalogov4.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

std::vector<TRegimenV4> LeerRegimenesV4(TIBQuery& q) {
  std::vector<TRegimenV4> regimenes;
  OpenSQL(q, {"SELECT REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA FROM REGIMEN", "ORDER BY REGIMEN_ ASC;"});
  for (; !q.Eof(); q.Next())
    regimenes.push_back({q.FieldByName("REGIMEN_").AsString(), q.FieldByName("REGIMEN").AsString(),
                         q.FieldByName("DESAYUNO").AsString(), q.FieldByName("COMIDA").AsString(),
                         q.FieldByName("CENA").AsString()});
  q.Close();
  return regimenes;
}

std::vector<TTarifaWebV4> LeerTarifasWebV4(TIBQuery& q) {
  std::vector<TTarifaWebV4> tarifas;
  // Both marks must be 'S'; a NULL in either also leaves the rate out.
  OpenSQL(q, {"SELECT TARIFA_, TARIFA FROM TARIFA_CORVANA", "WHERE AVANZADA='S' AND VISIBLE_WEB='S'",
              "ORDER BY TARIFA_ ASC;"});
  for (; !q.Eof(); q.Next())
    tarifas.push_back({q.FieldByName("TARIFA_").AsString(), q.FieldByName("TARIFA").AsString()});
  q.Close();
  return tarifas;
}
