/*
 * Moves a payment method between memory and its FORMAPAGO row. The column table handles the plain
 * fields, and the code around it handles what the table only names: days, percentages, both
 * accounts and the point-of-sale flag. Loading runs the table first and the flag last, since the
 * flag can override the instalment count; saving uses the base's statements, with EnlazarAparte
 * adding the remaining values. Each side's codes live in its TBanco and its number in the
 * TCuentaBancaria that points to that bank.
 */
#include "erp/masters/formapago.h"

#include "erp/masters/banco.h"
#include "erp/masters/cuentabancaria.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// One side's bank code, branch code and account number.
void ReadCuenta(TDataSet& ds, const char* entidad, const char* sucursal, const char* numero, TBanco& banco,
                TCuentaBancaria& cuenta) {
  // FindField gives null for a column the row lacks, so absent and NULL take the same path.
  TField* f = ds.FindField(entidad);
  // The bank is cleared before the branch is read; the other way round, clearing would wipe a
  // branch code just set.
  if (f && !f->IsNull()) banco.SetEntidad(f->AsInteger());
  else banco.Limpiar();
  f = ds.FindField(sucursal);
  if (f && !f->IsNull()) banco.SetSucursal(f->AsInteger());
  f = ds.FindField(numero);
  // Clearing the account keeps its bank pointer, so the codes read above stay reachable through
  // it.
  if (f && !f->IsNull()) cuenta.SetCuenta(f->AsInt64());
  else cuenta.Limpiar();
}

void BindCuenta(TIBSQL& sql, const char* entidad, const char* sucursal, const char* numero, const TBanco& banco,
                const TCuentaBancaria& cuenta) {
  BindCode(sql.ParamByName(entidad), banco.GetEntidad());
  BindCode(sql.ParamByName(sucursal), banco.GetSucursal());
  // Number 0 means no account and is stored as NULL, which ReadCuenta turns back into a cleared
  // account.
  if (cuenta.GetCuenta() != 0) sql.ParamByName(numero).SetInt64(cuenta.GetCuenta());
  else sql.ParamByName(numero).Clear();
}

// Position i pairs with dias_[i] and pors_[i]: DIA1 is index 0, which GetDia(1) returns.
const char* const kDias[] = {"DIA1", "DIA2", "DIA3", "DIA4", "DIA5", "DIA6"};
const char* const kPors[] = {"POR1", "POR2", "POR3", "POR4", "POR5", "POR6"};

void ReadInt16IfPresent(TDataSet& ds, const char* column, int16_t& dst) {
  // Reads through a 32-bit temporary and assigns only on success, so a missing column keeps the
  // old value.
  int32_t v = 0;
  if (ReadIfPresent(ds, column, v)) dst = int16_t(v);
}

}  // namespace

TFormaPago::TFormaPago()
    : TMaestroCodigo(&TFormaPago::codigo_, &TFormaPago::descripcion_,
                     {"FORMAPAGO", "FORMAPAGO_", "Forma Pago", "FRMPAG"}),
      cuentaCobro_(std::make_unique<TCuentaBancaria>()),
      bancoCobro_(std::make_unique<TBanco>()),
      cuentaPago_(std::make_unique<TCuentaBancaria>()),
      bancoPago_(std::make_unique<TBanco>()) {
  // The accounts hold plain pointers to the banks. Limpiar and Copiar work on the existing objects
  // and never replace them, so these links hold for the method's whole life.
  cuentaCobro_->SetBanco(bancoCobro_.get());
  cuentaPago_->SetBanco(bancoPago_.get());
}

// Defined here because the header only forward-declares TBanco and TCuentaBancaria, and unique_ptr
// needs the complete types to delete them.
TFormaPago::~TFormaPago() = default;

