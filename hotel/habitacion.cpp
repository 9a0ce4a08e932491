/*
 * Reads and writes one hotel room together with its type, state and characteristics. The column
 * table handles the plain fields, while the related codes, counts, floor and dates are bound by
 * hand in Guardar, the common path of Insertar and Actualizar. Reading goes through AbrirFila and
 * CargarFila, which fill the room, its type and its state from one joined row; characteristics
 * come from a statement of their own. The room's code is the key of all these statements, so it
 * must be set before any of them runs.
 */
#include "hotel/habitacion.h"

#include <map>
#include <string_view>

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/estadohabitacion.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

// EstaOcupada and CargarBloqueos live in bloqueohabitacion.cpp, with the
// blocks they consult.

THabitacion::THabitacion()
    : TObjetoGestion({"HABITACION", "HABITACION_", "Habitación", "HABHOT", 8}),
      TipoHabitacion(std::make_unique<TTipoHabitacion>()),
      EstadoHabitacion(std::make_unique<TEstadoHabitacion>()) {}

THabitacion::~THabitacion() = default;

namespace {

using namespace columnas;

// The HABITACION row, in the order of the insert's column list. The type's
// and state's codes, the counts (stored as 16-bit numbers), the floor (stored
// without its outer blanks) and the two dates (each statement has its own
// rule) are bound by hand.
const TColumnas<THabitacion> kColumnas{
    {"HABITACION_", &THabitacion::HABITACION_, kFila | kClave | kRequerida},
    {"HABITACION", &THabitacion::HABITACION, kFila},
    {"TIPOHABITACION_"},
    {"NUM_CAMAS", &THabitacion::NUM_CAMAS, kLeer | kCopiar | kLimpiar, 1.0},
    {"TIPO_CAMA", &THabitacion::TIPO_CAMA, kFila},
    {"NUM_PLAZAS", &THabitacion::NUM_PLAZAS, kLeer | kCopiar | kLimpiar, 1.0},
    {"PLANTA", &THabitacion::PLANTA, kLeer | kCopiar | kLimpiar},
    {"EXTENSION", &THabitacion::EXTENSION, kFila},
    {"FOTO", &THabitacion::FOTO, kFila},
    {"DISPONIBLE", &THabitacion::DISPONIBLE, kFila, 1.0},
    {"ESTADOHABITACION_"},
    {"INE", &THabitacion::INE, kFila, 1.0},
    {"HABVENTAENWEB", &THabitacion::HABVentaEnWeb, kFila},
    {"FECHAALTA", &THabitacion::FECHAALTA, kLeer | kCopiar | kLimpiar, kAhora},
    {"FECHABAJA", &THabitacion::FECHABAJA, kLeer | kCopiar | kLimpiar},
    {"ALERTA", &THabitacion::ALERTA, kFila},
};

}  // namespace

void THabitacion::Limpiar() {
  // The type and state objects are cleared in place and never replaced: the room holds them
  // through const pointers for its whole life.
  kColumnas.Limpiar(*this);
  LimpiarCaracteristicas();
  TipoHabitacion->Limpiar();
  EstadoHabitacion->Limpiar();
  MarcarNuevo();
}

int THabitacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura<std::exception>([&] {
    kColumnas.Leer(ds, *this);
    // Without a type column the type object stays untouched. The state below is treated
    // differently: a missing or NULL code clears it, so that a room without a state does not keep
    // the one read before.
    if (TField* f = ds.FindField("tipohabitacion_")) {
      TipoHabitacion->SetCodigo(f->AsString());
      TipoHabitacion->CargarDeDataSet(ds);
    }
    TField* estado = ds.FindField("estadohabitacion_");
    if (estado && !estado->IsNull()) {
      EstadoHabitacion->SetCodigo(estado->AsString());
      EstadoHabitacion->CargarDeDataSet(ds);
    } else {
      EstadoHabitacion->Limpiar();
    }
    MarcarLeido();
  });
}

void THabitacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

void THabitacion::CheckTipoHabitacion(TIBSQL& sql) {
  // The check runs in the statement's own transaction, so it also finds a type inserted there and
  // not yet committed.
  TIBQuery consulta(sql.Database(), sql.Transaction());
  if (!TipoHabitacion->Existe(consulta)) throw Exception("¡Debe indicar un tipo de habitación válido!");
}

