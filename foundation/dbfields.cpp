/*
 * Moves values between dataset fields or statement parameters and plain C++ variables. The readers
 * look the column up by name and convert it to the destination's type, and the Bind functions turn
 * "no value" into NULL on the way back. No state is kept between calls.
 */
#include "foundation/dbfields.h"

#include "platform/db/ibx.h"

bool ReadIfPresent(TDataSet& ds, const char* column, std::string& dst) {
  TField* f = ds.FindField(column);
  // A missing column is a normal outcome: dst keeps its earlier value, so callers set defaults
  // beforehand.
  if (!f) return false;
  dst = f->AsString();
  return true;
}

bool ReadIfPresent(TDataSet& ds, const char* column, int32_t& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = f->AsInteger();
  return true;
}

bool ReadIfPresent(TDataSet& ds, const char* column, int64_t& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = f->AsInt64();
  return true;
}

bool ReadIfPresent(TDataSet& ds, const char* column, double& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = f->AsFloat();
  return true;
}

bool ReadIfPresent(TDataSet& ds, const char* column, TDateTime& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = f->AsDateTime();
  return true;
}

bool ReadIfPresent(TDataSet& ds, const char* column, Variant& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = f->AsVariant();
  return true;
}

bool ReadYesNoIfPresent(TDataSet& ds, const char* column, bool& dst) {
  TField* f = ds.FindField(column);
  if (!f) return false;
  dst = IsYes(f->AsString());
  return true;
}

// Goes through the bool overload, using a local so that dst stays untouched when the column is
// missing.
bool ReadYesNoIfPresent(TDataSet& ds, const char* column, uint8_t& dst) {
  bool b = false;
  if (!ReadYesNoIfPresent(ds, column, b)) return false;
  dst = b ? 1 : 0;
  return true;
}

const char* YesNo(bool value) { return value ? "S" : "N"; }

bool IsYes(const std::string& text) { return text == "S"; }

void BindCode(TParam& p, const std::string& code) {
  if (code.empty()) p.Clear();
  else p.SetString(code);
}

void BindCode(TParam& p, int32_t code) {
  if (code == 0) p.Clear();
  else p.SetInteger(code);
}

// Only exactly 0.0 counts as no date; 0.5, a time without a day, is still bound.
void BindDate(TParam& p, TDateTime date) {
  if (date.Val == 0.0) p.Clear();
  else p.SetDate(date);
}
