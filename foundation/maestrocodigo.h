#pragma once
// The masters keyed by one code column (a text, or an integer) and described
// by their name: the key, the description and the code's setter
// and getter, written once. A master derives from TMaestroCodigo<itself> and
// names its two members in its constructor:
//
//   TRegimen::TRegimen()
//       : TMaestroCodigo(&TRegimen::REGIMEN_, &TRegimen::REGIMEN,
//                        {"REGIMEN", "REGIMEN_", "Regimen Hotel", "REGHOT"}) { ... }
//
// The card gives the table, the key column, the entity's name, its tag and
// how long a text code is (8 unless told); an integer code marks the master
// numeric.
// GetClave is the code as a Variant; SetClave takes the Variant's text (an
// integer code its integer; empty or NULL gives "" or 0); GetDescripcion is
// the name; the short description stays the base's empty text.
// Consultar reads the row of the code ("SELECT * FROM <table> WHERE <key> =
// :<key>") and Eliminar deletes it ("DELETE FROM <table> WHERE <key> =
// :<key>"); both let database errors pass and leave the flags as they are.
// Insertar and Actualizar run the column table's insert and update (the
// base's). A master whose statements are its own gives their texts in the
// card (TTextosMaestro): the look-up and the delete bind the code under the
// key's name; the insert and the update bind the column table's values, then
// EnlazarAparte's, and mark the row stored. A master whose behaviour differs
// further overrides the operation.
// EjecutarColumnas runs a master's own insert or update text with the values
// of its column table bound, then those it binds itself (EnlazarAparte); the
// master marks the row state as its own operation says.
//
// Ownership: the two member pointers name members of the object itself; the
// card's texts are constants of the master's source.
// Lifetime: that of the object. Threads: one thread at a time.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/columnas.h"
#include "foundation/objetogestion.h"
#include "platform/db/statement.h"

// A master's own statement texts, one line a string as SetSQL takes them (a
// constant of the master's source); an empty one is the base's.
struct TTextosMaestro {
  std::span<const std::string_view> consulta;
  std::span<const std::string_view> baja;
  std::span<const std::string_view> alta;
  std::span<const std::string_view> cambio;
};

// Closes the statement, clears its SQL and adds the lines.
void PonerTexto(TIBSQL& s, std::span<const std::string_view> lineas);
// A master's look-up (delete) of its code: its own text, else the one of
// its table and key column; the code bound. The query is left open.
void AbrirConsulta(TIBQuery& q, std::span<const std::string_view> texto, const std::string& tabla,
                   const std::string& clave, const SqlParam& codigo);
int EjecutarBaja(TIBSQL& s, std::span<const std::string_view> texto, const std::string& tabla, const std::string& clave,
                 const SqlParam& codigo);

// What a master's constructor tells the base about it: the object's card
// (a text code is 8 characters unless it gives `longitud`; an integer code
// is numeric whatever it gives) and the master's own statement texts.
struct TFichaMaestro : TFichaObjeto {
  TTextosMaestro textos = {};
};

template <class T, class Codigo = std::string>
class TMaestroCodigo : public TObjetoGestion {
 public:
  Variant GetClave() const override { return Variant(Yo().*codigo_); }
  void SetClave(const Variant& clave) override {
    if constexpr (std::is_same_v<Codigo, std::string>) Yo().*codigo_ = clave.AsString();
    else Yo().*codigo_ = clave.AsInteger();
  }
  std::string GetDescripcion() const override { return Yo().*nombre_; }

  void SetCodigo(const Codigo& codigo) { Yo().*codigo_ = codigo; }
  const Codigo& GetCodigo() const { return Yo().*codigo_; }

  int Consultar(TIBQuery& query) override {
    AbrirConsulta(query, textos_.consulta, Tabla, CampoClave, {CampoClave, Yo().*codigo_});
    return CargarFilaConsultada(query);
  }
  int Eliminar(TIBSQL& sql) override {
    return EjecutarBaja(sql, textos_.baja, Tabla, CampoClave, {CampoClave, Yo().*codigo_});
  }
  int Insertar(TIBSQL& sql) override { return GrabarConTexto(sql, textos_.alta, true); }
  int Actualizar(TIBSQL& sql) override { return GrabarConTexto(sql, textos_.cambio, false); }

 protected:
  TMaestroCodigo(Codigo T::*codigo, std::string T::*nombre, const TFichaMaestro& ficha)
      : TObjetoGestion({ficha.tabla, ficha.clave, ficha.nombre, ficha.tag, LongitudDe(ficha)}),
        codigo_(codigo),
        nombre_(nombre),
        textos_(ficha.textos) {}

  // The statement set on `sql` (the insert: alta; else the update) run with
  // the column table's values bound; the rows written. Errors pass.
  int EjecutarColumnas(TIBSQL& sql, bool alta) {
    TablaColumnas()->EnlazarObjeto(sql, *this, alta);
    EnlazarAparte(sql, alta);
    return ExecSQL(sql);
  }

 private:
  static uint16_t LongitudDe(const TFichaMaestro& ficha) {
    if constexpr (std::is_same_v<Codigo, std::string>) return ficha.longitud ? ficha.longitud : 8;
    else return 0;
  }
  T& Yo() { return static_cast<T&>(*this); }
  const T& Yo() const { return static_cast<const T&>(*this); }

  Codigo T::*const codigo_;
  std::string T::*const nombre_;
  const TTextosMaestro textos_;
};
