/*
 * Names up to sixteen reservations in one SQL filter and leads each fetched row back to its
 * object. The constructor takes a slice of the list and maps it by type, series and number; Filtro
 * writes the text, Bind fills its places and ReservaDe looks rows up in the map. LineaDe depends
 * on an earlier IndexarLineas, called once the reservations hold their lines.
 */
#include "hotel/lotereservas.h"

#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The row's integer in that column; NULL reads as 0, which no key holds.
int32_t Entero(TDataSet& fila, const char* columna) {
  TField& f = fila.FieldByName(columna);
  return f.IsNull() ? 0 : f.AsInteger();
}

std::string Nombre(char parte, size_t i) { return std::string("LOTE_") + parte + std::to_string(i); }

}  // namespace

TLoteReservas::TLoteReservas(const std::vector<std::unique_ptr<TReservaHotel>>& reservas, size_t desde) {
  // With 20 reservations, desde 16 takes the last 4; a desde at or past the end leaves the batch
  // empty, and Bind then sends NULL in all the places.
  for (size_t i = desde; i < reservas.size() && i < desde + kReservas; ++i) {
    TReservaHotel* r = reservas[i].get();
    reservas_.push_back(r);
    porClave_[{r->GetTipo(), r->GetSerie()->GetSerie(), r->GetNumero()}] = r;
  }
}

std::string TLoteReservas::Filtro(const std::string& tipo, const std::string& serie, const std::string& numero) {
  std::string texto = "(";
  for (size_t i = 0; i < kReservas; ++i) {
    if (i > 0) texto += " OR ";
    texto += "(" + tipo + "=:" + Nombre('T', i) + " AND " + serie + "=:" + Nombre('S', i) + " AND " + numero +
             "=:" + Nombre('R', i) + ")";
  }
  return texto + ")";
}

std::string TLoteReservas::Filtro(const std::string& alias) {
  return Filtro(alias + ".TIPO_", alias + ".SERIE_", alias + ".RESERVAHOTEL_");
}

void TLoteReservas::Bind(TIBCustomSQL& s) const {
  for (size_t i = 0; i < kReservas; ++i) {
    const std::string t = Nombre('T', i), se = Nombre('S', i), n = Nombre('R', i);
    if (i < reservas_.size()) {
      const TReservaHotel& r = *reservas_[i];
      BindParams(s, {{t, r.GetTipo()}, {se, r.GetSerie()->GetSerie()}, {n, r.GetNumero()}});
    } else {
      // A statement reused after a fuller batch could still hold that batch's keys here, so the
      // spare places are overwritten.
      BindParams(s, {{t, SqlNull}, {se, SqlNull}, {n, SqlNull}});
    }
  }
}

std::vector<TReservaHotel*> TLoteReservas::ReservaDe(TDataSet& fila, const char* tipo, const char* serie,
                                                     const char* numero) const {
  const auto it = porClave_.find({Entero(fila, tipo), Entero(fila, serie), Entero(fila, numero)});
  if (it == porClave_.end()) return {};
  return {it->second};
}

void TLoteReservas::IndexarLineas() {
  // Starting from empty lets the index be taken again. It holds plain pointers, so it must be
  // retaken after a reservation's Detalles change.
  lineas_.clear();
  for (TReservaHotel* r : reservas_)
    for (const auto& l : r->Detalles)
      lineas_[{r->GetTipo(), r->GetSerie()->GetSerie(), r->GetNumero(), l->NUMERO_DETALLE_}] = l.get();
}

std::vector<TDetalleReservaHotel*> TLoteReservas::LineaDe(TDataSet& fila) const {
  const auto it = lineas_.find(
      {Entero(fila, "TIPO_"), Entero(fila, "SERIE_"), Entero(fila, "RESERVAHOTEL_"), Entero(fila, "NUMERO_DETALLE_")});
  if (it == lineas_.end()) return {};
  return {it->second};
}
