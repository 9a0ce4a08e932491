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

const TColumnasBase* TEstadoCita::TablaColumnas() const { return &Columnas(); }

Variant TEstadoCita::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query, {"SELECT ESTADO_ FROM ESTADOCITA WHERE ESTADO_ >= 1 ORDER BY ESTADO_ ASC"},
                                   {}, kUltimoEstado));
}

int TEstadoCita::Insertar(TIBSQL& sql) {
  const int filas = GrabarColumnas(sql, true);
  MarcarEliminado();
  return filas;
}

int TEstadoCita::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM ESTADOCITA WHERE ESTADO_ = :ESTADO_"}, {{"ESTADO_", Estado}});
  return LeerFilaConsultada(query);
}

int TEstadoCita::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADOCITA WHERE ESTADO_ = :ESTADO_"}, {{"ESTADO_", Estado}});
  MarcarEliminado();
  return filas;
}

int TEstadoCita::Actualizar(TIBSQL& sql) {
  const int filas = GrabarColumnas(sql, false);
  MarcarLeido();
  return filas;
}

void TEstadoCita::TomarClave(TDataSet& ds) { Estado = ds.FieldByName("ESTADO_").AsInteger(); }
