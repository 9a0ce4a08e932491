#include "hotel/habitacion.h"

#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/estadohabitacion.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

// EstaOcupada and CargarBloqueos live in bloqueohabitacion.cpp, with the
// blocks they consult.

THabitacion::THabitacion()
    : TipoHabitacion(std::make_unique<TTipoHabitacion>()), EstadoHabitacion(std::make_unique<TEstadoHabitacion>()) {
  Tabla = "HABITACION";
  CampoClave = "HABITACION_";
  NombreEntidad = "Habitación";
  Tag = "HABHOT";
  LongitudCodigo = 8;
}

THabitacion::~THabitacion() = default;

void THabitacion::Limpiar() {
  HABITACION_.clear();
  NUM_PLAZAS = 1;
  NUM_CAMAS = 1;
  TIPO_CAMA.clear();
  PLANTA.clear();
  EXTENSION = 0;
  DISPONIBLE = true;
  FECHAALTA = Now();
  FECHABAJA = 0;
  HABITACION.clear();
  FOTO.clear();
  INE = true;
  HABVentaEnWeb = false;
  ALERTA.clear();
  LimpiarCaracteristicas();
  TipoHabitacion->Limpiar();
  EstadoHabitacion->Limpiar();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

int THabitacion::LoadRow(TDataSet& ds) {
  return LeerFila<std::exception>([&] {
    HABITACION_ = ds.FieldByName("habitacion_").AsString();
    ReadIfPresent(ds, "habitacion", HABITACION);
    if (TField* f = ds.FindField("tipohabitacion_")) {
      TipoHabitacion->SetCodigo(f->AsString());
      TipoHabitacion->CargarDeDataSet(ds);
    }
    ReadIfPresent(ds, "num_camas", NUM_CAMAS);
    ReadIfPresent(ds, "num_plazas", NUM_PLAZAS);
    ReadIfPresent(ds, "tipo_cama", TIPO_CAMA);
    ReadIfPresent(ds, "planta", PLANTA);
    if (TField* f = ds.FindField("extension")) EXTENSION = static_cast<int16_t>(f->AsInteger());
    ReadIfPresent(ds, "foto", FOTO);
    ReadYesNoIfPresent(ds, "disponible", DISPONIBLE);
    ReadYesNoIfPresent(ds, "INE", INE);
    ReadYesNoIfPresent(ds, "HABVentaEnWeb", HABVentaEnWeb);
    ReadIfPresent(ds, "FECHAALTA", FECHAALTA);
    ReadIfPresent(ds, "FECHABAJA", FECHABAJA);
    ReadIfPresent(ds, "alerta", ALERTA);
    TField* estado = ds.FindField("estadohabitacion_");
    if (estado && !estado->IsNull()) {
      EstadoHabitacion->SetCodigo(estado->AsString());
      EstadoHabitacion->CargarDeDataSet(ds);
    } else {
      EstadoHabitacion->Limpiar();
    }
    Cargado = 1;
    Nuevo = 0;
    Modificado = 0;
  });
}

void THabitacion::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

void THabitacion::CheckTipoHabitacion(TIBSQL& sql) {
  TIBQuery consulta(sql.Database(), sql.Transaction());
  if (!TipoHabitacion->Existe(consulta)) throw Exception("¡Debe indicar un tipo de habitación válido!");
}

// Parameters shared by the INSERT and the UPDATE; the two dates are each
// statement's own.
void THabitacion::BindRow(TIBSQL& sql) const {
  sql.ParamByName("HABITACION_").SetString(HABITACION_);
  sql.ParamByName("HABITACION").SetString(HABITACION);
  sql.ParamByName("TIPOHABITACION_").SetString(TipoHabitacion->TIPOHABITACION_);
  sql.ParamByName("NUM_CAMAS").SetInteger(static_cast<int16_t>(NUM_CAMAS));
  sql.ParamByName("TIPO_CAMA").SetString(TIPO_CAMA);
  sql.ParamByName("NUM_PLAZAS").SetInteger(static_cast<int16_t>(NUM_PLAZAS));
  sql.ParamByName("PLANTA").SetString(Trim(PLANTA));
  sql.ParamByName("EXTENSION").SetInteger(EXTENSION);
  sql.ParamByName("FOTO").SetString(FOTO);
  sql.ParamByName("DISPONIBLE").SetString(YesNo(DISPONIBLE));
  BindCode(sql.ParamByName("ESTADOHABITACION_"), EstadoHabitacion->ESTADOHABITACION_);
  sql.ParamByName("INE").SetString(YesNo(INE));
  sql.ParamByName("HABVentaEnWeb").SetString(YesNo(HABVentaEnWeb));
  sql.ParamByName("ALERTA").SetString(ALERTA);
}

int THabitacion::Insertar(TIBSQL& sql) {
  CheckTipoHabitacion(sql);
  SetSQL(sql,
         {"INSERT INTO HABITACION ",
          "(HABITACION_, HABITACION, TIPOHABITACION_, NUM_CAMAS, TIPO_CAMA, NUM_PLAZAS, PLANTA, EXTENSION, FOTO, "
          "DISPONIBLE, ESTADOHABITACION_, INE, HABVentaEnWeb, FECHAALTA, FECHABAJA, ALERTA)",
          "VALUES (:HABITACION_, :HABITACION, :TIPOHABITACION_,:NUM_CAMAS,:TIPO_CAMA,:NUM_PLAZAS,:PLANTA,:EXTENSION,"
          ":FOTO,:DISPONIBLE,:ESTADOHABITACION_, :INE, :HABVentaEnWeb, :FECHAALTA, :FECHABAJA, :ALERTA)"});
  BindRow(sql);
  // A new room is registered now and not withdrawn, whatever the fields say.
  sql.ParamByName("FECHAALTA").SetDateTime(Now());
  sql.ParamByName("FECHABAJA").Clear();
  const int filas = ExecSQL(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

int THabitacion::Actualizar(TIBSQL& sql) {
  CheckTipoHabitacion(sql);
  SetSQL(sql, {"UPDATE HABITACION SET HABITACION=:HABITACION, TIPOHABITACION_=:TIPOHABITACION_, NUM_CAMAS=:NUM_CAMAS, "
               "TIPO_CAMA=:TIPO_CAMA, NUM_PLAZAS=:NUM_PLAZAS, PLANTA=:PLANTA, EXTENSION=:EXTENSION, ",
               "FOTO=:FOTO, DISPONIBLE=:DISPONIBLE, ESTADOHABITACION_=:ESTADOHABITACION_, INE=:INE, "
               "HABVentaEnWeb=:HABVentaEnWeb, FECHAALTA=:FECHAALTA, FECHABAJA=:FECHABAJA, ALERTA=:ALERTA ",
               "WHERE HABITACION_=:HABITACION_"});
  BindRow(sql);
  // A zero registration date is stored as NULL, like every zero date.
  if (FECHAALTA.Val != 0.0) sql.ParamByName("FECHAALTA").SetDateTime(FECHAALTA);
  else sql.ParamByName("FECHAALTA").Clear();
  if (FECHABAJA.DatePart().Val > 0) sql.ParamByName("FECHABAJA").SetDateTime(FECHABAJA);
  else sql.ParamByName("FECHABAJA").Clear();
  const int filas = ExecSQL(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int THabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT * FROM HABITACION H ", "JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ",
           "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ",
           "WHERE H.HABITACION_=:HABITACION_"},
          {{"HABITACION_", HABITACION_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
    CargarCaracteristicas(query);
    TipoHabitacion->CargarCaracteristicas(query);
    TipoHabitacion->CargarSuplementos(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

int THabitacion::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM HABITACION WHERE HABITACION_=:HABITACION_"}, {{"HABITACION_", HABITACION_}});
}

Variant THabitacion::GetClave() const { return Variant(HABITACION_); }

void THabitacion::SetClave(const Variant& clave) { HABITACION_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string THabitacion::GetDescripcion() const { return HABITACION; }

std::string THabitacion::GetDescripcionCorta() const { return FOTO; }

void THabitacion::Copiar(const THabitacion& o) {
  HABITACION_ = o.HABITACION_;
  NUM_PLAZAS = o.NUM_PLAZAS;
  NUM_CAMAS = o.NUM_CAMAS;
  TIPO_CAMA = o.TIPO_CAMA;
  PLANTA = o.PLANTA;
  EXTENSION = o.EXTENSION;
  DISPONIBLE = o.DISPONIBLE;
  FECHAALTA = o.FECHAALTA;
  FECHABAJA = o.FECHABAJA;
  HABITACION = o.HABITACION;
  FOTO = o.FOTO;
  INE = o.INE;
  HABVentaEnWeb = o.HABVentaEnWeb;
  ALERTA = o.ALERTA;
  TipoHabitacion->Copiar(*o.TipoHabitacion);
  EstadoHabitacion->Copiar(*o.EstadoHabitacion);
  LimpiarCaracteristicas();
  CopiarCaracteristicas(Caracteristicas, o.Caracteristicas);
}

int THabitacion::CargarCaracteristicas(TIBQuery& query) {
  LimpiarCaracteristicas();
  return CargarLista(query, Caracteristicas,
                     {"SELECT * FROM HABITACION_CARACTERISTICAS T JOIN CARACTERISTICA_HABITACION C ON "
                      "C.CARACTERISTICA_=T.CARACTERISTICA_ WHERE T.HABITACION_=:HABITACION_",
                      "ORDER BY T.CARACTERISTICA_ ASC;"},
                     {{"HABITACION_", HABITACION_}},
                     {.antes = CodigoDeColumna<TCaracteristicaHabitacion>(query, "CARACTERISTICA_")});
}

void THabitacion::LimpiarCaracteristicas() { Caracteristicas.clear(); }

void THabitacion::EliminarCaracteristicas(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM HABITACION_CARACTERISTICAS WHERE HABITACION_=:HABITACION_"},
          {{"HABITACION_", HABITACION_}});
}

void THabitacion::InsertarCaracteristicas(TIBSQL& sql) {
  for (const auto& c : Caracteristicas) {
    ExecSQL(
        sql,
        {"INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES (:HABITACION_, :CARACTERISTICA_)"},
        {{"HABITACION_", HABITACION_}, {"CARACTERISTICA_", c->CARACTERISTICA_}});
  }
}

int THabitacion::ConsultarConTipo(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT * FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ "
           "WHERE H.HABITACION_=:HABITACION_"},
          {{"HABITACION_", HABITACION_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  return filas;
}

int THabitacion::ActualizarDisponible(TIBSQL& sql) {
  return ExecSQL(sql, {"UPDATE HABITACION SET DISPONIBLE=:DISPONIBLE", "WHERE HABITACION_=:HABITACION_"},
                 {{"DISPONIBLE", YesNo(DISPONIBLE)}, {"HABITACION_", HABITACION_}});
}
