#pragma once
// Fitting a window to the screen it is on. A window designed for a large
// screen (a question of 1018 × 671) would open with its buttons and close box
// off an 800 × 600 one, and one that grows while shown (a longer status line)
// would push its frame off the screen's edge: AjustarAPantalla bounds its size
// by the screen's available area less the frame the window manager adds, and
// moves it the least that puts the whole window, frame included, within that
// area. A window placed within the area stays where it was. The window's
// layout must allow the smaller size (a long text in a scroll area); a window
// that bounds a part of its own layout by the room there is (the settings
// dialog's scrolling tabs) does so in `limitar`, which is given the room for
// the window's client part before its size is bounded.
//
// Call it when the window is shown and whenever its size changes (the base
// form does both). A free function; user-interface thread only. The window
// stays its owner's.
#include <functional>

class QSize;
class QWidget;

// Fits `ventana` (its own screen, the primary one before it has one) as said
// above; a minimised, maximised or full-screen window is left alone.
void AjustarAPantalla(QWidget& ventana, const std::function<void(const QSize& sitio)>& limitar = {});
