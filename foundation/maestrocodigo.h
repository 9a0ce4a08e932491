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
// A master whose texts or flags differ overrides them.
// EjecutarColumnas runs a master's own insert or update text with the values
// of its column table bound, then those it binds itself (EnlazarAparte); the
// master marks the row state as its own operation says.
//
// Ownership: the two member pointers name members of the object itself.
// Lifetime: that of the object. Threads: one thread at a time.
#include <cstdint>
#include <string>
#include <type_traits>

#include "foundation/columnas.h"
#include "foundation/objetogestion.h"
#include "platform/db/statement.h"

// What a master's constructor tells the base about it.
struct TFichaMaestro {
  const char* tabla;
  const char* clave;
  const char* nombre;
  const char* tag;
  uint16_t longitud = 8;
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
    const std::string texto = "SELECT * FROM " + Tabla + " WHERE " + CampoClave + " = :" + CampoClave;
    OpenSQL(query, {texto}, {{CampoClave, Yo().*codigo_}});
    return LeerFilaConsultada(query);
  }
  int Eliminar(TIBSQL& sql) override {
    const std::string texto = "DELETE FROM " + Tabla + " WHERE " + CampoClave + " = :" + CampoClave;
    return ExecSQL(sql, {texto}, {{CampoClave, Yo().*codigo_}});
  }

 protected:
  TMaestroCodigo(Codigo T::*codigo, std::string T::*nombre, const TFichaMaestro& ficha)
      : codigo_(codigo), nombre_(nombre) {
    Tabla = ficha.tabla;
    CampoClave = ficha.clave;
    NombreEntidad = ficha.nombre;
    Tag = ficha.tag;
    if constexpr (std::is_same_v<Codigo, std::string>) LongitudCodigo = ficha.longitud;
    else CodigoNumerico = 1;
  }

  // The statement set on `sql` (the insert: alta; else the update) run with
  // the column table's values bound; the rows written. Errors pass.
  int EjecutarColumnas(TIBSQL& sql, bool alta) {
    TablaColumnas()->EnlazarObjeto(sql, *this, alta);
    EnlazarAparte(sql, alta);
    return ExecSQL(sql);
  }

 private:
  T& Yo() { return static_cast<T&>(*this); }
  const T& Yo() const { return static_cast<const T&>(*this); }

  Codigo T::*const codigo_;
  std::string T::*const nombre_;
};
