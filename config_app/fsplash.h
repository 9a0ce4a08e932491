#pragma once
// TFSplash: the about window ("Acerca de <product>", closed by "Cerrar"):
// versions of this program and of the service,
// each with its label, the data folder and the service's log (when the data
// module exists), copyright, telephone, the support link (offered only
// when the program names a support address) and the update button, whose
// update window stacks above it. A movable window with a title bar. Made at
// start-up and kept, hidden, until the program ends; the main window shows it
// modally with its buttons visible. FSplash points at it while it lives.
// User-interface thread only.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

class TFSplash : public QDialog {
  Q_OBJECT
 public:
  // servicioVersion: the service's "3.1.0.3" (GetVersionServicio); empty when unknown.
  explicit TFSplash(const std::string& servicioVersion, QWidget* parent = nullptr);
  ~TFSplash() override;

  QLabel* LabelLegalCopyright;
  QLabel* LabelTelefono;
  QLabel* LabelWWW;
  QLabel* lbVersion;  // "Versión:", beside this program's version
  QLabel* lbProductVersion;
  QLabel* lbBuildVersion;
  QLabel* lbSVCVersion;
  QLabel* lbProductSvcVersion;
  QLabel* lbBuildSvcVersion;
  QPushButton* bActualizar;
  QPushButton* bCerrar;
  std::string DireccionSoporte;

  // The service version as the labels show it: "3.1.0" and "build 3".
  void MostrarVersionServicio(const std::string& version);
  // The support link: shown, and opening `direccion`, when it is not empty.
  void MostrarSoporte(const std::string& direccion);
  void bActualizarClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

extern TFSplash* FSplash;
