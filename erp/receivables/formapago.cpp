/*
 * Maps a payment method between its FORMAPAGO row and an object with its terms, six DIA and POR
 * values, and one bank account each for collecting and paying. CargarDeDataSet reads the row, and
 * BindRow does the reverse for both Insertar and Actualizar, so a new column concerns both. The
 * bank and account objects are created once in the constructor; clearing, loading and copying
 * change their contents and do not replace them.
 */
#include "erp/receivables/formapago.h"

#include "erp/receivables/banco.h"
#include "erp/receivables/cuentabancaria.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// The first character of the column's text; NULL or empty gives '\0'.
void ReadFlagIfPresent(TDataSet& ds, const char* column, char& dst) {
  std::string texto;
  // The flag changes only when the column was read. Otherwise it keeps its earlier value, such as
  // a default set by Limpiar.
  if (ReadIfPresent(ds, column, texto)) dst = texto.empty() ? '\0' : texto[0];
}

// Reads 32 bits and keeps 16, so the column must stay within -32768 to 32767; 40000 would arrive
// as -25536.
void ReadInt16IfPresent(TDataSet& ds, const char* column, int16_t& dst) {
  int32_t v = 0;
  if (ReadIfPresent(ds, column, v)) dst = int16_t(v);
}

// One side's bank code, branch code and account number.
void ReadCuenta(TDataSet& ds, const char* entidad, const char* sucursal, const char* numero, TBanco& banco,
                TCuentaBancaria& cuenta) {
  TField* f = ds.FindField(entidad);
  // Without a bank code the whole bank is cleared. This has to happen before the branch is read,
  // or the clearing would wipe the branch just set.
  if (f && !f->IsNull())
    banco.SetEntidad(f->AsInteger());
  else
    banco.Limpiar();
  f = ds.FindField(sucursal);
  if (f && !f->IsNull()) banco.SetSucursal(f->AsInteger());
  f = ds.FindField(numero);
  // Read as 64 bits because an 11-digit account number does not fit in 32, whose limit is
  // 2147483647.
  if (f && !f->IsNull())
    cuenta.SetCuenta(f->AsInt64());
  else
    cuenta.Limpiar();
}

void BindCuenta(TIBSQL& sql, const char* entidad, const char* sucursal, const char* numero, const TBanco& banco,
                const TCuentaBancaria& cuenta) {
  BindCode(sql.ParamByName(entidad), banco.GetEntidad());
  BindCode(sql.ParamByName(sucursal), banco.GetSucursal());
  // Account number 0 stands for no account and is stored as NULL, which ReadCuenta answers by
  // clearing the account.
  if (cuenta.GetCuenta() != 0)
    sql.ParamByName(numero).SetInt64(cuenta.GetCuenta());
  else
    sql.ParamByName(numero).Clear();
}

// Position i here matches dias_[i] and pors_[i], so DIA1 belongs to dias_[0]. The names serve as
// columns when reading and as parameters when writing, and the loops expect six of each.
const char* const kDias[] = {"DIA1", "DIA2", "DIA3", "DIA4", "DIA5", "DIA6"};
const char* const kPors[] = {"POR1", "POR2", "POR3", "POR4", "POR5", "POR6"};

}  // namespace

TFormaPago::TFormaPago()
    : cuentaCobro_(std::make_unique<TCuentaBancaria>()),
      bancoCobro_(std::make_unique<TBanco>()),
      cuentaPago_(std::make_unique<TCuentaBancaria>()),
      bancoPago_(std::make_unique<TBanco>()) {
  // SetBanco gets a plain pointer to a bank owned by this object. Code that replaced the bank
  // object would have to link the account again.
  cuentaCobro_->SetBanco(bancoCobro_.get());
  cuentaPago_->SetBanco(bancoPago_.get());
  Tabla = "FORMAPAGO";
  CampoClave = "FORMAPAGO_";
  CodigoNumerico = 1;
  NombreEntidad = "Forma Pago";
  Tag = "FRMPAG";
}

// A unique_ptr can delete a TBanco or TCuentaBancaria only where the type is complete, as it is
// here through the includes.
TFormaPago::~TFormaPago() = default;

