#include "customers/tarjetafidelizacion.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// ---- TDetalleTjtaFidelizacion ----

TDetalleTjtaFidelizacion::TDetalleTjtaFidelizacion() {
  NombreEntidad = "Detalle de tarjeta de fidelizaci\xC3\xB3n";
  Tabla = "FIDE_DETALLE_TIPO_TARJETA";
  CampoClave = "FIDE_TT_TIPO_;FIDE_TT_LINEA_";
}

void TDetalleTjtaFidelizacion::Limpiar() {
  FIDE_TT_PTOS_ACUM = 0;
  FIDE_TT_IMP_ACUM = 0;
  ARTICULO_.clear();
  SUBFAMILIA_.clear();
  MARCA_.clear();
  FIDE_TT_INICIO = 0;
  FIDE_TT_FIN = 0;
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TDetalleTjtaFidelizacion::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "FIDE_TT_PTOS_ACUM", FIDE_TT_PTOS_ACUM);
  ReadIfPresent(ds, "FIDE_TT_IMP_ACUM", FIDE_TT_IMP_ACUM);
  ReadIfPresent(ds, "ARTICULO_", ARTICULO_);
  ReadIfPresent(ds, "SUBFAMILIA_", SUBFAMILIA_);
  ReadIfPresent(ds, "MARCA_", MARCA_);
  ReadIfPresent(ds, "FIDE_TT_INICIO", FIDE_TT_INICIO);
  ReadIfPresent(ds, "FIDE_TT_FIN", FIDE_TT_FIN);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

// ---- TTipoTarjetaFidelizacion ----

TTipoTarjetaFidelizacion::TTipoTarjetaFidelizacion() {
  NombreEntidad = "Tipo de tarjeta de fidelizaci\xC3\xB3n";
  Tag = "FIDETT";
  Tabla = "FIDE_TIPO_TARJETA";
  CampoClave = "FIDE_TT_TIPO_";
  CodigoNumerico = 1;
}

void TTipoTarjetaFidelizacion::Limpiar() {
  FIDE_TT_TIPO_ = 0;
  FIDE_TT_DESCRIPCION.clear();
  FIDE_TT_PUNTOS_ACUM = 0;
  FIDE_TT_IMPORTE_ACUM = 0;
  FIDE_TT_IMP_MIN_VENTA = 0;
  FIDE_TT_TODOS_ART = false;
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TTipoTarjetaFidelizacion::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "FIDE_TT_TIPO_", FIDE_TT_TIPO_);
  ReadIfPresent(ds, "FIDE_TT_DESCRIPCION", FIDE_TT_DESCRIPCION);
  ReadIfPresent(ds, "FIDE_TT_PUNTOS_ACUM", FIDE_TT_PUNTOS_ACUM);
  ReadIfPresent(ds, "FIDE_TT_IMPORTE_ACUM", FIDE_TT_IMPORTE_ACUM);
  ReadIfPresent(ds, "FIDE_TT_IMP_MIN_VENTA", FIDE_TT_IMP_MIN_VENTA);
  ReadYesNoIfPresent(ds, "FIDE_TT_TODOS_ART", FIDE_TT_TODOS_ART);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TTipoTarjetaFidelizacion::GetClave() const { return Variant(FIDE_TT_TIPO_); }
void TTipoTarjetaFidelizacion::SetClave(const Variant& clave) { FIDE_TT_TIPO_ = clave.IsEmpty() ? 0 : clave.AsInteger(); }
std::string TTipoTarjetaFidelizacion::GetDescripcion() const { return FIDE_TT_DESCRIPCION; }

std::unique_ptr<TDetalleTjtaFidelizacion> TTipoTarjetaFidelizacion::BuscarDetalleAplicable(
    TIBQuery& query, const std::string& articulo, const std::string& subfamilia, const std::string& marca,
    TDateTime fecha) const {
  SetSQL(query,
         {"SELECT * FROM (", "  SELECT D.*,", "    CASE",
          "      WHEN D.ARTICULO_ = :ARTICULO_ AND :FECHA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN THEN 1",
          "      WHEN D.MARCA_ = :MARCA_ AND :FECHA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN THEN 2",
          "      WHEN D.SUBFAMILIA_ = :SUBFAMILIA_ AND :FECHA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN THEN 3",
          "      WHEN D.ARTICULO_ = :ARTICULO_ AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL THEN 4",
          "      WHEN D.SUBFAMILIA_ = :SUBFAMILIA_ AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL THEN 5",
          "      WHEN D.MARCA_ = :MARCA_ AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL THEN 6",
          "    END AS PRIORIDAD", "  FROM FIDE_DETALLE_TIPO_TARJETA D", "  WHERE D.FIDE_TT_TIPO_ = :FIDE_TT_TIPO_",
          ") R", "WHERE R.PRIORIDAD IS NOT NULL", "ORDER BY R.PRIORIDAD, R.FIDE_TT_LINEA_"});
  query.ParamByName("FIDE_TT_TIPO_").SetInteger(FIDE_TT_TIPO_);
  BindCode(query.ParamByName("ARTICULO_"), articulo);
  BindCode(query.ParamByName("SUBFAMILIA_"), subfamilia);
  BindCode(query.ParamByName("MARCA_"), marca);
  query.ParamByName("FECHA").SetDateTime(fecha);
  query.Open();
  std::unique_ptr<TDetalleTjtaFidelizacion> detalle;
  if (!query.IsEmpty()) {
    query.First();
    detalle = std::make_unique<TDetalleTjtaFidelizacion>();
    detalle->CargarDeDataSet(query);
  }
  query.Close();
  return detalle;
}

// ---- TTarjetaFidelizacion ----

TTarjetaFidelizacion::TTarjetaFidelizacion() : tipo_(std::make_unique<TTipoTarjetaFidelizacion>()) {}
TTarjetaFidelizacion::~TTarjetaFidelizacion() = default;
