#pragma once
// TTraducciones: Qt's own texts (the standard buttons "Sí", "No",
// "Cancelar", a message box's "Mostrar detalles...", the calendar) in
// Spanish, and the locale of Spain for dates and numbers, for the life of
// the object. Qt's Spanish texts come from Debian's qt6-translations-l10n
// (qtbase_es.qm in Qt's translations folder); without that file Qt's texts
// stay English, and the locale is set all the same. A few texts are the
// program's own, over that file: what it leaves in English (a folder's type
// in the file dialogs' list, "Carpeta") and the key a Spanish keyboard labels
// "Ctrl" (the file says "Control" in the shortcuts a menu shows).
//
// Ownership: made by the program's entry (or a test) after the application
// object and before any window; when destroyed it removes the texts and puts
// back the locale it found. User-interface thread only.
#include <QLocale>
#include <QTranslator>

class TTraducciones {
 public:
  TTraducciones();
  ~TTraducciones();
  TTraducciones(const TTraducciones&) = delete;
  TTraducciones& operator=(const TTraducciones&) = delete;

  // Whether Qt's Spanish texts were found and installed.
  bool Cargadas() const { return cargadas_; }

 private:
  // The program's own texts, asked before Qt's file.
  class TPropias : public QTranslator {
   public:
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* texto, const char* desambiguacion, int n) const override;
  };
  QLocale anterior_;
  QTranslator qt_;
  TPropias propias_;
  bool cargadas_ = false;
};
