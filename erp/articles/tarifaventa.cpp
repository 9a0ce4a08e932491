/*
 * Loads, saves and copies a sale price list together with its lines. Reading takes two passes: the
 * joined query fills the header and lines, then Consultar reads the variants of each line's
 * article and picks the one the line names. Insertar and Actualizar share Grabar, which writes the
 * header and then replaces the stored lines through GuardarLineas. A line keeps its variant twice,
 * as the number in Desglose and as the article's selected variant, and ElegirVariante brings the
 * selection into line with the number.
 */
#include "erp/articles/tarifaventa.h"

#include <span>
#include <string_view>

#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/familia.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// The header joined with its lines and their VAT types, in line order.
constexpr std::string_view kConsulta[] = {
    "SELECT T.*,L.*,I.*",
    "FROM TARIFAVENTA T LEFT OUTER JOIN TARIFASVENTA L ON T.TARIFA_=L.TARIFA_ LEFT OUTER JOIN IVA I ON "
    "L.IVA_=I.IVA_",
    "WHERE T.TARIFA_ = :TARIFA_", "ORDER BY L.NUMLIN_"};
// The header's insert and update.
constexpr std::string_view kAlta[] = {"INSERT INTO TARIFAVENTA (TARIFA_,DESCTARIFA) VALUES (:TARIFA_,:DESCTARIFA)"};
// Uses the same two parameter names as kAlta, so Grabar can bind either statement with one call.
constexpr std::string_view kCambio[] = {"UPDATE TARIFAVENTA SET DESCTARIFA = :DESCTARIFA", "WHERE TARIFA_ = :TARIFA_"};

}  // namespace

// ---- TLineaTarifaVenta ----

TLineaTarifaVenta::TLineaTarifaVenta()
    : articulo_(std::make_unique<TArticulo>()),
      iva_(std::make_unique<TIva>()),
      subfamilia_(std::make_unique<TSubFamilia>()),
      familia_(std::make_unique<TFamilia>()) {}

TLineaTarifaVenta::~TLineaTarifaVenta() = default;

// Tarifa is left alone, so a line made by NuevaLinea still points to its own list after taking
// another line's contents.
TLineaTarifaVenta& TLineaTarifaVenta::Copiar(const TLineaTarifaVenta& o) {
  if (&o == this) return *this;
  articulo_->Copiar(*o.articulo_);
  familia_->Copiar(*o.familia_);
  subfamilia_->Copiar(*o.subfamilia_);
  NumLinea = o.NumLinea;
  Ptv = o.Ptv;
  Dto = o.Dto;
  ImpDto = o.ImpDto;
  FechaAlta = o.FechaAlta;
  FechaInicial = o.FechaInicial;
  FechaFinal = o.FechaFinal;
  PeriodoActivo = o.PeriodoActivo;
  Concepto = o.Concepto;
  Desglose = o.Desglose;
  iva_->Copiar(*o.iva_);
  return *this;
}

