/*
 * Holds one hotel rate in memory and moves it to and from the database: its row with the channel
 * board, the day prices, the day conditions, the barred sellers and the offers. Reads take one of
 * two routes, a kept copy of the rate when LeerGuardado allows it and the copy covers the request,
 * or SQL on the caller's query, and both fill the same lists. Consultar brings the row, sellers
 * and offers; prices and conditions are added by date range, skipping days already held. The price
 * getters search those lists, so the range must be loaded first, while EsAplicable loads its own.
 * A save writes the row, then the lists.
 */
#include "hotel/tarifacorvana.h"

#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "erp/articles/vendedor.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "hotel/datosguardados.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/ratesupport.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tarifaguardada.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

using rates::MismoDia;

// The channel board is created here and afterwards only refilled or cleared, so the methods below
// use it without a null check.
TTarifaCorvana::TTarifaCorvana()
    : TMaestroCodigo(&TTarifaCorvana::TARIFAHOTEL_, &TTarifaCorvana::TARIFAHOTEL,
                     {"TARIFA_HOTEL", "TARIFAHOTEL_", "Tarifa Hotel", "TARHOT"}),
      regimenChannel_(std::make_unique<TRegimen>()) {}

TTarifaCorvana::~TTarifaCorvana() {
  LimpiarPreciosDia();
  LimpiarCondicionesDia();
  LimpiarVendedores();
  LimpiarOfertas();
}

namespace {

using namespace columnas;

// The TARIFA_HOTEL row, in the order of the insert's column list. ID_CHANNEL
// is always stored NULL; the withdrawal date (NULL for exactly 0), the
// deposit's concept and kind and the channel board go by hand.
const TColumnas<TTarifaCorvana> kColumnas{
    {"TARIFAHOTEL_", &TTarifaCorvana::TARIFAHOTEL_, kFila | kClave | kRequerida},
    {"TARIFAHOTEL", &TTarifaCorvana::TARIFAHOTEL, kFila},
    {"REEMBOLSABLE", &TTarifaCorvana::REEMBOLSABLE, kFila},
    {"VISIBLE_WEB", &TTarifaCorvana::VISIBLE_WEB, kFila},
    {"ID_CHANNEL", {}, 0, {}, "null"},
    {"ID_CHANNELMANAGER", &TTarifaCorvana::ID_CHANNELMANAGER, kFila},
    {"OBS_TARIFAHOTEL", &TTarifaCorvana::OBS_TARIFAHOTEL, kFila},
    {"FECHA_ALTA", &TTarifaCorvana::FECHA_ALTA, kFila, kAhora},
    {"FECHA_BAJA", &TTarifaCorvana::FECHA_BAJA, kLeer | kCopiar | kLimpiar},
    {"IMPORTE_DEPOSITO", &TTarifaCorvana::IMPORTE_DEPOSITO, kFila},
    {"PORCENTAJE_DEPOSITO", &TTarifaCorvana::PORCENTAJE_DEPOSITO, kFila},
    {"CCAR_DEPOSITO_", &TTarifaCorvana::CCAR_DEPOSITO_, kLeer | kCopiar | kLimpiar},
    {"TIPO_CCAR_DEPOSITO"},
    {"PLAZO_CANCELACION", &TTarifaCorvana::PLAZO_CANCELACION, kFila},
    {"IMPORTE_CANCELACION", &TTarifaCorvana::IMPORTE_CANCELACION, kFila},
    {"PORCENTAJE_CANCELACION", &TTarifaCorvana::PORCENTAJE_CANCELACION, kFila},
    {"REGIMEN_CHANNEL"},
    {"IDREST_CHANNEL", &TTarifaCorvana::IDREST_CHANNEL, kFila},
    {"DESCRIPCION_CHANNELMANAGER", &TTarifaCorvana::Descripcion_ChannelManager, kFila},
    {"DESC_REST_CHANNELMANAGER", &TTarifaCorvana::DESC_REST_CHANNELMANAGER, kFila},
};

}  // namespace

// The column table clears the plain fields; the lists and the channel board lie outside it and are
// emptied by hand. The new mark comes last, after the changes to the fields.
void TTarifaCorvana::Limpiar() {
  kColumnas.Limpiar(*this);
  LimpiarPreciosDia();
  LimpiarCondicionesDia();
  LimpiarVendedores();
  LimpiarOfertas();
  regimenChannel_->Limpiar();
  MarcarNuevo();
}

void TTarifaCorvana::CargarDeDataSet(TDataSet& ds) {
  kColumnas.Leer(ds, *this);
  std::string regimen;
  // A result without this column leaves the channel board as it was. The code is set before the
  // joined columns are read.
  if (ReadIfPresent(ds, "REGIMEN_CHANNEL", regimen)) {
    // The joined REGIMEN columns (NULL when the code names no board) fill the
    // channel board.
    regimenChannel_->SetCodigo(regimen);
    regimenChannel_->CargarDeDataSet(ds);
  }
  MarcarLeido();
}

