#pragma once
// The desktop program's notifier (platform/notifier.h): every notice and
// question becomes a modal QMessageBox with the matching icon and buttons.
// Installed by the program's entry for its whole run; tests install their
// own capturing notifier instead. User-interface thread only.
#include "platform/notifier.h"

class TNotificadorQt : public INotifier {
 public:
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;
};
