/*
 * Stores warehouse documents for sales and purchases alike: the functions work on either side,
 * taking table names, key columns and series counters from a TLadoAlmacen. Saving changed lines
 * deletes the rows of dropped positions, moves the kept rows to their new positions and then
 * writes each line, in that order. Renumbering walks the side's table list, and loading pairs line
 * rows with article rows read once. Stock moves line by line through the article, its pack and its
 * variant. The helper queries join the caller's transaction, so they see what it has just written.
 */
#include "erp/documents/documentoalmacen.h"

#include <algorithm>
#include <climits>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/pack.h"
#include "erp/articles/stock.h"
#include "erp/documents/documento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/masters/formapago.h"
#include "foundation/codigolibre.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace {

// The rows renumbering moves with an outgoing document, the header last.
constexpr TTablaDocumento kNumeradasSalida[] = {
    {"LINEASALIDA", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"REFERENCIASSALIDA", "TIPO_", "SERIE_", "NUMERO_", "ES"},
    {"REFERENCIASSALIDA", "TIPO_REF", "SERIE_REF", "NUMERO_REF", "ES_REF"},
    {"REFERENCIASENTRADA", "TIPO_", "SERIE_", "NUMERO_", "ES"},
    {"REFERENCIASENTRADA", "TIPO_REF", "SERIE_REF", "NUMERO_REF", "ES_REF"},
    {"VAL_PROP_LIN_SAL", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"FACE_AMP_LIN_FAC", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"INTST_DECLARACION", "TIPO_", "SERIE_", "NUMERO_", "ES"},
    {"FICHERO_SALIDAALMACEN", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"REFERENCIASVTO", "TIPODOC_", "SERIE_", "NUMERODOC_", "ES"},
    {"REFERENCIASVTO", "TIPO_REF", "SERIE_REF", "NUMDOC_REF", "ES"},
    {"VTOANTICOBRO", "TIPO_", "SERIE_", "NUMEROSALIDA_", nullptr},
    {"SALIDAALMACEN", "TIPO_", "SERIE_", "NUMEROSALIDA_", nullptr},
};

// The same for an incoming document.
constexpr TTablaDocumento kNumeradasEntrada[] = {
    {"LINEAENTRADA", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"VAL_PROP_LIN_ENT", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"REFERENCIASENTRADA", "TIPO_", "SERIE_", "NUMERO_", "ES"},
    {"REFERENCIASENTRADA", "TIPO_REF", "SERIE_REF", "NUMERO_REF", "ES_REF"},
    {"REFERENCIASSALIDA", "TIPO_REF", "SERIE_REF", "NUMERO_REF", "ES_REF"},
    {"INTST_DECLARACION", "TIPO_", "SERIE_", "NUMERO_", "ES"},
    {"FICHERO_ENTRADAALMACEN", "TIPO_", "SERIE_", "NUMERO_", nullptr},
    {"VTOANTIPAGO", "TIPO_", "SERIE_", "NUMEROENTRADA_", nullptr},
    {"REFERENCIASVTO", "TIPODOC_", "SERIE_", "NUMERODOC_", "ES"},
    {"REFERENCIASVTO", "TIPO_REF", "SERIE_REF", "NUMDOC_REF", "ES"},
    {"ENTRADAALMACEN", "TIPO_", "SERIE_", "NUMEROENTRADA_", nullptr},
};

}  // namespace

// The values are positional: a field inserted in TLadoAlmacen must be inserted at the same place
// here and in kLadoEntrada, or the later values shift by one.
const TLadoAlmacen kLadoSalida{
    "SALIDAALMACEN",
    "LINEASALIDA",
    "VAL_PROP_LIN_SAL",
    "REFERENCIASSALIDA",
    "S",
    "SELECT numerosalida_ FROM salidaalmacen WHERE tipo_=:tipo_ AND serie_=:serie_ AND numerosalida_ >= :ini "
    "ORDER BY numerosalida_ ASC;",
    true,
    true,
    TSerie::SigPresupuestoVenta,
    TSerie::SigPedidoVenta,
    TSerie::SigAlbaranVenta,
    TSerie::IniAlbaranVenta,
    "NUMEROSALIDA_",
    &TSerie::ActualizarSiguientePedidoVenta,
    &TSerie::ActualizarSiguienteAlbaranVenta,
    kNumeradasSalida,
    "Albar\xC3\xA1n de Venta",
    true};

