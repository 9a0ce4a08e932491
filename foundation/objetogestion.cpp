#include "foundation/objetogestion.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "foundation/columnas.h"

#include "foundation/ficherosobjeto.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// Number n written in decimal with leading zeros up to at least `width` digits.
std::string Padded(int64_t n, size_t width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

// Length in characters of a UTF-8 text (the database counts characters).
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ContainsX(const std::string& s) { return s.find('X') != std::string::npos || s.find('x') != std::string::npos; }

// Binds a key so that it finds the same rows as when it was written into the
// statement as a quoted literal: integer keys as integers, anything else as
// its text (an unassigned key as the empty text).
void EnlazarClave(TParam& p, const Variant& key) {
  if (key.kind() == Variant::Kind::Int) p.SetInt64(key.AsInt64());
  else p.SetString(key.IsEmpty() ? std::string() : key.AsString());
}

void ReportError(const std::string& text) { MessageBox(text, "Error", MsgKind::Error, mbOK); }

}  // namespace

TObjetoGestion::TObjetoGestion(const TFichaObjeto& ficha)
    : Tabla(ficha.tabla),
      CampoClave(ficha.clave),
      CodigoNumerico(ficha.longitud == 0 ? 1 : 0),
      LongitudCodigo(ficha.longitud == 0 || ficha.longitud == TFichaObjeto::kSinCodigo ? 0 : ficha.longitud),
      NombreEntidad(ficha.nombre),
      Tag(ficha.tag) {}

TObjetoGestion::~TObjetoGestion() = default;

// ---- the column table ----

const TColumnasBase* TObjetoGestion::TablaColumnas() const { return nullptr; }

namespace {

const TColumnasBase& ColumnasDe(const TColumnasBase* columnas, const std::string& entidad) {
  if (!columnas) throw std::logic_error("sin tabla de columnas: " + entidad);
  return *columnas;
}

// A written row: the object stored and unchanged; the rows written.
int Guardado(TEstadoFila& o, int filas) {
  o.MarcarGuardado();
  return filas;
}

}  // namespace

void TObjetoGestion::LimpiarColumnas() { ColumnasDe(TablaColumnas(), NombreEntidad).LimpiarObjeto(*this); }

void TObjetoGestion::CargarColumnas(TDataSet& ds) { ColumnasDe(TablaColumnas(), NombreEntidad).LeerObjeto(ds, *this); }

int TObjetoGestion::GrabarColumnas(TIBSQL& sql, bool alta) {
  ColumnasDe(TablaColumnas(), NombreEntidad).Preparar(sql, Tabla, *this, alta);
  EnlazarAparte(sql, alta);
  return ExecSQL(sql);
}

void TObjetoGestion::EnlazarAparte(TIBSQL&, bool) const {}

int TObjetoGestion::GrabarConTexto(TIBSQL& sql, std::span<const std::string_view> texto, bool alta) {
  if (texto.empty()) return alta ? TObjetoGestion::Insertar(sql) : TObjetoGestion::Actualizar(sql);
  SetSQL(sql, {});
  for (std::string_view l : texto) sql.SQL.Add(std::string(l));
  ColumnasDe(TablaColumnas(), NombreEntidad).EnlazarObjeto(sql, *this, alta);
  EnlazarAparte(sql, alta);
  return Guardado(*this, ExecSQL(sql));
}

void TObjetoGestion::CopiarColumnas(const TObjetoGestion& origen) {
  ColumnasDe(TablaColumnas(), NombreEntidad).CopiarObjeto(*this, origen);
}

void TObjetoGestion::Limpiar() {
  LimpiarColumnas();
  MarcarNuevo();
}

void TObjetoGestion::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  MarcarLeido();
}

// ---- navigation ----

void TObjetoGestion::Localizar() {
  if (!DataSetNavegacion) return;
  DataSetNavegacion->Locate(CampoClave, {GetClave()});
}

void TObjetoGestion::TomarClave(TDataSet& ds) { SetClave(Variant(ds.FieldByName(CampoClave).AsString())); }

bool TObjetoGestion::BuscarPrimero() {
  if (!DataSetNavegacion || !DataSetNavegacion->Active() || DataSetNavegacion->IsEmpty()) return false;
  DataSetNavegacion->First();
  CargarDeDataSet(*DataSetNavegacion);
  return true;
}

bool TObjetoGestion::Siguiente() {
  if (!DataSetNavegacion) return false;
  Localizar();
  DataSetNavegacion->Next();
  TomarClave(*DataSetNavegacion);
  return true;
}

bool TObjetoGestion::Anterior() {
  if (!DataSetNavegacion) return false;
  Localizar();
  DataSetNavegacion->Prior();
  TomarClave(*DataSetNavegacion);
  return true;
}

bool TObjetoGestion::Primero() {
  if (!DataSetNavegacion || !DataSetNavegacion->Active() || DataSetNavegacion->IsEmpty()) return false;
  DataSetNavegacion->First();
  TomarClave(*DataSetNavegacion);
  return true;
}