void TFormaPago::Limpiar() {
  codigo_ = 0;
  descripcion_.clear();
  nVencimientos_ = 0;
  // A new payment method starts from these four values instead of blanks, and they are saved
  // unless changed.
  tipoPago_ = "CH";
  tipoImportes_ = 'I';
  vtosAlFra_ = 'F';
  estadoRecibos_ = 'N';
  dias_.fill(0);
  pors_.fill(0);
  tpv_ = false;
  ctaContable_.clear();
  cuentaPago_->Limpiar();
  bancoPago_->Limpiar();
  cuentaCobro_->Limpiar();
  bancoCobro_->Limpiar();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

// Also called by TConjuntoFormasPago for each row of its SELECT *. Columns are found by name, so
// their order in the query does not matter.
void TFormaPago::CargarDeDataSet(TDataSet& ds) {
  ReadInt16IfPresent(ds, "formapago_", codigo_);
  ReadIfPresent(ds, "descripcion", descripcion_);
  ReadInt16IfPresent(ds, "nvencimientos", nVencimientos_);
  ReadIfPresent(ds, "tipopago", tipoPago_);
  ReadFlagIfPresent(ds, "tipoimportes", tipoImportes_);
  ReadFlagIfPresent(ds, "vtos_al_fra", vtosAlFra_);
  ReadFlagIfPresent(ds, "estadorecibos", estadoRecibos_);
  for (size_t i = 0; i < 6; ++i) {
    ReadInt16IfPresent(ds, kDias[i], dias_[i]);
    ReadInt16IfPresent(ds, kPors[i], pors_[i]);
  }
  ReadCuenta(ds, "entidad_pago", "sucursal_pago", "cuenta_pago", *bancoPago_, *cuentaPago_);
  ReadCuenta(ds, "entidad_cobro", "sucursal_cobro", "cuenta_cobro", *bancoCobro_, *cuentaCobro_);
  int32_t tpv = 0;
  if (ReadIfPresent(ds, "TPV", tpv)) tpv_ = tpv != 0;
  ReadIfPresent(ds, "CTACONTABLE", ctaContable_);
  // A method with TPV set has no instalments, whatever the row says: NVENCIMIENTOS 3 with TPV 1
  // loads as 0, and a later Actualizar writes that 0. It must follow both reads.
  if (tpv_) nVencimientos_ = 0;
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

void TFormaPago::BindRow(TIBSQL& sql) const {
  // The 16-bit numbers are widened to int32_t, the flags become one-letter texts and the TPV
  // boolean becomes 1 or 0.
  BindParams(sql, {{"FORMAPAGO_", int32_t(codigo_)},
                   {"DESCRIPCION", descripcion_},
                   {"NVENCIMIENTOS", int32_t(nVencimientos_)},
                   {"TIPOPAGO", tipoPago_},
                   {"TIPOIMPORTES", std::string(1, tipoImportes_)},
                   {"VTOS_AL_FRA", std::string(1, vtosAlFra_)},
                   {"ESTADORECIBOS", std::string(1, estadoRecibos_)},
                   {"tpv", int32_t(tpv_ ? 1 : 0)}});
  for (size_t i = 0; i < 6; ++i) {
    sql.ParamByName(kDias[i]).SetInteger(dias_[i]);
    sql.ParamByName(kPors[i]).SetInteger(pors_[i]);
  }
  BindCuenta(sql, "entidad_pago", "sucursal_pago", "cuenta_pago", *bancoPago_, *cuentaPago_);
  BindCuenta(sql, "entidad_cobro", "sucursal_cobro", "cuenta_cobro", *bancoCobro_, *cuentaCobro_);
  // An account of blanks alone counts as none and is stored as NULL. Trim serves only this test;
  // other text is stored with its spaces.
  if (!Trim(ctaContable_).empty())
    sql.ParamByName("CTACONTABLE").SetString(ctaContable_);
  else
    sql.ParamByName("CTACONTABLE").Clear();
}

// The code must be set beforehand, for instance by SetClave. The query is handed over still open
// to LeerFilaConsultada, whose result is returned.
int TFormaPago::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT formapago_,descripcion,nvencimientos,tipopago,tipoimportes,vtos_al_fra,estadorecibos,dia1,dia2,"
           "dia3,dia4,dia5,dia6,por1,por2,por3,por4,por5,por6",
           ",entidad_pago,sucursal_pago,cuenta_pago,entidad_cobro,sucursal_cobro,cuenta_cobro,TPV,CTACONTABLE",
           "FROM FORMAPAGO", "WHERE formapago_=:formapago_"},
          {{"formapago_", int32_t(codigo_)}});
  return LeerFilaConsultada(query);
}