// Its flags are all false, unlike those of the sales side: FACE_AMP_LIN_FAC is never touched for a
// purchase, and updating a document left without lines keeps its Intrastat rows.
const TLadoAlmacen kLadoEntrada{
    "ENTRADAALMACEN",
    "LINEAENTRADA",
    "VAL_PROP_LIN_ENT",
    "REFERENCIASENTRADA",
    "E",
    "SELECT numeroentrada_ FROM entradaalmacen WHERE tipo_=:tipo_ and serie_=:serie_ AND numeroentrada_ >= :ini "
    "ORDER BY numeroentrada_ ASC;",
    false,
    false,
    TSerie::SigPresupuestoCompra,
    TSerie::SigPedidoCompra,
    TSerie::SigAlbaranCompra,
    TSerie::IniAlbaranCompra,
    "NUMEROENTRADA_",
    &TSerie::ActualizarSiguientePedidoCompra,
    &TSerie::ActualizarSiguienteAlbaranCompra,
    kNumeradasEntrada,
    "Albar\xC3\xA1n de Compra",
    false};

namespace {

// Where the search for a free number begins. Types 20, 21 and 22 use the same counter on both
// sides, and a type not listed begins at 1. A delivery note takes the larger of two counters: 5
// and 1000 give 1000, 1200 and 1000 give 1200.
int32_t InicioNumeracion(const TLadoAlmacen& lado, int32_t tipo, const TSerie& serie) {
  auto contador = [&](int c) { return serie.GetContador(TSerie::Contador(c)); };
  switch (tipo) {
    case 8: return contador(lado.presupuesto);
    case 9: return contador(lado.pedido);
    case 10: return std::max(contador(lado.albaran), contador(lado.iniAlbaran));
    case 20: return contador(TSerie::SigParteTransferencia);
    case 21: return contador(TSerie::SigParteInventario);
    case 22: return contador(TSerie::SigParteFabricacion);
    default: return 1;
  }
}

}  // namespace

// The query lists the stored numbers from the start upwards, so gaps below the series counter are
// not looked at. The series is const here: its counter moves only when NumeroDeSerie stores it.
int32_t SiguienteNumeroAlmacen(TIBQuery& query, const TLadoAlmacen& lado, int32_t tipo, const TSerie& serie) {
  const int32_t inicio = InicioNumeracion(lado, tipo, serie);
  return PrimerCodigoLibre(query, {lado.siguienteLibre},
                           {{"tipo_", tipo}, {"serie_", serie.GetSerie()}, {"ini", inicio}}, INT_MAX, inicio);
}

