#include "hotel/ofertahotel.h"

#include <cmath>

#include "customers/cliente.h"
#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TOfertaHotel::TOfertaHotel() {
  Tabla = "OFERTA_HOTEL";
  CampoClave = "OFERTAHOTEL_";
  CodigoNumerico = 1;
  NombreEntidad = "Oferta Hotel";
  Tag = "OFEHOT";
}

TOfertaHotel::~TOfertaHotel() {
  LimpiarSuplementos();
  LimpiarTiposHabitacion();
  LimpiarRegimenes();
  LimpiarClientes();
}

void TOfertaHotel::Limpiar() {
  OFERTAHOTEL_ = 0;
  OFERTAHOTEL.clear();
  FECHAVIGENCIA_INI = 0;
  FECHAVIGENCIA_FIN = 0;
  APLICABLE_ESTANCIA = true;
  DTO_PORCENTAJE = 0;
  DTO_IMPORTE = 0;
  DTO_XY_X = 0;
  DTO_XY_Y = 0;
  ESTANCIA_MINIMA = 0;
  ESTANCIA_MAXIMA = 0;
  ANTELACION_RESERVA = 0;
  APLICABLE_LUNES = APLICABLE_MARTES = APLICABLE_MIERCOLES = APLICABLE_JUEVES = true;
  APLICABLE_VIERNES = APLICABLE_SABADO = APLICABLE_DOMINGO = true;
  OBS_OFERTAHOTEL.clear();
  LimpiarSuplementos();
  LimpiarTiposHabitacion();
  LimpiarRegimenes();
  LimpiarClientes();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TOfertaHotel::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

int TOfertaHotel::LoadRow(TDataSet& ds) {
  return LeerFila([&] {
    ReadIfPresent(ds, "OFERTAHOTEL_", OFERTAHOTEL_);
    ReadIfPresent(ds, "OFERTAHOTEL", OFERTAHOTEL);
    ReadIfPresent(ds, "FECHAVIGENCIA_INI", FECHAVIGENCIA_INI);
    ReadIfPresent(ds, "FECHAVIGENCIA_FIN", FECHAVIGENCIA_FIN);
    ReadYesNoIfPresent(ds, "APLICABLE_ESTANCIA", APLICABLE_ESTANCIA);
    ReadIfPresent(ds, "DTO_PORCENTAJE", DTO_PORCENTAJE);
    ReadIfPresent(ds, "DTO_IMPORTE", DTO_IMPORTE);
    ReadIfPresent(ds, "DTO_XY_X", DTO_XY_X);
    double y = 0;
    if (ReadIfPresent(ds, "DTO_XY_Y", y)) DTO_XY_Y = int32_t(std::trunc(y));
    ReadIfPresent(ds, "ESTANCIA_MINIMA", ESTANCIA_MINIMA);
    ReadIfPresent(ds, "ESTANCIA_MAXIMA", ESTANCIA_MAXIMA);
    ReadIfPresent(ds, "ANTELACION_RESERVA", ANTELACION_RESERVA);
    ReadYesNoIfPresent(ds, "APLICABLE_LUNES", APLICABLE_LUNES);
    ReadYesNoIfPresent(ds, "APLICABLE_MARTES", APLICABLE_MARTES);
    ReadYesNoIfPresent(ds, "APLICABLE_MIERCOLES", APLICABLE_MIERCOLES);
    ReadYesNoIfPresent(ds, "APLICABLE_JUEVES", APLICABLE_JUEVES);
    ReadYesNoIfPresent(ds, "APLICABLE_VIERNES", APLICABLE_VIERNES);
    ReadYesNoIfPresent(ds, "APLICABLE_SABADO", APLICABLE_SABADO);
    ReadYesNoIfPresent(ds, "APLICABLE_DOMINGO", APLICABLE_DOMINGO);
    ReadIfPresent(ds, "OBS_OFERTAHOTEL", OBS_OFERTAHOTEL);
    Nuevo = 0;
    Modificado = 0;
    Cargado = 1;
  });
}

int TOfertaHotel::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT OH.* FROM OFERTA_HOTEL OH", "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_"},
          {{"OFERTAHOTEL_", OFERTAHOTEL_}});
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    filas = query.RecordCount();
    CargarSuplementos(query);
    CargarTiposHabitacion(query);
    CargarRegimenes(query);
    CargarClientes(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

// ---- the four lists ----

int TOfertaHotel::CargarSuplementos(TIBQuery& query) {
  LimpiarSuplementos();
  return CargarLista(query, Suplementos,
                     {"SELECT * FROM OFERTAHOTEL_SUPLEMENTOS OH JOIN SUPLEMENTO S ON S.SUPLEMENTO_=OH.SUPLEMENTO_ ",
                      "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.SUPLEMENTO_ ASC;"},
                     {{"OFERTAHOTEL_", OFERTAHOTEL_}},
                     {.antes = CodigoDeColumna<TSuplemento>(query, "suplemento_"),
                      .despues = [this](TSuplemento& s) { s.Oferta = this; }});
}

int TOfertaHotel::CargarTiposHabitacion(TIBQuery& query) {
  LimpiarTiposHabitacion();
  return CargarLista(
      query, TiposHabitacion,
      {"SELECT * FROM OFERTAHOTEL_TIPOSHAB OH JOIN TIPOHABITACION T ON T.TIPOHABITACION_=OH.TIPOHABITACION_ ",
       "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.TIPOHABITACION_ ASC;"},
      {{"OFERTAHOTEL_", OFERTAHOTEL_}},
      {.antes = CodigoDeColumna<TTipoHabitacion>(query, "tipohabitacion_")});
}

int TOfertaHotel::CargarRegimenes(TIBQuery& query) {
  LimpiarRegimenes();
  return CargarLista(query, Regimenes,
                     {"SELECT * FROM OFERTAHOTEL_REGIMENES OH JOIN REGIMEN R ON R.REGIMEN_=OH.REGIMEN_ ",
                      "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.REGIMEN_ ASC;"},
                     {{"OFERTAHOTEL_", OFERTAHOTEL_}},
                     {.antes = CodigoDeColumna<TRegimen>(query, "regimen_"),
                      .despues = [this](TRegimen& r) { r.Oferta = this; }});
}

int TOfertaHotel::CargarClientes(TIBQuery& query) {
  LimpiarClientes();
  return CargarLista(query, Clientes,
                     {"SELECT * FROM OFERTAHOTEL_CLIENTES OH JOIN CLIENTE C ON C.CLIENTE_=OH.CLIENTE_ ",
                      "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.CLIENTE_ ASC;"},
                     {{"OFERTAHOTEL_", OFERTAHOTEL_}},
                     {.antes = [&](TCliente& c) { c.SetCliente(query.FieldByName("cliente_").AsInteger()); }});
}

int TOfertaHotel::BuscarSuplemento(const std::string& codigo) const {
  for (size_t i = 0; i < Suplementos.size(); ++i)
    if (Suplementos[i]->SUPLEMENTO_ == codigo) return int(i);
  return -1;
}

int TOfertaHotel::BuscarTipoHabitacion(const std::string& codigo) const {
  for (size_t i = 0; i < TiposHabitacion.size(); ++i)
    if (TiposHabitacion[i]->TIPOHABITACION_ == codigo) return int(i);
  return -1;
}

int TOfertaHotel::BuscarRegimen(const std::string& codigo) const {
  for (size_t i = 0; i < Regimenes.size(); ++i)
    if (Regimenes[i]->REGIMEN_ == codigo) return int(i);
  return -1;
}

int TOfertaHotel::BuscarCliente(int32_t codigo) const {
  for (size_t i = 0; i < Clientes.size(); ++i)
    if (Clientes[i]->GetCliente() == codigo) return int(i);
  return -1;
}

void TOfertaHotel::LimpiarSuplementos() { Suplementos.clear(); }
void TOfertaHotel::LimpiarTiposHabitacion() { TiposHabitacion.clear(); }
void TOfertaHotel::LimpiarRegimenes() { Regimenes.clear(); }
void TOfertaHotel::LimpiarClientes() { Clientes.clear(); }

void TOfertaHotel::EliminarSuplementos(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM OFERTAHOTEL_SUPLEMENTOS WHERE OFERTAHOTEL_=:OFERTAHOTEL_"},
          {{"OFERTAHOTEL_", OFERTAHOTEL_}});
}
void TOfertaHotel::EliminarTiposHabitacion(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM OFERTAHOTEL_TIPOSHAB WHERE OFERTAHOTEL_=:OFERTAHOTEL_"}, {{"OFERTAHOTEL_", OFERTAHOTEL_}});
}
void TOfertaHotel::EliminarRegimenes(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM OFERTAHOTEL_REGIMENES WHERE OFERTAHOTEL_=:OFERTAHOTEL_"},
          {{"OFERTAHOTEL_", OFERTAHOTEL_}});
}
void TOfertaHotel::EliminarClientes(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM OFERTAHOTEL_CLIENTES WHERE OFERTAHOTEL_=:OFERTAHOTEL_"}, {{"OFERTAHOTEL_", OFERTAHOTEL_}});
}

