/*
 * Turns a Qt item model into an .xlsx or .csv file, with ExportarFichero choosing the writer by
 * extension. Both writers put the titles first and then walk the model row by row, deciding by the
 * type held in each QVariant how a cell is written. Library and file errors end as an Exception
 * that names the file.
 */
#include "config_app/exportgrid.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <cstdio>
#include <memory>

#include "platform/errors.h"
#include "platform/formats.h"

namespace {

std::string Titulo(const QAbstractItemModel& datos, int columna) {
  return datos.headerData(columna, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

// Booleans are not counted here, so they are exported as text.
bool EsEntero(const QVariant& v) {
  const int t = v.typeId();
  return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

bool EsNumero(const QVariant& v) {
  return EsEntero(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Excel's day count: days since 30/12/1899 with the time as the fraction.
double DiasExcel(const QDateTime& t) {
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  return double(base.msecsTo(t)) / 86400000.0;
}

// Inner quotes are doubled and the whole field is wrapped: a;"b" becomes "a;""b""". Text without
// special characters passes unchanged.
std::string CampoCsv(const std::string& texto) {
  if (texto.find_first_of(";\"\r\n") == std::string::npos) return texto;
  std::string out = "\"";
  for (char c : texto) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TextoCsv(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  // Integers are tested before EsNumero, which accepts them too, so that they never pass through a
  // double and its decimal format.
  if (EsEntero(v)) return std::to_string(v.toLongLong());
  if (EsNumero(v)) return FloatToStr(v.toDouble(), SpanishFormat());
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
  return v.toString().toStdString();
}

// Closes the workbook when an exception leaves ExportarXlsx early; the result is ignored there
// because another error is already on its way.
struct CerrarLibro {
  void operator()(lxw_workbook* libro) const { workbook_close(libro); }
};

void Comprobar(lxw_error error, const std::string& fichero) {
  if (error != LXW_NO_ERROR) throw Exception("No se puede escribir " + fichero + ": " + lxw_strerror(error));
}

}  // namespace

// Euro signs are removed wherever they stand, as their three UTF-8 bytes, before parsing: "12,5€"
// is read as 12.5. On failure *valor is left untouched.
bool IsNumericText(const std::string& texto, double* valor) {
  std::string limpio;
  static const std::string euro = "\xE2\x82\xAC";
  for (size_t i = 0; i < texto.size();) {
    if (texto.compare(i, euro.size(), euro) == 0) {
      i += euro.size();
    } else {
      limpio += texto[i++];
    }
  }
  double v = 0;
  if (!TryStrToFloat(limpio, v, SpanishFormat())) return false;
  if (valor) *valor = v;
  return true;
}

void ExportarXlsx(const QAbstractItemModel& datos, const std::string& fichero, const std::string& hoja) {
  lxw_workbook* crudo = workbook_new(fichero.c_str());
  if (!crudo) throw Exception("No se puede crear " + fichero);
  std::unique_ptr<lxw_workbook, CerrarLibro> libro(crudo);
  // Sheet names: at most 31 characters, none of []:*?/\ (Excel's rules).
  std::string nombreHoja = hoja.empty() ? "Datos" : hoja.substr(0, 31);
  for (char& c : nombreHoja)
    if (std::string("[]:*?/\\").find(c) != std::string::npos) c = '_';
  lxw_worksheet* h = workbook_add_worksheet(crudo, nombreHoja.c_str());
  lxw_format* negrita = workbook_add_format(crudo);
  format_set_bold(negrita);
  lxw_format* fecha = workbook_add_format(crudo);
  format_set_num_format(fecha, "dd/mm/yyyy hh:mm:ss");
  const int columnas = datos.columnCount();
  for (int c = 0; c < columnas; ++c)
    Comprobar(worksheet_write_string(h, 0, lxw_col_t(c), Titulo(datos, c).c_str(), negrita), fichero);
  for (int f = 0; f < datos.rowCount(); ++f) {
    for (int c = 0; c < columnas; ++c) {
      const QVariant v = datos.data(datos.index(f, c), Qt::DisplayRole);
      // Row 0 holds the titles, so model row 0 goes to sheet row 1.
      const lxw_row_t fila = lxw_row_t(f + 1);
      // A null leaves its cell unwritten, distinct from a zero or an empty text.
      if (!v.isValid() || v.isNull()) continue;
      if (EsNumero(v)) {
        Comprobar(worksheet_write_number(h, fila, lxw_col_t(c), v.toDouble(), nullptr), fichero);
      } else if (v.typeId() == QMetaType::QDateTime) {
        Comprobar(worksheet_write_number(h, fila, lxw_col_t(c), DiasExcel(v.toDateTime()), fecha), fichero);
      } else {
        Comprobar(worksheet_write_string(h, fila, lxw_col_t(c), v.toString().toStdString().c_str(), nullptr), fichero);
      }
    }
  }
  // libxlsxwriter writes the file on closing, so this result must be checked. Releasing the
  // pointer first keeps the deleter from closing the workbook a second time.
  Comprobar(workbook_close(libro.release()), fichero);
}

void ExportarCsv(const QAbstractItemModel& datos, const std::string& fichero) {
  // The whole table is built in memory before the file is opened, so an error while reading the
  // model leaves an existing file as it was.
  std::string texto;
  const int columnas = datos.columnCount();
  auto linea = [&](auto celda) {
    for (int c = 0; c < columnas; ++c) {
      if (c) texto += ';';
      texto += CampoCsv(celda(c));
    }
    texto += "\r\n";
  };
  linea([&](int c) { return Titulo(datos, c); });
  for (int f = 0; f < datos.rowCount(); ++f)
    linea([&](int c) { return TextoCsv(datos.data(datos.index(f, c), Qt::DisplayRole)); });
  // Binary mode keeps the explicit \r\n from being translated.
  std::FILE* out = std::fopen(fichero.c_str(), "wb");
  if (!out) throw Exception("No se puede crear " + fichero);
  const bool bien = std::fwrite(texto.data(), 1, texto.size(), out) == texto.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports data that failed to flush.
  if (std::fclose(out) != 0 || !bien) throw Exception("No se puede escribir " + fichero);
}

void ExportarFichero(const QAbstractItemModel& datos, const std::string& fichero, const std::string& nombre) {
  // Takes what follows the last dot, in lower case: "lista.v2.XLSX" gives "xlsx".
  const QString ext = QString::fromStdString(fichero).section('.', -1).toLower();
  if (ext == "xlsx") ExportarXlsx(datos, fichero, nombre);
  else if (ext == "csv") ExportarCsv(datos, fichero);
  else throw Exception("Formato de exportación no reconocido: " + fichero);
}
