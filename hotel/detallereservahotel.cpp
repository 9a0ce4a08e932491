/*
 * Loads, saves and queries one line of a hotel reservation: its row in DETALLERESERVA_HOTEL and
 * the child rows stored under the same key of TIPO_, SERIE_, RESERVAHOTEL_ and NUMERO_DETALLE_. A
 * save of a whole reservation enters at GuardarDetalles, which deletes the rows that no longer
 * match a position, renumbers the lines and hands each to Actualizar or Insertar; these write the
 * line row first and its lists after it. numeroAlmacenado_ remembers the number a line is stored
 * under, apart from NUMERO_DETALLE_, which may change in memory. Most child lists have one shared
 * description, used to load them for a single line or for a batch of reservations. The writers run
 * on the statement they are given, so in the caller's transaction, and need Reserva set first.
 */
#include "hotel/detallereservahotel.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/documents/documento.h"
#include "erp/documents/lineaalmacen.h"
#include "foundation/cargarlista.h"
#include "foundation/configalmacen.h"
#include "foundation/dbfields.h"
#include "foundation/geografia.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/comidacorvana.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/huesped.h"
#include "hotel/lotereservas.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/parentesco.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/ratesupport.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace {

// The first of two columns the row has: a reservation query gives the line's
// column the "_DET" alias where the header has a column of the same name.
TField* FirstField(TDataSet& ds, const char* alias, const char* column) {
  // The alias goes first: in a query joined with the header the plain name can be the header's
  // column, and the other order would load the reservation's value into the line. Null when the
  // row has neither.
  if (TField* f = ds.FindField(alias)) return f;
  return ds.FindField(column);
}

// Leaves dst as it was when the row has neither column, so a query that selects fewer columns does
// not zero the line's amounts.
void ReadAmount(TDataSet& ds, const char* alias, const char* column, double& dst) {
  if (TField* f = FirstField(ds, alias, column)) dst = f->AsFloat();
}

void ReadFlag(TDataSet& ds, const char* alias, const char* column, bool& dst) {
  if (TField* f = FirstField(ds, alias, column)) dst = IsYes(f->AsString());
}

// The fields are 16 bits wide: the column's value must lie between -32768 and 32767 to survive the
// cast.
void ReadSmall(TDataSet& ds, const char* column, int16_t& dst) {
  if (TField* f = ds.FindField(column)) dst = static_cast<int16_t>(f->AsInteger());
}

// The occupied-room column: "S" is written for an occupied room; rows of
// older versions hold "O" for it.
void ReadOcupada(TDataSet& ds, bool& dst) {
  // Without the column the flag keeps its value; with it, text other than the two codes reads as
  // not occupied.
  if (TField* f = ds.FindField("HAB_OCUPADA")) {
    const std::string v = f->AsString();
    dst = v == "S" || v == "O";
  }
}

// Text code, NULL when empty.
SqlParam CodeOrNull(std::string_view name, const std::string& code) {
  // NULL and an empty text are told apart on loading: CargarDeDataSet clears the room when
  // HABITACION_ is NULL, so a line without a room has to be stored that way.
  return code.empty() ? SqlParam(name, SqlNull) : SqlParam(name, std::string_view(code));
}

}  // namespace

// The three parts exist from here on and no method here replaces them, so the rest of the code
// uses them without a null test. The configured defaults are not applied here but in Limpiar,
// which reads DatosSesion.
TDetalleReservaHotel::TDetalleReservaHotel()
    : Regimen(std::make_unique<TRegimen>()),
      TipoHabitacion(std::make_unique<TTipoHabitacion>()),
      Habitacion(std::make_unique<THabitacion>()) {
  Habitacion->Limpiar();
  Regimen->Limpiar();
}

// Empties the lists while the line is still whole, so that the order the Limpiar methods keep (day
// supplement prices before supplements, documents before invoice lines) also holds when a line is
// destroyed.
TDetalleReservaHotel::~TDetalleReservaHotel() { LimpiarListas(); }

// Takes each configurable default from the session when DatosSesion is set, else from the global
// store, else from a fixed value when there is no such store. DatosSesion must therefore be set
// before the call for a mobile session's own settings to count.
void TDetalleReservaHotel::Limpiar() {
  // GuardarDetalles numbers lines from 0, so -1 cannot be taken for a position.
  NUMERO_DETALLE_ = -1;
  TipoHabitacion->Limpiar();
  Habitacion->Limpiar();
  Regimen->Limpiar();
  // Outside a mobile call the defaults come from the global settings store.
  // That store has no fixed-prices setting: such lines keep fixed prices, as
  // a new line has them.
  TConfigAlmacen* global = DatosSesion ? nullptr : GetConfigAlmacenGlobal();
  const std::string regimen = DatosSesion ? DatosSesion->GetAjusteSesion("RegimenDefecto")
                              : global    ? global->GetRegimenDefecto()
                                          : std::string();
  // With no default configured the board stays cleared; an empty code is bound as NULL when the
  // line is saved (CodeOrNull in BindLineRow).
  if (!regimen.empty()) Regimen->SetCodigo(regimen);
  LOCALMOVIBLE = DatosSesion ? DatosSesion->GetAjusteSesionBool("HabitacionesMovibles")
                 : global    ? global->GetHabitacionesMovibles()
                             : true;
  // With both dates at 0 no day is inside the stay (DentroDeLaEstancia would need 0 <= day < 0),
  // so day prices given to the line are not stored until its dates are set.
  FECHAIN_DETALLE = 0;
  FECHAOUT_DETALLE = 0;
  NDIAS_DETALLE = 1;
  FACTURADA = false;
  PRESUPUESTADA = false;
  BASE_ESTANCIA = PORIVA_ESTANCIA = IMPIVA_ESTANCIA = PORREC_ESTANCIA = IMPREC_ESTANCIA = TOTAL_ESTANCIA = 0;
  BASE_GASTOS = IMPIVA_GASTOS = IMPREC_GASTOS = TOTAL_GASTOS = 0;
  BASE_TOTAL = IMPIVA_TOTAL = IMPREC_TOTAL = TOTAL = 0;
  IMPDTO_ESTANCIA = IMPDTO_GASTOS = TOTALDTO = 0;
  NUMNINOS = 0;
  NUMADULTOS = 0;
  COMENSALES = 0;
  RECALCULAR_COMENSALES = DatosSesion ? DatosSesion->GetAjusteSesionBool("RecalcularComensales")
                          : global    ? global->GetRecalcularComensales()
                                      : true;
  TOTAL_OFERTAS = 0;
  PRECIOS_FIJADOS = DatosSesion ? DatosSesion->GetAjusteSesionBool("FijarPreciosReserva") : true;
  DTO_ESTANCIA = DTO_SUPLEMENTOS = DTO_GASTOS = 0;
  GASTOS_PTES_FAC = false;
  LimpiarListas();
}

// ---- lists ----

void TDetalleReservaHotel::LimpiarListas() {
  LimpiarHuespedes();
  LimpiarComidas();
  LimpiarSuplementos();
  LimpiarNotas();
  LimpiarGastos();
  LimpiarPreciosDiaEstancia();
  // LimpiarSuplementos has already emptied this list; the call stays harmless on an empty one and
  // keeps this method complete by itself.
  LimpiarPreciosDiaSuplemento();
  LimpiarLineasFacturadas();
}

void TDetalleReservaHotel::LimpiarHuespedes() { Huespedes.clear(); }
void TDetalleReservaHotel::LimpiarComidas() { Comidas.clear(); }

void TDetalleReservaHotel::LimpiarSuplementos() {
  // The day supplement prices name these supplements: they go first.
  LimpiarPreciosDiaSuplemento();
  Suplementos.clear();
}

void TDetalleReservaHotel::LimpiarNotas() { Notas.clear(); }
void TDetalleReservaHotel::LimpiarGastos() { Gastos.clear(); }
void TDetalleReservaHotel::LimpiarPreciosDiaEstancia() { PreciosDiaEstancia.clear(); }

// Without a supplement the whole list goes. With one, prices are matched by its code and not by
// object, so those of another object with the same code go too. The supplement must stay alive
// through the call, since its code is read for each price.
void TDetalleReservaHotel::LimpiarPreciosDiaSuplemento(const TSuplemento* suplemento) {
  if (!suplemento) {
    PreciosDiaSuplemento.clear();
    return;
  }
  const std::string& codigo = suplemento->GetCodigo();
  std::erase_if(PreciosDiaSuplemento, [&](const std::unique_ptr<TPrecioDiaSuplementoDetalle>& p) {
    return p->Suplemento().GetCodigo() == codigo;
  });
}

