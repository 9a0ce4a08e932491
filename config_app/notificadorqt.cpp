/*
 * Shows the program's notices as modal Qt message boxes and translates the button pressed into the
 * platform's mr codes. Show is ShowDetalle with an empty detail, so both build the box in one
 * place. MessageBoxDetalle is the way in for callers with a detail, and works with whichever
 * notifier is installed.
 */
#include "config_app/notificadorqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

int TNotificadorQt::Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) {
  return ShowDetalle(caption, text, std::string(), kind, buttons);
}

int TNotificadorQt::ShowDetalle(const std::string& caption, const std::string& text, const std::string& detalle,
                                MsgKind kind, int buttons) {
  // Parented to the active window, so the box stacks above the dialog the user is working in. With
  // no active window the parent is null and the box stands alone.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  // Setting a detailed text is what adds the details button, so an empty detail leaves the box
  // without one.
  if (!detalle.empty()) box.setDetailedText(QString::fromStdString(detalle));
  switch (kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case mbYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      break;
    case mbOKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case mbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    // mbOK and any set not listed above get a single OK button, so the box can be answered.
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // A letter typed without Alt would press the button it underlines: only
  // Enter, Space (on the default, No for a question), Escape or a click answer.
  for (QAbstractButton* boton : box.buttons()) boton->setText(boton->text().remove(QLatin1Char('&')));
  // exec blocks in its own event loop until the box closes.
  switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Ok: return mrOk;
  }
  return SafeAnswer(buttons);  // closed without an answer
}

int MessageBoxDetalle(const std::string& texto, const std::string& detalle, const std::string& titulo, MsgKind kind,
                      int botones) {
  INotifier& n = Notifier();
  // The two interfaces are unrelated, so only the object's real type tells whether it has both;
  // the cast gives null when it does not, as with a notifier that implements INotifier alone.
  if (auto* conDetalle = dynamic_cast<INotificadorDetalle*>(&n))
    return conDetalle->ShowDetalle(titulo, texto, detalle, kind, botones);
  return n.Show(titulo, detalle.empty() ? texto : texto + "\n\n" + detalle, kind, botones);
}