void TOfertaHotel::InsertarSuplementos(TIBSQL& sql) {
  for (const auto& s : Suplementos)
    ExecSQL(sql,
            {"INSERT INTO OFERTAHOTEL_SUPLEMENTOS (OFERTAHOTEL_, SUPLEMENTO_) VALUES (:OFERTAHOTEL_, :SUPLEMENTO_)"},
            {{"OFERTAHOTEL_", OFERTAHOTEL_}, {"SUPLEMENTO_", s->SUPLEMENTO_}});
}
void TOfertaHotel::InsertarTiposHabitacion(TIBSQL& sql) {
  for (const auto& t : TiposHabitacion)
    ExecSQL(
        sql,
        {"INSERT INTO OFERTAHOTEL_TIPOSHAB (OFERTAHOTEL_, TIPOHABITACION_) VALUES (:OFERTAHOTEL_, :TIPOHABITACION_)"},
        {{"OFERTAHOTEL_", OFERTAHOTEL_}, {"TIPOHABITACION_", t->TIPOHABITACION_}});
}
void TOfertaHotel::InsertarRegimenes(TIBSQL& sql) {
  for (const auto& r : Regimenes)
    ExecSQL(sql, {"INSERT INTO OFERTAHOTEL_REGIMENES (OFERTAHOTEL_, REGIMEN_) VALUES (:OFERTAHOTEL_, :REGIMEN_)"},
            {{"OFERTAHOTEL_", OFERTAHOTEL_}, {"REGIMEN_", r->REGIMEN_}});
}
void TOfertaHotel::InsertarClientes(TIBSQL& sql) {
  for (const auto& c : Clientes)
    ExecSQL(sql, {"INSERT INTO OFERTAHOTEL_CLIENTES (OFERTAHOTEL_, CLIENTE_) VALUES (:OFERTAHOTEL_, :CLIENTE_)"},
            {{"OFERTAHOTEL_", OFERTAHOTEL_}, {"CLIENTE_", c->GetCliente()}});
}