// Built once, on the first call. An entry with only a name keeps its column in the list while
// other code moves the value. The last argument is the value that clearing restores: double('I')
// is 73, which becomes the letter again in the char field. TPV carries only kLimpiar, which is why
// Copiar leaves the flag alone.
const TColumnas<TFormaPago>& TFormaPago::Columnas() {
  using namespace columnas;
  // By hand: the three letters (stored as one-character texts, also for
  // character 0), the instalments' days and percentages, both sides' banks
  // and accounts, the point-of-sale flag (1 or 0) and the ledger account (NULL
  // when blank).
  static const TColumnas<TFormaPago> columnas{
      {"FORMAPAGO_", &TFormaPago::codigo_, kFila | kClave},
      {"DESCRIPCION", &TFormaPago::descripcion_, kFila},
      {"NVENCIMIENTOS", &TFormaPago::nVencimientos_, kFila},
      {"TIPOPAGO", &TFormaPago::tipoPago_, kFila, "CH"},
      {"TIPOIMPORTES", &TFormaPago::tipoImportes_, kLeer | kCopiar | kLimpiar, double('I')},
      {"VTOS_AL_FRA", &TFormaPago::vtosAlFra_, kLeer | kCopiar | kLimpiar, double('F')},
      {"ESTADORECIBOS", &TFormaPago::estadoRecibos_, kLeer | kCopiar | kLimpiar, double('N')},
      {"DIA1"},
      {"DIA2"},
      {"DIA3"},
      {"DIA4"},
      {"DIA5"},
      {"DIA6"},
      {"POR1"},
      {"POR2"},
      {"POR3"},
      {"POR4"},
      {"POR5"},
      {"POR6"},
      {"ENTIDAD_PAGO"},
      {"SUCURSAL_PAGO"},
      {"CUENTA_PAGO"},
      {"ENTIDAD_COBRO"},
      {"SUCURSAL_COBRO"},
      {"CUENTA_COBRO"},
      {"TPV", &TFormaPago::tpv_, kLimpiar},
      {"CTACONTABLE", &TFormaPago::ctaContable_, kLeer | kCopiar | kLimpiar},
  };
  return columnas;
}

const TColumnasBase* TFormaPago::TablaColumnas() const { return &Columnas(); }

void TFormaPago::Limpiar() {
  Columnas().Limpiar(*this);
  // The table has no member for the arrays or the accounts, so each is reset here.
  dias_.fill(0);
  pors_.fill(0);
  cuentaPago_->Limpiar();
  bancoPago_->Limpiar();
  cuentaCobro_->Limpiar();
  bancoCobro_->Limpiar();
  MarcarNuevo();
}

void TFormaPago::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  for (size_t i = 0; i < 6; ++i) {
    ReadInt16IfPresent(ds, kDias[i], dias_[i]);
    ReadInt16IfPresent(ds, kPors[i], pors_[i]);
  }
  ReadCuenta(ds, "entidad_pago", "sucursal_pago", "cuenta_pago", *bancoPago_, *cuentaPago_);
  ReadCuenta(ds, "entidad_cobro", "sucursal_cobro", "cuenta_cobro", *bancoCobro_, *cuentaCobro_);
  int32_t tpv = 0;
  // Without a TPV column the flag keeps its earlier value, and the next line still acts on it.
  if (ReadIfPresent(ds, "TPV", tpv)) tpv_ = tpv != 0;
  // Must follow the table's read, which fills nVencimientos_: a row with NVENCIMIENTOS 3 and TPV 1
  // ends with 0 instalments.
  if (tpv_) nVencimientos_ = 0;
  MarcarLeido();
}

// The insert and the update take the same values, so the flag telling them apart is ignored.
void TFormaPago::EnlazarAparte(TIBSQL& sql, bool) const {
  BindParams(sql, {{"TIPOIMPORTES", std::string(1, tipoImportes_)},
                   {"VTOS_AL_FRA", std::string(1, vtosAlFra_)},
                   {"ESTADORECIBOS", std::string(1, estadoRecibos_)},
                   {"tpv", int32_t(tpv_ ? 1 : 0)}});
  for (size_t i = 0; i < 6; ++i) {
    sql.ParamByName(kDias[i]).SetInteger(dias_[i]);
    sql.ParamByName(kPors[i]).SetInteger(pors_[i]);
  }
  BindCuenta(sql, "entidad_pago", "sucursal_pago", "cuenta_pago", *bancoPago_, *cuentaPago_);
  BindCuenta(sql, "entidad_cobro", "sucursal_cobro", "cuenta_cobro", *bancoCobro_, *cuentaCobro_);
  // Trim only decides whether the account is blank; a non-blank text is stored with its spaces.
  if (!Trim(ctaContable_).empty()) sql.ParamByName("CTACONTABLE").SetString(ctaContable_);
  else sql.ParamByName("CTACONTABLE").Clear();
}

int TFormaPago::Consultar(TIBQuery& query) {
  // The select list comes from the column table, so a column added there is also queried here.
  OpenSQL(query, {"SELECT " + Columnas().Lista(), "FROM FORMAPAGO", "WHERE formapago_=:formapago_"},
          {{"formapago_", int32_t(codigo_)}});
  return CargarFilaConsultada(query);
}

// The qualified call goes straight to TObjetoGestion, past anything TMaestroCodigo defines for
// deleting.
int TFormaPago::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

TFormaPago& TFormaPago::Copiar(const TFormaPago& o) {
  Columnas().Copiar(*this, o);
  dias_ = o.dias_;
  pors_ = o.pors_;
  // The bank codes already in the target stay beside the copied number; a caller that wants the
  // source's codes sets them on GetBancoPago and GetBancoCobro.
  cuentaPago_->Copiar(*o.cuentaPago_);
  cuentaCobro_->Copiar(*o.cuentaCobro_);
  return *this;
}