void TDetalleReservaHotel::LimpiarLineasFacturadas() {
  // Each invoice line owns its document: the document goes first.
  for (auto& linea : LineasFacturadas) {
    if (linea) linea->Documento.reset();
  }
  LineasFacturadas.clear();
}

// The first position with that code, or -1. The comparison is exact, so a trailing blank makes a
// different code. InsertarPreciosDiaSuplemento relies on the negative result to leave out prices
// of supplements the line no longer has.
int TDetalleReservaHotel::BuscarSuplemento(const std::string& codigo) const {
  for (size_t i = 0; i < Suplementos.size(); ++i) {
    if (Suplementos[i]->GetCodigo() == codigo) return static_cast<int>(i);
  }
  return -1;
}

// Gives a position and not a pointer: it holds only until the list changes. -1 when no price has
// that day.
int TDetalleReservaHotel::BuscarPrecioDiaEstancia(TDateTime dia) const {
  for (size_t i = 0; i < PreciosDiaEstancia.size(); ++i) {
    if (rates::MismoDia(PreciosDiaEstancia[i]->DIA, dia)) return static_cast<int>(i);
  }
  return -1;
}

// The list mixes the prices of all the line's supplements, so the day alone does not single one
// out: 2 supplements over 3 days can give 6 entries, and both day and code have to match.
int TDetalleReservaHotel::BuscarPrecioDiaSuplemento(TDateTime dia, const std::string& codigo) const {
  for (size_t i = 0; i < PreciosDiaSuplemento.size(); ++i) {
    const TPrecioDiaSuplementoDetalle& p = *PreciosDiaSuplemento[i];
    if (rates::MismoDia(p.DIA, dia) && p.Suplemento().GetCodigo() == codigo) return static_cast<int>(i);
  }
  return -1;
}

// Searches the list it is given by the offer's number and uses nothing of the line; -1 when it is
// not there.
int TDetalleReservaHotel::BuscarOferta(const std::vector<std::unique_ptr<TOfertaHotel>>& ofertas, int32_t id) {
  for (size_t i = 0; i < ofertas.size(); ++i) {
    if (ofertas[i]->OFERTAHOTEL_ == id) return static_cast<int>(i);
  }
  return -1;
}

// ---- key ----

namespace {

// The four key parameters of a line. A line outside any reservation binds
// zeros for its reservation: its key matches no stored row.
void EnlazarClave(TIBCustomSQL& s, const TReservaHotel* reserva, int32_t numero) {
  // The statements write these names in either case (:TIPO_ and :tipo_), and the one binding here
  // serves both. A statement that uses this function has to name all four parameters.
  BindParams(s, {{"TIPO_", reserva ? reserva->GetTipo() : 0},
                 {"SERIE_", reserva ? reserva->GetSerie()->GetSerie() : 0},
                 {"RESERVAHOTEL_", reserva ? reserva->GetNumero() : 0},
                 {"NUMERO_DETALLE_", numero}});
}

// Writers need the reservation: without it the rows would go under a key of
// zeros that belongs to no reservation.
void RequireReserva(const TReservaHotel* reserva, const char* operacion) {
  // The writers call this before their first statement, so a line without a reservation fails with
  // nothing written.
  if (!reserva) {
    throw Exception(std::string("TDetalleReservaHotel::") + operacion + ": la línea no pertenece a ninguna reserva");
  }
}

}  // namespace

// ---- the line row ----

int TDetalleReservaHotel::CargarDeDataSet(TDataSet& ds) {
  // A field whose column is not in the row keeps its value, which lets one method serve queries
  // with different columns. On a line that is used again, values of the earlier row stay unless
  // Limpiar is called first. The child lists are not read here; each has its own loader.
  return EnmarcarLectura(rates::ReportReadError, [&] {
    if (TField* f = ds.FindField("NUMERO_DETALLE_")) {
      NUMERO_DETALLE_ = f->AsInteger();
      // Records where the row really is. GuardarDetalles compares it with the line's position, so
      // a later change of NUMERO_DETALLE_ does not make a moved line look as if it had stayed in
      // place.
      numeroAlmacenado_ = NUMERO_DETALLE_;
    }
    if (TField* tipo = ds.FindField("TIPOHABITACION_")) {
      // The code comes from the line's column even when the joined room type
      // row is missing (outer join): the line keeps naming its type.
      TipoHabitacion->SetCodigo(tipo->AsString());
      TipoHabitacion->CargarDeDataSet(ds);
      // Set a second time because the load in between may have replaced the code with that of the
      // joined row, which is empty when the outer join found none.
      TipoHabitacion->SetCodigo(tipo->AsString());
    }
    // Three cases: a code loads the room, a NULL clears it (the line has no room assigned), and a
    // query without the column leaves the room as it was.
    TField* habitacion = ds.FindField("HABITACION_");
    if (habitacion && !habitacion->IsNull()) {
      Habitacion->SetCodigo(habitacion->AsString());
      Habitacion->CargarDeDataSet(ds);
    } else if (habitacion) {
      Habitacion->Limpiar();
    }
    if (TField* regimen = ds.FindField("REGIMEN_")) {
      Regimen->CargarDeDataSet(ds);
      // After the load, so that the line's own column decides the code and not whatever the joined
      // row held.
      Regimen->SetCodigo(regimen->AsString());
    }
    ReadIfPresent(ds, "FECHAIN_DETALLE", FECHAIN_DETALLE);
    ReadIfPresent(ds, "FECHAOUT_DETALLE", FECHAOUT_DETALLE);
    ReadSmall(ds, "NDIAS_DETALLE", NDIAS_DETALLE);
    ReadYesNoIfPresent(ds, "LOCALMOVIBLE", LOCALMOVIBLE);
    ReadSmall(ds, "NUMNINOS", NUMNINOS);
    ReadSmall(ds, "NUMADULTOS", NUMADULTOS);
    ReadSmall(ds, "COMENSALES", COMENSALES);
    ReadYesNoIfPresent(ds, "RECALCULAR_COMENSALES", RECALCULAR_COMENSALES);
    // From here on, the readers that take two names are for columns the header may have too; those
    // with one name have no "_DET" alias to look for. A new column that exists in both tables
    // needs the two-name form, or a joined query would give the header's value.
    ReadFlag(ds, "CHECKIN_DET", "CHECKIN", CHECKIN);
    ReadFlag(ds, "CHECKOUT_DET", "CHECKOUT", CHECKOUT);
    ReadFlag(ds, "FACTURADO_DET", "FACTURADA", FACTURADA);
    ReadFlag(ds, "PRESUPUESTADO_DET", "PRESUPUESTADA", PRESUPUESTADA);
    ReadOcupada(ds, HAB_OCUPADA);
    ReadAmount(ds, "BASE_ESTANCIA_DET", "BASE_ESTANCIA", BASE_ESTANCIA);
    ReadAmount(ds, "IMPDTO_ESTANCIA_DET", "IMPDTO_ESTANCIA", IMPDTO_ESTANCIA);
    ReadAmount(ds, "BASE_GASTOS_DET", "BASE_GASTOS", BASE_GASTOS);
    ReadAmount(ds, "IMPDTO_GASTOS_DET", "IMPDTO_GASTOS", IMPDTO_GASTOS);
    ReadIfPresent(ds, "BASE_TOTAL", BASE_TOTAL);
    ReadAmount(ds, "TOTALDTO_DET", "TOTALDTO", TOTALDTO);
    ReadIfPresent(ds, "PORIVA_ESTANCIA", PORIVA_ESTANCIA);
    ReadAmount(ds, "IMPIVA_ESTANCIA_DET", "IMPIVA_ESTANCIA", IMPIVA_ESTANCIA);
    ReadAmount(ds, "IMPIVA_GASTOS_DET", "IMPIVA_GASTOS", IMPIVA_GASTOS);
    ReadIfPresent(ds, "IMPIVA_TOTAL", IMPIVA_TOTAL);
    ReadIfPresent(ds, "PORREC_ESTANCIA", PORREC_ESTANCIA);
    ReadAmount(ds, "IMPREC_ESTANCIA_DET", "IMPREC_ESTANCIA", IMPREC_ESTANCIA);
    ReadAmount(ds, "IMPREC_GASTOS_DET", "IMPREC_GASTOS", IMPREC_GASTOS);
    ReadIfPresent(ds, "IMPREC_TOTAL", IMPREC_TOTAL);
    ReadIfPresent(ds, "TOTAL_ESTANCIA", TOTAL_ESTANCIA);
    ReadIfPresent(ds, "TOTAL_GASTOS", TOTAL_GASTOS);
    ReadAmount(ds, "TOTAL_DET", "TOTAL", TOTAL);
    ReadAmount(ds, "TOTAL_OFERTAS_DET", "TOTAL_OFERTAS", TOTAL_OFERTAS);
    ReadYesNoIfPresent(ds, "PRECIOS_FIJADOS", PRECIOS_FIJADOS);
    ReadAmount(ds, "DTO_ESTANCIA_DET", "DTO_ESTANCIA", DTO_ESTANCIA);
    ReadAmount(ds, "DTO_SUPLEMENTOS_DET", "DTO_SUPLEMENTOS", DTO_SUPLEMENTOS);
    ReadAmount(ds, "DTO_GASTOS_DET", "DTO_GASTOS", DTO_GASTOS);
    // Only read: neither kInsertarLinea nor kActualizarLinea names this column, so a change made
    // to it in memory does not reach the row through them.
    ReadYesNoIfPresent(ds, "GASTOS_PTES_FAC", GASTOS_PTES_FAC);
  });
}