bool TObjetoGestion::Ultimo() {
  if (!DataSetNavegacion || !DataSetNavegacion->Active() || DataSetNavegacion->IsEmpty()) return false;
  DataSetNavegacion->Last();
  TomarClave(*DataSetNavegacion);
  return true;
}

// ---- next free code ----

namespace {

// The first gap in the ascending run of the integer keys `k` of table `t`
// (those of `filtro`) counted from 1.
Variant PrimerHueco(TIBQuery& query, const std::string& t, const std::string& k, const std::string& filtro) {
  OpenSQL(query, {"SELECT " + k + " FROM " + t + filtro + " ORDER BY 1 ASC;"});
  int n = 1;
  while (!query.Eof() && n < INT_MAX) {
    if (query.Fields(0).AsInteger() != n) break;
    ++n;
    query.Next();
  }
  query.Close();
  return Variant(n);
}

// The first code after the prefix p with w digits that no code of the same
// length (prefix and digits only) takes, walking them in order.
std::string SiguienteConPrefijo(TIBQuery& query, const std::string& t, const std::string& k, const std::string& p,
                                size_t w, size_t longitud) {
  // Codes of the same length: the prefix followed by digits only. (The
  // SUBSTRING bounds are cast: a bare parameter cannot be typed there.)
  OpenSQL(query,
          {"SELECT TRIM(" + k + ") AS " + k + " FROM " + t + " WHERE TRIM(" + k +
           ") LIKE :CODPREFIXLIKE AND CHAR_LENGTH(TRIM(" + k + "))=:LENCOD AND SUBSTRING(TRIM(" + k +
           ") FROM CAST(:START AS INTEGER) FOR CAST(:COUNT AS INTEGER)) SIMILAR TO '[0-9]*' AND TRIM(" + k +
           ")>:CODPREFIX ORDER BY 1 ASC"},
          {{"LENCOD", int32_t(longitud)},
           {"CODPREFIXLIKE", p + "%"},
           {"CODPREFIX", p},
           {"START", int32_t(CharCount(p) + 1)},
           {"COUNT", int32_t(w)}});
  int64_t n = 1;
  std::string c = p + Padded(n, w);
  while (!query.Eof() && query.Fields(0).AsString() <= c) {
    ++n;
    c = p + Padded(n, w);
    query.Next();
  }
  query.Close();
  return c;
}

// A number code: the first free one after s (its width kept), of at most len characters.
std::string SiguienteNumero(TIBQuery& query, const std::string& t, const std::string& k, const std::string& s,
                            size_t len) {
  const std::string n0 = s.empty() ? std::string("0") : s;
  const std::string L = std::to_string(len);
  // A code with leading zeros compares as text among codes of its length;
  // any other as a number among codes up to the code length.
  const bool conCeros = n0.size() > 1 && n0[0] == '0';
  std::string where;
  const char* orden;
  if (conCeros) {
    where = "WHERE TRIM(" + k + ") SIMILAR TO '[0-9]*' AND CHAR_LENGTH(TRIM(" + k + "))=:LENCOD AND TRIM(" + k +
            ")>:CODIGO";
    orden = "ORDER BY 1 ASC";
  } else if (n0 == "0") {
    where = "WHERE TRIM(" + k + ") <> '' AND SUBSTRING(TRIM(" + k + ") FROM 1 FOR 1)<>'0' AND TRIM(" + k +
            ") SIMILAR TO '[0-9]*' AND CHAR_LENGTH(TRIM(" + k + "))<=:LENCOD AND CAST(" + k + " AS DECIMAL(" + L +
            ",0))>:CODIGO";
    orden = "ORDER BY 1 ASC, 2 ASC";
  } else {
    where = "WHERE TRIM(" + k + ")<>'' AND TRIM(" + k + ") SIMILAR TO '[0-9]*' AND CHAR_LENGTH(TRIM(" + k +
            "))<=:LENCOD AND CAST(" + k + " AS DECIMAL(" + L + ",0))>:CODIGO";
    orden = "ORDER BY 3 ASC, 1 ASC";
  }
  SetSQL(query, {"SELECT CAST(" + k + " AS DOUBLE PRECISION) AS CODNUM, TRIM(" + k + ") AS " + k +
                     ", CHAR_LENGTH(TRIM(" + k + "))",
                 "FROM " + t, where, orden});
  if (conCeros) {
    BindParams(query, {{"LENCOD", int32_t(s.size())}, {"CODIGO", s}});
  } else {
    BindParams(query, {{"LENCOD", int32_t(len)}, {"CODIGO", double(StrToInt64(n0))}});
  }
  query.Open();
  const int64_t base = StrToInt64(n0);
  int64_t n = 1;
  std::string c = Padded(base + n, n0.size());
  while (!query.Eof()) {
    if (query.Fields(1).AsString() != c) break;
    ++n;
    c = Padded(base + n, n0.size());
    query.Next();
  }
  // Either a row differed from the candidate or the rows ran out after the
  // last taken candidate: the candidate is free.
  query.Close();
  return c;
}

}  // namespace

