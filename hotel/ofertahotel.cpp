/*
 * Reads, saves, copies and applies a hotel offer, which is one OFERTA_HOTEL row plus four link
 * tables naming supplements, room types, boards and customers. One column table, kColumnas, drives
 * the reading, binding, clearing and copying of the row's fields, with a few columns finished by
 * hand. Consultar reads the row and then the lists through the same query; Insertar and Actualizar
 * share Guardar, which writes the row and then rebuilds the links from the lists in memory.
 * AplicarDescuento lowers one day price and leaves a copy of the offer on it, made by Copiar.
 */
#include "hotel/ofertahotel.h"

#include <cmath>

#include "customers/cliente.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/conjuntolista.h"
#include "foundation/dbfields.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TOfertaHotel::TOfertaHotel()
    : TMaestroCodigo(&TOfertaHotel::OFERTAHOTEL_, &TOfertaHotel::OFERTAHOTEL,
                     {"OFERTA_HOTEL", "OFERTAHOTEL_", "Oferta Hotel", "OFEHOT"}) {}

// The element types are only forward declared in the header, so the lists have to be destroyed
// here, where those types are complete.
TOfertaHotel::~TOfertaHotel() {
  LimpiarSuplementos();
  LimpiarTiposHabitacion();
  LimpiarRegimenes();
  LimpiarClientes();
}

namespace {

using namespace columnas;

// The OFERTA_HOTEL row, in the order of the insert's column list. The two
// dates (NULL for exactly 0) and the read of DTO_XY_Y (a number cut to its
// whole part) go by hand.
const TColumnas<TOfertaHotel> kColumnas{
    {"OFERTAHOTEL_", &TOfertaHotel::OFERTAHOTEL_, kFila | kClave},
    {"OFERTAHOTEL", &TOfertaHotel::OFERTAHOTEL, kFila},
    {"FECHAVIGENCIA_INI", &TOfertaHotel::FECHAVIGENCIA_INI, kLeer | kCopiar | kLimpiar},
    {"FECHAVIGENCIA_FIN", &TOfertaHotel::FECHAVIGENCIA_FIN, kLeer | kCopiar | kLimpiar},
    {"APLICABLE_ESTANCIA", &TOfertaHotel::APLICABLE_ESTANCIA, kFila, 1.0},
    {"DTO_PORCENTAJE", &TOfertaHotel::DTO_PORCENTAJE, kFila},
    {"DTO_IMPORTE", &TOfertaHotel::DTO_IMPORTE, kFila},
    {"DTO_XY_X", &TOfertaHotel::DTO_XY_X, kFila},
    {"DTO_XY_Y", &TOfertaHotel::DTO_XY_Y, kGrabar | kCopiar | kLimpiar},
    {"ESTANCIA_MINIMA", &TOfertaHotel::ESTANCIA_MINIMA, kFila},
    {"ESTANCIA_MAXIMA", &TOfertaHotel::ESTANCIA_MAXIMA, kFila},
    {"ANTELACION_RESERVA", &TOfertaHotel::ANTELACION_RESERVA, kFila},
    {"APLICABLE_LUNES", &TOfertaHotel::APLICABLE_LUNES, kFila, 1.0},
    {"APLICABLE_MARTES", &TOfertaHotel::APLICABLE_MARTES, kFila, 1.0},
    {"APLICABLE_MIERCOLES", &TOfertaHotel::APLICABLE_MIERCOLES, kFila, 1.0},
    {"APLICABLE_JUEVES", &TOfertaHotel::APLICABLE_JUEVES, kFila, 1.0},
    {"APLICABLE_VIERNES", &TOfertaHotel::APLICABLE_VIERNES, kFila, 1.0},
    {"APLICABLE_SABADO", &TOfertaHotel::APLICABLE_SABADO, kFila, 1.0},
    {"APLICABLE_DOMINGO", &TOfertaHotel::APLICABLE_DOMINGO, kFila, 1.0},
    {"OBS_OFERTAHOTEL", &TOfertaHotel::OBS_OFERTAHOTEL, kFila},
};

}  // namespace

// Tarifa has no entry in kColumnas, so the link to the owning rate survives a clear.
void TOfertaHotel::Limpiar() {
  kColumnas.Limpiar(*this);
  LimpiarSuplementos();
  LimpiarTiposHabitacion();
  LimpiarRegimenes();
  LimpiarClientes();
  MarcarNuevo();
}

void TOfertaHotel::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TOfertaHotel::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    kColumnas.Leer(ds, *this);
    double y = 0;
    // Cuts toward zero, it does not round: a stored 2.9 gives 2. When the row lacks the column,
    // DTO_XY_Y keeps the value it had.
    if (ReadIfPresent(ds, "DTO_XY_Y", y)) DTO_XY_Y = int32_t(std::trunc(y));
    // Last inside the framed read, so an exception in any column skips the mark.
    MarcarLeido();
  });
}

