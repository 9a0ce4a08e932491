#pragma once
// One table of a business class's row columns that drives the four
// operations written per column otherwise: clearing (Limpiar), reading a
// row (Leer), binding a row for its insert or update (Enlazar) and copying
// (Copiar). Each entry names the column, the member that holds it and what
// the entry takes part in; the member's type says how it converts:
//
//   text        AsString; bound as text (kNulo: NULL when empty)
//   int32_t     AsInteger; bound as a 32-bit integer (kNulo: NULL for 0)
//   int16_t, uint16_t  read with AsInteger and narrowed; bound as int32_t
//   double      AsFloat; bound as a double
//   TDateTime   AsDateTime; bound as a DATE (kHora: as a TIMESTAMP;
//               kNulo: NULL before day 1)
//   uint8_t, bool  a yes/no flag: only the exact text "S" reads as 1; bound "S"/"N"
//   char        a one-letter column: its first character, 0 for an empty
//               text; bound with SqlLetter (character 0 is NULL)
//
// A column is read only when the row has it (foundation/dbfields.h), unless
// the entry is kRequerida: then a row without it raises. An entry without a
// member only names a column that the class reads or binds by hand, so that
// the table is still the class's whole column list (its statements are built
// from it: TextoAlta, TextoCambio). An entry with a fixed text (`sql`) writes
// that text in the statements instead of a parameter.
//
//   static const TColumnas<TCliente> columnas{{"CLIENTE_", &TCliente::CLIENTE_, kFila | kClave},
//                                             {"TARIFA", &TCliente::TARIFA, kFila, "1"}, ...};
//   columnas.Leer(ds, *this);
//
// Ownership: the table holds its entries; the names are the caller's string
// literals. Lifetime: a table is built once per class (a constant of its
// source), or per object where the object is given its column names, and
// outlives the objects it serves. Threads: a built table is
// read-only and may be used by any thread; the objects it reads or writes
// belong to the caller's thread. Leer and Enlazar let database and
// conversion errors pass (a bad value stops the read where it stands).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/estadofila.h"
#include "platform/datetime.h"

class TDataSet;
class TIBCustomSQL;
class TIBSQL;

namespace columnas {

// What an entry takes part in, and how it converts.
enum Uso : unsigned {
  kLeer = 1u << 0,       // read from a row that has the column
  kGrabar = 1u << 1,     // bound for the insert and the update
  kCopiar = 1u << 2,     // copied by Copiar
  kLimpiar = 1u << 3,    // set to its initial value by Limpiar
  kRequerida = 1u << 4,  // read even when absent: a row without it raises
  kClave = 1u << 5,      // the key: bound by the update's WHERE, not SET
  kSoloAlta = 1u << 6,   // in the insert only
  kNulo = 1u << 7,       // an empty text, a zero number or date is bound as NULL
  kHora = 1u << 8,       // a date bound as a TIMESTAMP
  kRecortar = 1u << 9,   // a text read without its outer blanks
  kUnida = 1u << 10,     // a column of a joined row: in no statement of the table
  kFila = kLeer | kGrabar | kCopiar | kLimpiar,
};

// The value Limpiar gives: a text, or a number (a letter's character code, a
// flag's 0/1, a date's days); kAhora, the current time.
struct Inicial {
  const char* texto = "";
  double numero = 0;
  bool ahora = false;
  constexpr Inicial() = default;
  constexpr Inicial(const char* t) : texto(t) {}
  constexpr Inicial(double n) : numero(n) {}
};
inline constexpr Inicial kAhora = [] {
  Inicial i;
  i.ahora = true;
  return i;
}();

// The conversions of one member, by its type.
void Leer(TDataSet& ds, const char* columna, unsigned uso, std::string& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, int32_t& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, int16_t& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, uint16_t& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, double& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, TDateTime& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, uint8_t& v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, char& v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, const std::string& v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, int32_t v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, int16_t v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, uint16_t v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, double v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, TDateTime v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, uint8_t v);
void Leer(TDataSet& ds, const char* columna, unsigned uso, bool& v);
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, bool v);
// Refers to `v` until the statement runs (SqlLetter).
void Enlazar(TIBCustomSQL& s, const char* columna, unsigned uso, const char& v);
// Sets the statement's text (SetSQL).
void Texto(TIBSQL& sql, const std::string& texto);
void Inicializar(const Inicial& i, std::string& v);
void Inicializar(const Inicial& i, TDateTime& v);
template <class N>
void Inicializar(const Inicial& i, N& v) {
  v = N(i.numero);
}

}  // namespace columnas

// A column table seen from the object bases (TObjetoGestion): the same
// operations on an object known by its row state only. A table is handed
// objects of its own class (or derived ones) only; a table of a class that
// keeps no row state raises std::logic_error when used this way. The
// operations carry "Objeto" in their names so that a class holding the row of
// another class's table (a base it derives from) never finds two of them.
class TColumnasBase {
 public:
  virtual ~TColumnasBase() = default;
  virtual void LimpiarObjeto(TEstadoFila& o) const = 0;
  virtual void LeerObjeto(TDataSet& ds, TEstadoFila& o) const = 0;
  virtual void EnlazarObjeto(TIBCustomSQL& s, const TEstadoFila& o, bool alta) const = 0;
  virtual void CopiarObjeto(TEstadoFila& o, const TEstadoFila& origen) const = 0;
  virtual std::string TextoAlta(const std::string& tabla) const = 0;
  virtual std::string TextoCambio(const std::string& tabla) const = 0;
  // The insert (alta) or the update of `tabla` set on `sql`, with the
  // table's values bound.
  void Preparar(TIBSQL& sql, const std::string& tabla, const TEstadoFila& o, bool alta) const;

