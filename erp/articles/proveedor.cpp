/*
 * Loads, stores, copies and clears a supplier together with the objects hanging off it. One column
 * table drives the plain fields, while related codes and columns with their own NULL rules are
 * read in CargarFila and bound in EnlazarAparte, so the two must stay in step. Consultar reads the
 * joined row first and then reuses the same query for province, country, contacts and files.
 * Actualizar deletes and rewrites contacts and files from memory, so the supplier has to be fully
 * loaded before it is saved.
 */
#include "erp/articles/proveedor.h"

#include <algorithm>

#include "erp/articles/elementolista.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/masters/formapago.h"
#include "erp/masters/ubicacion.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/debehaber.h"
#include "foundation/ficherosobjeto.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"

// Built on the first call and shared by every supplier. The flags decide which operations touch a
// member, and a trailing value is its default: after Limpiar, TIPOIVA is 1 and TIPOOPER is "01". A
// new column without a member needs its own reading in CargarFila, its binding in EnlazarAparte,
// and its handling in Limpiar and Copiar.
const TColumnas<TProveedor>& TProveedor::Columnas() {
  using namespace columnas;
  // The row in the order of the insert's column list. Entries without a
  // member are read and bound by hand (related objects, and the columns
  // whose NULL rules are their own).
  static const TColumnas<TProveedor> columnas{
      {"PROVEEDOR_", &TProveedor::codigo_, kFila | kClave},
      {"NOMBRE", &TProveedor::nombre_, kFila},
      {"NIF", &TProveedor::nif_, kFila},
      {"DIRECCION", &TProveedor::direccion_, kFila},
      {"POBLACION", &TProveedor::poblacion_, kFila},
      // The names as loaded; the row is written from the province and country.
      {"PROVINCIA", &TProveedor::nombreProvincia_, kLeer | kCopiar | kLimpiar},
      {"CPOSTAL", &TProveedor::cpostal_, kFila},
      {"PAIS", &TProveedor::nombrePais_, kLeer | kCopiar | kLimpiar},
      {"PAIS_"},
      {"PROVINCIA_"},
      {"MUNICIPIO_"},
      {"MUNICIPIO"},
      {"EMAIL", &TProveedor::email_, kFila},
      {"TIPOIVA", &TProveedor::tipoIva_, kFila, 1},
      {"ACTIVO", &TProveedor::activo_, kFila, 'S'},
      {"OBSERVACIONES", &TProveedor::observaciones_, kFila},
      {"CTACON", &TProveedor::ctaCon_, kFila},
      {"CEE", &TProveedor::cee_, kFila, 'N'},
      {"TIPOOPER", &TProveedor::tipoOper_, kFila, "01"},
      {"TLFFIJO", &TProveedor::tlfFijo_, kFila},
      {"TLFMOVIL", &TProveedor::tlfMovil_, kFila},
      {"FAX", &TProveedor::fax_, kFila},
      {"DTO", &TProveedor::dto_, kFila},
      {"FECHAALTA", &TProveedor::fechaAlta_, kFila, kAhora},
      {"WWW", &TProveedor::www_, kFila},
      {"DIAPAGO1", &TProveedor::diaPago1_, kFila},
      {"DIAPAGO2", &TProveedor::diaPago2_, kFila},
      {"DIAPAGO3", &TProveedor::diaPago3_, kFila},
      {"FORMAPAGO_"},
      {"ENTIDAD"},
      {"SUCURSAL"},
      {"CUENTA_"},
      {"SALDO", &TProveedor::saldo_, kFila},
      {"DEBE", &TProveedor::debe_, kFila},
      {"HABER", &TProveedor::haber_, kFila},
      {"RECFINANCIERO", &TProveedor::recFinanciero_, kFila},
      {"VENDEDOR_PRO"},
      {"ENTIDAD_PAGO"},
      {"SUCURSAL_PAGO"},
      {"CUENTA_PAGO"},
      // Read by hand (a NULL is the empty text); stored empty while active.
      {"OBS_ESTADO", &TProveedor::obsEstado_, kCopiar | kLimpiar},
      {"PORRETENCION", &TProveedor::porRetencion_, kFila},
      {"TIPORETENCION", &TProveedor::tipoRetencion_, kFila},
      {"LIMITECOMPRA", &TProveedor::limiteCompra_, kFila},
      {"PORIMPESPECIAL", &TProveedor::porImpEspecial_, kFila},
      {"CTACONANTICIPOS", &TProveedor::ctaConAnticipos_, kFila},
      {"ANTICIPOS", &TProveedor::anticipos_, kFila},
      {"PRVVALIDADO", &TProveedor::validado_, kFila},
      {"PATH_CARPETA_DOCUMENTACION", &TProveedor::pathDocumentacion_, kFila},
      {"INTST_CONDICIONES_", &TProveedor::INTST_CONDICIONES_, kFila | kNulo},
      {"INTST_NATURALEZA_", &TProveedor::INTST_NATURALEZA_, kFila | kNulo},
      {"INTST_TRANSPORTE_", &TProveedor::INTST_TRANSPORTE_, kFila | kNulo},
      {"INTST_PUERTO_", &TProveedor::INTST_PUERTO_, kFila | kNulo},
      {"INTST_REG_", &TProveedor::INTST_REG_, kFila | kNulo},
      // Every load sets 'I'; the insert writes it in its text, the update never.
      // The flow of the Intrastat data is always incoming ('I'), written in the text.
      {"INTST_TIPO", &TProveedor::intstTipo_, kCopiar | kSoloAlta, {}, "'I'"},
      // Read by hand: a NULL control stands for none.
      {"CONTROL_RIESGO", &TProveedor::controlRiesgo_, kGrabar | kCopiar | kLimpiar, 'N'},
      {"CONTROL_RIESGO_EN", &TProveedor::controlRiesgoEn_, kGrabar | kCopiar | kLimpiar, 'F'},
      {"CRITERIOCAJA", &TProveedor::criterioCaja_, kFila, 'N'},
      {"ROPO", &TProveedor::ropo_, kFila},
      {"RETO_TIPOPER", &TProveedor::retoTipoPer_, kFila},
  };
  return columnas;
}

