/*
 * Maps a vehicle to its row in AUTOMOVIL, keyed by the number plate. One column table drives the
 * loading, clearing, copying and most of the binding; the dates and the owner are bound by hand.
 * The owner is either a client or a client's subaccount: while subcuenta_ is set it decides, and
 * cliente_ counts only without it. Loading and BindOwner keep to the same rule, so an owner read
 * from a row is written back alike.
 */
#include "customers/automovil.h"

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

const TColumnas<TAutomovil>& TAutomovil::Columnas() {
  using namespace columnas;
  // The dates are read, cleared and copied here; the insert and the update
  // bind them each its own way, and the owner's CLIENTE_ and NUMERO by hand.
  constexpr unsigned kFecha = kLeer | kCopiar | kLimpiar;
  // Built on the first call and shared by all vehicles. It holds member pointers, not values, so
  // each use supplies the object.
  static const TColumnas<TAutomovil> columnas{
      {"MATRICULA_", &TAutomovil::matricula_, kFila | kClave},
      {"MODELO", &TAutomovil::modelo_, kFila},
      {"BASTIDOR", &TAutomovil::bastidor_, kFila},
      {"FECHACOMPRA", &TAutomovil::fechaCompra_, kFecha},
      {"FECHA_INI_GARANTIA", &TAutomovil::fechaIniGarantia_, kFecha},
      {"FECHA_FIN_GARANTIA", &TAutomovil::fechaFinGarantia_, kFecha},
      {"TEXTO_GARANTIA", &TAutomovil::textoGarantia_, kFila},
      {"ASEGURADORA", &TAutomovil::aseguradora_, kFila},
      {"AGENTE_SEG", &TAutomovil::agenteSeg_, kFila},
      {"TLF_SEG", &TAutomovil::tlfSeg_, kFila},
      {"FAX_SEG", &TAutomovil::faxSeg_, kFila},
      {"EMAIL_SEG", &TAutomovil::emailSeg_, kFila},
      {"MARCA", &TAutomovil::marca_, kFila},
      {"CILINDRADA", &TAutomovil::cilindrada_, kFila},
      {"COLOR", &TAutomovil::color_, kFila},
      {"OBSERVACIONES", &TAutomovil::observaciones_, kFila},
  };
  return columnas;
}

// cliente_ is created here and the methods below use it without a null test. subcuenta_ starts
// null, meaning no subaccount.
TAutomovil::TAutomovil()
    : TObjetoGestion({"AUTOMOVIL", "MATRICULA_", "Autom\xC3\xB3vil", "AUTOM", 18}),
      cliente_(std::make_unique<TCliente>()) {}

TAutomovil::~TAutomovil() = default;

void TAutomovil::Limpiar() {
  LimpiarColumnas();
  cliente_->Limpiar();
  subcuenta_.reset();
  MarcarLimpio();
}

// Fills the object from the row the data set stands on. Owner columns are looked up with
// FindField, so a query without them still loads and leaves the vehicle with no owner.
void TAutomovil::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  subcuenta_.reset();
  TField* cliente = ds.FindField("CLIENTE_");
  // A NUMERO that is not NULL means a subaccount owns the vehicle. Its client and number are set
  // first, then it loads from the same row.
  if (TField* numero = ds.FindField("NUMERO"); numero && !numero->IsNull()) {
    subcuenta_ = std::make_unique<TSubcuenta>();
    if (cliente) subcuenta_->GetCliente().SetCliente(cliente->AsInteger());
    subcuenta_->SetNumero(numero->AsInteger());
    subcuenta_->CargarDeDataSet(ds);
  }
  // Zeroed first, so no client from an earlier load survives. It takes the row's client only when
  // there is no subaccount: CLIENTE_ 12 with NUMERO 3 leaves it at 0, while CLIENTE_ 12 with
  // NUMERO NULL sets it to 12.
  cliente_->SetCliente(0);
  if (!subcuenta_ && cliente && !cliente->IsNull()) cliente_->SetCliente(cliente->AsInteger());
  MarcarGuardado();
}

// Looks the row up by the plate the object holds, so SetClave or an earlier load must have set it.
int TAutomovil::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM AUTOMOVIL", "WHERE MATRICULA_ = :MATRICULA_"}, {{"MATRICULA_", matricula_}});
  return CargarFilaConsultada(query);
}

const TColumnasBase* TAutomovil::TablaColumnas() const { return &Columnas(); }

// Binds both owner parameters in every case, so the statement never runs with one unset.
// Subaccount 3 of client 12 gives 12 and 3; client 12 alone gives 12 and NULL; a client number of
// 0 or less gives NULL for both.
void TAutomovil::BindOwner(TIBSQL& sql) const {
  if (subcuenta_) {
    BindParams(sql, {{"CLIENTE_", subcuenta_->GetCliente().GetCliente()}, {"NUMERO", subcuenta_->GetNumero()}});
  } else {
    const int32_t cliente = cliente_->GetCliente();
    BindParams(sql, {{"NUMERO", SqlNull}});
    if (cliente > 0) BindParams(sql, {{"CLIENTE_", cliente}});
    else BindParams(sql, {{"CLIENTE_", SqlNull}});
  }
}

