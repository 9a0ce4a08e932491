#include "hotel/tipohabitacion.h"

#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/suplemento.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// CalcularDisponibilidadDia lives in conjuntohabitaciones.cpp, beside the
// free-room search that it parallels.

TTipoHabitacion::TTipoHabitacion() {
  Tabla = "TIPOHABITACION";
  CampoClave = "TIPOHABITACION_";
  NombreEntidad = "Tipo Habitación Hotel";
  Tag = "TIPHAB";
  LongitudCodigo = 8;
}

TTipoHabitacion::~TTipoHabitacion() = default;

void TTipoHabitacion::Limpiar() {
  TIPOHABITACION_.clear();
  TIPOHABITACION.clear();
  DESCRIPCION_AMPLIADA.clear();
  NUM_PLAZAS = 0;
  NUM_CAMAS = 0;
  TIPO_CAMA.clear();
  MAXIMO = 0;
  ID_CHANNELMANAGER.clear();
  NOMBRECORTO_CHANNEL.clear();
  NOMBRECOMPLETO_CHANNEL.clear();
  ADULTOS_CHANNEL = 0;
  NINOS_CHANNEL = 0;
  PRECIO_DEFECTO = 0;
  REGIMEN_CHANNEL = "nb";
  TIPOVentaEnWeb = false;
  LimpiarSuplementos();
  LimpiarCaracteristicas();
  LimpiarDisponibilidad();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

int TTipoHabitacion::LoadRow(TDataSet& ds) {
  return LeerFila<std::exception>([&] {
    TIPOHABITACION_ = ds.FieldByName("tipohabitacion_").AsString();
    ReadIfPresent(ds, "tipohabitacion", TIPOHABITACION);
    ReadIfPresent(ds, "descripcion_ampliada", DESCRIPCION_AMPLIADA);
    ReadIfPresent(ds, "tipo_cama", TIPO_CAMA);
    ReadIfPresent(ds, "ID_CHANNELMANAGER", ID_CHANNELMANAGER);
    ReadIfPresent(ds, "NOMBRECORTO_CHANNEL", NOMBRECORTO_CHANNEL);
    ReadIfPresent(ds, "NOMBRECOMPLETO_CHANNEL", NOMBRECOMPLETO_CHANNEL);
    ReadIfPresent(ds, "REGIMEN_CHANNEL", REGIMEN_CHANNEL);
    ReadIfPresent(ds, "num_plazas", NUM_PLAZAS);
    ReadIfPresent(ds, "num_camas", NUM_CAMAS);
    ReadIfPresent(ds, "MAXIMO", MAXIMO);
    ReadIfPresent(ds, "ADULTOS_CHANNEL", ADULTOS_CHANNEL);
    ReadIfPresent(ds, "NINOS_CHANNEL", NINOS_CHANNEL);
    ReadIfPresent(ds, "PRECIO_DEFECTO", PRECIO_DEFECTO);
    ReadYesNoIfPresent(ds, "TIPOVentaEnWeb", TIPOVentaEnWeb);
    Cargado = 1;
    Nuevo = 0;
    Modificado = 0;
  });
}

void TTipoHabitacion::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

bool TTipoHabitacion::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT TIPOHABITACION_ FROM TIPOHABITACION WHERE TIPOHABITACION_=:TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

void TTipoHabitacion::BindRow(TIBSQL& sql) const {
  sql.ParamByName("TIPOHABITACION_").SetString(TIPOHABITACION_);
  sql.ParamByName("TIPOHABITACION").SetString(TIPOHABITACION);
  sql.ParamByName("DESCRIPCION_AMPLIADA").SetString(DESCRIPCION_AMPLIADA);
  sql.ParamByName("NUM_PLAZAS").SetInteger(NUM_PLAZAS);
  sql.ParamByName("NUM_CAMAS").SetInteger(NUM_CAMAS);
  sql.ParamByName("TIPO_CAMA").SetString(TIPO_CAMA);
  sql.ParamByName("MAXIMO").SetInteger(MAXIMO);
  sql.ParamByName("ID_CHANNELMANAGER").SetString(ID_CHANNELMANAGER);
  sql.ParamByName("NOMBRECORTO_CHANNEL").SetString(NOMBRECORTO_CHANNEL);
  sql.ParamByName("NOMBRECOMPLETO_CHANNEL").SetString(NOMBRECOMPLETO_CHANNEL);
  sql.ParamByName("ADULTOS_CHANNEL").SetInteger(ADULTOS_CHANNEL);
  sql.ParamByName("NINOS_CHANNEL").SetInteger(NINOS_CHANNEL);
  sql.ParamByName("PRECIO_DEFECTO").SetDouble(PRECIO_DEFECTO);
  sql.ParamByName("REGIMEN_CHANNEL").SetString(REGIMEN_CHANNEL);
  sql.ParamByName("tipoventaenweb").SetString(YesNo(TIPOVentaEnWeb));
}

int TTipoHabitacion::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, DESCRIPCION_AMPLIADA, NUM_PLAZAS, NUM_CAMAS, TIPO_CAMA, ",
       "MAXIMO, IDCHANNEL, ID_CHANNELMANAGER, NOMBRECORTO_CHANNEL, NOMBRECOMPLETO_CHANNEL, ADULTOS_CHANNEL, "
       "NINOS_CHANNEL, PRECIO_DEFECTO, REGIMEN_CHANNEL, tipoventaenweb)",
       "VALUES (:TIPOHABITACION_, :TIPOHABITACION, :DESCRIPCION_AMPLIADA, :NUM_PLAZAS, :NUM_CAMAS, :TIPO_CAMA, ",
       ":MAXIMO, null, :ID_CHANNELMANAGER, :NOMBRECORTO_CHANNEL, :NOMBRECOMPLETO_CHANNEL, :ADULTOS_CHANNEL, "
       ":NINOS_CHANNEL, :PRECIO_DEFECTO, :REGIMEN_CHANNEL, :tipoventaenweb)"});
  BindRow(sql);
  const int filas = ExecSQL(sql);
  EliminarSuplementos(sql);
  InsertarSuplementos(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

int TTipoHabitacion::Actualizar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"UPDATE TIPOHABITACION SET TIPOHABITACION=:TIPOHABITACION, DESCRIPCION_AMPLIADA=:DESCRIPCION_AMPLIADA, ",
       "NUM_PLAZAS=:NUM_PLAZAS, NUM_CAMAS=:NUM_CAMAS, TIPO_CAMA=:TIPO_CAMA, ",
       "MAXIMO=:MAXIMO, IDCHANNEL=null, ID_CHANNELMANAGER=:ID_CHANNELMANAGER, NOMBRECORTO_CHANNEL=:NOMBRECORTO_CHANNEL, "
       "NOMBRECOMPLETO_CHANNEL=:NOMBRECOMPLETO_CHANNEL, ",
       "ADULTOS_CHANNEL=:ADULTOS_CHANNEL, NINOS_CHANNEL=:NINOS_CHANNEL, PRECIO_DEFECTO=:PRECIO_DEFECTO, "
       "REGIMEN_CHANNEL=:REGIMEN_CHANNEL, tipoventaenweb=:tipoventaenweb ",
       "WHERE TIPOHABITACION_ = :TIPOHABITACION_"});
  BindRow(sql);
  const int filas = ExecSQL(sql);
  EliminarSuplementos(sql);
  InsertarSuplementos(sql);
  EliminarCaracteristicas(sql);
  InsertarCaracteristicas(sql);
  sql.Close();
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TTipoHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TIPOHABITACION WHERE TIPOHABITACION_ = :TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
    CargarSuplementos(query);
    CargarCaracteristicas(query);
    CargarDisponibilidad(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

int TTipoHabitacion::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM TIPOHABITACION WHERE TIPOHABITACION_ = :TIPOHABITACION_"},
                 {{"TIPOHABITACION_", TIPOHABITACION_}});
}

