#include "erp/pos/estadocita.h"

#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {
constexpr int32_t kUltimoEstado = 99999999;
}

const TColumnas<TEstadoCita>& TEstadoCita::Columnas() {
  using namespace columnas;
  constexpr unsigned kCampo = kFila | kRequerida;
  static const TColumnas<TEstadoCita> columnas{
      {"ESTADO_", &TEstadoCita::Estado, kCampo | kClave},
      {"NOMBRE", &TEstadoCita::Nombre, kCampo},
      {"DESCRIPCION", &TEstadoCita::Descripcion, kCampo},
      {"COLOR", &TEstadoCita::Color, kCampo},
  };
  return columnas;
}

TEstadoCita::TEstadoCita() {
  NombreEntidad = "Estado Cita";
  Tag = "ESTCITA";
  Tabla = "ESTADOCITA";
  CampoClave = "ESTADO_";
  CodigoNumerico = 1;
}

TEstadoCita::~TEstadoCita() = default;

void TEstadoCita::Limpiar() {
  Columnas().Limpiar(*this);
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

Variant TEstadoCita::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query, {"SELECT ESTADO_ FROM ESTADOCITA WHERE ESTADO_ >= 1 ORDER BY ESTADO_ ASC"}, {},
                                 kUltimoEstado));
}

void TEstadoCita::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

int TEstadoCita::Insertar(TIBSQL& sql) {
  static const std::string texto = Columnas().TextoAlta("ESTADOCITA");
  SetSQL(sql, {texto});
  Columnas().Enlazar(sql, *this, true);
  const int filas = ExecSQL(sql);
  Nuevo = Modificado = Cargado = 0;
  return filas;
}

int TEstadoCita::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM ESTADOCITA WHERE ESTADO_ = :ESTADO_"}, {{"ESTADO_", Estado}});
  return LeerFilaConsultada(query);
}

int TEstadoCita::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADOCITA WHERE ESTADO_ = :ESTADO_"}, {{"ESTADO_", Estado}});
  Nuevo = Modificado = Cargado = 0;
  return filas;
}

int TEstadoCita::Actualizar(TIBSQL& sql) {
  static const std::string texto = Columnas().TextoCambio("ESTADOCITA");
  SetSQL(sql, {texto});
  Columnas().Enlazar(sql, *this, false);
  const int filas = ExecSQL(sql);
  Cargado = 1;
  Nuevo = Modificado = 0;
  return filas;
}

void TEstadoCita::TomarClave(TDataSet& ds) { Estado = ds.FieldByName("ESTADO_").AsInteger(); }
