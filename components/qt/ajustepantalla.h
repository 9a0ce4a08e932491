#pragma once
// Fitting a window to the screen it opens on. A window designed for a large
// screen (a question of 1018 × 671) would open with its buttons and close box
// off an 800 × 600 one: AjustarAPantalla bounds its size by the screen's
// available area, less room for the frame the window manager adds, and
// places it wholly within that area (centred when it was not). The window's
// layout must allow the smaller size (a long text in a scroll area).
//
// A free function; user-interface thread only. The window stays its owner's.
class QWidget;

// Bounds `ventana`'s size by the available area of its screen (the primary
// one before it has a screen), less the frame, and, when it lies partly
// outside that area, centres it there.
void AjustarAPantalla(QWidget& ventana);