// ---- saving ----

namespace {

void BindOffer(TIBSQL& sql, const TOfertaHotel& o) {
  sql.ParamByName("OFERTAHOTEL_").SetInteger(o.OFERTAHOTEL_);
  sql.ParamByName("OFERTAHOTEL").SetString(o.OFERTAHOTEL);
  BindDate(sql.ParamByName("FECHAVIGENCIA_INI"), o.FECHAVIGENCIA_INI);
  BindDate(sql.ParamByName("FECHAVIGENCIA_FIN"), o.FECHAVIGENCIA_FIN);
  sql.ParamByName("APLICABLE_ESTANCIA").SetString(YesNo(o.APLICABLE_ESTANCIA));
  sql.ParamByName("DTO_PORCENTAJE").SetDouble(o.DTO_PORCENTAJE);
  sql.ParamByName("DTO_IMPORTE").SetDouble(o.DTO_IMPORTE);
  sql.ParamByName("DTO_XY_X").SetInteger(o.DTO_XY_X);
  sql.ParamByName("DTO_XY_Y").SetInteger(o.DTO_XY_Y);
  sql.ParamByName("ESTANCIA_MINIMA").SetInteger(o.ESTANCIA_MINIMA);
  sql.ParamByName("ESTANCIA_MAXIMA").SetInteger(o.ESTANCIA_MAXIMA);
  sql.ParamByName("ANTELACION_RESERVA").SetInteger(o.ANTELACION_RESERVA);
  sql.ParamByName("APLICABLE_LUNES").SetString(YesNo(o.APLICABLE_LUNES));
  sql.ParamByName("APLICABLE_MARTES").SetString(YesNo(o.APLICABLE_MARTES));
  sql.ParamByName("APLICABLE_MIERCOLES").SetString(YesNo(o.APLICABLE_MIERCOLES));
  sql.ParamByName("APLICABLE_JUEVES").SetString(YesNo(o.APLICABLE_JUEVES));
  sql.ParamByName("APLICABLE_VIERNES").SetString(YesNo(o.APLICABLE_VIERNES));
  sql.ParamByName("APLICABLE_SABADO").SetString(YesNo(o.APLICABLE_SABADO));
  sql.ParamByName("APLICABLE_DOMINGO").SetString(YesNo(o.APLICABLE_DOMINGO));
  sql.ParamByName("OBS_OFERTAHOTEL").SetString(o.OBS_OFERTAHOTEL);
}

}  // namespace

