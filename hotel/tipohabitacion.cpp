/*
 * Keeps a room type and its lists in step with the database. One column table, kColumnas, drives
 * clearing, reading, writing and copying of the row's own fields, while the supplements,
 * characteristics and availability have statements of their own, bound by TIPOHABITACION_.
 * Consultar reads the row and then the three lists over the same query; Guardar writes the row and
 * then replaces the supplement and characteristic rows. The list loaders come in two forms, for
 * one type and for many, which share the SELECT texts and the per-row options so that both fill an
 * item alike.
 */
#include "hotel/tipohabitacion.h"

#include <map>
#include <string_view>

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/suplemento.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// CalcularDisponibilidadDia lives in conjuntohabitaciones.cpp, beside the
// free-room search that it parallels.

TTipoHabitacion::TTipoHabitacion()
    : TMaestroCodigo(&TTipoHabitacion::TIPOHABITACION_, &TTipoHabitacion::TIPOHABITACION,
                     {"TIPOHABITACION", "TIPOHABITACION_", "Tipo Habitación Hotel", "TIPHAB"}) {}

// Defined here because the header only forward-declares the item classes: destroying the
// unique_ptr lists needs their complete types, which this file includes.
TTipoHabitacion::~TTipoHabitacion() = default;

namespace {

using namespace columnas;

// The TIPOHABITACION row, in the order of the insert's column list.
// IDCHANNEL is always stored NULL.
const TColumnas<TTipoHabitacion> kColumnas{
    {"TIPOHABITACION_", &TTipoHabitacion::TIPOHABITACION_, kFila | kClave | kRequerida},
    {"TIPOHABITACION", &TTipoHabitacion::TIPOHABITACION, kFila},
    {"DESCRIPCION_AMPLIADA", &TTipoHabitacion::DESCRIPCION_AMPLIADA, kFila},
    {"NUM_PLAZAS", &TTipoHabitacion::NUM_PLAZAS, kFila},
    {"NUM_CAMAS", &TTipoHabitacion::NUM_CAMAS, kFila},
    {"TIPO_CAMA", &TTipoHabitacion::TIPO_CAMA, kFila},
    {"MAXIMO", &TTipoHabitacion::MAXIMO, kFila},
    {"IDCHANNEL", {}, 0, {}, "null"},
    {"ID_CHANNELMANAGER", &TTipoHabitacion::ID_CHANNELMANAGER, kFila},
    {"NOMBRECORTO_CHANNEL", &TTipoHabitacion::NOMBRECORTO_CHANNEL, kFila},
    {"NOMBRECOMPLETO_CHANNEL", &TTipoHabitacion::NOMBRECOMPLETO_CHANNEL, kFila},
    {"ADULTOS_CHANNEL", &TTipoHabitacion::ADULTOS_CHANNEL, kFila},
    {"NINOS_CHANNEL", &TTipoHabitacion::NINOS_CHANNEL, kFila},
    {"PRECIO_DEFECTO", &TTipoHabitacion::PRECIO_DEFECTO, kFila},
    {"REGIMEN_CHANNEL", &TTipoHabitacion::REGIMEN_CHANNEL, kFila, "nb"},
    {"TIPOVENTAENWEB", &TTipoHabitacion::TIPOVentaEnWeb, kFila},
};

}  // namespace

// The column table covers the row's fields but not the lists, so those are emptied one by one.
// DatosSesion keeps its value.
void TTipoHabitacion::Limpiar() {
  kColumnas.Limpiar(*this);
  LimpiarSuplementos();
  LimpiarCaracteristicas();
  LimpiarDisponibilidad();
  MarcarNuevo();
}

int TTipoHabitacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura<std::exception>([&] {
    kColumnas.Leer(ds, *this);
    // Reached when the whole row has been read; an exception in Leer skips it, which is how the
    // flags stay as they were.
    MarcarLeido();
  });
}

void TTipoHabitacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

bool TTipoHabitacion::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT TIPOHABITACION_ FROM TIPOHABITACION WHERE TIPOHABITACION_=:TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
  // Taken before Close, since the answer belongs to the open result.
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

int TTipoHabitacion::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TTipoHabitacion::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