TProveedor::TProveedor()
    : TMaestroCodigo(&TProveedor::codigo_, &TProveedor::nombre_, {"PROVEEDOR", "PROVEEDOR_", "Proveedor", "PROV"}),
      vendedor_(std::make_unique<TVendedor>()),
      municipio_(std::make_unique<TMunicipio>()),
      formaPago_(std::make_unique<TFormaPago>()),
      banco_(std::make_unique<TBanco>()),
      cuenta_(std::make_unique<TCuentaBancaria>()),
      bancoPago_(std::make_unique<TBanco>()),
      cuentaPago_(std::make_unique<TCuentaBancaria>()) {
  Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_PROVEEDOR", "PROVEEDOR_");
  // Each account is handed a plain pointer to its bank. The banks are declared before their
  // accounts in the class, so they are destroyed after them; keep that order.
  cuenta_->SetBanco(banco_.get());
  cuentaPago_->SetBanco(bancoPago_.get());
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
TProveedor::~TProveedor() = default;

const TColumnasBase* TProveedor::TablaColumnas() const { return &Columnas(); }

void TProveedor::Limpiar() {
  // The table resets the plain members only; the related objects below are cleared in place, not
  // replaced, so references obtained from the getters stay valid. Contacts are the exception,
  // since they are freed.
  Columnas().Limpiar(*this);
  provincia_.Limpiar();
  pais_.Limpiar();
  municipio_->Limpiar();
  formaPago_->Limpiar();
  // Payment method 0 stands for none: EnlazarAparte writes it as NULL.
  formaPago_->SetFormaPago(0);
  vendedor_->Limpiar();
  cuenta_->Limpiar();
  banco_->Limpiar();
  cuentaPago_->Limpiar();
  bancoPago_->Limpiar();
  LimpiarContactos();
  MarcarNuevo();
}

int TProveedor::CargarFila(TDataSet& ds) {
  // The result of the frame is kept rather than returned at once, because the steps after it must
  // run whether or not every column was read.
  const int leida = EnmarcarLectura([&] {
    Columnas().Leer(ds, *this);
    if (TField* f = ds.FindField("PROVEEDOR_CID")) CID = f->AsString();
    // The codes of province, country and municipality, when the row has
    // them; a code that does not read leaves the rest of the row to load.
    EnmarcarLectura([&] { LeerCodigosUbicacion(ds, provincia_, pais_, *municipio_); });
    formaPago_->CargarDeDataSet(ds);
    std::string texto;
    if (ReadIfPresent(ds, "VENDEDOR_PRO", texto)) vendedor_->SetVendedor(texto);
    Variant obs;
    // An absent column and a NULL both end as empty text, so the remark of a supplier loaded
    // earlier into this object cannot remain.
    obsEstado_ = ReadIfPresent(ds, "OBS_ESTADO", obs) && !obs.IsNull() ? obs.AsString() : std::string();
    // Three cases: a NULL control resets both fields to 'N' and 'F' whatever CONTROL_RIESGO_EN
    // holds, a control with a value reads both columns, and a row without the column leaves both
    // fields alone.
    if (TField* f = ds.FindField("CONTROL_RIESGO"); f && f->IsNull()) {
      controlRiesgo_ = 'N';
      controlRiesgoEn_ = 'F';
    } else if (f) {
      columnas::Leer(ds, "CONTROL_RIESGO", columnas::kLeer, controlRiesgo_);
      columnas::Leer(ds, "CONTROL_RIESGO_EN", columnas::kLeer, controlRiesgoEn_);
    }
    int32_t entero = 0;
    // `entero` is shared by both reads but used only when the column was there, so a row without
    // it leaves the payment bank's code as it was.
    if (ReadIfPresent(ds, "ENTIDAD_PAGO", entero)) bancoPago_->SetEntidad(entero);
    if (ReadIfPresent(ds, "SUCURSAL_PAGO", entero)) bancoPago_->SetSucursal(entero);
    // Read as a floating-point number and converted to 64 bits, since an account number of ten
    // digits can exceed the 32 bits of `entero`.
    if (TField* f = ds.FindField("CUENTA_PAGO")) cuentaPago_->SetCuenta(int64_t(f->AsFloat()));
    cuenta_->CargarDeDataSet(ds);
    banco_->CargarDeDataSet(ds);
  });
  intstTipo_ = 'I';
  MarcarLeido();
  return leida;
}

int TProveedor::Consultar(TIBQuery& query) {
  // The joins are outer ones so that a supplier without payment method, account, bank or
  // A3INNUVA_PROVEEDOR row is still found.
  OpenSQL(query,
          {"SELECT P.*, FP.*, CB.*, B.*, A3I.PROVEEDOR_CID", "FROM PROVEEDOR P",
           "LEFT OUTER JOIN FORMAPAGO FP ON P.FORMAPAGO_=FP.FORMAPAGO_",
           "LEFT OUTER JOIN CUENTABANCARIA CB ON P.CUENTA_=CB.CUENTA_ AND P.ENTIDAD=CB.ENTIDAD AND "
           "P.SUCURSAL=CB.SUCURSAL LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL",
           "LEFT OUTER JOIN A3INNUVA_PROVEEDOR A3I ON A3I.PROVEEDOR_=P.PROVEEDOR_", "WHERE P.proveedor_ = :proveedor_"},
          {{"proveedor_", codigo_}});
  // Taken now because the same query object is handed on below to load the related data, and its
  // count would no longer be the supplier's.
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    if (!CargarFila(query)) {
      query.Close();
      throw Exception("Consulta - Proveedor: no se pudo leer el proveedor " + codigo_);
    }
    // These come after CargarFila for two reasons: they look up the codes it has just read, and
    // they reuse the query, which ends access to the supplier's row.
    provincia_.Consultar(query);
    pais_.Consultar(query);
    // A contact list that does not load must not be taken for an empty one:
    // the next update would delete the stored contacts.
    CargarContactos(query);
    Ficheros->Cargar(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

void TProveedor::EnlazarAparte(TIBSQL& sql, bool) const {
  // The first bank is judged as a pair, the payment bank column by column. With entity 0 and
  // branch 5, the first writes 0 and 5, while the second writes NULL and 5.
  const bool sinBanco = banco_->GetEntidad() == 0 && banco_->GetSucursal() == 0;
  const std::string& vendedor = vendedor_->GetVendedor();
  const int32_t formaPago = formaPago_->GetFormaPago();
  BindUbicacion(sql, provincia_, pais_, *municipio_);
  // A zero code means none and is stored as NULL, as is a seller that is empty or "0". OBS_ESTADO
  // is emptied only in what is bound: an active supplier keeps its text in obsEstado_ until it is
  // loaded again.
  BindParams(sql, {
                      SqlNullIf(formaPago == 0, "FORMAPAGO_", int32_t(formaPago)),
                      SqlNullIf(sinBanco, "ENTIDAD", banco_->GetEntidad()),
                      SqlNullIf(sinBanco, "SUCURSAL", banco_->GetSucursal()),
                      SqlNullIf(cuenta_->GetCuenta() == 0, "CUENTA_", cuenta_->GetCuenta()),
                      SqlNullIf(bancoPago_->GetEntidad() == 0, "ENTIDAD_PAGO", bancoPago_->GetEntidad()),
                      SqlNullIf(bancoPago_->GetSucursal() == 0, "SUCURSAL_PAGO", bancoPago_->GetSucursal()),
                      SqlNullIf(cuentaPago_->GetCuenta() == 0, "CUENTA_PAGO", cuentaPago_->GetCuenta()),
                      SqlNullIf(vendedor.empty() || vendedor == "0", "VENDEDOR_PRO", vendedor),
                      {"OBS_ESTADO", activo_ == 'S' ? std::string() : obsEstado_},
                  });
}

int TProveedor::Insertar(TIBSQL& sql) {
  // Replaces any earlier date, including one given through SetFechaAlta or taken by
  // CopiarDePosibleProveedor.
  fechaAlta_ = Now();
  // Sorted in the object too, not just in the row, so GetDiaPago sees the new order. Unused days
  // at 0 come first: 25, 0, 10 becomes 0, 10, 25.
  int16_t dias[3] = {diaPago1_, diaPago2_, diaPago3_};
  std::sort(std::begin(dias), std::end(dias));
  SetDiasPago(dias[0], dias[1], dias[2]);
  const int filas = GrabarColumnas(sql, true);
  Ficheros->Guardar(sql);
  sql.Close();
  MarcarEliminado();
  return filas;
}

int TProveedor::Actualizar(TIBSQL& sql) {
  const int filas = GrabarColumnas(sql, false);
  // No stored supplier of this code: nothing hangs off it to rewrite.
  if (filas == 0) return 0;
  // Deleting by code and inserting the list again drops the contacts removed in memory and
  // renumbers the rest. An empty list therefore leaves the supplier with no stored contacts.
  EliminarContactos(sql);
  InsertarContactos(sql);
  // The account and bank may serve other records, so they are written only when changed here.
  if (cuenta_->GetModificado()) cuenta_->ActualizarIban(sql);
  if (banco_->GetModificado()) banco_->ActualizarBic(sql);
  Ficheros->Eliminar(sql);
  Ficheros->Guardar(sql);
  sql.Close();
  MarcarLeido();
  return filas;
}

// The qualified name selects that base's version without virtual dispatch; a plain Eliminar(sql)
// would call this method again.
int TProveedor::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

TProveedor& TProveedor::CopiarDePosibleProveedor(const TPosibleProveedor& p) {
  codigo_ = p.Codigo;
  nombre_ = p.Nombre;
  nif_ = p.NIF;
  direccion_ = p.Direccion;
  poblacion_ = p.Poblacion;
  // The province and country texts serve the getters only. The row is written from the objects
  // copied further down, so both have to be taken over.
  nombreProvincia_ = p.NombreProvincia;
  cpostal_ = p.CPostal;
  nombrePais_ = p.NombrePais;
  tlfFijo_ = p.TlfFijo;
  tlfMovil_ = p.TlfMovil;
  fax_ = p.Fax;
  email_ = p.EMail;
  observaciones_ = p.Observaciones;
  vendedor_->Asignar(p.GetVendedor());
  provincia_.Copiar(p.Provincia);
  pais_.Copiar(p.Pais);
  fechaAlta_ = Date();
  return *this;
}

TProveedor& TProveedor::Copiar(const TProveedor& o) {
  // Copying onto itself would make each related object its own source, so it stops here. Otherwise
  // data moves between objects each supplier already owns, and no pointer changes hands.
  if (&o == this) return *this;
  Columnas().Copiar(*this, o);
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
  vendedor_->Asignar(*o.vendedor_);
  formaPago_->Copiar(*o.formaPago_);
  // An account copies its own data; each keeps its own bank.
  cuenta_->Copiar(*o.cuenta_);
  cuentaPago_->Copiar(*o.cuentaPago_);
  return *this;
}

int TProveedor::ActualizarSaldo(TIBSQL& sql) {
  // Writes the balance held in memory as an absolute figure, replacing whatever is stored. To add
  // a movement, use SumarDebeHaber, which works from the stored sums.
  return ExecSQL(sql, {"UPDATE PROVEEDOR SET SALDO = :SALDO WHERE PROVEEDOR_ = :PROVEEDOR_"},
                 {{"PROVEEDOR_", codigo_}, {"SALDO", saldo_}});
}

int TProveedor::ActualizarDebeHaber(TIBSQL& sql, double debe, double haber) {
  // Stores the two figures as given, not added. SALDO and the members debe_, haber_ and saldo_ are
  // left as they are.
  return ExecSQL(sql, {"UPDATE PROVEEDOR SET DEBE = :DEBE, HABER = :HABER WHERE PROVEEDOR_ = :PROVEEDOR_"},
                 {{"PROVEEDOR_", codigo_}, {"DEBE", debe}, {"HABER", haber}});
}

int TProveedor::SumarDebeHaber(TIBSQL& sql, double debe, double haber) {
  TDebeHaber suma;
  // The leading :: reaches the free function; without it the name would resolve to this method.
  // With 100 debit and 250 credit stored, adding 50 and 0 gives 150, 250 and a balance of 100.
  const int filas =
      ::SumarDebeHaber(sql, "PROVEEDOR", {"PROVEEDOR_", codigo_}, TSentidoSaldo::HaberMenosDebe, debe, haber, suma);
  if (filas > 0) {
    debe_ = suma.debe;
    haber_ = suma.haber;
    saldo_ = suma.saldo;
  }
  return filas;
}

// ---------------------------------------------------------------- contacts

int TProveedor::CargarContactos(TIBQuery& query) {
  // Frees the previous contacts first, so references from GetContacto or AgregarContacto end here.
  // Ordering by NUMEROCONT_ brings the list back in the order in which the update numbered it.
  LimpiarContactos();
  return CargarLista(query, contactos_,
                     {"SELECT *", "FROM CONTACTOPROV", "WHERE PROVEEDOR_ = :PROVEEDOR_", "ORDER BY NUMEROCONT_ ASC"},
                     {{"PROVEEDOR_", codigo_}});
}

int TProveedor::InsertarContactos(TIBSQL& sql) { return TContactoProveedor::InsertarLista(sql, codigo_, contactos_); }

// Goes by the supplier's code, not by the list: stored contacts that were never loaded are deleted
// as well.
int TProveedor::EliminarContactos(TIBSQL& sql) { return TContactoProveedor::EliminarDeProveedor(sql, codigo_); }

void TProveedor::LimpiarContactos() { contactos_.clear(); }

TContactoProveedor& TProveedor::AgregarContacto(std::unique_ptr<TContactoProveedor> c) {
  // `c` must not be null, as it is dereferenced on return. The vector holds pointers, so the
  // returned reference survives later appends and lasts until the list is cleared or reloaded.
  contactos_.push_back(std::move(c));
  return *contactos_.back();
}

TContactoProveedor& TProveedor::GetContacto(int32_t index) const { return ElementoDe(contactos_, index); }
