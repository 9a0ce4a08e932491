/*
 * A new box takes no decimals until SetDecimales is called.
 */
#include "config_app/numericedit.h"

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent) {}
