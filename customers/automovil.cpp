#include "customers/automovil.h"

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TAutomovil::TAutomovil() : cliente_(std::make_unique<TCliente>()) {
  NombreEntidad = "Autom\xC3\xB3vil";
  Tag = "AUTOM";
  Tabla = "AUTOMOVIL";
  CampoClave = "MATRICULA_";
  LongitudCodigo = 18;
}

TAutomovil::~TAutomovil() = default;

void TAutomovil::Limpiar() {
  for (std::string* s : {&matricula_, &modelo_, &bastidor_, &textoGarantia_, &aseguradora_, &agenteSeg_, &tlfSeg_,
                         &faxSeg_, &emailSeg_, &marca_, &cilindrada_, &color_, &observaciones_})
    s->clear();
  fechaCompra_ = fechaIniGarantia_ = fechaFinGarantia_ = 0;
  cliente_->Limpiar();
  subcuenta_.reset();
  MarcarLimpio();
}

void TAutomovil::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "MATRICULA_", matricula_);
  ReadIfPresent(ds, "MODELO", modelo_);
  ReadIfPresent(ds, "BASTIDOR", bastidor_);
  ReadIfPresent(ds, "FECHACOMPRA", fechaCompra_);
  ReadIfPresent(ds, "FECHA_INI_GARANTIA", fechaIniGarantia_);
  ReadIfPresent(ds, "FECHA_FIN_GARANTIA", fechaFinGarantia_);
  ReadIfPresent(ds, "TEXTO_GARANTIA", textoGarantia_);
  ReadIfPresent(ds, "ASEGURADORA", aseguradora_);
  ReadIfPresent(ds, "AGENTE_SEG", agenteSeg_);
  ReadIfPresent(ds, "TLF_SEG", tlfSeg_);
  ReadIfPresent(ds, "FAX_SEG", faxSeg_);
  ReadIfPresent(ds, "EMAIL_SEG", emailSeg_);
  ReadIfPresent(ds, "MARCA", marca_);
  ReadIfPresent(ds, "CILINDRADA", cilindrada_);
  ReadIfPresent(ds, "COLOR", color_);
  ReadIfPresent(ds, "OBSERVACIONES", observaciones_);

  subcuenta_.reset();
  TField* cliente = ds.FindField("CLIENTE_");
  if (TField* numero = ds.FindField("NUMERO"); numero && !numero->IsNull()) {
    subcuenta_ = std::make_unique<TSubcuenta>();
    if (cliente) subcuenta_->GetCliente().SetCliente(cliente->AsInteger());
    subcuenta_->SetNumero(numero->AsInteger());
    subcuenta_->CargarDeDataSet(ds);
  }
  cliente_->SetCliente(0);
  if (!subcuenta_ && cliente && !cliente->IsNull()) cliente_->SetCliente(cliente->AsInteger());
  MarcarGuardado();
}

int TAutomovil::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM AUTOMOVIL", "WHERE MATRICULA_ = :MATRICULA_"}, {{"MATRICULA_", matricula_}});
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    filas = query.RecordCount();
  }
  query.Close();
  return filas;
}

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

// The texts every write binds, the plate included.
void BindTexts(TIBSQL& sql, const TAutomovil& a) {
  BindParams(sql, {{"MATRICULA_", a.GetMatricula()},
                   {"MODELO", a.GetModelo()},
                   {"BASTIDOR", a.GetBastidor()},
                   {"TEXTO_GARANTIA", a.GetTextoGarantia()},
                   {"ASEGURADORA", a.GetAseguradora()},
                   {"AGENTE_SEG", a.GetAgenteSeguro()},
                   {"TLF_SEG", a.GetTelefonoSeguro()},
                   {"FAX_SEG", a.GetFaxSeguro()},
                   {"EMAIL_SEG", a.GetEmailSeguro()},
                   {"MARCA", a.GetMarca()},
                   {"CILINDRADA", a.GetCilindrada()},
                   {"COLOR", a.GetColor()},
                   {"OBSERVACIONES", a.GetObservaciones()}});
}

// A date whose whole-day part is 0 (a time on the zero day included) is NULL.
SqlParam DateOrNull(std::string_view name, TDateTime d) {
  return int64_t(d.Val) != 0 ? SqlParam(name, SqlDate{d}) : SqlParam(name, SqlNull);
}

}  // namespace

int TAutomovil::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO AUTOMOVIL (CLIENTE_, NUMERO, MATRICULA_, MODELO, BASTIDOR, FECHACOMPRA, FECHA_INI_GARANTIA, "
               "FECHA_FIN_GARANTIA, TEXTO_GARANTIA, ASEGURADORA, AGENTE_SEG, TLF_SEG, FAX_SEG, EMAIL_SEG, MARCA, "
               "CILINDRADA, COLOR, OBSERVACIONES)",
               "VALUES (:CLIENTE_, :NUMERO, :MATRICULA_, :MODELO, :BASTIDOR, :FECHACOMPRA, :FECHA_INI_GARANTIA, "
               ":FECHA_FIN_GARANTIA, :TEXTO_GARANTIA, :ASEGURADORA, :AGENTE_SEG, :TLF_SEG, :FAX_SEG, :EMAIL_SEG, :MARCA, "
               ":CILINDRADA, :COLOR, :OBSERVACIONES)"});
  BindOwner(sql);
  BindParams(sql, {DateOrNull("FECHACOMPRA", fechaCompra_), DateOrNull("FECHA_INI_GARANTIA", fechaIniGarantia_),
                   DateOrNull("FECHA_FIN_GARANTIA", fechaFinGarantia_)});
  BindTexts(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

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
  BindTexts(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant TAutomovil::GetClave() const { return Variant(matricula_); }

void TAutomovil::SetClave(const Variant& clave) { matricula_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TAutomovil::GetDescripcion() const { return modelo_; }

void TAutomovil::SetSubcuenta(std::unique_ptr<TSubcuenta> v) { subcuenta_ = std::move(v); }

void TAutomovil::Copiar(const TAutomovil& o) {
  matricula_ = o.matricula_;
  modelo_ = o.modelo_;
  bastidor_ = o.bastidor_;
  fechaCompra_ = o.fechaCompra_;
  fechaIniGarantia_ = o.fechaIniGarantia_;
  fechaFinGarantia_ = o.fechaFinGarantia_;
  textoGarantia_ = o.textoGarantia_;
  cliente_->SetCliente(o.cliente_->GetCliente());
  if (o.subcuenta_) {
    subcuenta_ = std::make_unique<TSubcuenta>();
    subcuenta_->GetCliente().SetCliente(o.subcuenta_->GetCliente().GetCliente());
    subcuenta_->SetNumero(o.subcuenta_->GetNumero());
  }
  aseguradora_ = o.aseguradora_;
  agenteSeg_ = o.agenteSeg_;
  tlfSeg_ = o.tlfSeg_;
  faxSeg_ = o.faxSeg_;
  emailSeg_ = o.emailSeg_;
  marca_ = o.marca_;
  cilindrada_ = o.cilindrada_;
  color_ = o.color_;
  observaciones_ = o.observaciones_;
}
