#pragma once
// TFYesNoDialog: asks whether a newer version is to be downloaded, with its
// release notes (fetched over verified HTTPS on a worker, within the
// options' time limit, shown as HTML in a text browser that follows no
// link; "…" while they come, the failure in Spanish when they do not) and a
// link that opens them in the default browser. Answer: 6 yes, 7 no (Cancel
// or Escape), 0 closed otherwise. It opens within the screen's available
// area (ajustepantalla.h): on a small screen the notes and a long question
// scroll, the buttons stay in view.
//
// Ownership: a Qt dialog owned by its parent (the update window), shown
// modally by Mostrar. User-interface thread only; a page that arrives after
// the dialog is gone is dropped.
#include <QDialog>
#include <functional>
#include <string>

#include "platform/http.h"

class QLabel;
class QPushButton;
class QTextBrowser;
class TActualizacion;

class TFYesNoDialog : public QDialog {
  Q_OBJECT
 public:
  TFYesNoDialog(const HttpClientOptions& opciones, QWidget* parent = nullptr);

  QLabel* lbMensaje;
  QLabel* lbNovedades;
  QLabel* lbURLDocumento;
  QTextBrowser* WebBrowser1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  int respuesta = 0;

  // Fills the dialog and shows it modally; the answer.
  int Mostrar(const TActualizacion& entrada, const std::string& mensaje, const std::string& titulo);
  // Fills the dialog without showing it (Mostrar's first steps); the notes
  // follow when they arrive.
  void Preparar(const TActualizacion& entrada, const std::string& mensaje, const std::string& titulo);

  // Opens an address in the default browser (tests replace it).
  std::function<void(const QString&)> abrirEnlace;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MostrarNotas(const HttpResponse& respuesta);

  HttpClientOptions opciones_;
};