namespace {

// The column list and the VALUES list must keep the same order. A new column goes in both, in
// kActualizarLinea and in BindLineRow, which binds one set of values for the two statements.
const SqlLines kInsertarLinea = {
    "INSERT INTO DETALLERESERVA_HOTEL",
    "(TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, HABITACION_, REGIMEN_, fechain_detalle, "
    "fechaout_detalle, ndias_detalle, localmovible, ",
    "facturada, presupuestada, comensales,RECALCULAR_COMENSALES, hab_ocupada, CHECKIN, CHECKOUT, NUMNINOS, "
    "NUMADULTOS, dto_estancia, dto_suplementos, dto_gastos, ",
    "base_estancia, base_gastos, base_total, poriva_estancia, impiva_estancia, impiva_gastos, impiva_total, "
    "porrec_estancia, imprec_estancia, imprec_gastos, ",
    "imprec_total, total_estancia, total_gastos, total, IMPDTO_ESTANCIA, IMPDTO_GASTOS, TOTALDTO, total_ofertas, "
    "precios_fijados) ",
    "VALUES ",
    "(:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :TIPOHABITACION_, :habitacion_, :regimen_, "
    ":fechain_detalle, :fechaout_detalle, :ndias_detalle, :localmovible, ",
    ":facturada, :presupuestada, :comensales, :RECALCULAR_COMENSALES, :hab_ocupada, :CHECKIN, :CHECKOUT, "
    ":NUMNINOS, :NUMADULTOS, :dto_estancia, :dto_suplementos, :dto_gastos, ",
    ":base_estancia, :base_gastos, :base_total, :poriva_estancia, :impiva_estancia, :impiva_gastos, "
    ":impiva_total, :porrec_estancia, :imprec_estancia, :imprec_gastos, ",
    ":imprec_total, :total_estancia, :total_gastos, :total, :IMPDTO_ESTANCIA, :IMPDTO_GASTOS, :TOTALDTO, "
    ":total_ofertas, :precios_fijados) "};

// The key columns appear both in SET and in WHERE and get the same bound values, so this statement
// cannot move a row to another number. That is why GuardarDetalles deletes the row of a moved line
// and inserts it again.
const SqlLines kActualizarLinea = {
    "UPDATE DETALLERESERVA_HOTEL SET ",
    "TIPO_=:TIPO_, SERIE_=:SERIE_, RESERVAHOTEL_=:RESERVAHOTEL_, NUMERO_DETALLE_=:NUMERO_DETALLE_, "
    "TIPOHABITACION_=:TIPOHABITACION_, ",
    "HABITACION_=:HABITACION_, REGIMEN_=:REGIMEN_, fechain_detalle=:fechain_detalle, "
    "fechaout_detalle=:fechaout_detalle, ",
    "ndias_detalle=:ndias_detalle, localmovible=:localmovible, facturada=:facturada, "
    "presupuestada=:presupuestada, comensales=:comensales, ",
    "RECALCULAR_COMENSALES=:RECALCULAR_COMENSALES, hab_ocupada=:hab_ocupada, CHECKIN=:CHECKIN, "
    "CHECKOUT=:CHECKOUT, NUMNINOS=:NUMNINOS, ",
    "NUMADULTOS=:NUMADULTOS, dto_estancia=:dto_estancia, dto_suplementos=:dto_suplementos, "
    "dto_gastos=:dto_gastos, base_estancia=:base_estancia, ",
    "base_gastos=:base_gastos, base_total=:base_total, poriva_estancia=:poriva_estancia, "
    "impiva_estancia=:impiva_estancia, ",
    "impiva_gastos=:impiva_gastos, impiva_total=:impiva_total, porrec_estancia=:porrec_estancia, "
    "imprec_estancia=:imprec_estancia, ",
    "imprec_gastos=:imprec_gastos, imprec_total=:imprec_total, total_estancia=:total_estancia,"
    "total_gastos=:total_gastos, total=:total, ",
    "IMPDTO_ESTANCIA=:IMPDTO_ESTANCIA, IMPDTO_GASTOS=:IMPDTO_GASTOS, TOTALDTO=:TOTALDTO, "
    "total_ofertas=:total_ofertas, ",
    "precios_fijados=:precios_fijados ",
    "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_ AND numero_detalle_=:numero_detalle_"};

}  // namespace

// The values of the line row, shared by the INSERT and the UPDATE.
static void BindLineRow(TIBSQL& sql, const TDetalleReservaHotel& l) {
  EnlazarClave(sql, l.Reserva, l.NUMERO_DETALLE_);
  const std::string& tipo = l.TipoHabitacion->TIPOHABITACION_;
  // The room type is bound as it stands, while an empty room or board goes as NULL: a line may
  // lack those two.
  BindParams(sql, {{"TIPOHABITACION_", std::string_view(tipo)},
                   CodeOrNull("habitacion_", l.Habitacion->HABITACION_),
                   CodeOrNull("regimen_", l.Regimen->GetCodigo()),
                   {"fechain_detalle", SqlDate{l.FECHAIN_DETALLE}},
                   {"fechaout_detalle", SqlDate{l.FECHAOUT_DETALLE}},
                   {"ndias_detalle", int32_t(l.NDIAS_DETALLE)},
                   {"localmovible", YesNo(l.LOCALMOVIBLE)},
                   {"facturada", YesNo(l.FACTURADA)},
                   {"presupuestada", YesNo(l.PRESUPUESTADA)},
                   {"comensales", int32_t(l.COMENSALES)},
                   {"RECALCULAR_COMENSALES", YesNo(l.RECALCULAR_COMENSALES)},
                   {"hab_ocupada", YesNo(l.HAB_OCUPADA)},
                   {"CHECKIN", YesNo(l.CHECKIN)},
                   {"CHECKOUT", YesNo(l.CHECKOUT)},
                   {"NUMNINOS", int32_t(l.NUMNINOS)},
                   {"NUMADULTOS", int32_t(l.NUMADULTOS)},
                   {"precios_fijados", YesNo(l.PRECIOS_FIJADOS)},
                   // Amounts and percentages of the line row are single precision.
                   {"dto_estancia", SqlFloat{l.DTO_ESTANCIA}},
                   {"dto_suplementos", SqlFloat{l.DTO_SUPLEMENTOS}},
                   {"dto_gastos", SqlFloat{l.DTO_GASTOS}},
                   {"base_estancia", SqlFloat{l.BASE_ESTANCIA}},
                   {"base_gastos", SqlFloat{l.BASE_GASTOS}},
                   {"base_total", SqlFloat{l.BASE_TOTAL}},
                   {"poriva_estancia", SqlFloat{l.PORIVA_ESTANCIA}},
                   {"impiva_estancia", SqlFloat{l.IMPIVA_ESTANCIA}},
                   {"impiva_gastos", SqlFloat{l.IMPIVA_GASTOS}},
                   {"impiva_total", SqlFloat{l.IMPIVA_TOTAL}},
                   {"porrec_estancia", SqlFloat{l.PORREC_ESTANCIA}},
                   {"imprec_estancia", SqlFloat{l.IMPREC_ESTANCIA}},
                   {"imprec_gastos", SqlFloat{l.IMPREC_GASTOS}},
                   {"imprec_total", SqlFloat{l.IMPREC_TOTAL}},
                   {"total_estancia", SqlFloat{l.TOTAL_ESTANCIA}},
                   {"total_gastos", SqlFloat{l.TOTAL_GASTOS}},
                   {"total", SqlFloat{l.TOTAL}},
                   {"IMPDTO_ESTANCIA", SqlFloat{l.IMPDTO_ESTANCIA}},
                   {"IMPDTO_GASTOS", SqlFloat{l.IMPDTO_GASTOS}},
                   {"TOTALDTO", SqlFloat{l.TOTALDTO}},
                   {"total_ofertas", SqlFloat{l.TOTAL_OFERTAS}}});
}

