#pragma once
// TAplicacion: the program's application object, and the one guard where
// events enter it. An exception that escapes a handler (a slot, a timer, an
// event of any window, this program's or the updater's) cannot travel
// through Qt's event loop: notify catches it, writes it to the service log
// (when the data module exists) and shows it, and the program goes on.
// The repeats of a held Escape reach no window: a press closes the window in
// front, and only a new press closes the next (an automation tool's press
// whose release went elsewhere leaves the key held on the X server, which
// repeats it into every window brought to the front after).
//
// Ownership: one, made by the program's entry on its stack. User-interface
// thread only.
#include <QApplication>
#include <string>

class TAplicacion : public QApplication {
 public:
  TAplicacion(int& argc, char** argv);

  bool notify(QObject* receptor, QEvent* evento) override;

 private:
  void Avisar(const std::string& causa) noexcept;
  // A repeat of a held Escape (its press; the releases are noted, not dropped).
  bool EscapeRepetido(const QEvent& evento);

  bool avisando_ = false;     // an exception while telling of one is not told again
  quint64 sueltaEscape_ = 0;  // the time of the last Escape release with one; 0: none yet
};