namespace {

// A date whose whole-day part is 0 (a time on the zero day included) is NULL.
SqlParam DateOrNull(std::string_view name, TDateTime d) {
  // The cast drops the time of day: 0.75 becomes 0 and is stored as NULL, while 45000.25 keeps
  // 45000 and is bound as a date.
  return int64_t(d.Val) != 0 ? SqlParam(name, SqlDate{d}) : SqlParam(name, SqlNull);
}

}  // namespace

// The SQL text must be set before anything is bound, since the parameters belong to it. Owner,
// dates and the remaining columns are bound in three steps that together cover the VALUES list; a
// column added to the table must be added to this text too.
int TAutomovil::Insertar(TIBSQL& sql) {
  SetSQL(sql,
         {"INSERT INTO AUTOMOVIL (CLIENTE_, NUMERO, MATRICULA_, MODELO, BASTIDOR, FECHACOMPRA, FECHA_INI_GARANTIA, "
          "FECHA_FIN_GARANTIA, TEXTO_GARANTIA, ASEGURADORA, AGENTE_SEG, TLF_SEG, FAX_SEG, EMAIL_SEG, MARCA, "
          "CILINDRADA, COLOR, OBSERVACIONES)",
          "VALUES (:CLIENTE_, :NUMERO, :MATRICULA_, :MODELO, :BASTIDOR, :FECHACOMPRA, :FECHA_INI_GARANTIA, "
          ":FECHA_FIN_GARANTIA, :TEXTO_GARANTIA, :ASEGURADORA, :AGENTE_SEG, :TLF_SEG, :FAX_SEG, :EMAIL_SEG, :MARCA, "
          ":CILINDRADA, :COLOR, :OBSERVACIONES)"});
  BindOwner(sql);
  BindParams(sql, {DateOrNull("FECHACOMPRA", fechaCompra_), DateOrNull("FECHA_INI_GARANTIA", fechaIniGarantia_),
                   DateOrNull("FECHA_FIN_GARANTIA", fechaFinGarantia_)});
  Columnas().Enlazar(sql, *this, true);
  const int filas = ExecSQL(sql);
  // Reached only when ExecSQL has not thrown, so a failed insert does not mark the object as
  // saved.
  MarcarGuardado();
  return filas;
}

// The plate appears only in the WHERE, so this never renames a vehicle: it writes to the row that
// has the plate now held. The returned count tells the caller whether such a row was found.
int TAutomovil::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE AUTOMOVIL SET MODELO=:MODELO, ",
               "BASTIDOR=:BASTIDOR, FECHACOMPRA=:FECHACOMPRA, FECHA_INI_GARANTIA=:FECHA_INI_GARANTIA, ",
               "FECHA_FIN_GARANTIA=:FECHA_FIN_GARANTIA, TEXTO_GARANTIA=:TEXTO_GARANTIA, ",
               "ASEGURADORA=:ASEGURADORA, AGENTE_SEG=:AGENTE_SEG, TLF_SEG=:TLF_SEG, ",
               "FAX_SEG=:FAX_SEG, EMAIL_SEG=:EMAIL_SEG, CLIENTE_=:CLIENTE_, NUMERO=:NUMERO,",
               "MARCA=:MARCA, CILINDRADA=:CILINDRADA, COLOR=:COLOR, OBSERVACIONES=:OBSERVACIONES",
               "WHERE MATRICULA_=:MATRICULA_"});
  BindOwner(sql);
  // The update has no empty date: 0 is stored as 30/12/1899, unlike the insert.
  BindParams(sql, {{"FECHACOMPRA", SqlDate{fechaCompra_}},
                   {"FECHA_INI_GARANTIA", SqlDate{fechaIniGarantia_}},
                   {"FECHA_FIN_GARANTIA", SqlDate{fechaFinGarantia_}}});
  Columnas().Enlazar(sql, *this, true);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant TAutomovil::GetClave() const { return Variant(matricula_); }

// An empty variant clears the plate instead of being converted to text.
void TAutomovil::SetClave(const Variant& clave) { matricula_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TAutomovil::GetDescripcion() const { return modelo_; }

// Takes ownership and frees the previous subaccount. Passing null removes it, and BindOwner then
// goes back to cliente_.
void TAutomovil::SetSubcuenta(std::unique_ptr<TSubcuenta> v) { subcuenta_ = std::move(v); }

void TAutomovil::Copiar(const TAutomovil& o) {
  CopiarColumnas(o);
  cliente_->SetCliente(o.cliente_->GetCliente());
  // A new subaccount is built so that the two vehicles do not share one. Only its client and
  // number are carried over, which is all that BindOwner needs.
  if (o.subcuenta_) {
    subcuenta_ = std::make_unique<TSubcuenta>();
    subcuenta_->GetCliente().SetCliente(o.subcuenta_->GetCliente().GetCliente());
    subcuenta_->SetNumero(o.subcuenta_->GetNumero());
  }
}
