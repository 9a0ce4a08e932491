#pragma once
// TNumericEdit: the one-line edit box for numbers of the configuration
// program's windows. It knows how many decimal places it takes; the base
// form's keyboard rules turn the decimal point into the comma when it takes
// any (TFBaseForm, basefrm.h).
//
// Ownership: a Qt widget owned by its parent. User-interface thread only.
#include <QLineEdit>

class TNumericEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TNumericEdit(QWidget* parent = nullptr);
  int Decimales() const { return decimales_; }
  void SetDecimales(int decimales) { decimales_ = decimales; }

 private:
  int decimales_ = 0;
};