int TLineaTarifaVenta::Insertar(TIBSQL& sql) {
  SetSQL(sql,
         {"INSERT INTO TARIFASVENTA",
          "( TARIFA_,  ARTICULO_, FAMILIA_, SUBFAMILIA_,  NUMLIN_,  PTV,  DTO,  IMPDTO,  FECHAALTA,  FECHAINICIAL,  "
          "FECHAFINAL,  PERIODOACTIVO,  DESGLOSE_,  CONCEPTO, IVA_)",
          "VALUES",
          "(:TARIFA_, :ARTICULO_, :FAMILIA_, :SUBFAMILIA_, :NUMLIN_, :PTV, :DTO, :IMPDTO, :FECHAALTA, :FECHAINICIAL, "
          ":FECHAFINAL, :PERIODOACTIVO, :DESGLOSE_, :CONCEPTO, :IVA_)"});
  const std::string& articulo = articulo_->GetCodigo();
  const std::string& familia = familia_->GetCodigo();
  const std::string& subfamilia = subfamilia_->GetCodigo();
  const int32_t iva = iva_->GetCodigo();
  // A selected variant wins over the number read: a line read with 3 whose article now has variant
  // 5 selected is stored with 5, and with nothing selected it is stored with 3.
  const TDesglose* variante = articulo_->GetDesgloses().GetSeleccionado();
  // The current time used for a missing entry date goes only into the row. FechaAlta stays 0 in
  // memory, so saving the same line again enters it with the time of that save.
  BindParams(sql, {{"TARIFA_", Tarifa ? Tarifa->GetCodigo() : 0},
                   SqlNullIf(articulo.empty(), "ARTICULO_", articulo),
                   SqlNullIf(familia.empty(), "FAMILIA_", familia),
                   SqlNullIf(subfamilia.empty(), "SUBFAMILIA_", subfamilia),
                   {"NUMLIN_", NumLinea},
                   {"PTV", Ptv},
                   {"DTO", Dto},
                   {"IMPDTO", ImpDto},
                   {"FECHAALTA", SqlDate{FechaAlta.Val != 0 ? FechaAlta : Now()}},
                   SqlNullIf(FechaInicial.Val == 0, "FECHAINICIAL", SqlDate{FechaInicial}),
                   SqlNullIf(FechaFinal.Val == 0, "FECHAFINAL", SqlDate{FechaFinal}),
                   {"PERIODOACTIVO", YesNo(PeriodoActivo)},
                   {"DESGLOSE_", variante ? variante->Desglose : Desglose},
                   {"CONCEPTO", Concepto},
                   SqlNullIf(iva <= 0, "IVA_", iva)});
  const int filas = ExecSQL(sql);
  MarcarEscrito(true);
  return filas;
}

void TLineaTarifaVenta::CargarDeDataSet(TDataSet& ds) {
  NumLinea = ds.FieldByName("NUMLIN_").AsInteger();
  articulo_->SetCodigo(ds.FieldByName("ARTICULO_").AsString());
  familia_->SetCodigo(ds.FieldByName("FAMILIA_").AsString());
  subfamilia_->SetCodigo(ds.FieldByName("SUBFAMILIA_").AsString());
  Ptv = ds.FieldByName("PTV").AsFloat();
  Dto = ds.FieldByName("DTO").AsFloat();
  ImpDto = ds.FieldByName("IMPDTO").AsFloat();
  FechaAlta = ds.FieldByName("FECHAALTA").AsDateTime();
  FechaInicial = ds.FieldByName("FECHAINICIAL").AsDateTime();
  FechaFinal = ds.FieldByName("FECHAFINAL").AsDateTime();
  PeriodoActivo = IsYes(ds.FieldByName("PERIODOACTIVO").AsString());
  Concepto = ds.FieldByName("CONCEPTO").AsString();
  // A line without a VAT type has only NULLs in the joined IVA columns, so there is nothing to
  // load, and clearing removes any type held before.
  if (ds.FieldByName("IVA_").IsNull()) iva_->Limpiar();
  else iva_->CargarDeDataSet(ds);
  Desglose = ds.FieldByName("DESGLOSE_").AsInteger();
  // Must follow the assignment of Desglose, which it reads. The article has been given just its
  // code here, so stored variants are matched later, in LeerVariantes.
  ElegirVariante();
  MarcarLeido();
}

void TLineaTarifaVenta::LeerVariantes(TIBQuery& consulta) {
  articulo_->GetDesgloses().Cargar(consulta, false);
  // The choice is made again because the variants have only now been read; the number kept in
  // Desglose makes this possible.
  ElegirVariante();
}

void TLineaTarifaVenta::ElegirVariante() {
  TConjuntoDesgloses& variantes = articulo_->GetDesgloses();
  if (Desglose == 1 && variantes.GetNumElementos() == 0) {
    auto unica = std::make_unique<TDesglose>();
    unica->SetDesglose(1);
    variantes.Agregar(std::move(unica));
  }
  variantes.Seleccionar(Desglose);
}

// ---- TTarifaVenta ----

TTarifaVenta::TTarifaVenta()
    : TMaestroCodigo(&TTarifaVenta::codigo_, &TTarifaVenta::descripcion_,
                     {"TARIFAVENTA",
                      "TARIFA_",
                      "Tarifa venta",
                      "TARVEN",
                      0,
                      {.consulta = kConsulta, .baja = {}, .alta = {}, .cambio = {}}}) {}

TTarifaVenta::~TTarifaVenta() = default;