namespace {

// A child table a save writes again whole: the line's rows deleted, then its
// list inserted.
struct TablaHija {
  // Goes into the text of the DELETE, since a table name cannot be a bound parameter: it has to be
  // a constant of the program and not come from data.
  const char* tabla;
  // Writes the line's whole list into that table and deletes nothing itself; the rows of an
  // earlier save must be gone when it is called.
  void (TDetalleReservaHotel::*insertar)(TIBSQL&);
};

namespace hija {
// In a namespace of their own because the list descriptions further down use some of the same
// names (kSuplementos, kNotas). The charges have no entry: EliminarGastos and GuardarGastos keep
// the stored rows that still apply instead of writing them all again.
constexpr TablaHija kHuespedes{"DETALLERESERVA_HUESPED", &TDetalleReservaHotel::InsertarHuespedes};
constexpr TablaHija kComidas{"DETALLERESERVA_COMIDA", &TDetalleReservaHotel::InsertarComidas};
constexpr TablaHija kSuplementos{"DETALLERESERVA_SUPLEMENTO", &TDetalleReservaHotel::InsertarSuplementos};
constexpr TablaHija kNotas{"NOTA_HABITACION", &TDetalleReservaHotel::InsertarNotas};
constexpr TablaHija kPreciosDiaEstancia{"DETALLERESERVA_PRECIODIAEST",
                                        &TDetalleReservaHotel::InsertarPreciosDiaEstancia};
constexpr TablaHija kPreciosDiaSuplemento{"DETALLERESERVA_PRECIODIASUPL",
                                          &TDetalleReservaHotel::InsertarPreciosDiaSuplemento};
}  // namespace hija

// Each table in the order given: the line's rows deleted, the list written.
void Reescribir(TIBSQL& sql, TDetalleReservaHotel& l, std::initializer_list<TablaHija> tablas) {
  // Deleting first removes the rows of items taken off the list and lets the others be inserted
  // without meeting their own old rows. It also means that the list in memory is the truth: an
  // empty list, even one that was just not loaded, leaves the line with no rows in that table.
  for (const TablaHija& t : tablas) {
    SetSQL(sql, {std::string("DELETE FROM ") + t.tabla,
                 "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ AND "
                 "NUMERO_DETALLE_=:NUMERO_DETALLE_"});
    EnlazarClave(sql, l.Reserva, l.NUMERO_DETALLE_);
    ExecSQL(sql);
    (l.*t.insertar)(sql);
  }
}

}  // namespace

// Stores a line that has no row yet. The line row goes first so that the child rows have their
// parent, and the supplements go before the day prices that name them. Every list is written from
// memory, charges included. The result counts the line row only, not the child rows.
int TDetalleReservaHotel::Insertar(TIBSQL& sql) {
  RequireReserva(Reserva, "Insertar");
  SetSQL(sql, kInsertarLinea);
  BindLineRow(sql, *this);
  const int filas = ExecSQL(sql);
  // From here on the line counts as stored at this number, so the next GuardarDetalles with the
  // line in the same position updates it instead of inserting it.
  numeroAlmacenado_ = NUMERO_DETALLE_;
  Reescribir(sql, *this, {hija::kHuespedes, hija::kComidas, hija::kSuplementos, hija::kNotas});
  // Charges are matched by date and article: first the stored ones that are not in the list go,
  // then GuardarGastos updates or inserts the rest.
  EliminarGastos(sql);
  GuardarGastos(sql);
  Reescribir(sql, *this, {hija::kPreciosDiaEstancia, hija::kPreciosDiaSuplemento});
  return filas;
}

// Rewrites guests, supplements and both day price lists, but leaves meals, notes and charges as
// they are stored: a change to those lists needs its own save. The lists it does rewrite must be
// loaded before the call, or their stored rows are lost.
int TDetalleReservaHotel::Actualizar(TIBSQL& sql) {
  RequireReserva(Reserva, "Actualizar");
  SetSQL(sql, kActualizarLinea);
  BindLineRow(sql, *this);
  const int filas = ExecSQL(sql);
  // No row changed means there is none under this number, so the line must not be marked as stored
  // there.
  if (filas > 0) numeroAlmacenado_ = NUMERO_DETALLE_;
  Reescribir(sql, *this,
             {hija::kHuespedes, hija::kPreciosDiaEstancia, hija::kPreciosDiaSuplemento, hija::kSuplementos});
  return filas;
}

// Looks for the current NUMERO_DETALLE_, not the number the line was loaded under. It replaces the
// query's text and leaves it closed, so the query must not be in use for anything else.
bool TDetalleReservaHotel::Existe(TIBQuery& query) {
  SetSQL(query, {"SELECT * FROM DETALLERESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
                 "RESERVAHOTEL_=:RESERVAHOTEL_ ",
                 "AND NUMERO_DETALLE_=:NUMERO_DETALLE_"});
  EnlazarClave(query, Reserva, NUMERO_DETALLE_);
  query.Open();
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

// ---- supplements ----

void TDetalleReservaHotel::InsertarSuplementos(TIBSQL& sql) {
  // Only the code and the quantity belong to the line; the rest of a supplement comes from the
  // SUPLEMENTO table when it is loaded.
  RequireReserva(Reserva, "InsertarSuplementos");
  for (const auto& s : Suplementos) {
    SetSQL(sql, {"INSERT INTO DETALLERESERVA_SUPLEMENTO (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                 "SUPLEMENTO_, CANTIDAD) ",
                 "VALUES (:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :SUPLEMENTO_, :CANTIDAD)"});
    EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
    BindParams(sql, {{"SUPLEMENTO_", std::string_view(s->GetCodigo())}, {"CANTIDAD", s->Cantidad}});
    ExecSQL(sql);
  }
}

// ---- child lists: what the loader of one line and that of many lines share ----

