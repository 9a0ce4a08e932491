#pragma once
// The desktop program's notifier (platform/notifier.h): every notice and
// question becomes a modal QMessageBox with the matching icon and buttons;
// a yes/no question has No as its default button, so Enter never says yes
// by itself, and no button answers a typed letter. A notice may carry a detail (the library's or the engine's own
// text) folded under "Detalles" (MessageBoxDetalle).
// Installed by the program's entry for its whole run; tests install their
// own capturing notifier instead. User-interface thread only.
#include <string>

#include "platform/notifier.h"

// A notifier that can show a detail apart from the text.
class INotificadorDetalle {
 public:
  virtual ~INotificadorDetalle() = default;
  virtual int ShowDetalle(const std::string& caption, const std::string& text, const std::string& detalle, MsgKind kind,
                          int buttons) = 0;
};

class TNotificadorQt : public INotifier, public INotificadorDetalle {
 public:
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;
  int ShowDetalle(const std::string& caption, const std::string& text, const std::string& detalle, MsgKind kind,
                  int buttons) override;
};

// A notice or question with a detail: through the installed notifier's
// ShowDetalle when it has one, else as the text, a blank line and the detail.
int MessageBoxDetalle(const std::string& texto, const std::string& detalle, const std::string& titulo, MsgKind kind,
                      int botones = mbOK);