// Shared by insert and update; `alta` picks the statement and the flags set afterwards. The
// availability list is not written.
int TTipoHabitacion::Guardar(TIBSQL& sql, bool alta) {
  kColumnas.Preparar(sql, "TIPOHABITACION", *this, alta);
  // Kept at once, because the statements that follow reuse `sql`; the caller gets the count for
  // the type's row, not for its lists.
  const int filas = ExecSQL(sql);
  // Delete and reinsert makes the stored rows equal to the list in memory without comparing them,
  // so an item removed from the list also disappears from the table.
  EliminarSuplementos(sql);
  InsertarSuplementos(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  // Comes after every statement, so an exception in one of them leaves the flags untouched.
  MarcarEscrito(alta);
  return filas;
}

int TTipoHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TIPOHABITACION WHERE TIPOHABITACION_ = :TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
  const int filas = query.RecordCount();
  // When the code is not found, the fields and lists keep what they held and 0 is returned.
  if (filas > 0) {
    query.First();
    // The row must be read before the lists, because their loaders run new statements on this same
    // query and its current row is then gone.
    CargarDeDataSet(query);
    CargarSuplementos(query);
    CargarCaracteristicas(query);
    CargarDisponibilidad(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// `o` must be another object: the lists here are emptied before the source's are read, so copying
// an object onto itself would lose its items. This object's own Disponibilidad stays as it was.
void TTipoHabitacion::Copiar(const TTipoHabitacion& o) {
  kColumnas.Copiar(*this, o);
  LimpiarSuplementos();
  for (const auto& s : o.Suplementos) {
    auto nuevo = std::make_unique<TSuplemento>();
    nuevo->SUPLEMENTO_ = s->SUPLEMENTO_;
    nuevo->SUPLEMENTO = s->SUPLEMENTO;
    nuevo->OBS_SUPLEMENTO = s->OBS_SUPLEMENTO;
    nuevo->CantidadMaxima = s->CantidadMaxima;
    // The new item points back to this type, not to the source, so it does not depend on how long
    // the source lives.
    nuevo->TipoHabitacion = this;
    Suplementos.push_back(std::move(nuevo));
  }
  LimpiarCaracteristicas();
  CopiarCaracteristicas(Caracteristicas, o.Caracteristicas);
}

namespace {

// Shared start of the one-type and all-types statements; the WHERE and ORDER BY texts added to it
// rely on the alias T. Being an inner join, it leaves out a link row whose supplement is not in
// SUPLEMENTO.
constexpr std::string_view kSuplementosTipo =
    "SELECT * FROM TIPOHAB_SUPLEMENTOS T JOIN SUPLEMENTO S ON S.SUPLEMENTO_=T.SUPLEMENTO_ ";
constexpr std::string_view kCaracteristicasTipo =
    "SELECT * FROM TIPOHAB_CARACTERISTICAS T JOIN CARACTERISTICA_HABITACION C ON C.CARACTERISTICA_=T.CARACTERISTICA_ ";

// The maximum quantity belongs to the link between type and supplement, so it is taken from the
// joined row here. The lambda holds `query` and `tipo` by reference: both must outlive the load,
// and the query must still stand on the item's row when it runs.
OpcionesLista<TSuplemento> OpcionesSuplemento(TIBQuery& query, TTipoHabitacion& tipo) {
  return {.antes = CodigoDeColumna<TSuplemento>(query, "suplemento_"), .despues = [&query, &tipo](TSuplemento& s) {
            s.SetCantidadMaxima(query.FieldByName("cantidad_maxima").AsInteger());
            s.TipoHabitacion = &tipo;
          }};
}

// The unused type parameter keeps the signature equal to OpcionesSuplemento's, as CargarDeTodos
// takes either one through the same function pointer type.
OpcionesLista<TCaracteristicaHabitacion> OpcionesCaracteristica(TIBQuery& query, TTipoHabitacion&) {
  return {.antes = CodigoDeColumna<TCaracteristicaHabitacion>(query, "CARACTERISTICA_")};
}

// Every type's rows of one list from one statement, each row to every object
// of the row's type.
template <class T>
void CargarDeTodos(TIBQuery& query, const std::vector<TTipoHabitacion*>& tipos, std::string_view select,
                   std::string_view orden, std::vector<std::unique_ptr<T>> TTipoHabitacion::*lista,
                   OpcionesLista<T> (*opciones)(TIBQuery&, TTipoHabitacion&)) {
  // Several objects may share a code: with two objects of "DBL" and one of "IND", the map has two
  // entries and a "DBL" row goes to both of its objects. The pointers must not be null.
  std::map<std::string, std::vector<TTipoHabitacion*>> porCodigo;
  for (TTipoHabitacion* t : tipos) {
    (t->*lista).clear();
    // The list was emptied just before, so a type without rows ends up empty instead of keeping
    // old items.
    porCodigo[t->TIPOHABITACION_].push_back(t);
  }
  // With no types there is nobody to receive rows, so the statement is not run.
  if (porCodigo.empty()) return;
  // There is no WHERE, so rows of types that were not asked for arrive too; the look-up below
  // gives them an empty set of receivers and they are dropped.
  SetSQL(query, {select, orden});
  CargarListasDe<TTipoHabitacion, T>(
      query, lista,
      [&](TDataSet& fila) {
        const auto it = porCodigo.find(fila.FieldByName("TIPOHABITACION_").AsString());
        return it == porCodigo.end() ? std::vector<TTipoHabitacion*>() : it->second;
      },
      [&](TTipoHabitacion& tipo) { return opciones(query, tipo); });
}

}  // namespace

int TTipoHabitacion::CargarSuplementos(TIBQuery& query) {
  LimpiarSuplementos();
  return CargarLista(query, Suplementos,
                     {kSuplementosTipo, "WHERE T.TIPOHABITACION_ = :TIPOHABITACION_", "ORDER BY T.SUPLEMENTO_ ASC;"},
                     {{"TIPOHABITACION_", TIPOHABITACION_}}, OpcionesSuplemento(query, *this));
}

int TTipoHabitacion::CargarCaracteristicas(TIBQuery& query) {
  LimpiarCaracteristicas();
  return CargarLista(
      query, Caracteristicas,
      {kCaracteristicasTipo, "WHERE T.TIPOHABITACION_=:TIPOHABITACION_", "ORDER BY T.CARACTERISTICA_ ASC;"},
      {{"TIPOHABITACION_", TIPOHABITACION_}}, OpcionesCaracteristica(query, *this));
}

// Ordering by supplement within the type gives each list the same order as CargarSuplementos does.
void TTipoHabitacion::CargarSuplementosDe(TIBQuery& query, const std::vector<TTipoHabitacion*>& tipos) {
  CargarDeTodos(query, tipos, kSuplementosTipo, "ORDER BY T.TIPOHABITACION_, T.SUPLEMENTO_ ASC;",
                &TTipoHabitacion::Suplementos, &OpcionesSuplemento);
}

void TTipoHabitacion::CargarCaracteristicasDe(TIBQuery& query, const std::vector<TTipoHabitacion*>& tipos) {
  CargarDeTodos(query, tipos, kCaracteristicasTipo, "ORDER BY T.TIPOHABITACION_, T.CARACTERISTICA_ ASC;",
                &TTipoHabitacion::Caracteristicas, &OpcionesCaracteristica);
}

// Each day gets a pointer back to this type, valid as long as the type stays at this address.
int TTipoHabitacion::CargarDisponibilidad(TIBQuery& query) {
  LimpiarDisponibilidad();
  return CargarLista(
      query, Disponibilidad,
      {"SELECT *", "FROM TIPOHAB_DISPONIBILIDAD D JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
       "WHERE D.TIPOHABITACION_=:TIPOHABITACION_", "ORDER BY D.TIPOHABITACION_,D.DIA ASC"},
      {{"TIPOHABITACION_", TIPOHABITACION_}}, {.despues = [this](TDisponibilidadDia& d) { d.TipoHabitacion = this; }});
}

int TTipoHabitacion::BuscarSuplemento(const std::string& codigo) const {
  for (size_t i = 0; i < Suplementos.size(); ++i)
    if (Suplementos[i]->SUPLEMENTO_ == codigo) return int(i);
  return -1;
}

// The raw date values are compared, time included: a day held as 45000 is not found by 45000.5,
// noon of that same day.
int TTipoHabitacion::BuscarDisponibilidadDia(TDateTime dia) const {
  for (size_t i = 0; i < Disponibilidad.size(); ++i)
    if (Disponibilidad[i]->DIA.Val == dia.Val) return int(i);
  return -1;
}

void TTipoHabitacion::LimpiarSuplementos() { Suplementos.clear(); }
void TTipoHabitacion::LimpiarCaracteristicas() { Caracteristicas.clear(); }
void TTipoHabitacion::LimpiarDisponibilidad() { Disponibilidad.clear(); }

// Works on the table alone; the list in memory stays whole, and InsertarSuplementos depends on
// that when it writes the rows again.
void TTipoHabitacion::EliminarSuplementos(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_=:TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
}

// An empty list runs no statement, which after the delete leaves the type without supplements.
void TTipoHabitacion::InsertarSuplementos(TIBSQL& sql) {
  for (const auto& s : Suplementos) {
    ExecSQL(sql,
            {"INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) "
             "VALUES (:TIPOHABITACION_, :SUPLEMENTO_, :CANTIDAD_MAXIMA)"},
            {{"TIPOHABITACION_", TIPOHABITACION_},
             {"SUPLEMENTO_", s->SUPLEMENTO_},
             {"CANTIDAD_MAXIMA", std::to_string(s->CantidadMaxima)}});
  }
}

void TTipoHabitacion::EliminarCaracteristicas(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM TIPOHAB_CARACTERISTICAS WHERE TIPOHABITACION_=:TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
}

void TTipoHabitacion::InsertarCaracteristicas(TIBSQL& sql) {
  for (const auto& c : Caracteristicas) {
    ExecSQL(sql,
            {"INSERT INTO TIPOHAB_CARACTERISTICAS (TIPOHABITACION_, CARACTERISTICA_) "
             "VALUES (:TIPOHABITACION_, :CARACTERISTICA_)"},
            {{"TIPOHABITACION_", TIPOHABITACION_}, {"CARACTERISTICA_", c->CARACTERISTICA_}});
  }
}
