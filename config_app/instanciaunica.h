#pragma once
// One running program per user: a lock file in the user's runtime folder
// and a local server of the same name. The first instance holds both; a
// second one finds the lock taken, asks the first (through the server) to
// raise its window, and ends.
//
// Ownership: the entry owns the object for the program's whole run.
// User-interface thread only (the server's signals come through its loop).
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class TInstanciaUnica {
 public:
  // nombre: the server's name ("Corvana Web Service"); carpeta: where the
  // lock file goes (empty: the user's runtime folder).
  explicit TInstanciaUnica(const QString& nombre, const QString& carpeta = {});
  ~TInstanciaUnica();

  // True for the first instance, which then listens (alMostrar runs when a
  // later one starts); false for a later one, after it asked the first to show itself.
  bool Adquirir(std::function<void()> alMostrar);

 private:
  QString nombre_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> servidor_;
};
