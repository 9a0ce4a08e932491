#pragma once
// Writing a list out to a file the administrator picked: a spreadsheet
// (.xlsx, by libxlsxwriter: numbers as numbers, dates as dates) or a text
// table (.csv: UTF-8, fields separated by ";", decimal comma, fields quoted
// when they hold ";", a quote or a line break). The first row holds the
// column titles (the model's horizontal header).
//
// Plain functions; no state. The model is only read. Failures (the file
// cannot be written, an extension that is neither) raise Exception with the
// reason.
#include <string>

class QAbstractItemModel;

void ExportarXlsx(const QAbstractItemModel& datos, const std::string& fichero, const std::string& hoja);
void ExportarCsv(const QAbstractItemModel& datos, const std::string& fichero);
// By the file's extension (either case): .xlsx or .csv.
void ExportarFichero(const QAbstractItemModel& datos, const std::string& fichero, const std::string& nombre);

// The export's rules for list cells: a text that, without euro signs, reads
// as a number with the decimal comma.
bool IsNumericText(const std::string& texto, double* valor = nullptr);