namespace {

// A child list of the lines: the columns and tables it is read from (the
// child table first, so that its key columns are the row's), its order, the
// line's list and how a row becomes an item of a line.
template <class T>
struct HijoDeLinea {
  // Three pieces of SQL, "" for one not needed. The WHERE is put between them and the order by the
  // loader, so none of them may hold a condition.
  std::string_view columnasYTablas[3];
  std::string_view orden;
  // Names the list as a member of the class, so one description serves whatever line is being
  // loaded.
  std::vector<std::unique_ptr<T>> TDetalleReservaHotel::*lista;
  // A plain function pointer, so the lambdas given here cannot capture: query and line come in as
  // arguments. The options they return may hold references to both and must not outlive them.
  OpcionesLista<T> (*opciones)(TIBQuery& query, TDetalleReservaHotel& linea);
};

const HijoDeLinea<TSuplemento> kSuplementos = {
    {"SELECT *", "FROM DETALLERESERVA_SUPLEMENTO DS JOIN SUPLEMENTO S ON S.SUPLEMENTO_=DS.SUPLEMENTO_ ", ""},
    "ORDER BY DS.SUPLEMENTO_ ASC",
    &TDetalleReservaHotel::Suplementos,
    [](TIBQuery& query, TDetalleReservaHotel& linea) -> OpcionesLista<TSuplemento> {
      // The quantity is a column of the line's row and not of the supplement, so it is taken from
      // the query separately, together with the link back to the line.
      return {.antes = CodigoDeColumna<TSuplemento>(query, "suplemento_"), .despues = [&query, &linea](TSuplemento& s) {
                s.SetCantidad(query.FieldByName("cantidad").AsInteger());
                s.DetalleReserva = &linea;
              }};
    }};

// The line row is joined for its room type, so a note whose line row is missing is not read. The
// room is an outer join: a note without a room still appears, with DISPONIBLE as NULL.
const HijoDeLinea<TNota> kNotas = {
    {"SELECT N.*, D.TIPOHABITACION_, H.DISPONIBLE FROM NOTA_HABITACION N ",
     "JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=N.TIPO_ AND D.SERIE_=N.SERIE_ AND D.RESERVAHOTEL_=N.RESERVAHOTEL_ "
     "AND D.NUMERO_DETALLE_=N.NUMERO_DETALLE_ ",
     "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=N.HABITACION_ "},
    "ORDER BY NOTAHABITACION_ ASC",
    &TDetalleReservaHotel::Notas,
    [](TIBQuery&, TDetalleReservaHotel& linea) -> OpcionesLista<TNota> {
      return {.antes = [&linea](TNota& nota) { nota.SetLinea(&linea); }};
    }};

// Both day price lists: the price rows with their offer's name, by day.
template <class T>
HijoDeLinea<T> PreciosDia(std::string_view desde, std::vector<std::unique_ptr<T>> TDetalleReservaHotel::*lista) {
  // The given FROM must call the price table D, as the other pieces use that alias. The outer join
  // keeps the days without an applied offer, whose offer name is then NULL.
  return {{"SELECT D.*, O.OFERTAHOTEL ", desde, "LEFT OUTER JOIN OFERTA_HOTEL O ON O.OFERTAHOTEL_=D.OFERTA_APLICADA_ "},
          "ORDER BY DIA ASC;",
          lista,
          [](TIBQuery&, TDetalleReservaHotel& linea) -> OpcionesLista<T> {
            return {.despues = [&linea](T& p) { p.Detalle = &linea; }};
          }};
}

// Built once at start-up. The description keeps only views of its texts, which works because they
// are string literals; a text put together at run time would not live long enough.
const HijoDeLinea<TPrecioDiaEstanciaDetalle> kPreciosDiaEstancia =
    PreciosDia("FROM DETALLERESERVA_PRECIODIAEST D ", &TDetalleReservaHotel::PreciosDiaEstancia);
const HijoDeLinea<TPrecioDiaSuplementoDetalle> kPreciosDiaSuplemento =
    PreciosDia("FROM DETALLERESERVA_PRECIODIASUPL D ", &TDetalleReservaHotel::PreciosDiaSuplemento);

// Outer joins for the article and its tax, so a charge whose article no longer exists is still
// loaded, with those columns as NULL.
const HijoDeLinea<TGastoReserva> kGastos = {
    {"SELECT DRG.*, A.AFECTA_STOCK, A.IVA_, I.IVA ",
     "FROM DETALLERESERVA_GASTO DRG LEFT OUTER JOIN ARTICULO A ON DRG.ARTICULO_=A.ARTICULO_",
     "LEFT OUTER JOIN IVA I ON I.IVA_=A.IVA_"},
    "ORDER BY FECHA ASC;",
    &TDetalleReservaHotel::Gastos,
    [](TIBQuery&, TDetalleReservaHotel& linea) -> OpcionesLista<TGastoReserva> {
      return {.despues = [&linea](TGastoReserva& g) { g.Detalle = &linea; }};
    }};

// The line's own rows: the child's lines with the key of one line.
template <class T>
int CargarHijo(TIBQuery& query, TDetalleReservaHotel& linea, const HijoDeLinea<T>& hijo, std::string_view donde) {
  // The condition is a parameter because the joins differ: where a joined table has the same key
  // columns, as for the notes, they need the child's alias. The callers empty the list before they
  // come here. Returns what CargarLista gives.
  const auto& c = hijo.columnasYTablas;
  SetSQL(query, {c[0], c[1], c[2], donde, hijo.orden});
  EnlazarClave(query, linea.Reserva, linea.NUMERO_DETALLE_);
  return CargarLista(query, linea.*hijo.lista, hijo.opciones(query, linea));
}

// The rows of every line of a batch of reservations, each to its line.
template <class T>
void CargarHijoDeLote(TIBQuery& query, const TLoteReservas& lote, const HijoDeLinea<T>& hijo,
                      const std::string& alias) {
  // One statement per list instead of one per line: 40 reservations of 2 lines with 5 lists take 5
  // statements instead of 400. The order sorts by the item alone, so rows of different lines come
  // mixed; lote.LineaDe finds the line of each row, and within a line the order still holds.
  const auto& c = hijo.columnasYTablas;
  SetSQL(query, {c[0], c[1], c[2], "WHERE " + TLoteReservas::Filtro(alias), hijo.orden});
  lote.Bind(query);
  CargarListasDe<TDetalleReservaHotel, T>(
      query, hijo.lista, [&lote](TDataSet& fila) { return lote.LineaDe(fila); },
      [&query, &hijo](TDetalleReservaHotel& linea) { return hijo.opciones(query, linea); });
}

}  // namespace

void TDetalleReservaHotel::CargarHijosDeLote(TIBQuery& query, const TLoteReservas& lote) {
  // The last argument must be the alias that the child table has in its description, as the filter
  // is written on it. Guests, meals and the references of charges are not part of this load.
  CargarHijoDeLote(query, lote, kNotas, "N");
  CargarHijoDeLote(query, lote, kSuplementos, "DS");
  CargarHijoDeLote(query, lote, kGastos, "DRG");
  CargarHijoDeLote(query, lote, kPreciosDiaEstancia, "D");
  CargarHijoDeLote(query, lote, kPreciosDiaSuplemento, "D");
}

void TDetalleReservaHotel::CargarSuplementos(TIBQuery& query) {
  // This also drops the day supplement prices, so CargarPreciosDiaSuplemento has to run after this
  // method and not before it.
  LimpiarSuplementos();
  CargarHijo(query, *this, kSuplementos,
             "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_ AND "
             "numero_detalle_=:numero_detalle_ ");
}

// ---- notes ----

void TDetalleReservaHotel::InsertarNotas(TIBSQL& sql) {
  RequireReserva(Reserva, "InsertarNotas");
  if (Notas.empty()) return;
  // A second query in the same transaction: it sees the notes inserted earlier in this loop
  // although they are not committed.
  TIBQuery libre(sql.Database(), sql.Transaction());
  for (const auto& nota : Notas) {
    // The note is stored under this line's key whatever line it was given.
    nota->SetLinea(this);
    nota->InsertarNueva(libre, sql);
  }
}

int TDetalleReservaHotel::CargarNotas(TIBQuery& query) {
  LimpiarNotas();
  // The key needs the alias N: DETALLERESERVA_HOTEL, joined in this query, has columns with the
  // same names.
  return CargarHijo(query, *this, kNotas,
                    "WHERE N.TIPO_=:TIPO_ AND N.SERIE_=:SERIE_ AND N.RESERVAHOTEL_=:RESERVAHOTEL_ "
                    "AND N.NUMERO_DETALLE_=:NUMERO_DETALLE_ ");
}

// ---- day prices ----

namespace {

// The applied rate and offer of a day price: NULL when none.
SqlParam RateParam(const TTarifaCorvana& t) { return CodeOrNull("TARIFA_APLICADA_", t.TARIFAHOTEL_); }
// A number of 0 or less stands for no offer. Stored as NULL, it simply finds no match in the outer
// join to OFERTA_HOTEL when the price is loaded.
SqlParam OfferParam(const TOfertaHotel& o) {
  return o.OFERTAHOTEL_ > 0 ? SqlParam("oferta_aplicada_", o.OFERTAHOTEL_) : SqlParam("oferta_aplicada_", SqlNull);
}

// The day of departure is outside: a stay from the 10th to the 13th has the days 10, 11 and 12.
// The values are compared as they are, time of day included, so the dates are expected to be whole
// days.
bool DentroDeLaEstancia(TDateTime dia, const TDetalleReservaHotel& l) {
  return dia.Val >= l.FECHAIN_DETALLE.Val && dia.Val < l.FECHAOUT_DETALLE.Val;
}

}  // namespace

