/*
 * Loads, stores and copies prospects through one column table plus hand-written steps for the
 * seller, the linked customer, the province and the country. Insertar and Actualizar both end in
 * Grabar, which binds the table's members first and the related objects after. A load sets only
 * the codes of the seller and the linked customer, so their other data must be looked up
 * separately. The province and country names exist twice, as the prospect's own text and in the
 * record, and it is the record's that is written.
 */
#include "customers/posiblecliente.h"

#include "customers/cliente.h"
#include "erp/articles/posibletercero.h"
#include "erp/articles/vendedor.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The row's columns; the codes and names of the related objects are bound
// and read by hand.
const TColumnas<TPosibleCliente>& Columnas() {
  using namespace columnas;
  using P = TPosibleCliente;
  // PROVINCIA and PAIS lack kFila because their members are read, copied and cleared but not
  // written from here. The entries without a member are bound in Grabar and read in
  // CargarDeDataSet; a new one of that kind needs a step in both, and in Limpiar and Copiar.
  static const TColumnas<P> columnas{
      {"POSIBLECLIENTE_", &P::Codigo, kFila | kClave},
      {"NOMBRE", &P::NOMBRE, kFila},
      {"NIF", &P::NIF, kFila},
      {"DIRECCION", &P::DIRECCION, kFila},
      {"POBLACION", &P::POBLACION, kFila},
      {"PROVINCIA", &P::NombreProvincia, kLeer | kCopiar | kLimpiar},
      {"CPOSTAL", &P::CPOSTAL, kFila},
      {"PAIS", &P::NombrePais, kLeer | kCopiar | kLimpiar},
      {"EMAIL", &P::EMAIL, kFila},
      {"NOMCOMERCIAL", &P::NOMCOMERCIAL, kFila},
      {"TLFFIJO", &P::TLFFIJO, kFila},
      {"TLFMOVIL", &P::TLFMOVIL, kFila},
      {"FAX", &P::FAX, kFila},
      {"OBSERVACIONES", &P::OBSERVACIONES, kFila},
      {"VENDEDOR_CLI"},
      {"FECHAALTA", &P::FECHAALTA, kFila, kAhora},
      {"CLIENTE_"},
      {"PROVINCIA_"},
      {"PAIS_"},
      {"TIPODOCUMENTO", &P::TIPODOCUMENTO, kFila},
  };
  return columnas;
}

}  // namespace

TPosibleCliente::TPosibleCliente()
    : TObjetoGestion({"POSIBLECLIENTE", "POSIBLECLIENTE_", "Posible Cliente", "POSCLI"}),
      vendedor_(std::make_unique<TVendedor>()),
      cliente_(std::make_unique<TCliente>()) {
  Provincia.Limpiar();
  Pais.Limpiar();
}

// Defined here, where TVendedor and TCliente are complete, as unique_ptr needs to delete them.
TPosibleCliente::~TPosibleCliente() = default;

void TPosibleCliente::Limpiar() {
  Columnas().Limpiar(*this);
  vendedor_->Limpiar();
  cliente_->Limpiar();
  Provincia.Limpiar();
  Pais.Limpiar();
  MarcarLimpio();
}

Variant TPosibleCliente::SiguienteCodigoLibre(TIBQuery& query) {
  // The walk relies on the ascending order to find a gap: stored codes 1, 2 and 4 give 3.
  return Variant(
      PrimerCodigoLibre(query, {"SELECT posiblecliente_ FROM posiblecliente ORDER BY posiblecliente_ ASC;"}, {}, 9999));
}

void TPosibleCliente::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  // The records take the row's names with their codes, so that storing the
  // prospect again writes back the names it was read with.
  LeerProvinciaPais(ds, Provincia, Pais);
  // Must follow Leer, which fills the text. Without the column the text is left from before and
  // must not become the record's name.
  if (ds.FindField("PROVINCIA")) Provincia.SetNombre(NombreProvincia);
  if (ds.FindField("PAIS")) Pais.SetNombre(NombrePais);
  std::string texto;
  if (ReadIfPresent(ds, "VENDEDOR_CLI", texto)) vendedor_->SetVendedor(texto);
  // A NULL or absent CLIENTE_ leaves the linked customer as it was; Consultar clears it beforehand
  // for that reason.
  if (const TField* cliente = ds.FindField("CLIENTE_"); cliente && !cliente->IsNull())
    cliente_->SetCliente(cliente->AsInteger());
  MarcarGuardado();
}

bool TPosibleCliente::Existe(TIBQuery& query) { return ExistePosible(query, *this, Codigo); }

int TPosibleCliente::Consultar(TIBQuery& query) {
  AbrirPosible(query, *this, Codigo);
  // Otherwise a prospect with no customer would keep the one of the row loaded before. A code that
  // is not found leaves the linked customer alone.
  if (query.RecordCount() > 0) cliente_->Limpiar();
  return CargarFilaConsultada(query);
}

int TPosibleCliente::Grabar(TIBSQL& sql, bool alta) {
  // Both texts are built once, on the first call, and shared by every prospect; only the bound
  // values change.
  static const std::string insertar = Columnas().TextoAlta("POSIBLECLIENTE");
  static const std::string cambiar = Columnas().TextoCambio("POSIBLECLIENTE");
  SetSQL(sql, {alta ? insertar : cambiar});
  Columnas().Enlazar(sql, *this, alta);
  const std::string& vendedor = vendedor_->GetVendedor();
  const int32_t provincia = Provincia.GetCodigo();
  const int32_t pais = Pais.GetCodigo();
  const int32_t cliente = cliente_->GetCliente();
  // Binds the six columns that Enlazar has no writable member for. SqlNullIf turns "no code" into
  // NULL: a linked customer 0 is stored as NULL, 25 as 25.
  BindParams(sql, {
                      {"PROVINCIA", Provincia.GetNombre()},
                      {"PAIS", Pais.GetNombre()},
                      SqlNullIf(provincia == 0, "PROVINCIA_", provincia),
                      SqlNullIf(pais == 0, "PAIS_", pais),
                      SqlNullIf(vendedor.empty() || vendedor == "0", "VENDEDOR_CLI", vendedor),
                      SqlNullIf(cliente == 0, "CLIENTE_", cliente),
                  });
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TPosibleCliente::Insertar(TIBSQL& sql) {
  // Sets the member itself, so the object holds its registration date after the insert. An update
  // does not pass through here.
  if (FECHAALTA.Val == 0) FECHAALTA = Now();
  return Grabar(sql, true);
}

int TPosibleCliente::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

int TPosibleCliente::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM POSIBLECLIENTE WHERE posiblecliente_ = :posiblecliente_"},
                            {{"posiblecliente_", Codigo}});
  MarcarGuardado();
  return filas;
}

void TPosibleCliente::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? 0 : clave.AsInteger(); }

TPosibleCliente& TPosibleCliente::Copiar(const TPosibleCliente& o) {
  // A copy onto itself ends before the owned objects are asked to copy from themselves.
  if (&o == this) return *this;
  Columnas().Copiar(*this, o);
  vendedor_->Asignar(*o.vendedor_);
  cliente_->Copiar(*o.cliente_);
  // The records are copied besides the texts the table copied, since Grabar takes names and codes
  // from them.
  Provincia.Copiar(o.Provincia);
  Pais.Copiar(o.Pais);
  return *this;
}