int TOfertaHotel::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT OH.* FROM OFERTA_HOTEL OH", "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_"},
          {{"OFERTAHOTEL_", OFERTAHOTEL_}});
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    // The count must be taken before the lists are loaded, because they reopen this same query
    // with their own statements and the offer's row is gone from it. For the same reason every
    // field of the row is read first.
    filas = query.RecordCount();
    CargarSuplementos(query);
    CargarTiposHabitacion(query);
    CargarRegimenes(query);
    CargarClientes(query);
    // ListasCargadas is false at this point even though all four lists were just read, since each
    // loader empties its list first and that clears the flag. A caller that wants the flag sets it
    // afterwards.
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// ---- the four lists ----

int TOfertaHotel::CargarSuplementos(TIBQuery& query) {
  LimpiarSuplementos();
  // Each supplement gets this offer's address in Oferta, so the offer must stay where it is while
  // its items are in use.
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
      {{"OFERTAHOTEL_", OFERTAHOTEL_}}, {.antes = CodigoDeColumna<TTipoHabitacion>(query, "tipohabitacion_")});
}

int TOfertaHotel::CargarRegimenes(TIBQuery& query) {
  LimpiarRegimenes();
  return CargarLista(
      query, Regimenes,
      {"SELECT * FROM OFERTAHOTEL_REGIMENES OH JOIN REGIMEN R ON R.REGIMEN_=OH.REGIMEN_ ",
       "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.REGIMEN_ ASC;"},
      {{"OFERTAHOTEL_", OFERTAHOTEL_}},
      {.antes = CodigoDeColumna<TRegimen>(query, "regimen_"), .despues = [this](TRegimen& r) { r.Oferta = this; }});
}

int TOfertaHotel::CargarClientes(TIBQuery& query) {
  LimpiarClientes();
  // The customer's code goes through SetCliente and GetCliente, and is a number where the other
  // three lists use text codes.
  return CargarLista(query, Clientes,
                     {"SELECT * FROM OFERTAHOTEL_CLIENTES OH JOIN CLIENTE C ON C.CLIENTE_=OH.CLIENTE_ ",
                      "WHERE OH.OFERTAHOTEL_=:OFERTAHOTEL_", "ORDER BY OH.CLIENTE_ ASC;"},
                     {{"OFERTAHOTEL_", OFERTAHOTEL_}},
                     {.antes = [&](TCliente& c) { c.SetCliente(query.FieldByName("cliente_").AsInteger()); }});
}

// Walks the list in memory and never queries, so an offer whose lists were not loaded answers -1
// for any code. Trailing blanks count here: "AB" does not match "AB ". An index is good until the
// list is next changed.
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

// Emptying the list destroys its items, so pointers to them end here. One flag speaks for all four
// lists, so clearing any of them drops it.
void TOfertaHotel::LimpiarSuplementos() {
  Suplementos.clear();
  ListasCargadas = false;
}
void TOfertaHotel::LimpiarTiposHabitacion() {
  TiposHabitacion.clear();
  ListasCargadas = false;
}
void TOfertaHotel::LimpiarRegimenes() {
  Regimenes.clear();
  ListasCargadas = false;
}
void TOfertaHotel::LimpiarClientes() {
  Clientes.clear();
  ListasCargadas = false;
}

namespace {

// The offer's rows of a list table (a constant of this file).
void EliminarLista(TIBSQL& sql, int32_t oferta, const char* tabla) {
  // A parameter can stand for a value but not for a table name, hence the joined text; the offer's
  // id is still bound.
  ExecSQL(sql, {std::string("DELETE FROM ") + tabla, "WHERE OFERTAHOTEL_=:OFERTAHOTEL_"}, {{"OFERTAHOTEL_", oferta}});
}

// One row of the list table per object: the offer and the object's code in
// `columna`.
template <class T, class Codigo>
void InsertarLista(TIBSQL& sql, int32_t oferta, const char* tabla, const char* columna,
                   const std::vector<std::unique_ptr<T>>& lista, Codigo codigo) {
  // The column name serves as the parameter name too, so for boards the text ends in
  // "(OFERTAHOTEL_, REGIMEN_) VALUES (:OFERTAHOTEL_, :REGIMEN_)". An empty list runs no statement,
  // and a code held twice is inserted twice.
  const std::string texto =
      std::string("INSERT INTO ") + tabla + " (OFERTAHOTEL_, " + columna + ") VALUES (:OFERTAHOTEL_, :" + columna + ")";
  for (const auto& o : lista) ExecSQL(sql, {texto}, {{"OFERTAHOTEL_", oferta}, {columna, codigo(*o)}});
}

}  // namespace

