#pragma once
// The rules a window's layout keeps at a given size: every label, edit,
// box, button and tab bar that is shown lies within each of its parents,
// is at least as large as it asks to be (a word-wrapped label: as tall as
// its text at its width), and overlaps no other; a tool bar keeps every
// action out of its overflow menu. Optionally the window is saved as a
// picture for a look by eye (CORVANA_CAPTURAS names the folder).
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace escritorio_test {

// What breaks the rules among the shown controls below `raiz`, one line each.
std::vector<std::string> ProblemasGeometria(QWidget& raiz);

// Saves `ventana` as <CORVANA_CAPTURAS>/<nombre>.png when that is set.
void Capturar(QWidget& ventana, const QString& nombre);

}  // namespace escritorio_test
