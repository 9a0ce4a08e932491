#include "hotel/caracteristicahabitacion.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TCaracteristicaHabitacion::TCaracteristicaHabitacion() {
  Tabla = "CARACTERISTICA_HABITACION";
  CampoClave = "CARACTERISTICA_";
  NombreEntidad = "Característica Habitación Hotel";
  Tag = "CARHAB";
  LongitudCodigo = 8;
}

TCaracteristicaHabitacion::~TCaracteristicaHabitacion() = default;

void TCaracteristicaHabitacion::Limpiar() {
  CARACTERISTICA_.clear();
  CARACTERISTICA.clear();
  OBS_CARACTERISTICA.clear();
  MarcarNuevo();
}

int TCaracteristicaHabitacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura<std::exception>([&] {
    CARACTERISTICA_ = ds.FieldByName("caracteristica_").AsString();
    ReadIfPresent(ds, "caracteristica", CARACTERISTICA);
    ReadIfPresent(ds, "obs_caracteristica", OBS_CARACTERISTICA);
    MarcarLeido();
  });
}

void TCaracteristicaHabitacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TCaracteristicaHabitacion::Insertar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql,
              {"INSERT INTO CARACTERISTICA_HABITACION (CARACTERISTICA_, CARACTERISTICA, OBS_CARACTERISTICA) ",
               "VALUES (:CARACTERISTICA_, :CARACTERISTICA, :OBS_CARACTERISTICA) "},
              {{"CARACTERISTICA_", CARACTERISTICA_},
               {"CARACTERISTICA", CARACTERISTICA},
               {"OBS_CARACTERISTICA", OBS_CARACTERISTICA}});
  MarcarEliminado();
  return filas;
}

int TCaracteristicaHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM CARACTERISTICA_HABITACION WHERE CARACTERISTICA_ = :CARACTERISTICA_"},
          {{"CARACTERISTICA_", CARACTERISTICA_}});
  return LeerFilaConsultada(query);
}

int TCaracteristicaHabitacion::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM CARACTERISTICA_HABITACION WHERE CARACTERISTICA_ = :CARACTERISTICA_"},
                 {{"CARACTERISTICA_", CARACTERISTICA_}});
}

int TCaracteristicaHabitacion::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE CARACTERISTICA_HABITACION SET CARACTERISTICA=:CARACTERISTICA, "
                             "OBS_CARACTERISTICA=:OBS_CARACTERISTICA WHERE CARACTERISTICA_ = :CARACTERISTICA_"},
                            {{"CARACTERISTICA_", CARACTERISTICA_},
                             {"CARACTERISTICA", CARACTERISTICA},
                             {"OBS_CARACTERISTICA", OBS_CARACTERISTICA}});
  MarcarLeido();
  return filas;
}

Variant TCaracteristicaHabitacion::GetClave() const { return Variant(CARACTERISTICA_); }

void TCaracteristicaHabitacion::SetClave(const Variant& clave) {
  CARACTERISTICA_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

std::string TCaracteristicaHabitacion::GetDescripcion() const { return CARACTERISTICA; }

std::string TCaracteristicaHabitacion::GetDescripcionCorta() const { return std::string(); }

void CopiarCaracteristicas(std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& destino,
                           const std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& origen) {
  for (const auto& c : origen) {
    auto nueva = std::make_unique<TCaracteristicaHabitacion>();
    nueva->CARACTERISTICA_ = c->CARACTERISTICA_;
    nueva->CARACTERISTICA = c->CARACTERISTICA;
    nueva->OBS_CARACTERISTICA = c->OBS_CARACTERISTICA;
    destino.push_back(std::move(nueva));
  }
}