 protected:
  // Raises std::logic_error: the table's class keeps no row state.
  [[noreturn]] static void OtraClase();
};

template <class T>
class TColumnas : public TColumnasBase {
 public:
  using Campo = std::variant<std::monostate, std::string T::*, int32_t T::*, int16_t T::*, uint16_t T::*, double T::*,
                             TDateTime T::*, uint8_t T::*, bool T::*, char T::*>;
  struct Columna {
    const char* nombre;
    Campo campo = {};
    unsigned uso = 0;
    columnas::Inicial inicial = {};
    // The statements' text for the value when it is fixed ("null", "'E'").
    const char* sql = nullptr;
  };

  TColumnas(std::initializer_list<Columna> columnas) : columnas_(columnas) {}
  // A list built in code, for a class whose row differs by where it is kept.
  explicit TColumnas(std::vector<Columna> columnas) : columnas_(std::move(columnas)) {}

  // In the order given: the order of the statements' column lists and of
  // reading.
  const std::vector<Columna>& Todas() const { return columnas_; }

  void LimpiarObjeto(TEstadoFila& o) const override { Limpiar(Propio(o)); }
  void LeerObjeto(TDataSet& ds, TEstadoFila& o) const override { Leer(ds, Propio(o)); }
  void EnlazarObjeto(TIBCustomSQL& s, const TEstadoFila& o, bool alta) const override { Enlazar(s, Propio(o), alta); }
  void CopiarObjeto(TEstadoFila& o, const TEstadoFila& origen) const override { Copiar(Propio(o), Propio(origen)); }

  void Limpiar(T& o) const {
    Cada(columnas::kLimpiar, o, [](const Columna& c, auto& v) { columnas::Inicializar(c.inicial, v); });
  }
  void Leer(TDataSet& ds, T& o) const {
    Cada(columnas::kLeer, o, [&ds](const Columna& c, auto& v) { columnas::Leer(ds, c.nombre, c.uso, v); });
  }
  // The insert's values (alta) or the update's SET values and key.
  void Enlazar(TIBCustomSQL& s, const T& o, bool alta) const {
    for (const Columna& c : columnas_) {
      if (!(c.uso & columnas::kGrabar) || (!alta && (c.uso & columnas::kSoloAlta))) continue;
      std::visit(
          [&](auto campo) {
            if constexpr (!std::is_same_v<decltype(campo), std::monostate>)
              columnas::Enlazar(s, c.nombre, c.uso, o.*campo);
          },
          c.campo);
    }
  }
  // "A, B": every entry but kUnida, for a SELECT of the same columns.
  std::string Lista() const {
    std::string nombres;
    for (const Columna& c : columnas_) {
      if (c.uso & columnas::kUnida) continue;
      if (!nombres.empty()) nombres += ", ";
      nombres += c.nombre;
    }
    return nombres;
  }
  // "INSERT INTO tabla (A, B) VALUES (:A, :B)": every entry but kUnida.
  std::string TextoAlta(const std::string& tabla) const override {
    std::string valores;
    for (const Columna& c : columnas_) {
      if (c.uso & columnas::kUnida) continue;
      if (!valores.empty()) valores += ", ";
      valores += Valor(c);
    }
    return "INSERT INTO " + tabla + " (" + Lista() + ") VALUES (" + valores + ")";
  }
  // "UPDATE tabla SET A = :A WHERE K = :K": the key entries in the WHERE,
  // those of the insert only and kUnida left out.
  std::string TextoCambio(const std::string& tabla) const override {
    std::string set, clave;
    for (const Columna& c : columnas_) {
      if (c.uso & columnas::kUnida) continue;
      std::string& lista = (c.uso & columnas::kClave) ? clave : set;
      if ((c.uso & columnas::kSoloAlta) && !(c.uso & columnas::kClave)) continue;
      if (!lista.empty()) lista += (&lista == &clave) ? " AND " : ", ";
      lista += std::string(c.nombre) + " = " + Valor(c);
    }
    return "UPDATE " + tabla + " SET " + set + " WHERE " + clave;
  }
  // The insert (alta) or the update of `tabla` set on `sql`, with the
  // table's values bound; the entries without a member are the caller's.
  void Preparar(TIBSQL& sql, const std::string& tabla, const T& o, bool alta) const {
    columnas::Texto(sql, alta ? TextoAlta(tabla) : TextoCambio(tabla));
    Enlazar(sql, o, alta);
  }
  void Copiar(T& o, const T& origen) const {
    for (const Columna& c : columnas_) {
      if (!(c.uso & columnas::kCopiar)) continue;
      std::visit(
          [&](auto campo) {
            if constexpr (!std::is_same_v<decltype(campo), std::monostate>) o.*campo = origen.*campo;
          },
          c.campo);
    }
  }

 private:
  // The object as the table's class: the bases hand a table only objects of
  // its class. A table of a class that keeps no row state serves none.
  template <class E>
  static std::conditional_t<std::is_const_v<E>, const T, T>& Propio(E& o) {
    if constexpr (std::is_base_of_v<TEstadoFila, T>) {
      return static_cast<std::conditional_t<std::is_const_v<E>, const T, T>&>(o);
    } else {
      OtraClase();
    }
  }

  template <class F>
  void Cada(unsigned uso, T& o, F&& f) const {
    for (const Columna& c : columnas_) {
      if (!(c.uso & uso)) continue;
      std::visit(
          [&](auto campo) {
            if constexpr (!std::is_same_v<decltype(campo), std::monostate>) f(c, o.*campo);
          },
          c.campo);
    }
  }

  static std::string Valor(const Columna& c) { return c.sql ? std::string(c.sql) : ':' + std::string(c.nombre); }

  std::vector<Columna> columnas_;
};
