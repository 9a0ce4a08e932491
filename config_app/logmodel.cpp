/*
 * Serves the log to Qt's views as a table, one fixed-size record per row, without loading the
 * file. Actualizar turns the file's size into the row count and tells the views what changed; data
 * then asks Leer for the record of the row being painted. Leer keeps the last record it decoded,
 * so the three columns of one row cost one read. The count, the descriptor and that kept record
 * are the state the methods share.
 */
#include "config_app/logmodel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/servicelog.h"

namespace {

// A record's stamp ("yyyy/mm/dd hh:nn:ss") as the program writes a date and
// time: "dd/mm/yyyy hh:nn:ss"; a stamp of another shape as it stands. The
// characters moved, nothing parsed: the list reads it for every row it paints.
QString FechaMostrada(const std::string& sello) {
  // True when the given run of characters holds only the digits 0 to 9. It indexes without a
  // bounds check, so the caller must test the length first.
  auto cifras = [&](size_t desde, size_t cuantas) {
    for (size_t i = desde; i < desde + cuantas; ++i)
      if (sello[i] < '0' || sello[i] > '9') return false;
    return true;
  };
  // The length test comes first and guards the indexing after it. A bare date of 10 characters
  // passes, and a longer stamp needs a space after the date.
  const bool forma = sello.size() >= 10 && sello[4] == '/' && sello[7] == '/' && cifras(0, 4) && cifras(5, 2) &&
                     cifras(8, 2) && (sello.size() == 10 || sello[10] == ' ');
  if (!forma) return QString::fromStdString(sello);
  // For "2026/12/17 06:01:03" the pieces are "17", "12", "2026" and " 06:01:03". With a bare date
  // substr(10) starts right at the end, which is allowed and gives an empty string.
  return QString::fromStdString(sello.substr(8, 2) + "/" + sello.substr(5, 2) + "/" + sello.substr(0, 4) +
                                sello.substr(10));
}

// The name of a record's level (by its image index), as its icon shows it.
QString NombreNivel(int imagen) {
  // Undoes ImagenNivel: image 11 minus 9 gives level 2, an error. Image 8 gives -1, which falls
  // through to "Desconocido".
  switch (imagen - TModeloLog::ImagenNivel(0)) {
    case kLogInfo: return QStringLiteral("Información");
    case kLogWarning: return QStringLiteral("Aviso");
    case kLogError: return QStringLiteral("Error");
    case kLogSuccess: return QStringLiteral("Correcto");
  }
  return QStringLiteral("Desconocido");
}

}  // namespace

TModeloLog::TModeloLog(const std::string& ruta, FuenteIconos iconos, QObject* parent)
    : QAbstractTableModel(parent), iconos_(std::move(iconos)) {
  fd_ = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  Actualizar();
}

TModeloLog::~TModeloLog() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TModeloLog::Actualizar() {
  struct stat st {};
  // Integer division leaves out a record still being written: 1250 bytes count as 2 rows. A file
  // that did not open, or whose fstat fails, counts as 0.
  const int64_t filas = (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? int64_t(st.st_size) / kLogRecordSize : 0;
  if (filas > filas_) {
    // Appended records: the views keep their place and selection.
    beginInsertRows({}, int(filas_), int(filas - 1));
    // The count must change between the begin and end calls, as Qt requires of a model. Growing
    // from 3 to 5 records announces rows 3 to 4.
    filas_ = filas;
    endInsertRows();
  } else if (filas < filas_) {
    beginResetModel();
    filas_ = filas;
    // The kept record goes too, since its index may later belong to a different record.
    ultima_ = Fila{};
    endResetModel();
  }
  return filas_;
}

int TModeloLog::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(filas_); }
int TModeloLog::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// The reference points at the single kept record, so the next call for another row overwrites what
// it shows.
const TModeloLog::Fila& TModeloLog::Leer(int64_t indice) const {
  if (ultima_.indice == indice) return ultima_;
  // Filled with blanks so that a read cut short by the end of the file or an error still gives
  // ParseLogRecord a full-length record.
  std::string buf(kLogRecordSize, ' ');
  size_t leidos = 0;
  while (leidos < buf.size()) {
    // pread takes its own offset and leaves the descriptor's position alone. It may return fewer
    // bytes than asked, so the loop goes on from what has arrived.
    const ssize_t n = ::pread(fd_, buf.data() + leidos, buf.size() - leidos, off_t(indice * kLogRecordSize + leidos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    leidos += size_t(n);
  }
  const LogRecord r = ParseLogRecord(buf);
  ultima_.indice = indice;
  ultima_.fecha = FechaMostrada(r.timeStamp);
  ultima_.mensaje = QString::fromStdString(r.text);
  ultima_.imagen = ImagenNivel(r.level);
  return ultima_;
}

QVariant TModeloLog::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= filas_ || fd_ < 0) return {};
  const Fila& f = Leer(index.row());
  switch (index.column()) {
    case 0:
      if (role == Qt::UserRole) return f.imagen;
      if (role == Qt::DecorationRole && iconos_) return iconos_(f.imagen);
      if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return NombreNivel(f.imagen);
      return {};
    case 1: return role == Qt::DisplayRole ? QVariant(f.fecha) : QVariant();
    case 2: return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(f.mensaje) : QVariant();
  }
  return {};
}

QVariant TModeloLog::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0 && role == Qt::AccessibleTextRole) return QStringLiteral("Nivel");
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 1) return QStringLiteral("Fecha");
  if (section == 2) return QStringLiteral("Mensaje");
  return QString();
}