void TDetalleReservaHotel::InsertarPreciosDiaEstancia(TIBSQL& sql) {
  RequireReserva(Reserva, "InsertarPreciosDiaEstancia");
  for (const auto& p : PreciosDiaEstancia) {
    // After the stay has been shortened, prices of the days cut off may still be in memory. They
    // are skipped, and as Reescribir has deleted the old rows, they are gone from the table too.
    if (!DentroDeLaEstancia(p->DIA, *this)) continue;
    SetSQL(sql, {"INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, "
                 "TARIFA_APLICADA_, PRECIO, oferta_aplicada_, total_oferta) ",
                 "VALUES (:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :DIA, :TARIFA_APLICADA_, :PRECIO, "
                 ":oferta_aplicada_,:total_oferta)"});
    EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
    // The price and the offer's total are bound as they are, without the single-precision wrapper
    // the line row uses for its amounts.
    BindParams(sql, {{"DIA", SqlDate{p->DIA}},
                     RateParam(p->TarifaAplicada()),
                     {"PRECIO", p->PRECIO},
                     OfferParam(p->OfertaAplicada()),
                     {"total_oferta", p->TOTAL_OFERTA}});
    ExecSQL(sql);
  }
}

namespace {
// The key of one line, as the day price loaders read it.
constexpr std::string_view kDondeLineaPrecios =
    "WHERE tipo_=:tipo_ and SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ AND NUMERO_DETALLE_=:NUMERO_DETALLE_ ";
}  // namespace

void TDetalleReservaHotel::CargarPreciosDiaEstancia(TIBQuery& query) {
  LimpiarPreciosDiaEstancia();
  CargarHijo(query, *this, kPreciosDiaEstancia, kDondeLineaPrecios);
}

void TDetalleReservaHotel::InsertarPreciosDiaSuplemento(TIBSQL& sql) {
  RequireReserva(Reserva, "InsertarPreciosDiaSuplemento");
  for (const auto& p : PreciosDiaSuplemento) {
    // The supplement is looked up in the list in memory and not in its table, so the test also
    // holds in Actualizar, which writes these prices before the supplement rows. Prices of a
    // supplement taken off the line are left out.
    if (BuscarSuplemento(p->Suplemento().GetCodigo()) < 0 || !DentroDeLaEstancia(p->DIA, *this)) continue;
    SetSQL(sql, {"INSERT INTO DETALLERESERVA_PRECIODIASUPL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                 "SUPLEMENTO_, DIA, TARIFA_APLICADA_, PRECIO, CANTIDAD_DIA, oferta_aplicada_, total_oferta) ",
                 "VALUES (:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :SUPLEMENTO_, :DIA, "
                 ":TARIFA_APLICADA_, :PRECIO, :CANTIDAD_DIA, :oferta_aplicada_, :total_oferta)"});
    EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
    BindParams(sql, {{"SUPLEMENTO_", std::string_view(p->Suplemento().GetCodigo())},
                     {"DIA", SqlDate{p->DIA}},
                     RateParam(p->TarifaAplicada()),
                     {"PRECIO", p->PRECIO},
                     {"CANTIDAD_DIA", p->CANTIDAD_DIA},
                     OfferParam(p->OfertaAplicada()),
                     {"total_oferta", p->TOTAL_OFERTA}});
    ExecSQL(sql);
  }
}

int TDetalleReservaHotel::CargarPreciosDiaSuplemento(TIBQuery& query) {
  LimpiarPreciosDiaSuplemento();
  return CargarHijo(query, *this, kPreciosDiaSuplemento, kDondeLineaPrecios);
}

// ---- invoice references ----

int TDetalleReservaHotel::GuardarReferencias(TIBSQL& sql) {
  // Adds one row per invoice line and deletes nothing, so it is meant for lines not yet
  // referenced: a second call would insert the same references again. Returns the rows inserted.
  RequireReserva(Reserva, "GuardarReferencias");
  int filas = 0;
  for (const auto& linea : LineasFacturadas) {
    const TDocumento* doc = linea->Documento.get();
    // Found inside the loop: references of the lines before this one are already inserted when it
    // raises, and the caller has to roll back to be rid of them.
    if (!doc) throw Exception("TDetalleReservaHotel::GuardarReferencias: línea facturada sin documento");
    SetSQL(sql, {"INSERT INTO REFERENCIAS_RH",
                 "(TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, ARTICULO_, TIPO_REF, SERIE_REF, NUMERO_REF, "
                 "NUM_LIN_REF) ",
                 "VALUES ",
                 "(:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :ARTICULO_, :TIPO_REF, :SERIE_REF, "
                 ":NUMERO_REF, :NUM_LIN_REF) "});
    EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
    BindParams(sql, {{"ARTICULO_", std::string_view(linea->GetArticulo().GetCodigo())},
                     {"TIPO_REF", doc->GetTipo()},
                     {"SERIE_REF", doc->GetSerie()->GetSerie()},
                     {"NUMERO_REF", doc->GetNumero()},
                     {"NUM_LIN_REF", linea->NUM_LIN_ART}});
    filas += ExecSQL(sql);
  }
  return filas;
}

int TDetalleReservaHotel::CargarReferencias(TIBQuery&) { return 0; }

// ---- the reservation's lines ----

int TDetalleReservaHotel::GuardarDetalles(TIBSQL& sql, TReservaHotel& reserva,
                                          const std::vector<std::unique_ptr<TDetalleReservaHotel>>& lineas) {
  // A line that keeps its stored number is updated in place. Any other stored
  // line of the reservation is a leftover or was moved to another position:
  // updating the row of its new number would overwrite another line's row
  // (leaving that line's meals, notes and charges under it) and leave its
  // old row beside it, so those rows go, child rows with them, and every
  // line not kept is inserted whole. The number a line was loaded under
  // counts, so renumbering by the totals first does not hide a move; and a
  // stored number belongs to the line loaded under it, so a line without a
  // stored row that the totals numbered into the place a loaded line left
  // is new there, not the stored line.
  std::set<int32_t> cargados;
  // All the loaded numbers are gathered before any line is judged, because the line that owns a
  // number may come later in the list than the one that now sits in its place.
  for (const auto& l : lineas)
    if (l->numeroAlmacenado_ >= 0) cargados.insert(l->numeroAlmacenado_);
  // Example: rows 0, 1 and 2 are stored and the middle line was removed. The list holds the lines
  // loaded as 0 and 2; the first is kept, the second is now at position 1 and is not. The DELETE
  // spares row 0 only, and the second line is inserted as 1.
  std::vector<bool> conserva(lineas.size());
  std::string lista;
  std::vector<std::string> nombres;
  for (size_t i = 0; i < lineas.size(); ++i) {
    const TDetalleReservaHotel& l = *lineas[i];
    const int32_t posicion = static_cast<int32_t>(i);
    // Example: a new line put before the line loaded as 0 has number 0 at position 0, but 0 is in
    // cargados, so it is not kept; the loaded line is now at position 1 and is not kept either.
    // Both are inserted.
    conserva[i] = l.numeroAlmacenado_ >= 0 ? l.numeroAlmacenado_ == posicion
                                           : l.NUMERO_DETALLE_ == posicion && !cargados.count(posicion);
    if (!conserva[i]) continue;
    // The names carry the position, so they are unique: with positions 0 and 2 kept, the list
    // reads ":N0, :N2".
    nombres.push_back('N' + std::to_string(i));
    lista += (lista.empty() ? ":" : ", :") + nombres.back();
  }
  // With no line kept the condition is left out, since an empty NOT IN list is not valid SQL, and
  // every line of the reservation goes. That is also what an empty list of lines does.
  SetSQL(sql, {"DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
               "RESERVAHOTEL_=:RESERVAHOTEL_",
               lista.empty() ? std::string() : "AND NUMERO_DETALLE_ NOT IN (" + lista + ")"});
  BindParams(sql, {{"TIPO_", reserva.GetTipo()},
                   {"SERIE_", reserva.GetSerie()->GetSerie()},
                   {"RESERVAHOTEL_", reserva.GetNumero()}});
  // nombres has an entry for kept lines only, so it needs its own index: with 0 and 2 kept, N0
  // gets 0 and then N2 gets 2.
  size_t n = 0;
  for (size_t i = 0; i < lineas.size(); ++i) {
    if (conserva[i]) BindParams(sql, {{nombres[n++], static_cast<int32_t>(i)}});
  }
  // Before any line is written: a line inserted at a new position would otherwise meet the old row
  // still stored under that key.
  ExecSQL(sql);
  TIBQuery existe(sql.Database(), sql.Transaction());
  for (size_t i = 0; i < lineas.size(); ++i) {
    TDetalleReservaHotel& l = *lineas[i];
    // The line keeps a plain pointer to the reservation, which must outlive its use here. Both
    // this and the number are set before writing, as every statement of the line takes its key
    // from them.
    l.Reserva = &reserva;
    l.NUMERO_DETALLE_ = static_cast<int32_t>(i);
    // A kept line may still have no row, as a new one that was already numbered with its position,
    // so the table is asked. Actualizar leaves the stored meals, notes and charges alone; a line
    // that is inserted after a move writes them from memory, so they must have been loaded, since
    // the DELETE took the stored ones.
    if (conserva[i] && l.Existe(existe)) l.Actualizar(sql);
    else l.Insertar(sql);
  }
  // The number of lines given, not of rows written.
  return static_cast<int>(lineas.size());
}

