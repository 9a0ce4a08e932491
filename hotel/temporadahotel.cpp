/*
 * Keeps hotel seasons in the database: a header row in TEMPORADA_HOTEL, mapped by the column
 * table, and the season's days in TEMPORADA_DIA. In memory the days are date texts in Dias, turned
 * back into dates for look-ups and inserts. Reading takes the header first, because its code
 * selects the days; saving writes the header and then replaces the days. The season list loads
 * both parts and searches them without further statements.
 */
#include "hotel/temporadahotel.h"

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

TTemporadaHotel::TTemporadaHotel()
    : TMaestroCodigo(&TTemporadaHotel::TEMPORADA_, &TTemporadaHotel::TEMPORADA,
                     {"TEMPORADA_HOTEL", "TEMPORADA_", "Temporada Hotel", "TEMPHT"}) {}

TTemporadaHotel::~TTemporadaHotel() { Dias.Clear(); }

namespace {

using namespace columnas;

// The TEMPORADA_HOTEL row, in the order of the insert's column list.
const TColumnas<TTemporadaHotel> kColumnas{
    {"TEMPORADA_", &TTemporadaHotel::TEMPORADA_, kFila | kClave | kRequerida},
    {"TEMPORADA", &TTemporadaHotel::TEMPORADA, kFila},
    {"COLOR_FONDO_TEMPORADA", &TTemporadaHotel::COLOR_FONDO_TEMPORADA, kFila},
    {"COLOR_LETRA_TEMPORADA", &TTemporadaHotel::COLOR_LETRA_TEMPORADA, kFila, double(0xFFFFFF)},
    {"OBS_TEMPORADA", &TTemporadaHotel::OBS_TEMPORADA, kFila},
};

}  // namespace

const TColumnasBase* TTemporadaHotel::TablaColumnas() const { return &kColumnas; }

// Dias is not in the column table, so it is emptied here separately.
void TTemporadaHotel::Limpiar() {
  TObjetoGestion::Limpiar();
  Dias.Clear();
}

void TTemporadaHotel::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TTemporadaHotel::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] { TObjetoGestion::CargarDeDataSet(ds); });
}

int TTemporadaHotel::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TTemporadaHotel::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

// The stored days end up exactly as held: with 1, 2 and 3 May stored and 2 and 4 May in Dias, only
// 2 and 4 May remain. Load Dias before saving, since an empty list deletes every stored day.
// Returns the header's count only.
int TTemporadaHotel::Guardar(TIBSQL& sql, bool alta) {
  const int filas = GrabarColumnas(sql, alta);
  EliminarDias(sql);
  InsertarDias(sql);
  MarcarGuardado();
  return filas;
}

int TTemporadaHotel::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TEMPORADA_HOTEL WHERE TEMPORADA_=:TEMPORADA_"}, {{"TEMPORADA_", TEMPORADA_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
    // Reuses the same query, which discards the header result, so the row count and columns must
    // be taken before this call.
    CargarDias(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// Exact comparison: a `dia` carrying a time of day does not match a date-only text.
int TTemporadaHotel::BuscarDia(TDateTime dia) const {
  for (int i = 0; i < Dias.Count(); ++i)
    if (StrToDate(Dias[i]).Val == dia.Val) return i;
  return -1;
}

int TTemporadaHotel::CargarDias(TIBQuery& query) {
  Dias.Clear();
  OpenSQL(query, {"SELECT * FROM TEMPORADA_DIA WHERE TEMPORADA_=:TEMPORADA_ ORDER BY DIA_ ASC;"},
          {{"TEMPORADA_", TEMPORADA_}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next()) Dias.Add(DateToStr(query.FieldByName("DIA_").AsDateTime()));
  query.Close();
  return filas;
}

void TTemporadaHotel::EliminarDias(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM TEMPORADA_DIA WHERE TEMPORADA_=:TEMPORADA_"}, {{"TEMPORADA_", TEMPORADA_}});
}

// Duplicates are not filtered: a day held twice is sent twice.
int TTemporadaHotel::InsertarDias(TIBSQL& sql) {
  int filas = 0;
  for (int i = 0; i < Dias.Count(); ++i) {
    filas += ExecSQL(sql, {"INSERT INTO TEMPORADA_DIA (DIA_, TEMPORADA_) ", "VALUES (:DIA_, :TEMPORADA_) "},
                     {{"DIA_", SqlDate{StrToDate(Dias[i])}}, {"TEMPORADA_", TEMPORADA_}});
  }
  return filas;
}

// ---- list of seasons ----

int TConjuntoTemporadas::Cargar(TIBQuery& query) {
  Limpiar();
  // The days of each season are read on a second query while the first one
  // walks the seasons.
  TIBQuery dias(query.Database(), query.Transaction());
  return CargarLista(query, Elementos, {"SELECT * FROM TEMPORADA_HOTEL ORDER BY TEMPORADA_ ASC"}, {},
                     {.despues = [&dias](TTemporadaHotel& t) { t.CargarDias(dias); }});
}

// Looks only at days in memory, so a season whose Dias is empty cannot match.
int TConjuntoTemporadas::BuscarTemporadaDia(TDateTime dia) const {
  return Posicion([dia](const TTemporadaHotel& t) { return t.BuscarDia(dia) >= 0; });
}
