#pragma once
// Small helpers every business class uses to read and write rows.
//
// Reading: a column is read only when the dataset has a field of that name
// (matched without regard to case); otherwise the destination is left as it
// was, so one reader serves narrower SELECTs and callers' joined rows.
// Yes/no columns hold "S"/"N": only the exact text "S" reads as true.
//
// Writing: an empty optional code, a zero numeric code and a zero date are
// bound as NULL; yes/no values are written as "S"/"N".
//
// A row reader that returns 0 on a bad row (docs/ARCHITECTURE.md, "Errors")
// runs its reads in EnmarcarLectura, which gives that result:
//
//   int TRegimen::CargarFila(TDataSet& ds) {
//     return EnmarcarLectura(rates::ReportReadError, [&] {
//       ReadIfPresent(ds, "regimen_", REGIMEN_);
//       ...
//     });
//   }
//
// The helpers keep nothing; they run on the thread that uses the dataset.
#include <cstdint>
#include <string>

#include "platform/datetime.h"
#include "platform/errors.h"

class TDataSet;
class TParam;
class Variant;

// Each returns true when the column exists and was read.
bool ReadIfPresent(TDataSet& ds, const char* column, std::string& dst);
bool ReadIfPresent(TDataSet& ds, const char* column, int32_t& dst);
bool ReadIfPresent(TDataSet& ds, const char* column, int64_t& dst);
bool ReadIfPresent(TDataSet& ds, const char* column, double& dst);
bool ReadIfPresent(TDataSet& ds, const char* column, TDateTime& dst);
bool ReadIfPresent(TDataSet& ds, const char* column, Variant& dst);
// Yes/no column: true only for the exact text "S" (NULL, "" and "s" are false).
bool ReadYesNoIfPresent(TDataSet& ds, const char* column, bool& dst);
bool ReadYesNoIfPresent(TDataSet& ds, const char* column, uint8_t& dst);

// "S" or "N".
const char* YesNo(bool value);
// The exact text "S" is true, everything else false.
bool IsYes(const std::string& text);

// NULL when the code is empty / zero, else the value.
void BindCode(TParam& p, const std::string& code);
void BindCode(TParam& p, int32_t code);
// NULL for the zero date, else the date without time of day.
void BindDate(TParam& p, TDateTime date);

// The frame of a row reader: runs `leer` and returns 1; when it raises a
// `Capturada` (Exception unless said; std::exception for the readers that
// catch every standard error), returns 0, the documented result of a bad row,
// after `informar(e)` when given (a message box or a log line, as the
// reader's design says). Other exceptions go on to the caller.
template <class Capturada = Exception, class Informar, class Leer>
int EnmarcarLectura(Informar&& informar, Leer&& leer) {
  try {
    leer();
    return 1;
  } catch (const Capturada& e) {
    informar(e);
    return 0;
  }
}

template <class Capturada = Exception, class Leer>
int EnmarcarLectura(Leer&& leer) {
  return EnmarcarLectura<Capturada>([](const Capturada&) {}, leer);
}