int TOfertaHotel::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO OFERTA_HOTEL ",
       "(OFERTAHOTEL_, OFERTAHOTEL, FECHAVIGENCIA_INI, FECHAVIGENCIA_FIN, APLICABLE_ESTANCIA, ",
       "DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, DTO_XY_Y, ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, ",
       "APLICABLE_LUNES, APLICABLE_MARTES, APLICABLE_MIERCOLES, APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, ",
       "APLICABLE_DOMINGO, OBS_OFERTAHOTEL) ",
       "VALUES (:OFERTAHOTEL_, :OFERTAHOTEL, :FECHAVIGENCIA_INI, :FECHAVIGENCIA_FIN, :APLICABLE_ESTANCIA, ",
       ":DTO_PORCENTAJE, :DTO_IMPORTE, :DTO_XY_X, :DTO_XY_Y, :ESTANCIA_MINIMA, :ESTANCIA_MAXIMA, :ANTELACION_RESERVA, ",
       ":APLICABLE_LUNES, :APLICABLE_MARTES, :APLICABLE_MIERCOLES, :APLICABLE_JUEVES, :APLICABLE_VIERNES, :APLICABLE_SABADO, ",
       ":APLICABLE_DOMINGO, :OBS_OFERTAHOTEL)"});
  BindOffer(sql, *this);
  const int filas = ExecSQL(sql);
  GuardarListas(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TOfertaHotel::Actualizar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"UPDATE OFERTA_HOTEL SET OFERTAHOTEL=:OFERTAHOTEL, FECHAVIGENCIA_INI=:FECHAVIGENCIA_INI, FECHAVIGENCIA_FIN=:FECHAVIGENCIA_FIN, ",
       "APLICABLE_ESTANCIA=:APLICABLE_ESTANCIA, DTO_PORCENTAJE=:DTO_PORCENTAJE, DTO_IMPORTE=:DTO_IMPORTE, DTO_XY_X=:DTO_XY_X, DTO_XY_Y=:DTO_XY_Y, ",
       "ESTANCIA_MINIMA=:ESTANCIA_MINIMA, ESTANCIA_MAXIMA=:ESTANCIA_MAXIMA, ANTELACION_RESERVA=:ANTELACION_RESERVA, ",
       "APLICABLE_LUNES=:APLICABLE_LUNES, APLICABLE_MARTES=:APLICABLE_MARTES, APLICABLE_MIERCOLES=:APLICABLE_MIERCOLES, ",
       "APLICABLE_JUEVES=:APLICABLE_JUEVES, APLICABLE_VIERNES=:APLICABLE_VIERNES, APLICABLE_SABADO=:APLICABLE_SABADO, ",
       "APLICABLE_DOMINGO=:APLICABLE_DOMINGO, OBS_OFERTAHOTEL=:OBS_OFERTAHOTEL ", "WHERE OFERTAHOTEL_=:OFERTAHOTEL_"});
  BindOffer(sql, *this);
  const int filas = ExecSQL(sql);
  GuardarListas(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

void TOfertaHotel::GuardarListas(TIBSQL& sql) {
  EliminarSuplementos(sql);
  InsertarSuplementos(sql);
  EliminarTiposHabitacion(sql);
  InsertarTiposHabitacion(sql);
  EliminarRegimenes(sql);
  InsertarRegimenes(sql);
  EliminarClientes(sql);
  InsertarClientes(sql);
}

int TOfertaHotel::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM OFERTA_HOTEL WHERE OFERTAHOTEL_ = :OFERTAHOTEL_"},
                 {{"OFERTAHOTEL_", OFERTAHOTEL_}});
}

Variant TOfertaHotel::GetClave() const { return Variant(OFERTAHOTEL_); }

void TOfertaHotel::SetClave(const Variant& clave) { OFERTAHOTEL_ = clave.AsInteger(); }

