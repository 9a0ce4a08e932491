#include "customers/cliente.h"

#include <algorithm>
#include <string_view>

#include "customers/automovil.h"
#include "customers/centrosadministrativos.h"
#include "customers/direccionenvio.h"
#include "customers/grupocliente.h"
#include "customers/observacionseguimiento.h"
#include "customers/posiblecliente.h"
#include "customers/subcuenta.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/tarifaventa.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/masters/formapago.h"
#include "foundation/cargarlista.h"
#include "foundation/codigolibre.h"
#include "foundation/debehaber.h"
#include "foundation/departamento.h"
#include "foundation/ficherosobjeto.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

const char* const RegimenesIvaVentas[9] = {"OP_INT", "EXE_SIND",   "INTRA_BIE", "INTRA_TRI", "CAN_CYM",
                                           "EXPORT", "NOSUJ_SDED", "ISP_TRANS", "OTR_EXE"};
const char* const RegimenesIvaCompras[8] = {"OP_INT", "COMP_AGR", "INTRA_BIE", "INV_SUJ_PAS",
                                            "",       "IMPORT",   "IVA_NODED", "INTRA_SER"};

namespace {

// Creates a related object on first use.
template <class T>
T& Crear(std::unique_ptr<T>& p) {
  if (!p) p = std::make_unique<T>();
  return *p;
}

// A bank account made on first use, with its bank (made too) set on it.
TCuentaBancaria& CrearCuenta(std::unique_ptr<TCuentaBancaria>& cuenta, std::unique_ptr<TBanco>& banco) {
  if (!cuenta) {
    Crear(banco);
    cuenta = std::make_unique<TCuentaBancaria>();
    cuenta->SetBanco(banco.get());
  }
  return *cuenta;
}

SqlParam TextOrNull(std::string_view name, const std::string& v) {
  return v.empty() ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

SqlParam IntOrNull(std::string_view name, int32_t v, bool nulo) {
  return nulo ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

SqlParam Int64OrNull(std::string_view name, int64_t v) { return v == 0 ? SqlParam(name, SqlNull) : SqlParam(name, v); }

const std::string& TextoInsert() {
  static const std::string texto = TCliente::Columnas().TextoAlta("CLIENTE");
  return texto;
}

// The update's SET list: the insert's columns but the key and those of the
// insert only (IDSINQRO and the loyalty card's: a stored card and its balance
// survive a change of the customer).
const std::string& TextoUpdate() {
  static const std::string texto = TCliente::Columnas().TextoCambio("CLIENTE");
  return texto;
}

}  // namespace

const TColumnas<TCliente>& TCliente::Columnas() {
  using namespace columnas;
  // What the guest and front-desk columns take part in: read, stored and
  // cleared, but not copied to another customer.
  constexpr unsigned kHuesped = kLeer | kGrabar | kLimpiar;

  // The customer row, in the order of the insert's column list. Entries
  // without a member are read and bound by hand (related objects, and the
  // columns whose conversion is their own). INTST_TIPO is always the letter
  // 'E', written in the statements' text.
  static const TColumnas<TCliente> columnas{
      {"CLIENTE_", &TCliente::CLIENTE_, kFila | kClave},
      {"CONRECARGO", &TCliente::CONRECARGO, kFila},
      {"EXENTOIVA", &TCliente::EXENTOIVA, kFila},
      {"FECHAALTA", &TCliente::FECHAALTA, kFila, kAhora},
      {"NOMBRE", &TCliente::NOMBRE, kFila},
      {"APELLIDO1", &TCliente::APELLIDO1, kFila},
      {"APELLIDO2", &TCliente::APELLIDO2, kFila},
      {"NIF", &TCliente::NIF, kFila},
      {"DIRECCION", &TCliente::DIRECCION, kFila},
      {"POBLACION", &TCliente::POBLACION, kFila},
      // The names as loaded; the row is written from Provincia and Pais.
      {"PROVINCIA", &TCliente::NombreProvincia, kLeer | kCopiar | kLimpiar},
      {"CPOSTAL", &TCliente::CPOSTAL, kFila},
      {"PAIS", &TCliente::NombrePais, kLeer | kCopiar | kLimpiar},
      {"DTO", &TCliente::DTO, kFila},
      {"EMAIL", &TCliente::EMAIL, kFila},
      {"WWW", &TCliente::WWW, kFila},
      {"NOMCOMERCIAL", &TCliente::NOMCOMERCIAL, kFila},
      {"TARIFA", &TCliente::TARIFA, kFila, "1"},
      {"DIAPAGO1", &TCliente::DIAPAGO1, kFila},
      {"DIAPAGO2", &TCliente::DIAPAGO2, kFila},
      {"DIAPAGO3", &TCliente::DIAPAGO3, kFila},
      {"FORMAPAGO_"},
      {"RUTA_"},
      {"ORDENRUTA", &TCliente::ORDENRUTA, kFila},
      {"TLFFIJO", &TCliente::TLFFIJO, kFila},
      {"TLFMOVIL", &TCliente::TLFMOVIL, kFila},
      {"FAX", &TCliente::FAX, kFila},
      {"FECHAULTFACTURA", &TCliente::FECHAULTFACTURA, kFila},
      {"GRUPO"},
      {"ACTIVO", &TCliente::ACTIVO, kFila, 'S'},
      {"CEE", &TCliente::CEE, kFila, 'N'},
      {"TIPOOPER", &TCliente::TIPOOPER, kFila | kRecortar, "01"},
      {"IMPRIESGO", &TCliente::IMPRIESGO, kFila},
      {"OBSERVACIONES", &TCliente::OBSERVACIONES, kFila},
      {"CTACONTABLE", &TCliente::CTACONTABLE, kFila},
      {"ENTIDAD"},
      {"SUCURSAL"},
      {"CUENTA_"},
      {"SALDO", &TCliente::SALDO, kFila},
      {"DEBE", &TCliente::DEBE, kFila},
      {"HABER", &TCliente::HABER, kFila},
      {"RECFINANCIERO", &TCliente::RECFINANCIERO, kFila},
      {"VENDEDOR_CLI"},
      {"OBS_ESTADO", &TCliente::OBS_ESTADO, kFila},
      {"TABLA_DTOS"},
      {"NCOPIASDOCS", &TCliente::NCOPIASDOCS, kFila, 1},
      {"PORRETENCION", &TCliente::PORRETENCION, kFila},
      {"CLIVALIDADO", &TCliente::CLIVALIDADO, kFila},
      {"INCREMENTO", &TCliente::INCREMENTO, kFila},
      {"EAN13", &TCliente::EAN13, kFila},
      {"CTACONANTICIPOS", &TCliente::CTACONANTICIPOS, kFila},
      {"ANTICIPOS", &TCliente::ANTICIPOS, kFila},
      {"EFACTURABLE", &TCliente::EFACTURABLE, kFila},
      {"TIPOEFACTURA", &TCliente::TIPOEFACTURA, kFila},
      {"FECHA_NAC", &TCliente::FECHA_NAC, kFila},
      {"AVISO_CUMPLE", &TCliente::AVISO_CUMPLE, kFila},
      {"AGRUPAR_SCTA", &TCliente::AGRUPAR_SCTA, kFila},
      {"ROMPER_ALB", &TCliente::ROMPER_ALB, kFila},
      {"PATH_CARPETA_DOCUMENTACION", &TCliente::PATH_CARPETA_DOCUMENTACION, kFila},
      {"CODIGO_HEINEKEN", &TCliente::CODIGO_HEINEKEN, kFila},
      {"TIPOCLIENTE_HEINEKEN", &TCliente::TIPOCLIENTE_HEINEKEN, kFila},
      {"TIPOESTABLECIMIENTO_HEINEKEN", &TCliente::TIPOESTABLECIMIENTO_HEINEKEN, kFila},
      {"CODIGO_ESTRELLAGALICIA", &TCliente::CODIGO_ESTRELLAGALICIA, kFila},
      {"TIPOCLIENTE_ESTRELLAGALICIA", &TCliente::TIPOCLIENTE_ESTRELLAGALICIA, kFila},
      {"CATEGORIA_ESTRELLAGALICIA", &TCliente::CATEGORIA_ESTRELLAGALICIA, kFila},
      {"CODIGO_CLAS", &TCliente::CODIGO_CLAS, kFila},
      {"DTO_MAT", &TCliente::DTO_MAT, kFila},
      {"DTO_MO", &TCliente::DTO_MO, kFila},
      {"DTO_MAQ", &TCliente::DTO_MAQ, kFila},
      {"DTO_ITEMS", &TCliente::DTO_ITEMS, kFila},
      {"SINCRONIZADO", &TCliente::SINCRONIZADO, kFila},
      {"TIMEUPDATE", &TCliente::TIMEUPDATE, kFila | kHora, kAhora},
      {"PROVINCIA_"},
      {"PAIS_"},
      {"MUNICIPIO_"},
      {"MUNICIPIO"},
      {"INTST_CONDICIONES_", &TCliente::INTST_CONDICIONES_, kFila | kNulo},
      {"INTST_NATURALEZA_", &TCliente::INTST_NATURALEZA_, kFila | kNulo},
      {"INTST_TRANSPORTE_", &TCliente::INTST_TRANSPORTE_, kFila | kNulo},
      {"INTST_PUERTO_", &TCliente::INTST_PUERTO_, kFila | kNulo},
      {"INTST_REG_", &TCliente::INTST_REG_, kFila | kNulo},
      {"INTST_TIPO", &TCliente::INTST_TIPO, kCopiar, {}, "'E'"},
      // Read by hand: a NULL control stands for none, checked at the invoice.
      {"CONTROL_RIESGO", &TCliente::CONTROL_RIESGO, kGrabar | kCopiar | kLimpiar, 'N'},
      {"CONTROL_RIESGO_EN", &TCliente::CONTROL_RIESGO_EN, kGrabar | kCopiar | kLimpiar, 'F'},
      // Stored as text: bound by hand.
      {"TARIFA_REP", &TCliente::TARIFA_REP, kLeer | kCopiar | kLimpiar, 1},
      {"ROMPER_POR_ORDEN", &TCliente::ROMPER_POR_ORDEN, kFila},
      {"AGRUPAR_POR_MATRICULA", &TCliente::AGRUPAR_POR_MATRICULA, kFila},
      {"LONGITUD", &TCliente::LONGITUD, kFila},
      {"LATITUD", &TCliente::LATITUD, kFila},
      {"OC_CODIGO"},
      {"OG_CODIGO"},
      {"UT_CODIGO"},
      {"ENTIDAD_COBRO"},
      {"SUCURSAL_COBRO"},
      {"CUENTA_COBRO"},
      {"ENVIO_DOCS_EMAIL", &TCliente::ENVIO_DOCS_EMAIL, kFila},
      // The loyalty card keeps its columns with statements of its own; the
      // insert stores none.
      {"TFIDE_NUMERO_", {}, kSoloAlta},
      {"TFIDE_TIPO_", {}, kSoloAlta},
      {"TFIDE_SALDO", {}, kSoloAlta},
      {"TFIDE_ACTIVA", {}, kSoloAlta},
      {"TFIDE_SALDO_CONSOL", {}, kSoloAlta},
      {"TFIDE_FECHA_CONSOL", {}, kSoloAlta},
      {"LOPD_FECFIRMA", &TCliente::LOPD_FECFIRMA, kFila | kHora | kNulo},
      // A number: read as above zero, written as 1 or NULL by hand.
      {"LOPD_FIRMADO", &TCliente::LOPD_FIRMADO, kCopiar | kLimpiar},
      {"SEXO", &TCliente::SEXO, kFila | kNulo},
      {"ENVIO_FELICITACIONES", &TCliente::ENVIO_FELICITACIONES, kFila, 1},
      {"ENVIO_PROMOCIONES", &TCliente::ENVIO_PROMOCIONES, kFila},
      {"ENVIO_RECORDCITAS", &TCliente::ENVIO_RECORDCITAS, kFila, 1},
      {"ULT_FELICITACION", &TCliente::ULT_FELICITACION, kHuesped},
      {"IDSINQRO", &TCliente::IDSINQRO, kGrabar | kSoloAlta},
      {"TIPODOCUMENTO", &TCliente::TIPODOCUMENTO, kFila},
      {"NOMBREPILA", &TCliente::NOMBREPILA, kHuesped},
      {"FECHA_EXPED_DOC", &TCliente::FECHA_EXPED_DOC, kHuesped},
      {"LUGAR_NACIMIENTO", &TCliente::LUGAR_NACIMIENTO, kHuesped},
      {"PAIS_NACIMIENTO"},
      {"NOMBRE_PADRE", &TCliente::NOMBRE_PADRE, kHuesped},
      {"NOMBRE_MADRE", &TCliente::NOMBRE_MADRE, kHuesped},
      {"Adulto", &TCliente::Adulto, kHuesped, 1},
      // The scanned document: kept by clearing.
      {"IMG_DOC_A", &TCliente::IMG_DOC_A, kLeer | kGrabar},
      {"IMG_DOC_B", &TCliente::IMG_DOC_B, kLeer | kGrabar},
      {"IMG_DOC_CARA", &TCliente::IMG_DOC_CARA, kLeer | kGrabar},
      {"IMG_DOC_FIRMA", &TCliente::IMG_DOC_FIRMA, kLeer | kGrabar},
      {"DTO_ESTANCIA", &TCliente::DTO_ESTANCIA, kHuesped},
      {"DTO_GASTOS", &TCliente::DTO_GASTOS, kHuesped},
      {"DTO_SUPLEMENTOS", &TCliente::DTO_SUPLEMENTOS, kHuesped},
      {"TIPO_TJTA_CREDITO", &TCliente::TIPO_TJTA_CREDITO, kHuesped},
      {"NUM_TJTA_CREDITO", &TCliente::NUM_TJTA_CREDITO, kHuesped},
      {"CAD_TJTA_CREDITO", &TCliente::CAD_TJTA_CREDITO, kHuesped},
      // A NULL keeps the code; only a blank code is stored as no rate: by hand.
      {"TARIFAHOTEL_", &TCliente::TARIFAHOTEL_, kLimpiar},
      {"PASSWEB", &TCliente::PASSWEB, kHuesped},
      {"ES_AGENCIA", &TCliente::ES_AGENCIA, kHuesped},
      {"ROPO", &TCliente::ROPO, kFila},
      {"RETO_TIPOPER", &TCliente::RETO_TIPOPER, kFila},
      // Required: a row without it is not a customer row.
      {"huesped_", &TCliente::HUESPED_, kHuesped | kRequerida | kNulo},
      {"NSOPORTE", &TCliente::NSOPORTE, kHuesped},
  };
  return columnas;
}

TCliente::TCliente() : TObjetoGestion({"CLIENTE", "CLIENTE_", "Cliente", "CLIEN"}) {
  Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_CLIENTE", "CLIENTE_");
}

TCliente::~TCliente() = default;

TFormaPago& TCliente::GetFormaPago() const { return Crear(formaPago_); }
TRuta& TCliente::GetRuta() const { return Crear(ruta_); }
TVendedor& TCliente::GetVendedor() const { return Crear(vendedor_); }
TTarifaVenta& TCliente::GetTarifaVenta() const { return Crear(tarifaVenta_); }
TGrupoCliente& TCliente::GetGrupoCliente() const { return Crear(grupoCliente_); }
TCentrosAdministrativos& TCliente::GetCentrosAdministrativos() const { return Crear(centros_); }
TTarjetaFidelizacion& TCliente::GetTarjetaFidelizacion() const {
  if (!tarjeta_) {
    tarjeta_ = std::make_unique<TTarjetaFidelizacion>();
    tarjeta_->SetCliente(const_cast<TCliente*>(this));
  }
  return *tarjeta_;
}

TCuentaBancaria& TCliente::GetCuentaBancaria() const { return CrearCuenta(cuentaBancaria_, banco_); }

TBanco& TCliente::GetBanco() const {
  GetCuentaBancaria();
  return *banco_;
}

TCuentaBancaria& TCliente::GetCuentaCobro() const { return CrearCuenta(cuentaCobro_, bancoCobro_); }

TBanco& TCliente::GetBancoCobro() const {
  GetCuentaCobro();
  return *bancoCobro_;
}

// ---------------------------------------------------------------- loading

int TCliente::CargarFila(TDataSet& ds) {
  try {
    Columnas().Leer(ds, *this);
    INTST_TIPO = 'E';
    if (TField* f = ds.FindField("CLIENTE_CID")) CID = f->AsString();
    int32_t entero = 0;
    std::string texto;
    if (ReadIfPresent(ds, "MUNICIPIO_", entero)) Municipio.SetCodigo(entero);
    if (ReadIfPresent(ds, "MUNICIPIO", texto)) Municipio.SetNombre(texto);
    if (ReadIfPresent(ds, "PROVINCIA_", entero)) Provincia.SetCodigo(entero);
    if (ReadIfPresent(ds, "AUTONOMIA_", entero)) Provincia.SetAutonomia(entero);
    if (ReadIfPresent(ds, "AUTONOMIA", texto)) Provincia.SetNombreAutonomia(texto);
    if (ReadIfPresent(ds, "PAIS_", entero)) {
      Provincia.GetPais().SetCodigo(entero);
      Pais.SetCodigo(entero);
    }
    if (ReadIfPresent(ds, "PAIS_NACIMIENTO", entero)) PaisNacimiento.SetCodigo(entero);
    if (TField* f = ds.FindField("CONTROL_RIESGO")) {
      // No risk control stored: no control, checked at the invoice.
      if (f->IsNull()) {
        CONTROL_RIESGO = 'N';
        CONTROL_RIESGO_EN = 'F';
      } else {
        columnas::Leer(ds, "CONTROL_RIESGO", columnas::kLeer, CONTROL_RIESGO);
        columnas::Leer(ds, "CONTROL_RIESGO_EN", columnas::kLeer, CONTROL_RIESGO_EN);
      }
    }
    if (ReadIfPresent(ds, "LOPD_FIRMADO", entero)) LOPD_FIRMADO = entero > 0;
    if (TField* f = ds.FindField("TARIFAHOTEL_"); f && !f->IsNull()) TARIFAHOTEL_ = f->AsString();
    if (ReadIfPresent(ds, "VENDEDOR_CLI", texto)) GetVendedor().SetVendedor(texto);
    if (ReadIfPresent(ds, "TABLA_DTOS", entero)) GetTarifaVenta().SetCodigo(entero);
    // The member objects read their columns by name from the whole row: in
    // the customer query the customer's own columns come first and win.
    GetGrupoCliente().CargarDeDataSet(ds);
    GetCuentaBancaria().CargarDeDataSet(ds);
    GetBanco().CargarDeDataSet(ds);
    GetFormaPago().CargarDeDataSet(ds);
    GetRuta().CargarDeDataSet(ds);
    TCentrosAdministrativos& centros = GetCentrosAdministrativos();
    if (ReadIfPresent(ds, "oc_codigo", texto)) centros.GetOficinaContable().SetCodigo(texto);
    if (ReadIfPresent(ds, "og_codigo", texto)) centros.GetOrganoGestor().SetCodigo(texto);
    if (ReadIfPresent(ds, "ut_codigo", texto)) centros.GetUnidadTramitadora().SetCodigo(texto);
    centros.CargarDeDataSet(ds);
    if (ReadIfPresent(ds, "ENTIDAD_COBRO", entero)) GetBancoCobro().SetEntidad(entero);
    if (ReadIfPresent(ds, "SUCURSAL_COBRO", entero)) GetBancoCobro().SetSucursal(entero);
    if (TField* f = ds.FindField("CUENTA_COBRO")) GetCuentaCobro().SetCuenta(int64_t(f->AsFloat()));
    // The card's reader reports a bad row by its result, not by raising.
    if (!GetTarjetaFidelizacion().CargarFila(ds)) return 0;
    tarjeta_->SetCliente(this);
    MarcarGuardado();
    return 1;
  } catch (const Exception&) {
    // Documented result: 0 for a row that does not load.
    return 0;
  }
}

int TCliente::Consultar(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID", "FROM CLIENTE C ",
       "LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ ", "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ ",
       "LEFT OUTER JOIN CUENTABANCARIA CB ON C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND "
       "C.SUCURSAL=CB.SUCURSAL ",
       "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL ",
       "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO",
       "LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_",
       "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_",
       "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_",
       "LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON A3I.CLIENTE_=C.CLIENTE_", "WHERE C.cliente_ = :cliente_"},
      {{"cliente_", CLIENTE_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    // A customer half read from its row must not be saved back over the
    // stored one: say so instead of answering as if it had loaded.
    if (!CargarFila(query)) {
      query.Close();
      throw Exception("Consulta - Cliente: no se pudo leer el cliente " + std::to_string(CLIENTE_));
    }
    GetCentrosAdministrativos().Consultar(query);
    Provincia.Consultar(query);
    Pais.Consultar(query);
    PaisNacimiento.Consultar(query);
    CargarDireccionesEnvio(query);
    CargarContactos(query);
    CargarObservaciones(query);
    Ficheros->Cargar(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

void TCliente::Limpiar() {
  Columnas().Limpiar(*this);
  Provincia.Limpiar();
  Pais.Limpiar();
  Municipio.Limpiar();
  PaisNacimiento.Limpiar();
  if (grupoCliente_) grupoCliente_->Limpiar();
  LimpiarObservaciones();
  LimpiarDireccionesEnvio();
  LimpiarContactos();
  LimpiarSubcuentas();
  LimpiarAutomoviles();
  if (formaPago_) {
    formaPago_->Limpiar();
    formaPago_->SetFormaPago(0);
  }
  if (vendedor_) vendedor_->Limpiar();
  if (ruta_) ruta_->Limpiar();
  if (cuentaBancaria_) {
    cuentaBancaria_->Limpiar();
    banco_->Limpiar();
  }
  if (tarifaVenta_) tarifaVenta_->Limpiar();
  if (centros_) centros_->Limpiar();
  if (cuentaCobro_) {
    cuentaCobro_->Limpiar();
    bancoCobro_->Limpiar();
  }
  if (tarjeta_) tarjeta_->Limpiar();
  MarcarLimpio();
}

Variant TCliente::GetClave() const { return Variant(CLIENTE_); }

void TCliente::SetClave(const Variant& clave) { CLIENTE_ = clave.AsInteger(); }

std::string TCliente::GetDescripcion() const { return NOMBRE; }

std::string TCliente::GetDescripcionCorta() const { return std::string(); }

// ---------------------------------------------------------------- copying

TCliente& TCliente::Copiar(const TCliente& o) {
  if (&o == this) return *this;
  Columnas().Copiar(*this, o);
  Provincia.Copiar(o.Provincia);
  Pais.Copiar(o.Pais);
  Municipio.Copiar(o.Municipio);

  // Related objects the source never created are copied as empty ones:
  // this customer's are cleared, and nothing is built for the copy.
  if (o.vendedor_) GetVendedor().Asignar(*o.vendedor_);
  else if (vendedor_) vendedor_->Limpiar();
  if (o.ruta_) GetRuta().Copiar(*o.ruta_);
  else if (ruta_) ruta_->Limpiar();
  if (o.tarifaVenta_) GetTarifaVenta().Copiar(*o.tarifaVenta_);
  else if (tarifaVenta_) tarifaVenta_->Limpiar();
  if (o.formaPago_) GetFormaPago().Copiar(*o.formaPago_);
  else if (formaPago_) formaPago_->Limpiar();
  // An account copies its own data; each keeps its own bank.
  if (o.cuentaBancaria_) GetCuentaBancaria().Copiar(*o.cuentaBancaria_);
  else if (cuentaBancaria_) cuentaBancaria_->Limpiar();
  if (o.cuentaCobro_) GetCuentaCobro().Copiar(*o.cuentaCobro_);
  else if (cuentaCobro_) cuentaCobro_->Limpiar();
  if (o.grupoCliente_) GetGrupoCliente().Copiar(*o.grupoCliente_);
  else if (grupoCliente_) grupoCliente_->Limpiar();
  if (o.centros_) GetCentrosAdministrativos().Copiar(*o.centros_);
  else if (centros_) centros_->Limpiar();
  if (o.tarjeta_) GetTarjetaFidelizacion().Copiar(*o.tarjeta_);
  else if (tarjeta_) tarjeta_->Limpiar();

  LimpiarDireccionesEnvio();
  DireccionesEnvio.reserve(o.DireccionesEnvio.size());
  for (const auto& d : o.DireccionesEnvio) {
    auto& copia = DireccionesEnvio.emplace_back(std::make_unique<TDireccionEnvio>());
    copia->Copiar(*d);
    copia->SetCliente(this);
  }
  LimpiarSubcuentas();
  Subcuentas.reserve(o.Subcuentas.size());
  for (const auto& sc : o.Subcuentas) {
    auto& copia = Subcuentas.emplace_back(std::make_unique<TSubcuenta>());
    copia->Copiar(*sc);
    copia->GetCliente().SetCliente(sc->GetCliente().GetCliente());
  }
  LimpiarAutomoviles();
  Automoviles.reserve(o.Automoviles.size());
  for (const auto& a : o.Automoviles) {
    auto& copia = Automoviles.emplace_back(std::make_unique<TAutomovil>());
    copia->Copiar(*a);
  }
  return *this;
}

TCliente& TCliente::CopiarDePosibleCliente(const TPosibleCliente& p) {
  NIF = p.NIF;
  NOMBRE = p.NOMBRE;
  DIRECCION = p.DIRECCION;
  POBLACION = p.POBLACION;
  NombreProvincia = p.NombreProvincia;
  NombrePais = p.NombrePais;
  EMAIL = p.EMAIL;
  NOMCOMERCIAL = p.NOMCOMERCIAL;
  CPOSTAL = p.CPOSTAL;
  TLFFIJO = p.TLFFIJO;
  TLFMOVIL = p.TLFMOVIL;
  FAX = p.FAX;
  GetVendedor().Asignar(p.GetVendedor());
  OBSERVACIONES = p.OBSERVACIONES;
  Provincia.Copiar(p.Provincia);
  Pais.Copiar(p.Pais);
  TIPODOCUMENTO = p.TIPODOCUMENTO;
  FECHAALTA = Date();
  return *this;
}

// ---------------------------------------------------------------- codes and balances

int32_t TCliente::SiguienteCodigoLibreEnRango(TIBQuery& query, int32_t inicial, int32_t final) {
  return PrimerCodigoLibre(query,
                           {"SELECT cliente_ FROM cliente where cliente_>=:inicial and cliente_<=:final "
                            "ORDER BY cliente_ ASC;"},
                           {{"inicial", inicial}, {"final", final}}, final, inicial);
}

// How often a new customer's insert runs on a code that turns out free after
// it failed: holders of that code that rolled back, one after another.
constexpr int kIntentosCodigoLiberado = 10;

const TCodigosEnUso kCodigosCliente{"CLIENTE", "CLIENTE_"};

int32_t TCliente::InsertarNuevo(TIBQuery& query, TIBSQL& sql, const std::function<void()>& conCodigo) {
  return InsertarConCodigoLibre(
      sql, kCodigosCliente,
      [&](int32_t desde) { return SiguienteCodigoLibreEnRango(query, desde, kUltimoCodigoCliente); },
      [&](int32_t codigo) {
        SetCliente(codigo);
        if (conCodigo) conCodigo();
        ExecSQL(sql, {"SAVEPOINT NUEVO_CLIENTE"});
        InsertarConCodigo(sql, codigo);
        ExecSQL(sql, {"RELEASE SAVEPOINT NUEVO_CLIENTE ONLY"});
      });
}

namespace {

// Raises the typed key or lock conflict when another writer holds `codigo`
// (waiting for it as the caller's transaction would); else nothing stays.
// The transaction keeps no undo log: its rollback marks it dead. Taken back
// through the log, the failed write's row was sometimes missed, and the
// transaction, counted as undone whole, was marked committed with the row.
void SondearCodigo(TIBSQL& sql, int32_t codigo) {
  TIBTransaction tr(sql.Database());
  tr.Params = sql.Transaction().Params;
  tr.Params.Add("no_auto_undo");
  tr.StartTransaction();
  TIBSQL sonda(sql.Database(), tr);
  ExecSQL(sonda, {"INSERT INTO CLIENTE (CLIENTE_) VALUES (:CLIENTE_)"}, {{"CLIENTE_", codigo}});
  tr.Rollback();
}

}  // namespace

void TCliente::InsertarConCodigo(TIBSQL& sql, int32_t codigo) {
  for (int vez = 1;; ++vez) {
    try {
      Insertar(sql);
      return;
    } catch (const Exception&) {
      // What the insert wrote before it failed (notes, files) goes with it.
      ExecSQL(sql, {"ROLLBACK TO SAVEPOINT NUEVO_CLIENTE"});
      // Insertar reports every failure as one kind. Whether another
      // writer holds the code shows when the key alone is written: that
      // raises the typed key or lock conflict, and the next code is
      // tried. Written, the code was free, or has become free (its
      // holder rolled back, and another may take it before the insert
      // runs again): the insert runs again, and failures with the code
      // free every time are the insert's own.
      // The key is written in a transaction of its own, always rolled
      // back: written in this one, a failed write of it was sometimes not
      // taken back even by the savepoint, and the row stayed, without its
      // index entry, to be committed beside the other writer's row of the
      // same code.
      SondearCodigo(sql, codigo);
      if (vez == kIntentosCodigoLiberado) throw;
      // The code is free: the insert runs again on it, and a row of the
      // refused one must not stay beside it.
      QuitarRestosDeAlta(sql, kCodigosCliente, codigo);
    }
  }
}

std::string TCliente::GenerarCuentasContables(int32_t n) {
  const std::string codigo = std::to_string(CLIENTE_);
  const int32_t relleno = std::clamp<int32_t>(n - int32_t(codigo.size()), 0, 20);
  auto cuenta = [&](const char* prefijo) {
    std::string base = std::string(prefijo) + std::string(17, '0');
    return base.substr(0, size_t(relleno)) + codigo;
  };
  CTACONTABLE = cuenta("430");
  CTACONANTICIPOS = cuenta("438");
  return CTACONTABLE + "," + CTACONANTICIPOS;
}

int TCliente::ActualizarSaldo(TIBSQL& sql) {
  return ExecSQL(sql, {"UPDATE CLIENTE SET SALDO = :SALDO WHERE CLIENTE_ = :CLIENTE_"},
                 {{"CLIENTE_", CLIENTE_}, {"SALDO", SALDO}});
}

int TCliente::ActualizarDebeHaber(TIBSQL& sql, double debe, double haber) {
  return ExecSQL(sql, {"UPDATE CLIENTE SET DEBE = :DEBE, HABER = :HABER WHERE CLIENTE_ = :CLIENTE_"},
                 {{"CLIENTE_", CLIENTE_}, {"DEBE", debe}, {"HABER", haber}});
}

int TCliente::SumarDebeHaber(TIBSQL& sql, double debe, double haber) {
  TDebeHaber suma;
  const int filas =
      ::SumarDebeHaber(sql, "CLIENTE", {"CLIENTE_", CLIENTE_}, TSentidoSaldo::DebeMenosHaber, debe, haber, suma);
  if (filas > 0) {
    DEBE = suma.debe;
    HABER = suma.haber;
    SALDO = suma.saldo;
  }
  return filas;
}

double TCliente::ConsultarSaldo(TIBQuery& query) {
  OpenSQL(query, {"SELECT SALDO, DEBE, HABER, IMPRIESGO FROM CLIENTE WHERE cliente_ = :cliente_"},
          {{"cliente_", CLIENTE_}});
  if (!query.Eof()) {
    SALDO = query.FieldByName("SALDO").AsFloat();
    DEBE = query.FieldByName("DEBE").AsFloat();
    HABER = query.FieldByName("HABER").AsFloat();
    IMPRIESGO = query.FieldByName("IMPRIESGO").AsFloat();
  }
  query.Close();
  return SALDO;
}

// ---------------------------------------------------------------- storing

void TCliente::EnlazarFila(TIBSQL& sql, bool insert) {
  Columnas().Enlazar(sql, *this, insert);
  const TBanco& banco = GetBanco();
  const TBanco& bancoCobro = GetBancoCobro();
  const std::string& vendedor = GetVendedor().GetVendedor();
  const int32_t formaPago = GetFormaPago().GetFormaPago();
  const int32_t tablaDtos = GetTarifaVenta().GetCodigo();
  const std::string& grupo = GetGrupoCliente().GetCodigo();
  const TCentrosAdministrativos& centros = GetCentrosAdministrativos();
  const bool sinBanco = banco.GetEntidad() == 0 && banco.GetSucursal() == 0;
  const bool sinMunicipio = Municipio.GetCodigo() < 1;
  BindParams(
      sql, {
               {"PROVINCIA", Provincia.GetNombre()},
               {"PAIS", Pais.GetNombre()},
               // No payment method is stored for a code of 0 or below.
               IntOrNull("FORMAPAGO_", formaPago, formaPago <= 0),
               TextOrNull("RUTA_", GetRuta().GetCodigo()),
               TextOrNull("GRUPO", grupo),
               IntOrNull("ENTIDAD", banco.GetEntidad(), sinBanco),
               IntOrNull("SUCURSAL", banco.GetSucursal(), sinBanco),
               Int64OrNull("CUENTA_", GetCuentaBancaria().GetCuenta()),
               (vendedor.empty() || vendedor == "0") ? SqlParam("VENDEDOR_CLI", SqlNull)
                                                     : SqlParam("VENDEDOR_CLI", vendedor),
               IntOrNull("TABLA_DTOS", tablaDtos, tablaDtos == 0),
               IntOrNull("PROVINCIA_", Provincia.GetCodigo(), Provincia.GetCodigo() == 0),
               IntOrNull("PAIS_", Pais.GetCodigo(), Pais.GetCodigo() == 0),
               IntOrNull("MUNICIPIO_", Municipio.GetCodigo(), sinMunicipio),
               sinMunicipio ? SqlParam("MUNICIPIO", SqlNull) : SqlParam("MUNICIPIO", Municipio.GetNombre()),
               {"TARIFA_REP", std::to_string(TARIFA_REP)},
               TextOrNull("OC_CODIGO", centros.GetOficinaContable().GetCodigo()),
               TextOrNull("OG_CODIGO", centros.GetOrganoGestor().GetCodigo()),
               TextOrNull("UT_CODIGO", centros.GetUnidadTramitadora().GetCodigo()),
               IntOrNull("ENTIDAD_COBRO", bancoCobro.GetEntidad(), bancoCobro.GetEntidad() == 0),
               IntOrNull("SUCURSAL_COBRO", bancoCobro.GetSucursal(), bancoCobro.GetSucursal() == 0),
               Int64OrNull("CUENTA_COBRO", GetCuentaCobro().GetCuenta()),
               IntOrNull("LOPD_FIRMADO", 1, !LOPD_FIRMADO),
               IntOrNull("PAIS_NACIMIENTO", PaisNacimiento.GetCodigo(), PaisNacimiento.GetCodigo() == 0),
               // The code is written with its blanks; only a blank code is no rate.
               Trim(TARIFAHOTEL_).empty() ? SqlParam("TARIFAHOTEL_", SqlNull) : SqlParam("TARIFAHOTEL_", TARIFAHOTEL_),
           });
  if (insert) {
    BindParams(sql, {{"TFIDE_NUMERO_", SqlNull},
                     {"TFIDE_TIPO_", SqlNull},
                     {"TFIDE_SALDO", SqlNull},
                     {"TFIDE_ACTIVA", SqlNull},
                     {"TFIDE_SALDO_CONSOL", SqlNull},
                     {"TFIDE_FECHA_CONSOL", SqlNull}});
  }
}

int TCliente::Insertar(TIBSQL& sql) {
  try {
    SetSQL(sql, {TextoInsert()});
    if (FECHAALTA.Val == 0) SetFechaAlta(Now());
    EnlazarFila(sql, true);
    const int filas = ExecSQL(sql);
    InsertarObservaciones(sql);
    Ficheros->Guardar(sql);
    MarcarGuardado();
    return filas;
  } catch (const Exception& e) {
    // The callers see one kind of failure; the database's message carries no
    // bound value, so the card number and password never reach it.
    sql.Close();
    throw Exception(e.Message());
  }
}

int TCliente::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {TextoUpdate()});
  EnlazarFila(sql, false);
  const int filas = ExecSQL(sql);
  // No stored customer of this code: nothing hangs off it to rewrite.
  if (filas == 0) return 0;
  EliminarObservaciones(sql);
  InsertarObservaciones(sql);
  EliminarDireccionesEnvio(sql);
  InsertarDireccionesEnvio(sql);
  EliminarContactos(sql);
  InsertarContactos(sql);
  if (cuentaBancaria_ && cuentaBancaria_->GetModificado()) cuentaBancaria_->ActualizarIban(sql);
  if (banco_ && banco_->GetModificado()) banco_->ActualizarBic(sql);
  Ficheros->Eliminar(sql);
  Ficheros->Guardar(sql);
  sql.Close();
  MarcarGuardado();
  return filas;
}

int TCliente::Eliminar(TIBSQL& sql) {
  const int filas = TObjetoGestion::Eliminar(sql);
  // A customer that was not deleted keeps all it has.
  if (filas == 0) return 0;
  EliminarObservaciones(sql);
  EliminarDireccionesEnvio(sql);
  EliminarContactos(sql);
  Ficheros->Eliminar(sql);
  // Rows of their own that the customer object only lists or reads.
  for (const char* tabla : {"AUTOMOVIL", "SUBCUENTA", "A3INNUVA_CLIENTE"})
    ExecSQL(sql, {std::string("DELETE FROM ") + tabla + " WHERE CLIENTE_=:CLIENTE_"}, {{"CLIENTE_", CLIENTE_}});
  return filas;
}

// ---------------------------------------------------------------- satellite rows

int TCliente::CargarObservaciones(TIBQuery& query) {
  LimpiarObservaciones();
  return CargarLista(query, ObservacionesSeguimiento,
                     {"SELECT *", "FROM OBSERVACIONES", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY FECHA DESC"},
                     {{"CLIENTE_", CLIENTE_}},
                     {.despues = [this](TObservacionSeguimiento& nota) { nota.SetCliente(this); }});
}

int TCliente::CargarDireccionesEnvio(TIBQuery& query) {
  LimpiarDireccionesEnvio();
  return CargarLista(query, DireccionesEnvio,
                     {"SELECT *", "FROM DIRECCIONENVIO", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMERO ASC"},
                     {{"CLIENTE_", CLIENTE_}});
}

int TCliente::CargarContactos(TIBQuery& query) {
  LimpiarContactos();
  return CargarLista(query, Contactos,
                     {"SELECT *", "FROM CONTACTOCLI", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMEROCONT_ ASC"},
                     {{"CLIENTE_", CLIENTE_}});
}

int TCliente::InsertarObservaciones(TIBSQL& sql) {
  return TObservacionSeguimiento::InsertarLista(sql, CLIENTE_, ObservacionesSeguimiento);
}

int TCliente::InsertarDireccionesEnvio(TIBSQL& sql) {
  return TDireccionEnvio::InsertarLista(sql, CLIENTE_, DireccionesEnvio);
}

int TCliente::InsertarContactos(TIBSQL& sql) { return TContactoCliente::InsertarLista(sql, CLIENTE_, Contactos); }

int TCliente::EliminarObservaciones(TIBSQL& sql) { return TObservacionSeguimiento::EliminarDeCliente(sql, CLIENTE_); }

int TCliente::EliminarDireccionesEnvio(TIBSQL& sql) { return TDireccionEnvio::EliminarDeCliente(sql, CLIENTE_); }

int TCliente::EliminarContactos(TIBSQL& sql) { return TContactoCliente::EliminarDeCliente(sql, CLIENTE_); }

void TCliente::LimpiarObservaciones() { ObservacionesSeguimiento.clear(); }
void TCliente::LimpiarDireccionesEnvio() { DireccionesEnvio.clear(); }
void TCliente::LimpiarContactos() { Contactos.clear(); }
void TCliente::LimpiarSubcuentas() { Subcuentas.clear(); }
void TCliente::LimpiarAutomoviles() { Automoviles.clear(); }

std::vector<TClienteEncontrado> BuscarClientesPorNombre(TIBQuery& query, const std::string& patron) {
  // The parts that are set, each after a blank but the first: a NULL part
  // adds nothing (a NULL in "||" would make the whole name NULL and hide the
  // customer). The pattern is cast to the longest text a parameter holds, so
  // that a pattern longer than any joined name finds nothing rather than
  // failing.
  OpenSQL(
      query,
      {"SELECT CLIENTE_, NOMBRE,APELLIDO1,APELLIDO2,TARIFAHOTEL_,DTO_ESTANCIA,DTO_SUPLEMENTOS,DTO_GASTOS,"
       "TLFFIJO,TLFMOVIL,EMAIL,EXENTOIVA FROM CLIENTE C",
       "WHERE COALESCE(" + UpperUnicodeSql("C.NOMBRE", 100) + ", '')||COALESCE(' '||" +
           UpperUnicodeSql("C.APELLIDO1", 60) + ", '')||COALESCE(' '||" + UpperUnicodeSql("C.APELLIDO2", 60) + ", '')",
       "LIKE CAST(:PATRON AS VARCHAR(8191))"},
      {{"PATRON", "%" + patron + "%"}});
  std::vector<TClienteEncontrado> clientes;
  for (; !query.Eof(); query.Next()) {
    auto texto = [&](const char* columna) { return query.FieldByName(columna).AsString(); };
    auto real = [&](const char* columna) { return query.FieldByName(columna).AsFloat(); };
    clientes.push_back({texto("CLIENTE_"), texto("NOMBRE"), texto("APELLIDO1"), texto("APELLIDO2"), texto("TLFFIJO"),
                        texto("TLFMOVIL"), texto("EMAIL"), texto("TARIFAHOTEL_"), texto("EXENTOIVA"),
                        real("DTO_ESTANCIA"), real("DTO_SUPLEMENTOS"), real("DTO_GASTOS")});
  }
  query.Close();
  return clientes;
}
