#pragma once
// The program's file dialogs: Qt's own dialog, never the desktop's, so that
// its texts follow the program's translations, and its sizes and dates the
// program's locale (QLocale(), Spanish) whatever locale the system has (Qt's
// file list would write them in the system's: "1.53 MiB", "16 Dec 2026"),
// each whole in its detail list whatever the font and the dialog's width
// (the name's column takes what is left).
//
// Free functions that show the dialog modally over `padre` and hand back the
// chosen path (empty when cancelled). User-interface thread only.
#include <QString>

class QWidget;

// An existing file to open, starting at `inicial`.
QString ElegirFicheroAbrir(QWidget* padre, const QString& titulo, const QString& inicial, const QString& filtro = {});
// A file to write, `sugerido` proposed; overwriting an existing one is asked.
QString ElegirFicheroGuardar(QWidget* padre, const QString& titulo, const QString& sugerido,
                             const QString& filtro = {});
