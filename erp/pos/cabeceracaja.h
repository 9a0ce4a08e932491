#pragma once
// The header columns that a sales document of a till (a ticket and its
// parked and reserved copies, a point-of-sale invoice) fills from what it
// embeds: its shift, the shift's till (code, series, warehouse), its seller,
// its customer and its table position. Free functions over the document's
// public members; they keep nothing.
// Threads: the document's and the dataset's or statement's (one at a time).
#include <initializer_list>
#include <string>

class SqlParam;
class TDataSet;
class TDocumentoCaja;
class TIBCustomSQL;

namespace cabeceracaja {

// Reads TURNO, VENDEDOR_, NOMVENDEDOR, CAJA_, ALMACEN_, SERIE_ (with
// `conSerie`), FECHA_APERTURA, CLIENTE_ (the code: the customer is not read)
// and LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES. A row without one of them
// raises.
void Leer(TDocumentoCaja& doc, TDataSet& ds, bool conSerie = true);

// Binds those columns (the table position NULL without a code, `vendedor`
// as VENDEDOR_), NOMCLI (the customer's name), OTRASFP (the payment split's
// total) and the loyalty card and points (both NULL without a card), each
// only when the statement set on `s` names it.
void Enlazar(TDocumentoCaja& doc, TIBCustomSQL& s, const std::string& vendedor);

// Sets each value whose parameter the statement set on `s` names and leaves
// out the others (one set of values serving several statements).
void EnlazarPresentes(TIBCustomSQL& s, std::initializer_list<SqlParam> valores);

}  // namespace cabeceracaja
