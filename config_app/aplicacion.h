#pragma once
// TAplicacion: the program's application object, and the one guard where
// events enter it. An exception that escapes a handler (a slot, a timer, an
// event of any window, this program's or the updater's) cannot travel
// through Qt's event loop: notify catches it, writes it to the service log
// (when the data module exists) and shows it, and the program goes on.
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

  bool avisando_ = false;  // an exception while telling of one is not told again
};