// Returns 1 from the kept copy, otherwise the record count of the query. When no row has the code,
// the result is 0 and the fields and lists already held stay untouched.
int TTarifaCorvana::Consultar(TIBQuery& query) {
  if (const TTarifaGuardada* guardada = Guardada(query)) {
    ConsultarGuardada(*guardada);
    return 1;
  }
  OpenSQL(
      query,
      {"SELECT * FROM TARIFA_HOTEL T LEFT OUTER JOIN REGIMEN R ON R.REGIMEN_=T.REGIMEN_CHANNEL WHERE T.TARIFAHOTEL_=:TARIFAHOTEL_ "},
      {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    // Taken before the lists are loaded, because they run on this same query and replace its
    // result.
    filas = query.RecordCount();
    CargarVendedores(query);
    CargarOfertas(query);
    // Placed after the list loaders, which call SetFechaBaja on this rate, so the rate ends up
    // marked as saved once everything is read.
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// Replaces the sellers held. The join to TARIFA_HOTEL carries the withdrawal date on each row, so
// loading the list also refreshes that date; with no barred sellers there is no row and the date
// stays as it was.
int TTarifaCorvana::CargarVendedores(TIBQuery& query) {
  LimpiarVendedores();
  return CargarLista(
      query, Vendedores,
      {"SELECT U.*, V.*, T.FECHA_BAJA",
       "FROM USR_BLOQ_TARIFA U JOIN VENDEDOR V ON V.VENDEDOR_=U.VENDEDOR_ JOIN TARIFA_HOTEL T ON T.TARIFAHOTEL_=U.TARIFAHOTEL_",
       "WHERE U.TARIFAHOTEL_=:TARIFAHOTEL_", "ORDER BY U.VENDEDOR_"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_}},
      {.despues = [&](TVendedor&) { SetFechaBaja(query.FieldByName("FECHA_BAJA").AsDateTime()); }});
}

// Works like CargarVendedores, withdrawal date included, and also points each offer back at this
// rate.
int TTarifaCorvana::CargarOfertas(TIBQuery& query) {
  LimpiarOfertas();
  return CargarLista(
      query, Ofertas,
      {"SELECT U.*, V.*, T.FECHA_BAJA",
       "FROM TARIFAHOTEL_OFERTAS U JOIN OFERTA_HOTEL V ON V.OFERTAHOTEL_=U.OFERTAHOTEL_ JOIN TARIFA_HOTEL T ON T.TARIFAHOTEL_=U.TARIFAHOTEL_",
       "WHERE U.TARIFAHOTEL_=:TARIFAHOTEL_", "ORDER BY U.OFERTAHOTEL_"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_}}, {.despues = [&](TOfertaHotel& o) {
        SetFechaBaja(query.FieldByName("FECHA_BAJA").AsDateTime());
        o.Tarifa = this;
      }});
}

// Gives the position in Ofertas, or -1 when the offer is not listed. The position holds only until
// the list changes.
int TTarifaCorvana::BuscarOferta(int32_t id) const {
  for (size_t i = 0; i < Ofertas.size(); ++i)
    if (Ofertas[i]->OFERTAHOTEL_ == id) return int(i);
  return -1;
}

void TTarifaCorvana::LimpiarVendedores() { Vendedores.clear(); }
void TTarifaCorvana::LimpiarOfertas() { Ofertas.clear(); }
void TTarifaCorvana::LimpiarCondicionesDia() { CondicionesDia.clear(); }

// Both price lists go together, since CargarPreciosDia fills the two for the same range.
void TTarifaCorvana::LimpiarPreciosDia() {
  PreciosDiaEstancia.clear();
  PreciosDiaSuplemento.clear();
}

// ---- saving ----

int TTarifaCorvana::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TTarifaCorvana::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

// Shared by insert and update; `nuevo` picks the statement. The result counts the rows of
// TARIFA_HOTEL only, not those of the lists.
int TTarifaCorvana::Guardar(TIBSQL& sql, bool nuevo) {
  if (FECHA_ALTA.Val == 0) SetFechaAlta(Now());
  kColumnas.Preparar(sql, "TARIFA_HOTEL", *this, nuevo);
  // A date of 0 is stored as NULL, which the web list in CargarSQL reads as not withdrawn.
  if (FECHA_BAJA.Val == 0) sql.ParamByName("FECHA_BAJA").Clear();
  else sql.ParamByName("FECHA_BAJA").SetDate(FECHA_BAJA);
  // Concept and kind are written as a pair: concept 7 stores 7 and 'C', concept 0 stores NULL in
  // both.
  if (CCAR_DEPOSITO_ > 0) {
    sql.ParamByName("CCAR_DEPOSITO_").SetInteger(CCAR_DEPOSITO_);
    sql.ParamByName("TIPO_CCAR_DEPOSITO").SetString("C");
  } else {
    sql.ParamByName("CCAR_DEPOSITO_").Clear();
    sql.ParamByName("TIPO_CCAR_DEPOSITO").Clear();
  }
  sql.ParamByName("REGIMEN_CHANNEL").SetString(regimenChannel_->REGIMEN_);
  // The count is kept in a local before GuardarListas reuses the statement for its own SQL.
  const int filas = ExecSQL(sql);

  // The rate's own row goes first, so the list rows are written under a code that is already
  // stored.
  GuardarListas(sql);

  // Reached only if the row and the lists were written; an error in any of them leaves the rate's
  // mark as it was.
  MarcarLeido();
  return filas;
}

// Writes the lists in a fixed order: edited rows are removed before they are inserted, so an edit
// replaces the stored row instead of clashing with it. Day records that were not edited are not
// written again.
void TTarifaCorvana::GuardarListas(TIBSQL& sql) {
  // Records are written under the code of the rate that holds them.
  for (auto& p : PreciosDiaEstancia) p->Tarifa = this;
  for (auto& p : PreciosDiaSuplemento) p->Tarifa = this;
  for (auto& c : CondicionesDia) c->Tarifa = this;

  // Day prices: a price of 0 means no price, so no zero-priced row survives
  // a save; edited records are deleted and written again when they price.
  ExecSQL(sql, {"DELETE FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND PRECIO=0"},
          {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  // Example: a night edited from 80 to 95 is deleted here and inserted below with 95; one edited
  // to 0 is deleted here and not inserted, which is how a price is removed.
  for (auto& p : PreciosDiaEstancia)
    if (p->GetModificado()) p->Eliminar(sql);
  ExecSQL(sql, {"DELETE FROM PRECIODIA_SUPLEMENTO WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND PRECIO=0"},
          {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  for (auto& p : PreciosDiaSuplemento)
    if (p->GetModificado()) p->Eliminar(sql);
  // Two edited records for the same day, type and board would both be inserted, so the list must
  // hold one per key; the range loaders keep to this by looking up each row before adding it.
  for (auto& p : PreciosDiaEstancia)
    if (p->GetModificado() && p->PRECIO != 0) p->Insertar(sql);
  for (auto& p : PreciosDiaSuplemento)
    if (p->GetModificado() && p->PRECIO != 0) p->Insertar(sql);

  // Day conditions: rows that restrict nothing are dropped; edited ones are
  // rewritten whatever they hold.
  ExecSQL(
      sql,
      {"DELETE FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND ",
       "(ESTANCIA_MINIMA=0 OR ESTANCIA_MINIMA IS NULL) AND (ESTANCIA_MAXIMA=0 OR ESTANCIA_MAXIMA IS NULL) AND (ANTELACION_RESERVA=0 OR ANTELACION_RESERVA IS NULL) ",
       "AND (TARIFA_CERRADA='A' OR TARIFA_CERRADA IS NULL) AND (ESTANCIA_MIN_LLEGADA=0 OR ESTANCIA_MIN_LLEGADA IS NULL)"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  // There is no test on the values as there is for prices: an edited condition that restricts
  // nothing is still inserted, and the DELETE above removes it at the next save.
  for (auto& c : CondicionesDia)
    if (c->GetModificado()) c->Eliminar(sql);
  for (auto& c : CondicionesDia)
    if (c->GetModificado()) c->Insertar(sql);

  // Barred sellers and offers: the rows become exactly the lists held.
  ExecSQL(sql, {"DELETE FROM USR_BLOQ_TARIFA WHERE TARIFAHOTEL_=:TARIFAHOTEL_"}, {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  // Since the stored rows are deleted first, the sellers must be loaded before a save: a rate read
  // through CargarDeDataSet alone holds none, and saving it would remove every seller barred from
  // it.
  for (auto& v : Vendedores) {
    ExecSQL(sql, {"INSERT INTO USR_BLOQ_TARIFA (TARIFAHOTEL_, VENDEDOR_) VALUES (:TARIFAHOTEL_, :VENDEDOR_)"},
            {{"TARIFAHOTEL_", TARIFAHOTEL_}, {"VENDEDOR_", v->GetVendedor()}});
  }
  ExecSQL(sql, {"DELETE FROM TARIFAHOTEL_OFERTAS WHERE TARIFAHOTEL_=:TARIFAHOTEL_"}, {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  // The same holds for the offers: an empty list at this point leaves the rate without offers.
  for (auto& o : Ofertas) {
    ExecSQL(sql, {"INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES (:TARIFAHOTEL_, :OFERTAHOTEL_)"},
            {{"TARIFAHOTEL_", TARIFAHOTEL_}, {"OFERTAHOTEL_", o->OFERTAHOTEL_}});
  }
}

// ---- deep copy ----

void TTarifaCorvana::Copiar(const TTarifaCorvana& origen) {
  // Copying a rate onto itself would empty its lists before reading them.
  if (&origen == this) return;

  // Covers the fields marked for copying in the column table. The lists and the channel board
  // follow by hand, as objects of this rate's own, so later edits do not reach the source.
  kColumnas.Copiar(*this, origen);

  // Points each copied record at this rate; without it the copy would still refer to the source
  // rate.
  const auto deEsta = [this](auto& copia) { copia.Tarifa = this; };
  LimpiarPreciosDia();
  AnadirCopias(PreciosDiaEstancia, origen.PreciosDiaEstancia, deEsta);
  AnadirCopias(PreciosDiaSuplemento, origen.PreciosDiaSuplemento, deEsta);

  LimpiarCondicionesDia();
  AnadirCopias(CondicionesDia, origen.CondicionesDia, deEsta);

  LimpiarOfertas();
  AnadirCopias(Ofertas, origen.Ofertas, deEsta);

  // Sellers are copied through Asignar and get no link to the rate, unlike the other lists.
  LimpiarVendedores();
  for (const auto& v : origen.Vendedores) {
    auto copia = std::make_unique<TVendedor>();
    copia->Asignar(*v);
    Vendedores.push_back(std::move(copia));
  }

  regimenChannel_->Copiar(*origen.regimenChannel_);
}

// ---- day prices and conditions by date ----

bool TTarifaCorvana::TieneFechaBaja() const { return FECHA_BAJA.DatePart().Val > 0; }

// Shared by the price loader, which raises it as an error, and the conditions loader, which shows
// it as a warning.
std::string TTarifaCorvana::MensajeNoAplicable() const {
  return "¡La tarifa no es aplicable a todo el intervalo. Su fecha de baja es " +
         FormatDateTime("dd/mm/yyyy", FECHA_BAJA) + "!";
}

// Reads only the date, leaving the other fields alone; a code with no row keeps the date held. The
// query stays open afterwards.
void TTarifaCorvana::RefrescarFechaBaja(TIBQuery& query) {
  OpenSQL(query, {"SELECT FECHA_BAJA", "FROM TARIFA_HOTEL", "WHERE TARIFAHOTEL_=:TARIFAHOTEL_"},
          {{"TARIFAHOTEL_", TARIFAHOTEL_}});
  if (!query.Eof()) FECHA_BAJA = query.FieldByName("FECHA_BAJA").AsDateTime();
}

namespace {

// Tells whether a date was given, by its whole-day part: 0 means none, and so does a bare time
// such as 0.5.
bool Dada(TDateTime fecha) { return fecha.DatePart().Val > 0; }

// The day prices come in key order by walking the primary key, the days
// picked through the rate's day index: a sort of the joined rows would
// carry every wide column of the room type (its long description) and cost
// far more than the rows themselves. The rate is fixed by the WHERE, so the
// order is that of type, board (supplement) and day. The plans name the
// indexes of our own DDL: a hotel database made by another program may call
// them otherwise, and is then read without a plan (same rows, same order).
const char* const kPlanPreciosEstancia =
    "PLAN JOIN (P ORDER PK_PRECIODIA_ESTANCIA INDEX (IX_PRECIODIA_ESTANCIA_DIA), T INDEX (PK_TIPOHABITACION), "
    "R INDEX (PK_REGIMEN)) ";
const char* const kPlanPreciosSuplemento =
    "PLAN JOIN (P ORDER PK_PRECIODIA_SUPLEMENTO INDEX (IX_PRECIODIA_SUPL_DIA), T INDEX (PK_TIPOHABITACION), "
    "R INDEX (PK_REGIMEN), S INDEX (PK_SUPLEMENTO)) ";

// Databases (by name) whose day-price indexes are not those the plans name.
std::mutex mutexSinPlan;
// Lasts as long as the process, so a refused plan costs one failed attempt per database name
// rather than one per load. Use it only with mutexSinPlan held.
std::set<std::string> basesSinPlan;

// Sets and prepares the statement through `preparar` with `plan`; when the
// database refuses the plan, marks it and does so without one.
template <class F>
void PrepararConPlan(TIBQuery& query, const char* plan, F&& preparar) {
  const std::string& base = query.Database().DatabaseName;
  {
    std::lock_guard<std::mutex> cerrojo(mutexSinPlan);
    // `preparar` runs here while the mutex is held, so it must not call PrepararConPlan itself.
    if (basesSinPlan.count(base)) return preparar("");
  }
  // The catch takes any database error, not just a refused plan. An error with another cause comes
  // up again in the second attempt, which is not caught and so reaches the caller.
  try {
    preparar(plan);
  } catch (const EIBError&) {
    {
      std::lock_guard<std::mutex> cerrojo(mutexSinPlan);
      basesSinPlan.insert(base);
    }
    preparar("");
  }
}

}  // namespace

// Adds to the lists instead of replacing them, so ranges can be loaded piece by piece; call
// LimpiarPreciosDia first to start afresh. A null `regimen` brings all boards and a `fin` of 0
// leaves the range open.
int TTarifaCorvana::CargarPreciosDia(TIBQuery& query, TDateTime inicio, TDateTime fin, const TRegimen* regimen,
                                     bool comprobar, FechaBaja fechaBaja) {
  if (fechaBaja == FechaBaja::Releer) RefrescarFechaBaja(query);
  // The withdrawal day itself is already refused: with a withdrawal on 10 June, an end on the 9th
  // passes and one on the 10th raises. An open end counts as 0, below any withdrawal date, and
  // passes.
  if (comprobar && TieneFechaBaja() && fin.Val >= FECHA_BAJA.Val) {
    query.Close();
    throw Exception(MensajeNoAplicable());
  }

  const TTarifaGuardada* guardada = Guardada(query);
  // The kept copy answers only ranges that start on or after Desde(); an earlier start goes to the
  // database. Whole days are compared, so a start at 15:00 on that first day still qualifies.
  if (guardada && std::trunc(inicio.Val) >= guardada->Desde()) {
    return CargarPreciosGuardados(*guardada, inicio, fin, regimen);
  }
  int filas = 0;
  // The rate, the days and the board, bound on the statement set before.
  const auto enlazar = [&] {
    // The optional parameters are bound under the same conditions that put them in the SQL text;
    // the two must change together, or a parameter would be missing or left unbound.
    query.ParamByName("TARIFAHOTEL_").SetString(TARIFAHOTEL_);
    query.ParamByName("FECHA_INI").SetDate(inicio);
    if (Dada(fin)) query.ParamByName("FECHA_FIN").SetDate(fin);
    if (regimen) query.ParamByName("REGIMEN_").SetString(regimen->REGIMEN_);
  };
  PrepararConPlan(query, kPlanPreciosEstancia, [&](const char* plan) {
    // The plan stands between WHERE and ORDER BY, as the SQL grammar requires. ORDER BY begins
    // with the rate, although WHERE fixes it, so that it matches the key the plan walks.
    SetSQL(
        query,
        {"SELECT *",
         "FROM PRECIODIA_ESTANCIA P JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN R ON R.REGIMEN_=P.REGIMEN_",
         "WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.DIA>=:FECHA_INI ", Dada(fin) ? "AND P.DIA<=:FECHA_FIN " : "",
         regimen ? "AND P.REGIMEN_=:REGIMEN_ " : "", plan,
         "ORDER BY P.TARIFAHOTEL_, P.TIPOHABITACION_, P.REGIMEN_, P.DIA ASC"});
    // Prepared explicitly so that a refused plan raises inside PrepararConPlan, where it can be
    // retried, and not later when the rows are read. Binding follows because each attempt sets the
    // text anew.
    query.Prepare();
    enlazar();
  });
  // Rows already held are passed over, so an unsaved edit survives a reload. Example: with prices
  // held for 1 to 10 May, loading 5 to 15 May adds those of 11 to 15.
  filas += CargarLista(query, PreciosDiaEstancia,
                       {.tomar =
                            [this](const TPrecioDiaEstancia& p) {
                              return BuscarPrecioDiaEstancia(p.DIA, p.TipoHabitacion().TIPOHABITACION_,
                                                             p.Regimen().REGIMEN_) < 0;
                            },
                        .despues = [this](TPrecioDiaEstancia& p) { p.Tarifa = this; }});

  PrepararConPlan(query, kPlanPreciosSuplemento, [&](const char* plan) {
    SetSQL(
        query,
        {"SELECT *",
         "FROM PRECIODIA_SUPLEMENTO P JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN R ON R.REGIMEN_=P.REGIMEN_ JOIN SUPLEMENTO S ON S.SUPLEMENTO_=P.SUPLEMENTO_",
         "WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND DIA>=:FECHA_INI ", Dada(fin) ? "AND DIA<=:FECHA_FIN " : "",
         regimen ? "AND P.REGIMEN_=:REGIMEN_ " : "", plan,
         "ORDER BY P.TARIFAHOTEL_, P.TIPOHABITACION_, P.REGIMEN_, P.SUPLEMENTO_, P.DIA ASC"});
    query.Prepare();
    enlazar();
  });
  // Same filter as for the stays, with the supplement as part of the key.
  filas += CargarLista(query, PreciosDiaSuplemento,
                       {.tomar =
                            [this](const TPrecioDiaSuplemento& p) {
                              return BuscarPrecioDiaSuplemento(p.DIA, p.TipoHabitacion().TIPOHABITACION_,
                                                               p.Regimen().REGIMEN_, p.Suplemento().SUPLEMENTO_) < 0;
                            },
                        .despues = [this](TPrecioDiaSuplemento& p) { p.Tarifa = this; }});
  return filas;
}

// Loads the conditions of the whole rate and replaces the list, whereas
// CargarCondicionesDiaIntervalo adds a range to it.
int TTarifaCorvana::CargarCondicionesDia(TIBQuery& query) {
  LimpiarCondicionesDia();
  return CargarLista(
      query, CondicionesDia,
      {"SELECT *", "FROM CONDICIONESDIA_TARIFA C JOIN TIPOHABITACION T ON T.TIPOHABITACION_=C.TIPOHABITACION_ ",
       "WHERE C.TARIFAHOTEL_=:TARIFAHOTEL_", "ORDER BY C.TIPOHABITACION_, C.DIA ASC"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_}}, {.despues = [this](TCondicionesDiaTarifa& c) { c.Tarifa = this; }});
}

// Follows the steps of CargarPreciosDia, but a range that reaches the withdrawal date shows a
// warning and returns 0 instead of raising. A 0 therefore does not tell a refusal from a range
// without conditions; EsAplicable checks the date again for that reason.
int TTarifaCorvana::CargarCondicionesDiaIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin, bool comprobar,
                                                  FechaBaja fechaBaja) {
  if (fechaBaja == FechaBaja::Releer) RefrescarFechaBaja(query);
  if (comprobar && TieneFechaBaja() && fin.Val >= FECHA_BAJA.Val) {
    query.Close();
    MessageBox(MensajeNoAplicable(), rates::TituloAplicacion(), MsgKind::Warning, mbOK);
    return 0;
  }

  const TTarifaGuardada* guardada = Guardada(query);
  if (guardada && std::trunc(inicio.Val) >= guardada->Desde()) {
    return CargarCondicionesGuardadas(*guardada, inicio, fin);
  }
  SetSQL(query,
         {"SELECT *", "FROM CONDICIONESDIA_TARIFA C JOIN TIPOHABITACION T ON T.TIPOHABITACION_=C.TIPOHABITACION_ ",
          "WHERE C.TARIFAHOTEL_=:TARIFAHOTEL_ AND DIA>=:FECHA_INI ", Dada(fin) ? "AND DIA<=:FECHA_FIN " : "",
          "ORDER BY C.TIPOHABITACION_, C.DIA ASC"});
  query.ParamByName("TARIFAHOTEL_").SetString(TARIFAHOTEL_);
  query.ParamByName("FECHA_INI").SetDate(inicio);
  if (Dada(fin)) query.ParamByName("FECHA_FIN").SetDate(fin);
  return CargarLista(query, CondicionesDia,
                     {.tomar =
                          [this](const TCondicionesDiaTarifa& c) {
                            return BuscarCondicionDia(c.DIA, c.TipoHabitacion().TIPOHABITACION_) < 0;
                          },
                      .despues = [this](TCondicionesDiaTarifa& c) { c.Tarifa = this; }});
}

// Decides whether a stay can be sold at this rate: withdrawal date first, then closed nights, then
// the limits set on the arrival day. It replaces the conditions held, so unsaved edits to them are
// lost.
bool TTarifaCorvana::EsAplicable(TIBQuery& query, TDateTime fechaReserva, TDateTime llegada, TDateTime salida,
                                 int noches, const TTipoHabitacion& tipoHabitacion, FechaBaja fechaBaja) {
  // Checked on the date already held, which saves the query when the answer is known. A departure
  // on the withdrawal day is refused too.
  if (TieneFechaBaja() && salida.Val >= FECHA_BAJA.Val) return false;

  LimpiarCondicionesDia();
  CargarCondicionesDiaIntervalo(query, llegada, salida, true, fechaBaja);
  // Repeated because the load may have read a newer withdrawal date; in that case it returned
  // without conditions, and the empty list below would wrongly pass as unrestricted.
  if (TieneFechaBaja() && salida.Val >= FECHA_BAJA.Val) return false;
  if (CondicionesDia.empty()) return true;

  // A closed night anywhere in the stay refuses it, whether or not the
  // arrival day has conditions of its own.
  const std::string& tipo = tipoHabitacion.TIPOHABITACION_;
  // Walks the nights, not the days: arrival on the 3rd and departure on the 5th checks the 3rd and
  // the 4th, so a closed departure day does not matter.
  for (TDateTime d = llegada; d.Val < salida.Val; d = d.Val + 1) {
    const int j = BuscarCondicionDia(d, tipo);
    if (j >= 0 && CondicionesDia[size_t(j)]->TARIFA_CERRADA == 'C') return false;
  }

  // Only the arrival day's record sets notice and length of stay; without one for this room type,
  // the stay is accepted.
  const int i = BuscarCondicionDia(llegada, tipo);
  if (i < 0) return true;
  const TCondicionesDiaTarifa& llegadaCond = *CondicionesDia[size_t(i)];
  if (llegadaCond.ANTELACION_RESERVA > 0) {
    // The cast drops part days: 9.5 days of notice count as 9 and fail a minimum of 10.
    const auto dias = static_cast<long long>(std::fabs(llegada.Val - fechaReserva.Val));
    if (dias < llegadaCond.ANTELACION_RESERVA) return false;
  }
  // A limit of 0 means none, and the limits themselves are allowed: a maximum of 7 accepts 7
  // nights and refuses 8, a minimum of 2 refuses 1.
  if (llegadaCond.ESTANCIA_MAXIMA > 0 && llegadaCond.ESTANCIA_MAXIMA < noches) return false;
  return !(llegadaCond.ESTANCIA_MINIMA > 0 && llegadaCond.ESTANCIA_MINIMA > noches);
}

// ---- from what is kept ----

const TTarifaGuardada* TTarifaCorvana::Guardada(TIBQuery& query) {
  // A null result sends the caller to the database, and turning LeerGuardado off forces that for
  // all reads that ask here.
  if (!LeerGuardado) return nullptr;
  // The copy is looked up again when the rate's code has changed, or when the last look-up gave
  // none; otherwise the one held is reused. guardada_ keeps it alive, so the returned pointer is
  // good until the next replacement.
  if (!guardada_ || ClaveBase(guardada_->Tarifa().TARIFAHOTEL_) != ClaveBase(TARIFAHOTEL_))
    guardada_ = TarifaGuardada(query, TARIFAHOTEL_);
  return guardada_.get();
}

// What Consultar reads: the row with the channel board, the sellers and the
// offers (here with their lists); day prices and conditions untouched.
void TTarifaCorvana::ConsultarGuardada(const TTarifaGuardada& guardada) {
  const TTarifaCorvana& origen = guardada.Tarifa();
  kColumnas.Copiar(*this, origen);
  regimenChannel_->Copiar(*origen.regimenChannel_);
  LimpiarVendedores();
  // Sellers and offers are copied one by one, so edits to this rate do not alter the kept one.
  for (const auto& v : origen.Vendedores) {
    Vendedores.push_back(std::make_unique<TVendedor>());
    Vendedores.back()->Asignar(*v);
  }
  LimpiarOfertas();
  for (const auto& o : origen.Ofertas) {
    Ofertas.push_back(std::make_unique<TOfertaHotel>());
    Ofertas.back()->Copiar(*o);
    Ofertas.back()->Tarifa = this;
  }
  MarcarLeido();
}

namespace {

// A kept row's day within [inicio, fin] (fin 0: open), as the loaders bind
// the two: whole days.
bool EnIntervalo(TDateTime dia, TDateTime inicio, TDateTime fin) {
  // Example: from 100.6 to 102.4 takes days 100, 101 and 102; without the truncation, day 100
  // would be lost.
  return dia.Val >= std::trunc(inicio.Val) && (!Dada(fin) || dia.Val <= std::trunc(fin.Val));
}

}  // namespace

int TTarifaCorvana::CargarCondicionesGuardadas(const TTarifaGuardada& guardada, TDateTime inicio, TDateTime fin) {
  int filas = 0;
  for (const auto& c : guardada.Condiciones()) {
    if (!EnIntervalo(c->DIA, inicio, fin)) continue;
    // Counted before the look-up, so the result includes rows in range that were already held and
    // can exceed the number added.
    ++filas;
    if (BuscarCondicionDia(c->DIA, c->TipoHabitacion().TIPOHABITACION_) >= 0) continue;
    CondicionesDia.push_back(std::make_unique<TCondicionesDiaTarifa>());
    CondicionesDia.back()->Copiar(*c);
    CondicionesDia.back()->Tarifa = this;
  }
  return filas;
}

int TTarifaCorvana::CargarPreciosGuardados(const TTarifaGuardada& guardada, TDateTime inicio, TDateTime fin,
                                           const TRegimen* regimen) {
  int filas = 0;
  // Codes are compared through ClaveBase on both sides, as Guardada does for the rate's code.
  const auto delRegimen = [&](const TTarifaGuardada::Precio& p) {
    return !regimen || ClaveBase(p.regimen) == ClaveBase(regimen->REGIMEN_);
  };
  for (const TTarifaGuardada::Precio& p : guardada.PreciosEstancia()) {
    if (!EnIntervalo(p.dia, inicio, fin) || !delRegimen(p)) continue;
    ++filas;
    if (BuscarPrecioDiaEstancia(p.dia, p.tipo, p.regimen) >= 0) continue;
    // The kept price carries codes only, so the new record gets the codes of its type and board
    // and nothing more, while the database route selects their joined columns as well.
    auto e = std::make_unique<TPrecioDiaEstancia>();
    e->DIA = p.dia;
    e->PRECIO = p.precio;
    e->TipoHabitacion().SetCodigo(p.tipo);
    e->Regimen().SetCodigo(p.regimen);
    e->Tarifa = this;
    PreciosDiaEstancia.push_back(std::move(e));
  }
  for (const TTarifaGuardada::Precio& p : guardada.PreciosSuplemento()) {
    if (!EnIntervalo(p.dia, inicio, fin) || !delRegimen(p)) continue;
    ++filas;
    // The supplement is part of the key here, so two supplements on one night are both added.
    if (BuscarPrecioDiaSuplemento(p.dia, p.tipo, p.regimen, p.suplemento) >= 0) continue;
    auto e = std::make_unique<TPrecioDiaSuplemento>();
    e->DIA = p.dia;
    e->PRECIO = p.precio;
    e->TipoHabitacion().SetCodigo(p.tipo);
    e->Regimen().SetCodigo(p.regimen);
    e->Suplemento().SetCodigo(p.suplemento);
    e->Tarifa = this;
    PreciosDiaSuplemento.push_back(std::move(e));
  }
  return filas;
}

// ---- look-ups ----

int TTarifaCorvana::BuscarPrecioDiaEstancia(TDateTime dia, const std::string& tipoHabitacion,
                                            const std::string& regimen) const {
  // A linear search that the loaders repeat for each row they consider, so its cost grows with the
  // list. Codes must match exactly, letter case included.
  for (size_t i = 0; i < PreciosDiaEstancia.size(); ++i) {
    const TPrecioDiaEstancia& p = *PreciosDiaEstancia[i];
    if (MismoDia(p.DIA, dia) && p.TipoHabitacion().TIPOHABITACION_ == tipoHabitacion && p.Regimen().REGIMEN_ == regimen)
      return int(i);
  }
  return -1;
}

int TTarifaCorvana::BuscarPrecioDiaSuplemento(TDateTime dia, const std::string& tipoHabitacion,
                                              const std::string& regimen, const std::string& suplemento) const {
  for (size_t i = 0; i < PreciosDiaSuplemento.size(); ++i) {
    const TPrecioDiaSuplemento& p = *PreciosDiaSuplemento[i];
    if (MismoDia(p.DIA, dia) && p.TipoHabitacion().TIPOHABITACION_ == tipoHabitacion &&
        p.Regimen().REGIMEN_ == regimen && p.Suplemento().SUPLEMENTO_ == suplemento)
      return int(i);
  }
  return -1;
}

// At most one condition per day and type is expected; should there be more, the first one found
// counts.
int TTarifaCorvana::BuscarCondicionDia(TDateTime dia, const std::string& tipoHabitacion) const {
  for (size_t i = 0; i < CondicionesDia.size(); ++i) {
    const TCondicionesDiaTarifa& c = *CondicionesDia[i];
    if (MismoDia(c.DIA, dia) && c.TipoHabitacion().TIPOHABITACION_ == tipoHabitacion) return int(i);
  }
  return -1;
}

double TTarifaCorvana::GetPrecioDiaEstancia(TDateTime dia, const std::string& tipoHabitacion,
                                            const std::string& regimen) const {
  const int i = BuscarPrecioDiaEstancia(dia, tipoHabitacion, regimen);
  // A missing record gives 0, the same value that GuardarListas treats as no price, so callers
  // cannot tell the two apart.
  return i < 0 ? 0.0 : PreciosDiaEstancia[size_t(i)]->PRECIO;
}

double TTarifaCorvana::GetPrecioDiaSuplemento(TDateTime dia, const std::string& tipoHabitacion,
                                              const std::string& regimen, const std::string& suplemento) const {
  const int i = BuscarPrecioDiaSuplemento(dia, tipoHabitacion, regimen, suplemento);
  return i < 0 ? 0.0 : PreciosDiaSuplemento[size_t(i)]->PRECIO;
}

// Asks the database directly, bypassing the lists and the kept copy: unsaved edits do not show,
// and nothing is added to the lists. No row gives 0.
double TTarifaCorvana::ConsultarPrecioDiaEstancia(TIBQuery& query, TDateTime dia, const std::string& tipoHabitacion,
                                                  const std::string& regimen) {
  OpenSQL(
      query,
      {"SELECT PRECIO", "FROM PRECIODIA_ESTANCIA P ",
       "WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.TIPOHABITACION_=:TIPOHABITACION_ AND P.REGIMEN_=:REGIMEN_ AND P.DIA=:DIA"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_},
       {"TIPOHABITACION_", tipoHabitacion},
       {"REGIMEN_", regimen},
       {"DIA", SqlDate{dia}}});
  // Read before the query is closed, since closing drops the row.
  const double precio = query.Eof() ? 0.0 : query.FieldByName("PRECIO").AsFloat();
  query.Close();
  return precio;
}

double TTarifaCorvana::ConsultarPrecioDiaSuplemento(TIBQuery& query, TDateTime dia, const std::string& tipoHabitacion,
                                                    const std::string& regimen, const std::string& suplemento) {
  OpenSQL(
      query,
      {"SELECT PRECIO", "FROM PRECIODIA_SUPLEMENTO P ",
       "WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.TIPOHABITACION_=:TIPOHABITACION_ AND P.REGIMEN_=:REGIMEN_ AND P.SUPLEMENTO_=:SUPLEMENTO_ AND P.DIA=:DIA"},
      {{"TARIFAHOTEL_", TARIFAHOTEL_},
       {"TIPOHABITACION_", tipoHabitacion},
       {"REGIMEN_", regimen},
       {"SUPLEMENTO_", suplemento},
       {"DIA", SqlDate{dia}}});
  const double precio = query.Eof() ? 0.0 : query.FieldByName("PRECIO").AsFloat();
  query.Close();
  return precio;
}

// ---- list of rates ----

int TConjuntoTarifasCorvana::Cargar(TIBQuery& query) { return CargarSQL(query, false); }

int TConjuntoTarifasCorvana::CargarWeb(TIBQuery& query) { return CargarSQL(query, true); }

// Loads the rates' rows with their channel boards. Its SQL reads no sellers, offers, day prices or
// conditions, so a rate from this list needs Consultar before it is edited and saved.
int TConjuntoTarifasCorvana::CargarSQL(TIBQuery& query, bool soloWeb) {
  Limpiar();
  if (soloWeb) {
    // A rate withdrawn today is already left out, in line with the date checks of TTarifaCorvana;
    // a NULL date means it is not withdrawn.
    SetSQL(query, {"SELECT * FROM TARIFA_HOTEL T LEFT OUTER JOIN REGIMEN R ON R.REGIMEN_=T.REGIMEN_CHANNEL ",
                   "WHERE VISIBLE_WEB='S' ", "AND (FECHA_BAJA IS NULL OR FECHA_BAJA>CAST('NOW' AS DATE))",
                   "ORDER BY TARIFAHOTEL_ ASC"});
  } else {
    SetSQL(
        query,
        {"SELECT * FROM TARIFA_HOTEL T LEFT OUTER JOIN REGIMEN R ON R.REGIMEN_=T.REGIMEN_CHANNEL ORDER BY TARIFAHOTEL_ ASC"});
  }
  return CargarLista(query, Elementos);
}