// ---- queries ----

int TDetalleReservaHotel::CargarOcupacionHabitacion(TIBQuery& query, const std::string& modo, TDateTime dia) {
  // "I" asks for guests checked in and not out, "R" for lines not checked in whose reservation is
  // not POR_CUPO, "O" for those checked out; another value adds no filter. modo only chooses among
  // fixed texts and does not enter the SQL. A flag that is NULL counts as "N".
  std::string_view filtro;
  if (modo == "I") filtro = " AND D.CHECKIN='S' AND (D.CHECKOUT='N' OR D.CHECKOUT IS NULL) ";
  else if (modo == "R")
    filtro = " AND (D.CHECKIN='N' OR D.CHECKIN IS NULL) AND (R.POR_CUPO='N' OR R.POR_CUPO IS NULL) ";
  else if (modo == "O") filtro = " AND D.CHECKOUT='S' ";
  SetSQL(query, {"SELECT D.SERIE_, D.RESERVAHOTEL_, D.NUMERO_DETALLE_, R.*, D.fechain_detalle, D.fechaout_detalle, "
                 "D.ndias_detalle",
                 "FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON r.tipo_=d.tipo_ and R.SERIE_=D.SERIE_ AND "
                 "R.reservaHOTEL_=D.reservaHOTEL_",
                 "WHERE (R.ANULADA='N' OR R.ANULADA IS NULL) AND D.habitacion_=:habitacion_ AND "
                 "D.fechain_detalle<=:fecha AND D.fechaout_detalle>=:fecha",
                 filtro, "ORDER BY d.habitacion_ ASC;"});
  // The line's room code must be set before the call. Both ends of the stay count here: a line
  // from the 10th to the 13th is found for the 13th too, unlike in DentroDeLaEstancia, so on a day
  // of change the room may match two lines. Only the first row is used.
  BindParams(query, {{"habitacion_", std::string_view(Habitacion->HABITACION_)}, {"fecha", SqlDate{dia}}});
  query.Open();
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    // The line keeps the reservation it makes here and frees it with itself
    // (or when it makes another one).
    auto reserva = std::make_unique<TReservaHotel>();
    reserva->CargarDeDataSet(query);
    if (TField* tipo = query.FindField("TIPO_")) reserva->SetTipo(tipo->AsInteger());
    reserva->GetSerie()->SetSerie(query.FieldByName("SERIE_").AsInteger());
    reserva->SetNumero(query.FieldByName("RESERVAHOTEL_").AsInteger());
    NUMERO_DETALLE_ = query.FieldByName("NUMERO_DETALLE_").AsInteger();
    numeroAlmacenado_ = NUMERO_DETALLE_;
    FECHAIN_DETALLE = query.FieldByName("FECHAIN_detalle").AsDateTime();
    FECHAOUT_DETALLE = query.FieldByName("FECHAOUT_detalle").AsDateTime();
    NDIAS_DETALLE = static_cast<int16_t>(query.FieldByName("ndias_detalle").AsInteger());
    // Only after the whole row has been read, so an error while reading leaves the earlier
    // reservation in place. The move frees that earlier one, and Reserva has to follow at once so
    // as not to point at it.
    reservaPropia_ = std::move(reserva);
    Reserva = reservaPropia_.get();
  }
  query.Close();
  // With no row found the line keeps what it had, its reservation included.
  if (filas > 0) {
    // Then what the row names: series, customer, seller and the deposits.
    TIBQuery relacionados(query.Database(), query.Transaction());
    reservaPropia_->CargarRelacionados(relacionados);
  }
  return filas;
}

// Writes these two flags and nothing else of the row, so it does not need a fully loaded line,
// only its key. Returns 0 when no row has that key.
int TDetalleReservaHotel::ActualizarCheckIn(TIBSQL& sql) {
  RequireReserva(Reserva, "ActualizarCheckIn");
  SetSQL(sql, {"UPDATE DETALLERESERVA_HOTEL SET CHECKIN=:CHECKIN, HAB_OCUPADA=:HAB_OCUPADA ",
               "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ AND "
               "NUMERO_DETALLE_=:NUMERO_DETALLE_"});
  EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
  BindParams(sql, {{"CHECKIN", YesNo(CHECKIN)}, {"HAB_OCUPADA", YesNo(HAB_OCUPADA)}});
  return ExecSQL(sql);
}

int TDetalleReservaHotel::CargarResumenDeDataSet(TDataSet& ds) {
  // The short form for listings: names come straight from the query's columns. FieldByName raises
  // when a column is missing, so a query with TIPOHABITACION_ must also give tipohabitacion, and
  // one with HABITACION_ must give habitacion and planta. The flags are read by their plain names,
  // without the "_DET" alias. numeroAlmacenado_ is not set here.
  return EnmarcarLectura(rates::ReportReadError, [&] {
    if (TField* f = ds.FindField("NUMERO_DETALLE_")) NUMERO_DETALLE_ = f->AsInteger();
    if (TField* f = ds.FindField("TIPOHABITACION_")) {
      TipoHabitacion->SetCodigo(f->AsString());
      TipoHabitacion->TIPOHABITACION = ds.FieldByName("tipohabitacion").AsString();
    }
    if (TField* f = ds.FindField("HABITACION_")) {
      Habitacion->SetCodigo(f->AsString());
      Habitacion->HABITACION = ds.FieldByName("habitacion").AsString();
      Habitacion->PLANTA = ds.FieldByName("planta").AsString();
    }
    ReadIfPresent(ds, "FECHAIN_DETALLE", FECHAIN_DETALLE);
    ReadIfPresent(ds, "FECHAOUT_DETALLE", FECHAOUT_DETALLE);
    ReadSmall(ds, "NDIAS_DETALLE", NDIAS_DETALLE);
    ReadYesNoIfPresent(ds, "LOCALMOVIBLE", LOCALMOVIBLE);
    ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
    ReadYesNoIfPresent(ds, "CHECKOUT", CHECKOUT);
    ReadYesNoIfPresent(ds, "FACTURADA", FACTURADA);
    ReadYesNoIfPresent(ds, "PRESUPUESTADA", PRESUPUESTADA);
    ReadOcupada(ds, HAB_OCUPADA);
    ReadYesNoIfPresent(ds, "PRECIOS_FIJADOS", PRECIOS_FIJADOS);
    ReadYesNoIfPresent(ds, "GASTOS_PTES_FAC", GASTOS_PTES_FAC);
  });
}

// ---- guests ----