// Deletes the stored links and leaves the list in memory alone, which is what lets GuardarListas
// insert it again straight after.
void TOfertaHotel::EliminarSuplementos(TIBSQL& sql) { EliminarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_SUPLEMENTOS"); }
void TOfertaHotel::EliminarTiposHabitacion(TIBSQL& sql) { EliminarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_TIPOSHAB"); }
void TOfertaHotel::EliminarRegimenes(TIBSQL& sql) { EliminarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_REGIMENES"); }
void TOfertaHotel::EliminarClientes(TIBSQL& sql) { EliminarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_CLIENTES"); }

void TOfertaHotel::InsertarSuplementos(TIBSQL& sql) {
  InsertarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_SUPLEMENTOS", "SUPLEMENTO_", Suplementos,
                [](const TSuplemento& s) { return s.SUPLEMENTO_; });
}
void TOfertaHotel::InsertarTiposHabitacion(TIBSQL& sql) {
  InsertarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_TIPOSHAB", "TIPOHABITACION_", TiposHabitacion,
                [](const TTipoHabitacion& t) { return t.TIPOHABITACION_; });
}
void TOfertaHotel::InsertarRegimenes(TIBSQL& sql) {
  InsertarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_REGIMENES", "REGIMEN_", Regimenes,
                [](const TRegimen& r) { return r.REGIMEN_; });
}
void TOfertaHotel::InsertarClientes(TIBSQL& sql) {
  InsertarLista(sql, OFERTAHOTEL_, "OFERTAHOTEL_CLIENTES", "CLIENTE_", Clientes,
                [](const TCliente& c) { return c.GetCliente(); });
}

// ---- saving ----

int TOfertaHotel::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TOfertaHotel::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

int TOfertaHotel::Guardar(TIBSQL& sql, bool alta) {
  kColumnas.Preparar(sql, "OFERTA_HOTEL", *this, alta);
  // Has to follow Preparar, which sets up the statement these parameters belong to.
  BindDate(sql.ParamByName("FECHAVIGENCIA_INI"), FECHAVIGENCIA_INI);
  BindDate(sql.ParamByName("FECHAVIGENCIA_FIN"), FECHAVIGENCIA_FIN);
  const int filas = ExecSQL(sql);
  // The offer's row goes first so that on an insert the links have an offer to refer to. The
  // result counts that row alone, not the links.
  GuardarListas(sql);
  MarcarGuardado();
  return filas;
}

// Stored links are replaced, not compared, so the lists must be loaded before an update. Saving an
// offer that has three stored boards while Regimenes is empty leaves it with none, which then
// means any board.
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

// ---- copy ----

void TOfertaHotel::Copiar(const TOfertaHotel& origen) {
  // Appending an offer's lists to themselves would walk lists that grow.
  if (&origen == this) return;
  kColumnas.Copiar(*this, origen);
  // The flag is taken as the source has it, while the lists below are appended. For an exact copy
  // this offer's lists must be empty beforehand: two boards here and three in the source make
  // five.
  ListasCargadas = origen.ListasCargadas;

  // The copied items must point to this offer, not to the source, which may be destroyed earlier.
  AnadirCopias(Suplementos, origen.Suplementos, [this](TSuplemento& s) { s.Oferta = this; });
  AnadirCopias(TiposHabitacion, origen.TiposHabitacion);
  AnadirCopias(Regimenes, origen.Regimenes, [this](TRegimen& r) { r.Oferta = this; });
  AnadirCopias(Clientes, origen.Clientes);
}

bool TOfertaHotel::AplicableDiaSemana(int diaSemana) const {
  switch (diaSemana) {
    // The numbers start at Sunday while the fields start at Monday. A day counted from Monday as 1
    // would read Sunday's flag.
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
  // With 25 percent, 80 becomes 60 and any amount is ignored; with no percentage and an amount of
  // 100, 80 becomes -20. A second call works on the price already lowered: 10 percent twice takes
  // 100 to 81.
  if (porcentaje != 0) precio = precio - porcentaje * precio / 100;
  else if (importe != 0) precio = precio - importe;
  else return false;
  return true;
}

}  // namespace

void TOfertaHotel::AplicarDescuento(TPrecioDiaEstanciaDetalle* precioEstancia,
                                    TPrecioDiaSuplementoDetalle* precioSuplemento) {
  // When the offer applies to stays and a stay price is given, the supplement price is left alone
  // even if both discounts are 0. An offer with just an X-for-Y deal, say 3 and 2, therefore
  // changes no price here and records nothing.
  if (APLICABLE_ESTANCIA && precioEstancia) {
    if (Descontar(precioEstancia->PRECIO, DTO_PORCENTAJE, DTO_IMPORTE)) precioEstancia->OfertaAplicada().Copiar(*this);
  } else if (precioSuplemento && !Suplementos.empty()) {
    // A non-empty list is all that is asked for; the caller must have checked that this supplement
    // is one of those listed.
    if (Descontar(precioSuplemento->PRECIO, DTO_PORCENTAJE, DTO_IMPORTE))
      precioSuplemento->OfertaAplicada().Copiar(*this);
  }
}