// Rows that hang on the lines go first and the lines last, so the result counts deleted lines
// only. References are not touched; EliminarReferenciasAlmacen removes them.
int EliminarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave) {
  const SqlParams params{{"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}};
  ExecSQL(sql,
          {std::string("DELETE FROM INTST_DECLARACION WHERE ES = '") + lado.es +
           "' AND NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
          params);
  ExecSQL(sql,
          {std::string("DELETE FROM ") + lado.valoresProp +
           " WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
          params);
  if (lado.datosFACe)
    ExecSQL(sql, {"DELETE FROM FACE_AMP_LIN_FAC WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
            params);
  return ExecSQL(
      sql,
      {std::string("DELETE FROM ") + lado.lineas + " WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
      params);
}

namespace {

// A table whose rows hang on one line of a document: the columns that name
// the document and the line, and a fixed condition of the side.
struct Dependiente {
  std::string tabla;
  const char* tipo;
  const char* serie;
  const char* numero;
  const char* linea;
  // When not empty it must begin with " AND ", since Donde places it straight after the number's
  // comparison.
  std::string condicion;
};

// Every row keyed by a line of the side: the line itself, its Intrastat row
// (when `conIntrastat`), variant values, e-invoice row and references, those
// the line holds and those other lines hold of it.
std::vector<Dependiente> Dependientes(const TLadoAlmacen& lado, bool conIntrastat) {
  const std::string es = lado.es;
  std::vector<Dependiente> d;
  // The order of this list is the order in which each delete range and each move is run.
  d.push_back({lado.lineas, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  if (conIntrastat) d.push_back({"INTST_DECLARACION", "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", " AND ES='" + es + "'"});
  d.push_back({lado.valoresProp, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  if (lado.datosFACe) d.push_back({"FACE_AMP_LIN_FAC", "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  d.push_back({lado.referencias, "TIPO_", "SERIE_", "NUMERO_", "NUM_LIN", ""});
  // A line can be referenced from either side, so both tables are searched, and ES_REF tells a
  // sale from a purchase with the same type, series and number.
  for (const char* tabla : {kLadoSalida.referencias, kLadoEntrada.referencias})
    d.push_back({tabla, "TIPO_REF", "SERIE_REF", "NUMERO_REF", "NUM_LIN_REF", " AND ES_REF='" + es + "'"});
  return d;
}

// " WHERE <type>=:TIPO_ AND ... AND <line> " for the table's columns.
std::string Donde(const Dependiente& d) {
  return std::string(" WHERE ") + d.tipo + "=:TIPO_ AND " + d.serie + "=:SERIE_ AND " + d.numero + "=:NUMERO_" +
         d.condicion + " AND " + d.linea;
}

// Deletes the rows of the lines numbered desde..hasta.
void Borrar(TIBSQL& sql, const Dependiente& d, const TClaveDocumento& k, int64_t desde, int64_t hasta) {
  // An empty range is normal: between the kept positions 3 and 4 the caller asks for 4..3.
  if (desde > hasta) return;
  ExecSQL(sql, {"DELETE FROM " + d.tabla + Donde(d) + " BETWEEN :DESDE AND :HASTA"},
          {{"TIPO_", k.tipo},
           {"SERIE_", k.serie},
           {"NUMERO_", k.numero},
           {"DESDE", int32_t(std::max<int64_t>(desde, INT_MIN))},
           {"HASTA", int32_t(std::min<int64_t>(hasta, INT_MAX))}});
}

// Moves the rows of line `de` to line `a`.
void Mover(TIBSQL& sql, const Dependiente& d, const TClaveDocumento& k, int32_t de, int32_t a) {
  ExecSQL(sql, {"UPDATE " + d.tabla + " SET " + d.linea + "=:NUEVA" + Donde(d) + "=:VIEJA"},
          {{"NUEVA", a}, {"TIPO_", k.tipo}, {"SERIE_", k.serie}, {"NUMERO_", k.numero}, {"VIEJA", de}});
}

// Each stored line's rows to its new position. In ascending order when no
// line moves up and the stored positions keep their order (every target is
// free by then); otherwise through positions below -1 first.
void Renumerar(TIBSQL& sql, const std::vector<Dependiente>& deps, const TClaveDocumento& k,
               const std::vector<int32_t>& viejas) {
  // Stored positions {0,2,5} are in order: 2 moves to 1 and then 5 to 2, each target already free.
  // {1,0} is not: moving 1 to 0 would land on rows still in use.
  bool enOrden = true;
  int32_t anterior = -1;
  for (int32_t i = 0; i < int32_t(viejas.size()); ++i) {
    // A line not stored yet has no rows to move but still takes a place: in {0,-1,1} the last line
    // must go from 1 up to 2, which breaks the order.
    if (viejas[i] < 0) continue;
    if (viejas[i] < i || viejas[i] <= anterior) enOrden = false;
    anterior = viejas[i];
  }
  auto moverTodas = [&](auto de, auto a) {
    // A line already in its place is skipped in both passes; the targets are the list indexes, so
    // no other line is sent there.
    for (int32_t i = 0; i < int32_t(viejas.size()); ++i)
      if (viejas[i] >= 0 && viejas[i] != i)
        for (const Dependiente& d : deps) Mover(sql, d, k, de(i), a(i));
  };
  auto vieja = [&](int32_t i) { return viejas[i]; };
  auto nueva = [](int32_t i) { return i; };
  // The index keeps these positions distinct: {1,0} goes to -2 and -3, then to 0 and 1. They start
  // below -1 because the deletes in ActualizarLineasAlmacen spare position -1 when a line carries
  // it as its NUM_LIN_ART.
  auto aparte = [](int32_t i) { return -2 - i; };
  if (enOrden) {
    moverTodas(vieja, nueva);
  } else {
    moverTodas(vieja, aparte);
    moverTodas(aparte, nueva);
  }
}

// Each line's position, warehouse and row: a line stored before (its stored
// position in `viejas`, none for a new document) rewrites its row, which is
// inserted when there is none; any other line inserts it.
void NumerarLineas(TIBSQL& sql, TLineasAlmacen& lineas, const TAlmacen& almacen, const std::vector<int32_t>& viejas) {
  for (int32_t i = 0; i < int32_t(lineas.size()); ++i) {
    TLineaAlmacen& l = *lineas[size_t(i)];
    // Position and warehouse are set before the row is written. Renumerar has already brought a
    // stored line's rows to this same position.
    l.SetNumLin(i);
    l.GetAlmacen().Copiar(almacen);
    // An insert passes an empty `viejas`, so the size test makes each of its lines count as new.
    const bool guardada = size_t(i) < viejas.size() && viejas[size_t(i)] >= 0;
    // The update can find no row when two lines carry the same stored position: one of them took
    // the rows in Renumerar and the other is inserted here.
    if (!guardada || l.ActualizarLinea(sql) == 0) l.InsertarLinea(sql);
  }
}

// Sums up the lines as 0 none, 1 all, 2 partly: {1,1} gives 1, {1,0} gives 2, and a single line in
// state 2 also gives 2. An empty list gives 0.
int EstadoDe(const TLineasAlmacen& lineas, int32_t TLineaAlmacen::*estado) {
  bool ninguna = true, todas = true;
  for (const auto& l : lineas) {
    if ((*l).*estado != 0) ninguna = false;
    if ((*l).*estado != 1) todas = false;
  }
  return ninguna ? 0 : todas ? 1 : 2;
}

}  // namespace

// Ignores any NUM_LIN_ART the lines bring, for example from the document they were copied from.
// The result is the number of lines, not of rows written.
int InsertarLineasAlmacen(TIBSQL& sql, TLineasAlmacen& lineas, const TAlmacen& almacen) {
  NumerarLineas(sql, lineas, almacen, {});
  return int(lineas.size());
}

// NUM_LIN_ART must still hold the position each line was loaded from, because it decides which
// stored rows survive: rows at a position no line claims are deleted. The result counts lines, not
// rows.
int ActualizarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave, TLineasAlmacen& lineas,
                            const TAlmacen& almacen) {
  std::vector<int32_t> viejas;
  // Read before NumerarLineas gives the lines their new positions; afterwards the old ones could
  // not be matched to the stored rows.
  for (const auto& l : lineas) viejas.push_back(l->NUM_LIN_ART);
  std::vector<int32_t> actuales = viejas;
  // Sorted and without duplicates, so that the loop below can walk the gaps between kept positions
  // from low to high.
  std::sort(actuales.begin(), actuales.end());
  actuales.erase(std::unique(actuales.begin(), actuales.end()), actuales.end());

  // With no lines left, the Intrastat rows are cleared only on the side whose intrastatSinLineas
  // is set.
  const std::vector<Dependiente> deps = Dependientes(lado, !lineas.empty() || lado.intrastatSinLineas);
  for (const Dependiente& d : deps) {
    // Kept positions {0,2,5} delete everything below 0, then 1, then 3..4, then everything above
    // 5; with no lines the whole range goes. The bounds are 64-bit so that a step past either end
    // of int32_t gives an empty range instead of overflowing.
    int64_t desde = INT_MIN;
    for (int32_t p : actuales) {
      Borrar(sql, d, clave, desde, int64_t(p) - 1);
      desde = int64_t(p) + 1;
    }
    Borrar(sql, d, clave, desde, INT_MAX);
  }
  Renumerar(sql, deps, clave, viejas);
  NumerarLineas(sql, lineas, almacen, viejas);
  return int(lineas.size());
}

void CopiarLineas(const TLineasAlmacen& origen, TLineasAlmacen& destino,
                  const std::function<void(TLineaAlmacen&)>& enlazar) {
  // `origen` and `destino` must be different lists, since this would empty the source too.
  // Pointers to the old destination lines end here.
  destino.clear();
  for (const auto& l : origen) {
    auto copia = std::make_unique<TLineaAlmacen>();
    copia->Copiar(*l);
    // Runs after the copy, so whatever the callback sets on the new line is not overwritten by the
    // source's values.
    enlazar(*copia);
    destino.push_back(std::move(copia));
  }
}

// For a quantity of 10, 10 done gives 1, 4 gives 2 and 0 gives 0. The full case is tested first,
// so a quantity of 0 with nothing done gives 1.
int32_t EstadoDeCantidad(double hecha, double cantidad) { return hecha >= cantidad ? 1 : hecha > 0 ? 2 : 0; }

int EstadoServido(const TLineasAlmacen& lineas) { return EstadoDe(lineas, &TLineaAlmacen::SERVIDO); }
int EstadoPedido(const TLineasAlmacen& lineas) { return EstadoDe(lineas, &TLineaAlmacen::PEDIDO); }

// Works on a different scale from EstadoDe: {2,2} gives 2, {2,1} gives 1 and {2,0} gives 0. An
// empty list gives 2, not 0.
int EstadoCompra(const TLineasAlmacen& lineas) {
  bool todas = true, alguna = false;
  for (const auto& l : lineas) {
    if (l->COMPRADO != 2) todas = false;
    if (l->COMPRADO == 1) alguna = true;
  }
  return todas ? 2 : alguna ? 1 : 0;
}

// ---------------------------------------------------------------- header rows

namespace {

// " WHERE <number>=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_" on the header.
std::string DondeCabecera(const TLadoAlmacen& lado) {
  return std::string(" WHERE ") + lado.numero + "=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_";
}

const char* Letra(bool v) { return v ? "S" : "N"; }

}  // namespace

// A failure before anything is written is reported and becomes 0; one after that is reported and
// raised again, so the caller can roll back. A caller that has already written in this transaction
// passes `escrito` as true, and then even a failed check is raised.
int GrabarDocumentoAlmacen(const std::function<void()>& comprobar, const std::function<int()>& escribir,
                           const std::function<void(const std::string&)>& fallo, bool escrito) {
  try {
    comprobar();
    // Set before the write and not after it, because `escribir` can fail with part of its rows
    // already stored.
    escrito = true;
    return escribir();
  } catch (const Exception& e) {
    fallo(e.Message());
    if (escrito) throw;
    return 0;
  }
}

// The key is compared in full, so the answer is one row or none; the query is closed again for the
// caller's next use.
bool ExisteDocumentoAlmacen(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave) {
  OpenSQL(query, {std::string("SELECT ") + lado.numero + " FROM " + lado.cabecera + DondeCabecera(lado)},
          {{"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}});
  const bool existe = query.RecordCount() == 1;
  query.Close();
  return existe;
}

// A null `sincronizado` leaves that column as it is. The result is 0 when the header is not
// stored.
int GuardarStockAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave, bool stock,
                        const bool* sincronizado) {
  const std::string texto = std::string("UPDATE ") + lado.cabecera + " SET STOCK = :STOCK" +
                            (sincronizado ? ", SINCRONIZADO = :SINCRONIZADO" : "") + DondeCabecera(lado);
  SetSQL(sql, {texto});
  BindParams(sql, {{"STOCK", Letra(stock)}, {"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}});
  // Bound apart because the parameter is in the text only when a value was given.
  if (sincronizado) BindParams(sql, {{"SINCRONIZADO", Letra(*sincronizado)}});
  return ExecSQL(sql);
}

// The second half of the condition removes rows that other documents hold of this one, so that
// nothing in this table still points at it.
int EliminarReferenciasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave) {
  return ExecSQL(
      sql,
      {std::string("DELETE FROM ") + lado.referencias, "WHERE (TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_) ",
       "OR (TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_)"},
      {{"TIPO_", clave.tipo}, {"SERIE_", clave.serie}, {"NUMERO_", clave.numero}});
}

// Series and number change while the type stays, so the same type finds the rows before and after.
// `nueva` carries the new key and the two integers the old one.
int RenumerarAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& nueva, int32_t serieAnterior,
                     int32_t numeroAnterior, const std::string& aviso) {
  const SqlParams valores = {{"NEW_SERIE", nueva.serie},
                             {"NEW_NUMERO", nueva.numero},
                             {"OLD_SERIE", serieAnterior},
                             {"OLD_NUMERO", numeroAnterior},
                             {"TIPO_", nueva.tipo}};
  int filas = 0;
  try {
    // The reference tables appear twice in the list, once by the document that holds the reference
    // and once by the one referred to; both ends must follow the new number.
    for (const TTablaDocumento& t : lado.numeradas) {
      std::string texto = std::string("UPDATE ") + t.tabla + " SET " + t.serie + "=:NEW_SERIE, " + t.numero +
                          "=:NEW_NUMERO WHERE " + t.numero + "=:OLD_NUMERO AND " + t.serie + "=:OLD_SERIE AND " +
                          t.tipo + "=:TIPO_";
      // Tables shared by sales and purchases need the side as well, or a purchase with the same
      // type, series and number would be renumbered along with the sale.
      if (t.lado) texto += std::string(" AND ") + t.lado + "='" + lado.es + "'";
      // Overwritten on each pass: the header is last in both lists, so the result is the number of
      // header rows moved, 0 when there was none.
      filas = ExecSQL(sql, {texto}, valores);
    }
  } catch (const Exception& e) {
    ShowMessage(aviso + e.Message());
    // Some tables may already carry the new number, so the error goes on to the caller, who must
    // undo them.
    throw;
  }
  return filas;
}

// The result is the row count of the last order only, and 0 for an empty list. Each order object
// is reloaded, so unsaved changes in it should not be expected to last.
int GuardarServidoPedidos(TIBSQL& sql, const TLadoAlmacen& lado, const std::vector<TDocumento*>& pedidos,
                          const std::string& aviso) {
  int filas = 0;
  try {
    // Shares the statement's transaction, so the orders are loaded with the changes made in it so
    // far.
    TIBQuery consulta(sql.Database(), sql.Transaction());
    for (TDocumento* pedido : pedidos) {
      // Loading its lines gives the order its served state.
      pedido->Cargar(consulta);
      filas = ExecSQL(sql, {std::string("UPDATE ") + lado.cabecera + " SET SERVIDO =:SERVIDO" + DondeCabecera(lado)},
                      {{"SERVIDO", pedido->GetServido()},
                       {"NUMERO_", pedido->GetNumero()},
                       {"SERIE_", pedido->GetSerie()->GetSerie()},
                       {"TIPO_", int32_t(9)}});
    }
  } catch (const Exception& e) {
    // An order's state may already be stored: the caller rolls back.
    ShowMessage(aviso + e.Message());
    throw;
  }
  return filas;
}

// The result counts the distinct references of every type, while `tomar` gets only those of type
// `tipo`. The query stays open on the rows during the loop, so `tomar` must not run anything on
// it.
int LeerReferenciados(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave, int32_t tipo,
                      const std::function<void(int32_t serie, int32_t numero)>& tomar) {
  OpenSQL(query,
          {"SELECT DISTINCT TIPO_REF, SERIE_REF, NUMERO_REF ", std::string("FROM ") + lado.referencias,
           "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_"},
          {{"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next())
    if (query.FieldByName("TIPO_REF").AsInteger() == tipo)
      tomar(query.FieldByName("SERIE_REF").AsInteger(), query.FieldByName("NUMERO_REF").AsInteger());
  query.Close();
  return filas;
}

// Stores the series counter for an order (9) or a delivery note (10) and returns the number taken.
// Other types write nothing and keep `numero`.
int32_t NumeroDeSerie(TIBSQL& sql, const TLadoAlmacen& lado, int32_t tipo, TSerie& serie, int32_t siguiente,
                      int32_t numero) {
  if (tipo == 9) {
    (serie.*lado.guardarPedido)(sql, siguiente);
    // The counter holds the next number, so the one in use is one less: 58 gives 57. It is read
    // back from the series rather than taken from `siguiente`, so it follows whatever the store
    // left there.
    return serie.GetContador(TSerie::Contador(lado.pedido)) - 1;
  }
  if (tipo == 10) {
    (serie.*lado.guardarAlbaran)(sql, siguiente);
    return serie.GetContador(TSerie::Contador(lado.albaran)) - 1;
  }
  return numero;
}

// ---------------------------------------------------------------- checks and messages

void ComprobarCabeceraAlmacen(TIBQuery& query, TSerie& serie, TFormaPago& formaPago, TAlmacen& almacen,
                              const std::function<void()>& tercero) {
  // The order of the checks decides which message appears when several things are missing, since
  // the first failure ends them.
  if (serie.Consultar(query) == 0) throw Exception("\xC2\xA1La serie indicada no existe!");
  // Code 0 stands for no payment method and is accepted without a look-up.
  if (formaPago.GetFormaPago() != 0 && !formaPago.Existe(query))
    throw Exception("\xC2\xA1La forma de pago indicada no existe!");
  // The callback returns nothing, so it has to throw to reject the third party.
  tercero();
  if (almacen.Consultar(query) == 0)
    throw Exception("\xC2\xA1"
                    "El almac\xC3\xA9n indicado no existe!");
}

// Tells whether the advance pays the whole document. With a total of 100, an advance of 50 gives
// false, 100 gives true and 120 throws. Rounding first lets 100.004 count as equal to 100 instead
// of exceeding it. Without an advance the answer is false.
bool AnticipoCubreTotal(double anticipo, double total) {
  const double a = Round2(anticipo);
  const double t = Round2(total);
  // MostrarFalloAlmacen recognises this message by the lower-case word "anticipo"; a rewording
  // must keep it.
  if (a > 0 && a > t) throw Exception("El anticipo no puede superar el total del documento");
  return a > 0 && t > 0 && a >= t;
}

// For a delivery note, a message about the advance is shown as plain information without the
// prefix; other failures get the prefix.
void MostrarFalloAlmacen(int32_t tipo, const std::string& prefijo, const std::string& mensaje) {
  // The service has no application title: its notices carry none.
  if (tipo == 10 && mensaje.find("anticipo") != std::string::npos)
    MessageBox(mensaje, std::string(), MsgKind::Information, mbOK);
  else ShowMessage(prefijo + mensaje);
}

// ---------------------------------------------------------------- lines

void DescuentosEnCascada(TLineaAlmacen& l) {
  // Each discount applies to what the earlier ones left, so the order matters. A gross of 100 with
  // 10, 10, 5 and 0 percent gives 10, 9, 4.05 and 0, that is 23.05 and not 25.
  const double bruto = l.PRECIO * l.CANTIDAD;
  l.IMPDTO = bruto * l.DTO / 100;
  l.IMPDTO2 = (bruto - l.IMPDTO) * l.DTO2 / 100;
  l.IMPDTO3 = (bruto - l.IMPDTO - l.IMPDTO2) * l.DTO3 / 100;
  l.IMPDTO4 = (bruto - l.IMPDTO - l.IMPDTO2 - l.IMPDTO3) * l.DTO4 / 100;
}

// Recomputes the line's amounts for a new quantity. `descuentos` runs once CANTIDAD is set and
// must fill the four discount amounts, which are added up next. Following the gross of 100 with
// 23.05 off, BASE is 76.95 and 21 percent VAT is 16.1595; nothing is rounded here.
void TomarCantidad(TLineaAlmacen& l, double cantidad, const std::function<void(TLineaAlmacen&)>& descuentos) {
  const double anterior = l.CANTIDAD;
  l.CANTIDAD = cantidad;
  descuentos(l);
  l.CUANTIADTO = l.IMPDTO + l.IMPDTO2 + l.IMPDTO3 + l.IMPDTO4;
  l.BASE = l.PRECIO * cantidad - l.CUANTIADTO;
  l.IMPORTETOTAL = l.BASE;
  l.CUANTIAIVA = l.BASE * l.IVA / 100;
  l.RECARGO = l.BASE * l.PorRecargo / 100;
  // From a quantity of 0 there is no ratio to scale by, so the four amounts below stay as they
  // were.
  if (anterior == 0) return;
  // These are kept as amounts for the whole line and follow the quantity in proportion: going from
  // 4 to 6 turns 2.00 into 3.00.
  for (double* porUnidad : {&l.IMPRETENCION, &l.IMPORTETASAS, &l.IMPIVA_TASAS, &l.IMPRECARGO_TASAS})
    *porUnidad = *porUnidad * cantidad / anterior;
}

// Writes each link in both directions and then drops it, so a second save does not write it again.
// The linked lines are not owned and must still exist.
void GuardarReferenciasVinculadas(TIBSQL& sql, TLineasAlmacen& lineas) {
  for (const auto& linea : lineas) {
    TLineaAlmacen* otra = linea->LineaVinculada;
    if (!otra) continue;
    linea->GuardarReferencia(sql, linea.get(), otra);
    linea->GuardarReferencia(sql, otra, linea.get());
    linea->LineaVinculada = nullptr;
    // If both lines are in the list, this stops the pair from being written twice. A link to some
    // third line is left alone, as its reference has yet to be written.
    if (otra->LineaVinculada == linea.get()) otra->LineaVinculada = nullptr;
  }
}

namespace {

// One line's row as the line loaders read it: the line's own row and its
// article's row, by name, the line's columns first. No name of the article's
// tables is also one of the line's joined columns that the line's own table
// lacks, so a name reads what it would in one row joining them all.
class TFilaLinea : public TDataSet {
 public:
  // Keeps references to both queries, which must stay open and outlive it.
  TFilaLinea(TIBQuery& linea, TIBQuery& articulos) : linea_(linea), articulos_(articulos) {}

  // Puts the article rows on the article of the current line's row.
  void SituarArticulo() {
    const std::string codigo = linea_.FieldByName("ARTICULO_").AsString();
    // Lines in a row with the same article skip the search.
    if (articulos_.FieldByName("ARTICULO_").AsString() != codigo) articulos_.Locate("ARTICULO_", {Variant(codigo)});
  }

  TField* FindField(const std::string& name) override {
    // The line's column wins when both rows have the name, as with ARTICULO_.
    if (TField* f = linea_.FindField(name)) return f;
    return articulos_.FindField(name);
  }
  TField& FieldByName(const std::string& name) override {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + name + "' not found");
  }
  int FieldCount() const override { return linea_.FieldCount() + articulos_.FieldCount(); }
  TField& Fields(int i) override {
    // Indexes run through the line's columns and on into the article's: with 30 line columns,
    // index 32 is the article's column 2.
    return i < linea_.FieldCount() ? linea_.Fields(i) : articulos_.Fields(i - linea_.FieldCount());
  }
  // Position and movement are those of the lines alone. After a move the article columns still
  // show the previous article until SituarArticulo is called.
  bool Eof() const override { return linea_.Eof(); }
  bool Bof() const override { return linea_.Bof(); }
  void First() override { linea_.First(); }
  void Next() override { linea_.Next(); }
  void Prior() override { linea_.Prior(); }
  void Last() override { linea_.Last(); }
  int RecordCount() const override { return linea_.RecordCount(); }
  int RecNo() const override { return linea_.RecNo(); }
  bool Active() const override { return linea_.Active(); }
  bool Locate(const std::string& keyFields, const std::vector<Variant>& values, bool caseInsensitive,
              bool partialKey) override {
    return linea_.Locate(keyFields, values, caseInsensitive, partialKey);
  }

 private:
  TIBQuery& linea_;
  TIBQuery& articulos_;
};

}  // namespace

// `lineas` must use the parameters NUMERO_, SERIE_ and TIPO_. `masArticulo` continues the
// article's select list, so when not empty it has to begin with a comma.
void LeerLineasConArticulo(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave,
                           std::initializer_list<std::string_view> lineas, std::string_view masArticulo,
                           const std::function<void(TDataSet& fila, TIBQuery& consulta)>& leer) {
  const SqlParams claveLineas = {{"NUMERO_", clave.numero}, {"SERIE_", clave.serie}, {"TIPO_", clave.tipo}};
  TIBQuery articulos(query.Database(), query.Transaction());
  // The articles of the whole document are read once, however many lines repeat them. The outer
  // joins keep an article that lacks a VAT rate or a magnitude.
  OpenSQL(articulos,
          {"SELECT A.*,I.*,IC.*,IVT.*,ICT.*,M.*", masArticulo, " FROM ARTICULO A",
           "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ", "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
           "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ",
           "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
           "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_",
           std::string("WHERE A.ARTICULO_ IN (SELECT L.ARTICULO_ FROM ") + lado.lineas + " L",
           "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_)"},
          claveLineas);
  OpenSQL(query, lineas, claveLineas);
  if (query.IsEmpty()) return;
  // A separate query for the look-ups of `leer`, because `query` is still open on the lines.
  TIBQuery consulta(query.Database(), query.Transaction());
  TFilaLinea fila(query, articulos);
  for (; !query.Eof(); query.Next()) {
    fila.SituarArticulo();
    leer(fila, consulta);
  }
}

void CargarPackLinea(TLineaAlmacen& linea, TIBQuery& consulta) {
  auto pack = std::make_unique<TPack>();
  pack->SetCodigo(linea.GetArticulo().GetCodigo());
  // An article that is not a pack leaves Kit and EsKit as they were; they are not reset.
  if (!pack->Existe(consulta)) return;
  pack->Consultar(consulta);
  linea.Kit = std::move(pack);
  linea.EsKit = true;
}

// Pointers to members, so that MoverStockLinea can pick the sales or the purchase factor without
// knowing the side.
const TFactoresStock kFactoresVenta{&TArticulo::factor, &TDesglose::Factor};
const TFactoresStock kFactoresCompra{&TArticulo::factorcompra, &TDesglose::FactorCompra};

namespace {

// The stock of the article the warehouse points at moves by `cantidad`; on
// apply, a row it lacks is made at 0 first.
void Descontar(TAlmacen& almacen, TIBSQL& sql, double cantidad, bool aplicar) {
  // Ends here when a row was moved, when reverting, or when the article keeps no stock. The caller
  // must have set almacen.Articulo, which is read here.
  if (almacen.DescontarStock(sql, cantidad) > 0 || !aplicar || !almacen.Articulo->GetAfectaStock()) return;
  almacen.SetStock(0);
  almacen.InsertarArtAlmacen(sql);
  // The first attempt found no row to move, so it is repeated on the one just made at 0.
  almacen.DescontarStock(sql, cantidad);
}

// The variant's own stock moves by `cantidad`: its row in the warehouse, or
// for a variant of variable values its article's. On apply, a variant not
// stored is stored and a row it lacks is made at 0.
void DescontarVariante(TDesglose& v, TAlmacen& almacen, TIBQuery& consulta, TIBSQL& sql, double cantidad,
                       bool aplicar) {
  // The variant is stored before its stock row is looked for or made.
  if (aplicar && !v.Existe(consulta)) v.Insertar(sql);
  // A negative result means the variant does not hold this warehouse's row in memory: it is loaded
  // if the database has it, or made when applying.
  if (v.SinValoresVariables() && v.BuscarStock(almacen) < 0) {
    if (v.ExisteEnAlmacen(consulta, almacen)) {
      v.CargarStock(consulta);
    } else if (aplicar) {
      TStock& fila = v.NuevoStock();
      fila.GetAlmacen().SetCodigo(almacen.GetCodigo());
      fila.Insertar(sql);
    }
  }
  // Past this point the move found no row while applying, so the article's row is made in the
  // warehouse and the move repeated.
  if (v.DescontarStock(sql, almacen, cantidad) || !aplicar) return;
  almacen.Articulo = v.Articulo;
  almacen.SetStock(0);
  almacen.InsertarArtAlmacen(sql);
  almacen.Articulo = nullptr;
  v.DescontarStock(sql, almacen, cantidad);
}

}  // namespace

// The sign of `cantidad` alone gives the direction. `aplicar` does not change it: it only decides
// whether missing rows are made, so a revert creates none.
void MoverStockLinea(TLineaAlmacen& linea, const TAlmacen& almacenDocumento, TIBQuery& consulta, TIBSQL& sql,
                     double cantidad, bool aplicar, const TFactoresStock& factores) {
  TArticulo& articulo = linea.GetArticulo();
  TAlmacen& almacen = linea.GetAlmacen();
  // A line without its own warehouse takes the document's, and keeps it afterwards.
  if (almacen.GetCodigo().empty()) almacen.Copiar(almacenDocumento);
  almacen.Articulo = &articulo;
  almacen.SetSincronizado(false);
  TDesglose* variante = articulo.GetDesgloses().GetSeleccionado();
  // Without a variant the article's factor counts: 3 units at factor 12 move 36. With one, the
  // variant's factor is used. A variant of variable values is skipped here, because
  // DescontarVariante moves the article's row for it and it would otherwise move twice.
  if (!variante) Descontar(almacen, sql, cantidad * (articulo.*factores.articulo), aplicar);
  else if (variante->SinValoresVariables()) Descontar(almacen, sql, cantidad * (variante->*factores.variante), aplicar);
  // The cast gives null both when the line has no kit and when its kit is of another kind.
  if (const auto* pack = dynamic_cast<const TPack*>(linea.Kit.get())) {
    for (int32_t i = 0; i < pack->GetNumComponentes(); ++i) {
      TArticulo& componente = pack->GetComponente(i);
      almacen.Articulo = &componente;
      // Components use their own `factor` on both sides, whatever `factores` says: 2 packs with a
      // component of factor 3 move 6 of it.
      Descontar(almacen, sql, componente.factor * cantidad, aplicar);
    }
  }
  // Cleared before the variant's turn, as it may still point at the pack's last component;
  // DescontarVariante sets the article it needs and clears it again.
  almacen.Articulo = nullptr;
  if (variante)
    DescontarVariante(*variante, almacen, consulta, sql, cantidad * (variante->*factores.variante), aplicar);
}