namespace {
// The values of the insert and the update that the table leaves by hand, but
// the two dates.
void BindRelacionados(TIBSQL& sql, const THabitacion& h) {
  sql.ParamByName("TIPOHABITACION_").SetString(h.TipoHabitacion->TIPOHABITACION_);
  // Both counts are narrowed to 16 bits, so they must stay within 32767.
  sql.ParamByName("NUM_CAMAS").SetInteger(static_cast<int16_t>(h.NUM_CAMAS));
  sql.ParamByName("NUM_PLAZAS").SetInteger(static_cast<int16_t>(h.NUM_PLAZAS));
  sql.ParamByName("PLANTA").SetString(Trim(h.PLANTA));
  BindCode(sql.ParamByName("ESTADOHABITACION_"), h.EstadoHabitacion->ESTADOHABITACION_);
}
}  // namespace

int THabitacion::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int THabitacion::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

// The type is checked before anything is written. The room's row goes ahead of its
// characteristics, which are then deleted and inserted again from the list in memory; a room saved
// with an empty list therefore ends with no characteristic rows. The object is marked as written
// last, after each statement has succeeded.
int THabitacion::Guardar(TIBSQL& sql, bool alta) {
  CheckTipoHabitacion(sql);
  kColumnas.Preparar(sql, "HABITACION", *this, alta);
  // This follows Preparar because it fills parameters of the statement prepared there.
  BindRelacionados(sql, *this);
  if (alta) {
    // A new room is registered now and not withdrawn, whatever the fields say.
    sql.ParamByName("FECHAALTA").SetDateTime(Now());
    sql.ParamByName("FECHABAJA").Clear();
  } else {
    // A zero registration date is stored as NULL, like every zero date.
    if (FECHAALTA.Val != 0.0) sql.ParamByName("FECHAALTA").SetDateTime(FECHAALTA);
    else sql.ParamByName("FECHAALTA").Clear();
    // Only the day part counts here: a value of 0.5, half a day with no date, is stored as NULL,
    // while the registration date above is tested as a whole.
    if (FECHABAJA.DatePart().Val > 0) sql.ParamByName("FECHABAJA").SetDateTime(FECHABAJA);
    else sql.ParamByName("FECHABAJA").Clear();
  }
  const int filas = ExecSQL(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  MarcarEscrito(alta);
  return filas;
}

int THabitacion::AbrirFila(TIBQuery& query, SqlLines select) {
  OpenSQL(query, select, {{"HABITACION_", HABITACION_}});
  const int filas = query.RecordCount();
  // When no room is found, the object keeps the values it had.
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  // The count tells whether the room was found, not whether its row could be read: CargarDeDataSet
  // drops the result of CargarFila.
  return filas;
}

int THabitacion::Consultar(TIBQuery& query) {
  // The type is joined strictly and the state loosely: a room without a state is still found, but
  // one whose type row is missing comes back as 0 rows.
  const int filas =
      AbrirFila(query, {"SELECT * FROM HABITACION H ", "JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ",
                        "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ",
                        "WHERE H.HABITACION_=:HABITACION_"});
  if (filas > 0) {
    // The loaders reuse this same query, which replaces the room's row, so everything needed from
    // that row must have been read by now.
    CargarCaracteristicas(query);
    TipoHabitacion->CargarCaracteristicas(query);
    TipoHabitacion->CargarSuplementos(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

int THabitacion::Eliminar(TIBSQL& sql) {
  // The object is left as it was, code included.
  return ExecSQL(sql, {"DELETE FROM HABITACION WHERE HABITACION_=:HABITACION_"}, {{"HABITACION_", HABITACION_}});
}

Variant THabitacion::GetClave() const { return Variant(HABITACION_); }

// An empty Variant becomes the empty code, not the "0" a new room starts with.
void THabitacion::SetClave(const Variant& clave) { HABITACION_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string THabitacion::GetDescripcion() const { return HABITACION; }

std::string THabitacion::GetDescripcionCorta() const { return FOTO; }

// Type and state are copied into this room's own objects, so the two rooms share nothing through
// them. `o` must be another room, because the list is emptied before the source's list is read.
void THabitacion::Copiar(const THabitacion& o) {
  kColumnas.Copiar(*this, o);
  TipoHabitacion->Copiar(*o.TipoHabitacion);
  EstadoHabitacion->Copiar(*o.EstadoHabitacion);
  LimpiarCaracteristicas();
  CopiarCaracteristicas(Caracteristicas, o.Caracteristicas);
}

namespace {
constexpr std::string_view kCaracteristicas =
    "SELECT * FROM HABITACION_CARACTERISTICAS T JOIN CARACTERISTICA_HABITACION C ON C.CARACTERISTICA_=T.CARACTERISTICA_ ";
}  // namespace

int THabitacion::CargarCaracteristicas(TIBQuery& query) {
  LimpiarCaracteristicas();
  return CargarLista(
      query, Caracteristicas, {kCaracteristicas, "WHERE T.HABITACION_=:HABITACION_", "ORDER BY T.CARACTERISTICA_ ASC;"},
      {{"HABITACION_", HABITACION_}}, {.antes = CodigoDeColumna<TCaracteristicaHabitacion>(query, "CARACTERISTICA_")});
}

// One statement reads the characteristics of every stored room, and the map hands each row to the
// rooms that want it. For rooms "101", "101" and "102" the map has two entries, and a row of "101"
// goes to both objects with that code. The pointers must not be null.
void THabitacion::CargarCaracteristicasDe(TIBQuery& query, const std::vector<THabitacion*>& habitaciones) {
  std::map<std::string, std::vector<THabitacion*>> porCodigo;
  for (THabitacion* h : habitaciones) {
    h->LimpiarCaracteristicas();
    porCodigo[h->HABITACION_].push_back(h);
  }
  // With no rooms given, no statement is run.
  if (porCodigo.empty()) return;
  // Sorting by characteristic within each room gives the lists the same order as the single-room
  // load.
  SetSQL(query, {kCaracteristicas, "ORDER BY T.HABITACION_, T.CARACTERISTICA_ ASC;"});
  CargarListasDe<THabitacion, TCaracteristicaHabitacion>(
      query, &THabitacion::Caracteristicas,
      [&](TDataSet& fila) {
        const auto it = porCodigo.find(fila.FieldByName("HABITACION_").AsString());
        // Rows of rooms that were not asked for get an empty list of targets and are passed over.
        return it == porCodigo.end() ? std::vector<THabitacion*>() : it->second;
      },
      [&](THabitacion&) -> OpcionesLista<TCaracteristicaHabitacion> {
        return {.antes = CodigoDeColumna<TCaracteristicaHabitacion>(query, "CARACTERISTICA_")};
      });
}

void THabitacion::LimpiarCaracteristicas() { Caracteristicas.clear(); }

void THabitacion::EliminarCaracteristicas(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM HABITACION_CARACTERISTICAS WHERE HABITACION_=:HABITACION_"},
          {{"HABITACION_", HABITACION_}});
}

// This only adds rows, so Guardar deletes the stored ones first; otherwise a repeated save would
// insert the same pairs again.
void THabitacion::InsertarCaracteristicas(TIBSQL& sql) {
  for (const auto& c : Caracteristicas) {
    ExecSQL(
        sql,
        {"INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES (:HABITACION_, :CARACTERISTICA_)"},
        {{"HABITACION_", HABITACION_}, {"CARACTERISTICA_", c->CARACTERISTICA_}});
  }
}

int THabitacion::ConsultarConTipo(TIBQuery& query) {
  // This loads no characteristics or supplements, so the lists keep what they held.
  return AbrirFila(query, {"SELECT * FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ "
                           "WHERE H.HABITACION_=:HABITACION_"});
}

int THabitacion::ActualizarDisponible(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE HABITACION SET DISPONIBLE=:DISPONIBLE", "WHERE HABITACION_=:HABITACION_"},
                            {{"DISPONIBLE", YesNo(DISPONIBLE)}, {"HABITACION_", HABITACION_}});
  // No matching row is an error here, so a normal return means that the flag was written.
  if (filas == 0) throw Exception("La habitación " + HABITACION_ + " no existe.");
  return filas;
}
