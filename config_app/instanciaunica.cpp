/*
 * Lets the lock file decide which process is first, and uses the local socket only to wake that
 * one. Adquirir either becomes the listener or signals the existing one and returns false.
 */
#include "config_app/instanciaunica.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

QString CarpetaLock(const QString& carpeta) {
  if (!carpeta.isEmpty()) return carpeta;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

TInstanciaUnica::TInstanciaUnica(const QString& nombre, const QString& carpeta)
    : nombre_(nombre), lock_(CarpetaLock(carpeta) + "/" + QString(nombre).replace(' ', '_') + ".lock") {
  // Zero turns off expiry by age, by default 30 seconds, since the lock is held for the whole run.
  lock_.setStaleLockTime(0);  // a lock whose holder died is taken over
}

TInstanciaUnica::~TInstanciaUnica() = default;

bool TInstanciaUnica::Adquirir(std::function<void()> alMostrar) {
  if (!lock_.tryLock(100)) {
    QLocalSocket otro;
    otro.connectToServer(nombre_);
    if (otro.waitForConnected(2000)) {
      otro.write("mostrar\n");
      otro.waitForBytesWritten(2000);
      otro.disconnectFromServer();
    }
    return false;
  }
  servidor_ = std::make_unique<QLocalServer>();
  // Reached only with the lock held, so no live first instance loses its socket.
  QLocalServer::removeServer(nombre_);  // a socket left by a crashed first instance
  servidor_->listen(nombre_);
  QObject::connect(servidor_.get(), &QLocalServer::newConnection, [this, alMostrar] {
    // The connection itself is the request; the text sent is never read.
    while (QLocalSocket* s = servidor_->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (alMostrar) alMostrar();
    }
  });
  return true;
}
