/*
 * Moves values between a row's fields, an object's members and a statement's parameters, with one
 * overload per member type, so that the column table's visitor picks the conversion at compile
 * time. Leer leaves the member as it was when an optional column is absent, so an object read
 * twice keeps old values unless it is cleared in between. Enlazar binds one parameter named after
 * the column, and Preparar runs it over a whole table.
 */
#include "foundation/columnas.h"

#include <cmath>
#include <stdexcept>

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace columnas {

namespace {

// The column's field: the row's field of that name, or null when the row
// has none; a required column raises instead.
TField* Campo(TDataSet& ds, const char* columna, unsigned uso) {
  return (uso & kRequerida) ? &ds.FieldByName(columna) : ds.FindField(columna);
}

void Aplicar(TIBCustomSQL& s, const SqlParam& p) { p.ApplyTo(s); }

}  // namespace

void Leer(TDataSet& ds, const char* columna, unsigned uso, std::string& v) {
  if (TField* f = Campo(ds, columna, uso)) v = (uso & kRecortar) ? Trim(f->AsString()) : f->AsString();
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, int32_t& v) {
  if (TField* f = Campo(ds, columna, uso)) v = f->AsInteger();
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, int16_t& v) {
  // A value outside 16 bits wraps: 40000 is stored as -25536.
  if (TField* f = Campo(ds, columna, uso)) v = int16_t(f->AsInteger());
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, uint16_t& v) {
  if (TField* f = Campo(ds, columna, uso)) v = uint16_t(f->AsInteger());
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, double& v) {
  if (TField* f = Campo(ds, columna, uso)) v = f->AsFloat();
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, TDateTime& v) {
  if (TField* f = Campo(ds, columna, uso)) v = f->AsDateTime();
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, uint8_t& v) {
  if (TField* f = Campo(ds, columna, uso)) v = IsYes(f->AsString()) ? 1 : 0;
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, bool& v) {
  if (TField* f = Campo(ds, columna, uso)) v = IsYes(f->AsString());
}

void Leer(TDataSet& ds, const char* columna, unsigned uso, char& v) {
  if (TField* f = Campo(ds, columna, uso)) {
    const std::string s = f->AsString();
    v = s.empty() ? '\0' : s[0];
  }
}

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, const std::string& v) {
  // Only a text of length zero becomes NULL; one made of blanks is bound as it is.
  Aplicar(s, (uso & kNulo) && v.empty() ? SqlParam(columna, SqlNull) : SqlParam(columna, v));
}

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, int32_t v) {
  Aplicar(s, (uso & kNulo) && v == 0 ? SqlParam(columna, SqlNull) : SqlParam(columna, v));
}

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, int16_t v) { Enlazar(s, columna, uso, int32_t(v)); }

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, uint16_t v) { Enlazar(s, columna, uso, int32_t(v)); }

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, double v) {
  Aplicar(s, (uso & kNulo) && v == 0 ? SqlParam(columna, SqlNull) : SqlParam(columna, v));
}

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, TDateTime v) {
  // Tested before kHora, so a time without a day is NULL even for a timestamp column: 0.75
  // truncates to 0, while 1.25 truncates to 1 and is bound.
  if ((uso & kNulo) && std::trunc(v.Val) < 1) Aplicar(s, SqlParam(columna, SqlNull));
  else if (uso & kHora) Aplicar(s, SqlParam(columna, SqlTimeStamp{v}));
  else Aplicar(s, SqlParam(columna, SqlDate{v}));
}

// The use flags are ignored here: with kNulo too, a 0 is bound as "N", not as NULL.
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned, uint8_t v) { Aplicar(s, SqlParam(columna, YesNo(v))); }

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned, bool v) { Aplicar(s, SqlParam(columna, YesNo(v))); }

void Enlazar(TIBCustomSQL& s, const char* columna, unsigned, const char& v) { Aplicar(s, SqlLetter(columna, v)); }

void Texto(TIBSQL& sql, const std::string& texto) { SetSQL(sql, {texto}); }

void Inicializar(const Inicial& i, std::string& v) { v = i.texto; }

// The clock is read at each clearing, not when the table is built, so objects sharing one static
// table get their own times.
void Inicializar(const Inicial& i, TDateTime& v) { v = i.ahora ? Now() : TDateTime(i.numero); }

}  // namespace columnas

// A run-time error because TColumnas has to override the object operations for every class,
// including those not derived from TEstadoFila.
void TColumnasBase::OtraClase() { throw std::logic_error("tabla de columnas de otra clase"); }

void TColumnasBase::Preparar(TIBSQL& sql, const std::string& tabla, const TEstadoFila& o, bool alta) const {
  // The text goes first, since it names the parameters that the binding fills.
  columnas::Texto(sql, alta ? TextoAlta(tabla) : TextoCambio(tabla));
  EnlazarObjeto(sql, o, alta);
}
