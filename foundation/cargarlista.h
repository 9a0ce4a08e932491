#pragma once
// How a business object loads a child list: one object a row of a query, read
// by its row reader and appended to the owner's list.
//
//   int TOfertaHotel::CargarRegimenes(TIBQuery& query) {
//     LimpiarRegimenes();
//     return CargarLista(query, Regimenes, {"SELECT * FROM OFERTAHOTEL_REGIMENES ...", "ORDER BY OH.REGIMEN_ ASC;"},
//                        {{"OFERTAHOTEL_", OFERTAHOTEL_}}, {.despues = [this](TRegimen& r) { r.Oferta = this; }});
//   }
//
// With SQL lines and binds the query is set, bound and opened as OpenSQL does
// (platform/db/statement.h); without them it is opened as the caller set and
// bound it (an open one stays as it is). Every row is walked from the first,
// in order, and the query is left closed, also when a reader or an option
// raises. The result is the number of rows, whether they went in or not. The
// list is not cleared first: the caller's Limpiar does that.
//
// Per row, in this order (each option is optional):
//   crear     makes the object (else std::make_unique<T>());
//   antes     prepares it for its reader (an owner it reads through, a key);
//   leer      reads the row (else T::CargarDeDataSet, whose void result
//             counts as read);
//   filaMala  gets a row the reader could not read (it returned 0 or false),
//             by its index from 0: it may raise, or say whether the object
//             still goes in. Without it the object goes in: the reader has
//             reported the failure as its design says (docs/ARCHITECTURE.md,
//             "Errors");
//   tomar     may leave the object out (it is not in the list yet);
//   despues   runs on the object once it is in the list (owner pointers, its
//             own lists read through another query).
//
// CargarListasDe fills the lists of several owners from one statement (the
// query as the caller set and bound it): `duenos` names the owners a row
// belongs to (none, one, or several when owners share what the row holds),
// and each of them gets its own object, read as above with the options
// `opciones` gives for that owner. Rows keep their order within each list.
//
// CodigoDeColumna<T>(query, "SUPLEMENTO_") is an `antes` that gives the object
// its text code from that column of the row, for readers that expect it set.
//
// Ownership and lifetime: the list owns what is appended; CargarLista keeps
// nothing, and the options are used during the call only.
// Threads: those of the query (one thread at a time).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/statement.h"

class TDataSet;
class TIBQuery;

// Written with designated initializers, in this order:
// {.antes = ..., .despues = ...}.
template <class T>
struct OpcionesLista {
  std::function<std::unique_ptr<T>()> crear = {};
  std::function<void(T&)> antes = {};
  std::function<int(T&, TDataSet&)> leer = {};
  std::function<bool(int fila)> filaMala = {};
  std::function<bool(const T&)> tomar = {};
  std::function<void(T&)> despues = {};
};

namespace cargar_lista {

// What CargarLista does with one row: the row and its index from 0.
using Paso = std::function<void(TDataSet& fila, int indice)>;

// Opens the query as it is set (no-op when open), runs `paso` on every row,
// closes it (also on the way out of an error) and returns the rows.
int Recorrer(TIBQuery& query, const Paso& paso);
// SetSQL and BindParams first.
int Recorrer(TIBQuery& query, SqlLines lines, SqlParams params, const Paso& paso);

// The row's text in that column (EDatabaseError when there is none).
std::string Texto(TIBQuery& query, const char* columna);

template <class T>
bool Leer(T& objeto, TDataSet& fila, const OpcionesLista<T>& o) {
  if (o.leer) return o.leer(objeto, fila) != 0;
  if constexpr (std::is_void_v<decltype(objeto.CargarDeDataSet(fila))>) {
    objeto.CargarDeDataSet(fila);
    return true;
  } else {
    return static_cast<bool>(objeto.CargarDeDataSet(fila));
  }
}

template <class T>
Paso PasoDe(std::vector<std::unique_ptr<T>>& lista, const OpcionesLista<T>& o) {
  return [&lista, &o](TDataSet& fila, int indice) {
    std::unique_ptr<T> objeto = o.crear ? o.crear() : std::make_unique<T>();
    if (o.antes) o.antes(*objeto);
    if (!Leer(*objeto, fila, o) && o.filaMala && !o.filaMala(indice)) return;
    if (o.tomar && !o.tomar(*objeto)) return;
    lista.push_back(std::move(objeto));
    if (o.despues) o.despues(*lista.back());
  };
}

}  // namespace cargar_lista

template <class T>
std::function<void(T&)> CodigoDeColumna(TIBQuery& query, const char* columna) {
  return [&query, columna](T& objeto) { objeto.SetCodigo(cargar_lista::Texto(query, columna)); };
}

template <class T>
int CargarLista(TIBQuery& query, std::vector<std::unique_ptr<T>>& lista, SqlLines lines, SqlParams params = {},
                const OpcionesLista<T>& opciones = {}) {
  return cargar_lista::Recorrer(query, lines, params, cargar_lista::PasoDe(lista, opciones));
}

template <class T>
int CargarLista(TIBQuery& query, std::vector<std::unique_ptr<T>>& lista, const OpcionesLista<T>& opciones = {}) {
  return cargar_lista::Recorrer(query, cargar_lista::PasoDe(lista, opciones));
}

template <class D, class T>
int CargarListasDe(TIBQuery& query, std::vector<std::unique_ptr<T>> D::*lista,
                   const std::function<std::vector<D*>(TDataSet&)>& duenos,
                   const std::function<OpcionesLista<T>(D&)>& opciones) {
  return cargar_lista::Recorrer(query, [&](TDataSet& fila, int indice) {
    for (D* dueno : duenos(fila)) {
      const OpcionesLista<T> o = opciones(*dueno);
      cargar_lista::PasoDe(dueno->*lista, o)(fila, indice);
    }
  });
}
