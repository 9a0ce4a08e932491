/*
 * Finds or creates the payment method that web payments are stored under, and lists the methods
 * paid in full at once. FormaPagoWebV4 looks its method up by description and, when there is none,
 * inserts it under the code PrimerCodigoLibreFormaPagoV4 gives.
 */
#include "hotel/v4/formapagov4.h"

#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {
const char* const kPagoWeb = "PAGO WEB";
}

int32_t PrimerCodigoLibreFormaPagoV4(TIBCustomSQL& on) {
  return PrimerCodigoLibre(on, {"SELECT FORMAPAGO_ FROM FORMAPAGO WHERE FORMAPAGO_ >= 1 ORDER BY FORMAPAGO_ ASC;"}, {},
                           2147483647);
}

FormaPagoV4 FormaPagoWebV4(TIBQuery& q, TIBSQL& sql) {
  FormaPagoV4 forma;
  forma.descripcion = kPagoWeb;
  OpenSQL(q, {"SELECT FORMAPAGO_, CC FROM FORMAPAGO WHERE FORMAPAGO = :FORMAPAGO"}, {{"FORMAPAGO", kPagoWeb}});
  if (!q.Eof()) {
    forma.codigo = q.FieldByName("FORMAPAGO_").AsInteger();
    forma.cuenta = q.FieldByName("CC").AsString();
    q.Close();
    return forma;
  }
  q.Close();
  // q can serve again because it was closed just above. forma.cuenta stays empty, as the new row
  // gets no CC.
  forma.codigo = PrimerCodigoLibreFormaPagoV4(q);
  // NUMEROVTOS 1 keeps the new method out of FormasPagoContadoV4, which asks for 0.
  ExecSQL(sql,
          {"INSERT INTO FORMAPAGO (FORMAPAGO_,FORMAPAGO,NUMEROVTOS,DIA1) VALUES "
           "(:FORMAPAGO_,:FORMAPAGO,:NUMEROVTOS,:DIA1)"},
          {{"FORMAPAGO_", forma.codigo}, {"FORMAPAGO", kPagoWeb}, {"NUMEROVTOS", int32_t(1)}, {"DIA1", int32_t(1)}});
  return forma;
}

std::vector<FormaPagoV4> FormasPagoContadoV4(TIBQuery& q) {
  std::vector<FormaPagoV4> formas;
  OpenSQL(q, {"SELECT FORMAPAGO_, FORMAPAGO, CC FROM FORMAPAGO", "WHERE NUMEROVTOS = 0 AND TIPOIMPORTE='I'",
              "ORDER BY FORMAPAGO_ ASC;"});
  for (; !q.Eof(); q.Next())
    formas.push_back({q.FieldByName("FORMAPAGO_").AsInteger(), q.FieldByName("FORMAPAGO").AsString(),
                      q.FieldByName("CC").AsString()});
  q.Close();
  return formas;
}