Variant TObjetoGestion::SiguienteCodigoPositivoLibre(TIBQuery& query) {
  return PrimerHueco(query, Tabla, CampoClave, " WHERE " + CampoClave + ">0");
}

Variant TObjetoGestion::SiguienteCodigoLibre(TIBQuery& query) {
  if (CampoClave.find(';') != std::string::npos) return Variant::Null();

  // Set menus, packs and vouchers take their codes from the article table.
  std::string t = Tabla;
  std::string k = CampoClave;
  if (t == "MENU" || t == "PACK" || t == "BONO") {
    t = "ARTICULO";
    k = "ARTICULO_";
  }

  if (CodigoNumerico) return PrimerHueco(query, t, k, "");

  const size_t len = LongitudCodigo;
  std::string s = Trim(GetClave().IsEmpty() ? std::string() : GetClave().AsString());
  int intentos = 0;
  while (intentos < 4) {
    const bool legible = StrToIntDef(s, -1) != -1;
    const bool prefijo = (!s.empty() && !legible) || (ContainsX(s) && legible);

    if (prefijo) {
      size_t end = s.size();
      while (end > 0 && IsDigit(s[end - 1])) --end;
      const std::string p = s.substr(0, end);
      const size_t w = s.size() - p.size();
      if (CharCount(p) >= len) {
        // The prefix leaves no room for digits: look for a plain number.
        s.clear();
        continue;
      }

      const std::string c = SiguienteConPrefijo(query, t, k, p, w, CharCount(s));

      // The candidate may still be taken by a code of another shape.
      OpenSQL(query, {"SELECT " + k + " FROM " + t, "WHERE " + k + "=:CODIGO"}, {{"CODIGO", c}});
      const bool libre = query.IsEmpty();
      query.Close();
      if (libre) return Variant(c);
      s = c;
      ++intentos;
      continue;
    }

    return Variant(SiguienteNumero(query, t, k, s, len));
  }
  return Variant(std::string());
}

// ---- generic look-up, existence and delete ----

bool TObjetoGestion::Existe(TIBQuery& query) {
  try {
    SetSQL(query, {"SELECT " + CampoClave + " FROM " + Tabla + " WHERE " + CampoClave + "=:CODIGO"});
    EnlazarClave(query.ParamByName("CODIGO"), GetClave());
    query.Open();
    const bool existe = !query.IsEmpty();
    if (existe) SetClave(query.FieldByName(CampoClave).AsVariant());
    query.Close();
    return existe;
  } catch (const Exception& e) {
    query.Close();
    RaiseAgainIfConnectionLost(e);
    ReportError(Format("Existe - %s", NombreEntidad) + "\n\n");
    return false;
  }
}

int TObjetoGestion::Insertar(TIBSQL& sql) { return TablaColumnas() ? Guardado(*this, GrabarColumnas(sql, true)) : 0; }

int TObjetoGestion::Consultar(TIBQuery& query) {
  try {
    SetSQL(query, {"SELECT * FROM " + Tabla + " WHERE " + CampoClave + "=:CODIGO"});
    EnlazarClave(query.ParamByName("CODIGO"), GetClave());
    query.Open();
    const int filas = query.RecordCount();
    if (filas > 0) {
      query.First();
      CargarDeDataSet(query);
      MarcarGuardado();
    }
    query.Close();
    return filas;
  } catch (const Exception& e) {
    query.Close();
    RaiseAgainIfConnectionLost(e);
    ReportError(Format("Consulta - %s", NombreEntidad) + "\n\n");
    return 0;
  }
}

int TObjetoGestion::Eliminar(TIBSQL& sql) {
  try {
    SetSQL(sql, {"DELETE FROM " + Tabla + " WHERE " + CampoClave + "=:CODIGO"});
    EnlazarClave(sql.ParamByName("CODIGO"), GetClave());
    const int filas = ExecSQL(sql);
    MarcarEliminado();
    return filas;
  } catch (const Exception& e) {
    sql.Close();
    RaiseAgainIfConnectionLost(e);
    ReportError(Format("Eliminar - %s", NombreEntidad) + "\n\n" + e.Message());
    return 0;
  }
}

int TObjetoGestion::Actualizar(TIBSQL& sql) {
  return TablaColumnas() ? Guardado(*this, GrabarColumnas(sql, false)) : 0;
}

Variant TObjetoGestion::GetClave() const { return Variant(); }

void TObjetoGestion::SetClave(const Variant&) {}

std::string TObjetoGestion::GetDescripcion() const { return std::string(); }

std::string TObjetoGestion::GetDescripcionCorta() const { return std::string(); }

// ---- collections ----

void TConjuntoBaseClass::CheckIndex(int32_t index, int32_t count) {
  if (index < 0 || index >= count) throw EListError(Format("List index out of bounds (%d)", index));
}

int TObjetoGestion::CargarFilaConsultada(TIBQuery& query) {
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}