std::string TOfertaHotel::GetDescripcion() const { return OFERTAHOTEL; }

std::string TOfertaHotel::GetDescripcionCorta() const { return std::string(); }

// ---- copy ----

void TOfertaHotel::Copiar(const TOfertaHotel& origen) {
  // Appending an offer's lists to themselves would walk lists that grow.
  if (&origen == this) return;
  OFERTAHOTEL_ = origen.OFERTAHOTEL_;
  OFERTAHOTEL = origen.OFERTAHOTEL;
  FECHAVIGENCIA_INI = origen.FECHAVIGENCIA_INI;
  FECHAVIGENCIA_FIN = origen.FECHAVIGENCIA_FIN;
  APLICABLE_ESTANCIA = origen.APLICABLE_ESTANCIA;
  DTO_PORCENTAJE = origen.DTO_PORCENTAJE;
  DTO_IMPORTE = origen.DTO_IMPORTE;
  DTO_XY_X = origen.DTO_XY_X;
  DTO_XY_Y = origen.DTO_XY_Y;
  ESTANCIA_MINIMA = origen.ESTANCIA_MINIMA;
  ESTANCIA_MAXIMA = origen.ESTANCIA_MAXIMA;
  ANTELACION_RESERVA = origen.ANTELACION_RESERVA;
  APLICABLE_LUNES = origen.APLICABLE_LUNES;
  APLICABLE_MARTES = origen.APLICABLE_MARTES;
  APLICABLE_MIERCOLES = origen.APLICABLE_MIERCOLES;
  APLICABLE_JUEVES = origen.APLICABLE_JUEVES;
  APLICABLE_VIERNES = origen.APLICABLE_VIERNES;
  APLICABLE_SABADO = origen.APLICABLE_SABADO;
  APLICABLE_DOMINGO = origen.APLICABLE_DOMINGO;
  OBS_OFERTAHOTEL = origen.OBS_OFERTAHOTEL;

  for (const auto& s : origen.Suplementos) {
    auto copia = std::make_unique<TSuplemento>();
    copia->Copiar(*s);
    copia->Oferta = this;
    Suplementos.push_back(std::move(copia));
  }
  for (const auto& t : origen.TiposHabitacion) {
    auto copia = std::make_unique<TTipoHabitacion>();
    copia->Copiar(*t);
    TiposHabitacion.push_back(std::move(copia));
  }
  for (const auto& r : origen.Regimenes) {
    auto copia = std::make_unique<TRegimen>();
    copia->Copiar(*r);
    copia->Oferta = this;
    Regimenes.push_back(std::move(copia));
  }
  for (const auto& c : origen.Clientes) {
    auto copia = std::make_unique<TCliente>();
    copia->Copiar(*c);
    Clientes.push_back(std::move(copia));
  }
}

bool TOfertaHotel::AplicableDiaSemana(int diaSemana) const {
  switch (diaSemana) {
    case 1: return APLICABLE_DOMINGO;
    case 2: return APLICABLE_LUNES;
    case 3: return APLICABLE_MARTES;
    case 4: return APLICABLE_MIERCOLES;
    case 5: return APLICABLE_JUEVES;
    case 6: return APLICABLE_VIERNES;
    case 7: return APLICABLE_SABADO;
    default: return false;
  }
}

// ---- applying the offer to one day price ----

namespace {

// Lowers `precio` by the percentage, or else by the amount; false when both
// are 0 and nothing changed.
bool Descontar(double& precio, double porcentaje, double importe) {
  if (porcentaje != 0) precio = precio - porcentaje * precio / 100;
  else if (importe != 0) precio = precio - importe;
  else return false;
  return true;
}

}  // namespace

void TOfertaHotel::AplicarDescuento(TPrecioDiaEstanciaDetalle* precioEstancia,
                                    TPrecioDiaSuplementoDetalle* precioSuplemento) {
  if (APLICABLE_ESTANCIA && precioEstancia) {
    if (Descontar(precioEstancia->PRECIO, DTO_PORCENTAJE, DTO_IMPORTE)) precioEstancia->OfertaAplicada().Copiar(*this);
  } else if (precioSuplemento && !Suplementos.empty()) {
    if (Descontar(precioSuplemento->PRECIO, DTO_PORCENTAJE, DTO_IMPORTE))
      precioSuplemento->OfertaAplicada().Copiar(*this);
  }
}
