#include "hotel/estadoreserva.h"

#include "foundation/cargarlista.h"
#include "platform/formats.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TEstadoReserva::TEstadoReserva() {
  Tabla = "ESTADO_RESERVA";
  CampoClave = "ESTADORESERVA_";
  NombreEntidad = "Estado Reserva Hotel";
  Tag = "ESTRES";
  LongitudCodigo = 8;
}

TEstadoReserva::~TEstadoReserva() = default;

void TEstadoReserva::Limpiar() {
  ESTADORESERVA_.clear();
  ESTADORESERVA.clear();
  COLOR_RESERVA = 16777215;
  COLOR_FUENTE_RESERVA = 1;
  VALORDEFPARA.clear();
  OBS_ESTADORESERVA.clear();
  MarcarLimpio();
}

void TEstadoReserva::CargarDeDataSet(TDataSet& ds) {
  ESTADORESERVA_ = ds.FieldByName("ESTADORESERVA_").AsString();
  ReadIfPresent(ds, "ESTADORESERVA", ESTADORESERVA);
  ReadIfPresent(ds, "COLOR_RESERVA", COLOR_RESERVA);
  ReadIfPresent(ds, "COLOR_FUENTE_RESERVA", COLOR_FUENTE_RESERVA);
  ReadIfPresent(ds, "VALORDEFPARA", VALORDEFPARA);
  ReadIfPresent(ds, "OBS_ESTADORESERVA", OBS_ESTADORESERVA);
  MarcarGuardado();
}

namespace {
// The marker is NULL when it holds nothing but blanks and control characters.
void BindEstado(TIBSQL& sql, const TEstadoReserva& e) {
  BindParams(sql, {{"ESTADORESERVA_", e.ESTADORESERVA_},
                   {"ESTADORESERVA", e.ESTADORESERVA},
                   {"COLOR_RESERVA", e.COLOR_RESERVA},
                   {"COLOR_FUENTE_RESERVA", e.COLOR_FUENTE_RESERVA},
                   {"OBS_ESTADORESERVA", e.OBS_ESTADORESERVA}});
  if (Trim(e.VALORDEFPARA).empty())
    BindParams(sql, {{"VALORDEFPARA", SqlNull}});
  else
    BindParams(sql, {{"VALORDEFPARA", e.VALORDEFPARA}});
}
}  // namespace

int TEstadoReserva::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO ESTADO_RESERVA ",
               " (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)",
               " VALUES (:ESTADORESERVA_, :ESTADORESERVA, :COLOR_RESERVA, :COLOR_FUENTE_RESERVA, :VALORDEFPARA, "
               ":OBS_ESTADORESERVA)"});
  BindEstado(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TEstadoReserva::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * ", "FROM ESTADO_RESERVA", "WHERE ESTADORESERVA_=:ESTADORESERVA_"},
          {{"ESTADORESERVA_", ESTADORESERVA_}});
  return LeerFilaConsultada(query);
}

int TEstadoReserva::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADO_RESERVA WHERE ESTADORESERVA_=:ESTADORESERVA_"},
                            {{"ESTADORESERVA_", ESTADORESERVA_}});
  Limpiar();
  return filas;
}

int TEstadoReserva::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE ESTADO_RESERVA SET ESTADORESERVA=:ESTADORESERVA, COLOR_RESERVA=:COLOR_RESERVA, "
               "COLOR_FUENTE_RESERVA=:COLOR_FUENTE_RESERVA, ",
               "VALORDEFPARA=:VALORDEFPARA, OBS_ESTADORESERVA=:OBS_ESTADORESERVA ",
               "WHERE ESTADORESERVA_=:ESTADORESERVA_"});
  BindEstado(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant TEstadoReserva::GetClave() const { return Variant(ESTADORESERVA_); }

void TEstadoReserva::SetClave(const Variant& clave) {
  ESTADORESERVA_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

std::string TEstadoReserva::GetDescripcion() const { return ESTADORESERVA; }

std::string TEstadoReserva::GetDescripcionCorta() const { return std::string(); }

void TEstadoReserva::Copiar(const TEstadoReserva& o) {
  ESTADORESERVA_ = o.ESTADORESERVA_;
  ESTADORESERVA = o.ESTADORESERVA;
  COLOR_RESERVA = o.COLOR_RESERVA;
  COLOR_FUENTE_RESERVA = o.COLOR_FUENTE_RESERVA;
  VALORDEFPARA = o.VALORDEFPARA;
  OBS_ESTADORESERVA = o.OBS_ESTADORESERVA;
}

int TConjuntoEstadosReserva::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT * FROM ESTADO_RESERVA ORDER BY ESTADORESERVA_ ASC;"});
}

int32_t TConjuntoEstadosReserva::BuscarEstado(const std::string& codigo) const {
  return Posicion([&codigo](const TEstadoReserva& e) { return e.ESTADORESERVA_ == codigo; });
}

int32_t TConjuntoEstadosReserva::BuscarPorValorDefecto(const std::string& valor) const {
  return Posicion([&valor](const TEstadoReserva& e) { return e.VALORDEFPARA == valor; });
}
