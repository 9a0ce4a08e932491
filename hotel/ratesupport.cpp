/*
 * Shows a failed row read as an error box with an OK button only.
 */
#include "hotel/ratesupport.h"

#include "platform/errors.h"
#include "platform/notifier.h"

namespace rates {

std::string TituloAplicacion() { return std::string(); }

void ReportReadError(const Exception& e) {
  MessageBox("Se ha producido una excepción:\r" + e.Message(), TituloAplicacion(), MsgKind::Error, mbOK);
}

}  // namespace rates