void TDetalleReservaHotel::InsertarHuespedes(TIBSQL& sql) {
  RequireReserva(Reserva, "InsertarHuespedes");
  for (const auto& h : Huespedes) {
    // Each save deletes the guest rows and inserts them again, so a column of this table that is
    // not named here would lose its value: a new one has to be added to the INSERT and the
    // binding, and be loaded into THuesped.
    SetSQL(sql, {"INSERT INTO DETALLERESERVA_HUESPED (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, HUESPED_, "
                 "LIBRO_PARTEGC, NPARTEGC, PARENTESCO_, ROL_MIR, FECHAHORA_ENTRADA, ",
                 "LOTE_MIR, COD_RETORNO_MIR, DESC_RETORNO_MIR, COD_PROCESO_MIR, DESC_PROCESO_MIR, ",
                 "ORDEN_MIR, COD_COMUNICACION_MIR, TIPO_ERROR_PROC_MIR, DESC_ERROR_PROC_MIR) ",
                 "VALUES (:TIPO_, :SERIE_, :RESERVAHOTEL_, :NUMERO_DETALLE_, :HUESPED_, :LIBRO_PARTEGC, :NPARTEGC, "
                 ":PARENTESCO_, :ROL_MIR, :FECHAHORA_ENTRADA, ",
                 ":LOTE_MIR, :COD_RETORNO_MIR, :DESC_RETORNO_MIR, :COD_PROCESO_MIR, :DESC_PROCESO_MIR, ",
                 ":ORDEN_MIR, :COD_COMUNICACION_MIR, :TIPO_ERROR_PROC_MIR, :DESC_ERROR_PROC_MIR)"});
    EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
    BindParams(sql, {{"HUESPED_", h->HUESPED_},
                     {"LIBRO_PARTEGC", h->LIBRO_PARTEGC},
                     {"NPARTEGC", h->NPARTEGC},
                     CodeOrNull("PARENTESCO_", h->Parentesco->PARENTESCO_),
                     {"ROL_MIR", std::string_view(h->ROL_MIR)},
                     {"FECHAHORA_ENTRADA", SqlTimeStamp{h->FECHAHORA_ENTRADA}},
                     {"LOTE_MIR", std::string_view(h->LOTE_MIR)},
                     {"COD_RETORNO_MIR", h->COD_RETORNO_MIR},
                     {"DESC_RETORNO_MIR", std::string_view(h->DESC_RETORNO_MIR)},
                     {"COD_PROCESO_MIR", h->COD_PROCESO_MIR},
                     {"DESC_PROCESO_MIR", std::string_view(h->DESC_PROCESO_MIR)},
                     {"ORDEN_MIR", h->ORDEN_MIR},
                     {"COD_COMUNICACION_MIR", std::string_view(h->COD_COMUNICACION_MIR)},
                     {"TIPO_ERROR_PROC_MIR", std::string_view(h->TIPO_ERROR_PROC_MIR)},
                     {"DESC_ERROR_PROC_MIR", std::string_view(h->DESC_ERROR_PROC_MIR)}});
    ExecSQL(sql);
    // The signature is not among the columns of the INSERT, so it is stored once the guest's row
    // exists.
    h->GuardarFirma(sql);
  }
}

void TDetalleReservaHotel::CargarHuespedes(TIBQuery& query) {
  LimpiarHuespedes();
  // The guests' own look-ups (province, countries, signature) run on a second
  // query: the first one is open on the guest rows.
  TIBQuery segunda(query.Database(), query.Transaction());
  SetSQL(query,
         {"SELECT DH.*, H.*, PR.AUTONOMIA_, A.AUTONOMIA ", "FROM DETALLERESERVA_HUESPED DH ",
          "JOIN HUESPED H ON H.HUESPED_=DH.HUESPED_", "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=H.PROVINCIA_",
          "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_",
          "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ AND "
          "NUMERO_DETALLE_=:NUMERO_DETALLE_",
          "ORDER BY DH.HUESPED_ ASC"});
  EnlazarClave(query, Reserva, NUMERO_DETALLE_);
  // Runs for each guest while the main query is still open on that row, which is why FIRMA can be
  // read from it. Three look-ups are made per guest, so 4 guests make 12, besides the signatures.
  CargarLista(query, Huespedes, {.despues = [&](THuesped& h) {
                h.Detalle = this;
                h.Provincia->Consultar(segunda);
                h.Pais->Consultar(segunda);
                h.PaisNacimiento->Consultar(segunda);
                TField* firma = query.FindField("FIRMA");
                // The open row tells whether there is a signature, so a guest without one costs no
                // further look-up.
                if (!firma || firma->IsNull()) h.Firma.reset();
                else h.CargarFirma(segunda);
              }});
}

// ---- meals ----

void TDetalleReservaHotel::InsertarComidas(TIBSQL& sql) {
  RequireReserva(Reserva, "InsertarComidas");
  for (const auto& c : Comidas) {
    // Set before Insertar, which gets only the statement: the meal has no other way to learn from
    // this call which line it belongs to.
    c->Detalle = this;
    c->Insertar(sql);
  }
}

// Only meals within the stay are read, so the line's dates must be loaded first. Both ends count:
// the meals of the departure day belong to the stay, while its day price does not.
int TDetalleReservaHotel::CargarComidas(TIBQuery& query) {
  SetSQL(query, {"SELECT *", "FROM DETALLERESERVA_COMIDA ",
                 "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_ AND "
                 "numero_detalle_=:numero_detalle_ ",
                 "AND (fechacomida>=:f1 AND fechacomida<=:f2)", "ORDER BY fechacomida ASC"});
  EnlazarClave(query, Reserva, NUMERO_DETALLE_);
  BindParams(query, {{"f1", SqlDate{FECHAIN_DETALLE}}, {"f2", SqlDate{FECHAOUT_DETALLE}}});
  return CargarLista(query, Comidas, {.despues = [this](TComidaCorvana& c) { c.Detalle = this; }});
}

// ---- extra charges ----

int TDetalleReservaHotel::EliminarGastos(TIBSQL& sql) {
  RequireReserva(Reserva, "EliminarGastos");
  // The charges kept are named by bound (date, article) pairs; none of the
  // values is written into the text.
  std::string conservados;
  // Two charges give "AND NOT ((FECHA=:F0 AND ARTICULO_=:A0) OR (FECHA=:F1 AND ARTICULO_=:A1))".
  // With no charges the condition is left out and all the charges of the line are deleted.
  for (size_t i = 0; i < Gastos.size(); ++i) {
    const std::string n = std::to_string(i);
    conservados += (i ? " OR " : "") + ("(FECHA=:F" + n + " AND ARTICULO_=:A" + n + ")");
  }
  SetSQL(sql, {"DELETE FROM DETALLERESERVA_GASTO WHERE tipo_=:tipo_ and SERIE_=:SERIE_ AND "
               "RESERVAHOTEL_=:RESERVAHOTEL_ AND NUMERO_DETALLE_=:NUMERO_DETALLE_",
               conservados.empty() ? std::string() : "AND NOT (" + conservados + ")"});
  EnlazarClave(sql, Reserva, NUMERO_DETALLE_);
  for (size_t i = 0; i < Gastos.size(); ++i) {
    const std::string n = std::to_string(i);
    // The date is compared with its time: a charge whose time was changed no longer matches its
    // stored row, which is deleted here and inserted anew by GuardarGastos.
    BindParams(sql, {{"F" + n, SqlTimeStamp{Gastos[i]->fecha}},
                     {"A" + n, std::string_view(Gastos[i]->Articulo->GetCodigo())}});
  }
  return ExecSQL(sql);
}

void TDetalleReservaHotel::GuardarGastos(TIBSQL& sql) {
  RequireReserva(Reserva, "GuardarGastos");
  if (Gastos.empty()) return;
  TIBQuery segunda(sql.Database(), sql.Transaction());
  for (const auto& g : Gastos) {
    // Before Existe, which is given only a query: the charge takes its line from here.
    g->Detalle = this;
    // The look-up runs on its own query in the same transaction, so it sees what EliminarGastos
    // has just deleted.
    if (g->Existe(segunda)) g->ActualizarTodaEstancia(sql);
    else g->Insertar(sql);
  }
}

void TDetalleReservaHotel::CargarGastos(TIBQuery& query) {
  LimpiarGastos();
  CargarHijo(query, *this, kGastos,
             "WHERE DRG.tipo_=:tipo_ and DRG.SERIE_=:SERIE_ AND DRG.RESERVAHOTEL_=:RESERVAHOTEL_ AND "
             "DRG.NUMERO_DETALLE_=:NUMERO_DETALLE_");
  // After the list has been read in full, on a query of its own. Only charges marked as facturado
  // or presupuestado are looked up, so a line with none of them runs no further statement.
  TIBQuery referencias(query.Database(), query.Transaction());
  for (const auto& g : Gastos)
    if (g->facturado || g->presupuestado) g->CargarReferencias(referencias);
}