Variant TTipoHabitacion::GetClave() const { return Variant(TIPOHABITACION_); }

void TTipoHabitacion::SetClave(const Variant& clave) {
  TIPOHABITACION_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

std::string TTipoHabitacion::GetDescripcion() const { return TIPOHABITACION; }

std::string TTipoHabitacion::GetDescripcionCorta() const { return std::string(); }

void TTipoHabitacion::Copiar(const TTipoHabitacion& o) {
  TIPOHABITACION_ = o.TIPOHABITACION_;
  TIPOHABITACION = o.TIPOHABITACION;
  DESCRIPCION_AMPLIADA = o.DESCRIPCION_AMPLIADA;
  NUM_PLAZAS = o.NUM_PLAZAS;
  NUM_CAMAS = o.NUM_CAMAS;
  TIPO_CAMA = o.TIPO_CAMA;
  MAXIMO = o.MAXIMO;
  ID_CHANNELMANAGER = o.ID_CHANNELMANAGER;
  NOMBRECORTO_CHANNEL = o.NOMBRECORTO_CHANNEL;
  NOMBRECOMPLETO_CHANNEL = o.NOMBRECOMPLETO_CHANNEL;
  ADULTOS_CHANNEL = o.ADULTOS_CHANNEL;
  NINOS_CHANNEL = o.NINOS_CHANNEL;
  PRECIO_DEFECTO = o.PRECIO_DEFECTO;
  REGIMEN_CHANNEL = o.REGIMEN_CHANNEL;
  TIPOVentaEnWeb = o.TIPOVentaEnWeb;
  LimpiarSuplementos();
  for (const auto& s : o.Suplementos) {
    auto nuevo = std::make_unique<TSuplemento>();
    nuevo->SUPLEMENTO_ = s->SUPLEMENTO_;
    nuevo->SUPLEMENTO = s->SUPLEMENTO;
    nuevo->OBS_SUPLEMENTO = s->OBS_SUPLEMENTO;
    nuevo->CantidadMaxima = s->CantidadMaxima;
    nuevo->TipoHabitacion = this;
    Suplementos.push_back(std::move(nuevo));
  }
  LimpiarCaracteristicas();
  CopiarCaracteristicas(Caracteristicas, o.Caracteristicas);
}

int TTipoHabitacion::CargarSuplementos(TIBQuery& query) {
  LimpiarSuplementos();
  return CargarLista(query, Suplementos,
                     {"SELECT * FROM TIPOHAB_SUPLEMENTOS T JOIN SUPLEMENTO S ON S.SUPLEMENTO_=T.SUPLEMENTO_ "
                      "WHERE T.TIPOHABITACION_ = :TIPOHABITACION_",
                      "ORDER BY T.SUPLEMENTO_ ASC;"},
                     {{"TIPOHABITACION_", TIPOHABITACION_}},
                     {.antes = CodigoDeColumna<TSuplemento>(query, "suplemento_"),
                      .despues =
                          [&](TSuplemento& s) {
                            s.SetCantidadMaxima(query.FieldByName("cantidad_maxima").AsInteger());
                            s.TipoHabitacion = this;
                          }});
}

int TTipoHabitacion::CargarCaracteristicas(TIBQuery& query) {
  LimpiarCaracteristicas();
  return CargarLista(query, Caracteristicas,
                     {"SELECT * FROM TIPOHAB_CARACTERISTICAS T JOIN CARACTERISTICA_HABITACION C ON "
                      "C.CARACTERISTICA_=T.CARACTERISTICA_ WHERE T.TIPOHABITACION_=:TIPOHABITACION_",
                      "ORDER BY T.CARACTERISTICA_ ASC;"},
                     {{"TIPOHABITACION_", TIPOHABITACION_}},
                     {.antes = CodigoDeColumna<TCaracteristicaHabitacion>(query, "CARACTERISTICA_")});
}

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

int TTipoHabitacion::BuscarDisponibilidadDia(TDateTime dia) const {
  for (size_t i = 0; i < Disponibilidad.size(); ++i)
    if (Disponibilidad[i]->DIA.Val == dia.Val) return int(i);
  return -1;
}

void TTipoHabitacion::LimpiarSuplementos() { Suplementos.clear(); }
void TTipoHabitacion::LimpiarCaracteristicas() { Caracteristicas.clear(); }
void TTipoHabitacion::LimpiarDisponibilidad() { Disponibilidad.clear(); }

void TTipoHabitacion::EliminarSuplementos(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_=:TIPOHABITACION_"},
          {{"TIPOHABITACION_", TIPOHABITACION_}});
}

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
