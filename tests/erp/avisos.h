#pragma once
// What a document test shows to the user: a capturing notifier installed for
// the test's lifetime, its texts joined by "#" ("" when nothing was shown).
#include <string>
#include <vector>

#include "platform/notifier.h"
#include "support/testdb.h"

struct Avisos {
  CapturingNotifier notificador;
  ScopedNotifier instalado{notificador};
  std::string Textos() const {
    std::string r;
    for (const auto& m : notificador.Messages()) r += (r.empty() ? "" : "#") + m.text;
    return r;
  }
  void Clear() { notificador.Clear(); }
  std::vector<CapturingNotifier::Shown> Messages() const { return notificador.Messages(); }
};

// The seed's sales documents, their lines, references and advances and its
// prospects go, so that a test sees only the documents it writes.
inline void SinDocumentosDeVenta(TestDb& t) {
  // An advance's due date takes its link, movements and uses with it.
  t.ExecCommitted("DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VTOANTICOBRO WHERE TIPO_ IN "
                  "(8, 9, 10))");
  for (const char* tabla : {"REFERENCIASSALIDA", "REFERENCIASENTRADA", "VAL_PROP_LIN_SAL", "LINEASALIDA",
                            "SALIDAALMACEN", "POSIBLECLIENTE"})
    t.ExecCommitted(std::string("DELETE FROM ") + tabla);
}