void TTarifaVenta::Limpiar() {
  codigo_ = 0;
  descripcion_.clear();
  LimpiarLineas();
  MarcarNuevo();
}

void TTarifaVenta::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("TARIFA_").AsInteger();
  descripcion_ = ds.FieldByName("DESCTARIFA").AsString();
  LimpiarLineas();
  if (TField* numLin = ds.FindField("NUMLIN_")) {
    // The field follows the cursor, so IsNull is tested afresh on each row. A list without lines
    // still yields one row from the outer join, with NUMLIN_ NULL, and the loop ends there before
    // making a line.
    for (ds.First(); !ds.Eof() && !numLin->IsNull(); ds.Next()) NuevaLinea().CargarDeDataSet(ds);
  }
  MarcarLeido();
}

int TTarifaVenta::Consultar(TIBQuery& query) {
  const int filas = TMaestroCodigo::Consultar(query);
  if (filas > 0) {
    // One extra query serves the lines in turn and leaves the caller's own query out of it.
    // Sharing the transaction means that variants are read under the same one as the list.
    TIBQuery consulta(query.Database(), query.Transaction());
    for (const auto& l : lineas_) l->LeerVariantes(consulta);
  }
  return filas;
}

bool TTarifaVenta::Existe(TIBQuery& query) {
  // Asks for the header alone, without the joins of kConsulta, since one matching row is enough
  // for the answer.
  OpenSQL(query, {"SELECT TARIFA_", "FROM TARIFAVENTA", "WHERE TARIFA_ = :TARIFA_"}, {{"TARIFA_", codigo_}});
  const bool existe = !query.Eof();
  query.Close();
  return existe;
}

int TTarifaVenta::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TTarifaVenta::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

int TTarifaVenta::Grabar(TIBSQL& sql, bool alta) {
  // The two texts are arrays of different lengths, one piece and two. In a conditional expression
  // they would decay to plain pointers and lose their length, so the span is assigned in two
  // steps.
  std::span<const std::string_view> texto = kCambio;
  if (alta) texto = kAlta;
  PonerTexto(sql, texto);
  BindParams(sql, {{"TARIFA_", codigo_}, {"DESCTARIFA", descripcion_}});
  const int filas = ExecSQL(sql);
  GuardarLineas(sql);
  // Has to come after GuardarLineas, which reaches MarcarEliminado through EliminarLineas. In the
  // opposite order an update would leave the list marked as deleted instead of read.
  MarcarEscrito(alta);
  return filas;
}

int TTarifaVenta::EliminarLineas(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM TARIFASVENTA WHERE TARIFA_ = :TARIFA_"}, {{"TARIFA_", codigo_}});
  MarcarEliminado();
  return filas;
}

int TTarifaVenta::LimpiarLineas() { return Vaciar(lineas_); }

TLineaTarifaVenta& TTarifaVenta::NuevaLinea() { return AgregarNuevo(lineas_, &TLineaTarifaVenta::Tarifa, this); }

TLineaTarifaVenta& TTarifaVenta::GetLinea(int32_t index) const { return ElementoDe(lineas_, index); }

void TTarifaVenta::RenumerarLineas() {
  for (size_t i = 0; i < lineas_.size(); ++i) lineas_[i]->SetNumLinea(int32_t(i));
}

int TTarifaVenta::GuardarLineas(TIBSQL& sql) {
  // Numbers first, because Insertar writes NumLinea as it stands and kConsulta sorts by it: lines
  // that carry 4 and 4 are stored as 0 and 1 and come back in list order.
  RenumerarLineas();
  // The delete goes by list code alone, so it must run before the inserts or it would remove the
  // new rows too.
  EliminarLineas(sql);
  for (const auto& l : lineas_) l->Insertar(sql);
  return GetNumLineas();
}

TTarifaVenta& TTarifaVenta::Copiar(const TTarifaVenta& o) {
  // Without this test, copying a list onto itself would clear the lines before they could be
  // copied.
  if (&o == this) return *this;
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  LimpiarLineas();
  // NuevaLinea links the line to this list before the contents arrive. The source's line numbers
  // come along unchanged until the next save renumbers them.
  for (const auto& l : o.lineas_) NuevaLinea().Copiar(*l);
  return *this;
}