int TFormaPago::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO FORMAPAGO ",
               "(FORMAPAGO_,DESCRIPCION,NVENCIMIENTOS,TIPOPAGO,TIPOIMPORTES,VTOS_AL_FRA,ESTADORECIBOS,DIA1,DIA2,DIA3,"
               "DIA4,DIA5,DIA6,POR1,POR2,POR3,POR4,POR5,POR6",
               ",entidad_pago,sucursal_pago,cuenta_pago,entidad_cobro,sucursal_cobro,cuenta_cobro,tpv,CTACONTABLE) ",
               "VALUES (:FORMAPAGO_,:DESCRIPCION,:NVENCIMIENTOS,:TIPOPAGO,:TIPOIMPORTES,:VTOS_AL_FRA,:ESTADORECIBOS,"
               ":DIA1,:DIA2,:DIA3,:DIA4,:DIA5,:DIA6,:POR1,:POR2,:POR3,",
               ":POR4,:POR5,:POR6, :entidad_pago,:sucursal_pago,:cuenta_pago,:entidad_cobro,:sucursal_cobro,"
               ":cuenta_cobro,:tpv,:CTACONTABLE)"});
  // Must come after SetSQL, because the parameters it looks up by name come from that text.
  BindRow(sql);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

// The code appears only in the WHERE clause, so an update cannot renumber a payment method; a code
// without a row gives 0.
int TFormaPago::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE FORMAPAGO SET DESCRIPCION=:DESCRIPCION,NVENCIMIENTOS=:NVENCIMIENTOS,TIPOPAGO=:TIPOPAGO,"
               "TIPOIMPORTES=:TIPOIMPORTES,VTOS_AL_FRA=:VTOS_AL_FRA,",
               "ESTADORECIBOS=:ESTADORECIBOS,DIA1=:DIA1,DIA2=:DIA2,DIA3=:DIA3,DIA4=:DIA4,DIA5=:DIA5,DIA6=:DIA6,"
               "POR1=:POR1,POR2=:POR2,POR3=:POR3,POR4=:POR4,POR5=:POR5,POR6=:POR6",
               ",entidad_pago=:entidad_pago,sucursal_pago=:sucursal_pago,cuenta_pago=:cuenta_pago,"
               "entidad_cobro=:entidad_cobro,sucursal_cobro=:sucursal_cobro,cuenta_cobro=:cuenta_cobro,tpv=:tpv,"
               "CTACONTABLE=:CTACONTABLE",
               "WHERE FORMAPAGO_=:FORMAPAGO_"});
  BindRow(sql);
  const int filas = ExecSQL(sql);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TFormaPago::GetClave() const { return Variant(int(codigo_)); }

// An empty Variant selects code 0, and other values are cut to the 16 bits of codigo_.
void TFormaPago::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? 0 : int16_t(clave.AsInteger()); }

std::string TFormaPago::GetDescripcion() const { return descripcion_; }

TFormaPago& TFormaPago::Copiar(const TFormaPago& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  nVencimientos_ = o.nVencimientos_;
  tipoPago_ = o.tipoPago_;
  tipoImportes_ = o.tipoImportes_;
  vtosAlFra_ = o.vtosAlFra_;
  estadoRecibos_ = o.estadoRecibos_;
  dias_ = o.dias_;
  pors_ = o.pors_;
  // Copied into the account objects this one already owns, so the two payment methods share no
  // account.
  cuentaPago_->Copiar(*o.cuentaPago_);
  cuentaCobro_->Copiar(*o.cuentaCobro_);
  ctaContable_ = o.ctaContable_;
  return *this;
}
