#include "customers/cliente.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "customers/automovil.h"
#include "customers/centrosadministrativos.h"
#include "customers/contacto.h"
#include "customers/direccionenvio.h"
#include "customers/grupocliente.h"
#include "customers/observacionseguimiento.h"
#include "customers/subcuenta.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/tarifaventa.h"
#include "erp/documents/posiblecliente.h"
#include "erp/receivables/banco.h"
#include "erp/receivables/cartera.h"
#include "erp/receivables/cuentabancaria.h"
#include "erp/receivables/formapago.h"
#include "foundation/departamento.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/vendedor.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

const char* const RegimenesIvaVentas[9] = {"OP_INT",  "EXE_SIND",   "INTRA_BIE", "INTRA_TRI", "CAN_CYM",
                                           "EXPORT", "NOSUJ_SDED", "ISP_TRANS", "OTR_EXE"};
const char* const RegimenesIvaCompras[8] = {"OP_INT", "COMP_AGR", "INTRA_BIE", "INV_SUJ_PAS",
                                            "",       "IMPORT",   "IVA_NODED", "INTRA_SER"};

namespace {

// The columns of the customer row in the order the insert names them.
// INTST_TIPO is always the letter 'E', written in the text.
constexpr std::array<std::string_view, 135> kColumnas = {
    "CLIENTE_", "CONRECARGO", "EXENTOIVA", "FECHAALTA", "NOMBRE", "APELLIDO1", "APELLIDO2", "NIF", "DIRECCION",
    "POBLACION", "PROVINCIA", "CPOSTAL", "PAIS", "DTO", "EMAIL", "WWW", "NOMCOMERCIAL", "TARIFA", "DIAPAGO1",
    "DIAPAGO2", "DIAPAGO3", "FORMAPAGO_", "RUTA_", "ORDENRUTA", "TLFFIJO", "TLFMOVIL", "FAX", "FECHAULTFACTURA",
    "GRUPO", "ACTIVO", "CEE", "TIPOOPER", "IMPRIESGO", "OBSERVACIONES", "CTACONTABLE", "ENTIDAD", "SUCURSAL",
    "CUENTA_", "SALDO", "DEBE", "HABER", "RECFINANCIERO", "VENDEDOR_CLI", "OBS_ESTADO", "TABLA_DTOS",
    "NCOPIASDOCS", "PORRETENCION", "CLIVALIDADO", "INCREMENTO", "EAN13", "CTACONANTICIPOS", "ANTICIPOS",
    "EFACTURABLE", "TIPOEFACTURA", "FECHA_NAC", "AVISO_CUMPLE", "AGRUPAR_SCTA", "ROMPER_ALB",
    "PATH_CARPETA_DOCUMENTACION", "CODIGO_HEINEKEN", "TIPOCLIENTE_HEINEKEN", "TIPOESTABLECIMIENTO_HEINEKEN",
    "CODIGO_ESTRELLAGALICIA", "TIPOCLIENTE_ESTRELLAGALICIA", "CATEGORIA_ESTRELLAGALICIA", "CODIGO_CLAS",
    "DTO_MAT", "DTO_MO", "DTO_MAQ", "DTO_ITEMS", "SINCRONIZADO", "TIMEUPDATE", "PROVINCIA_", "PAIS_",
    "MUNICIPIO_", "MUNICIPIO", "INTST_CONDICIONES_", "INTST_NATURALEZA_", "INTST_TRANSPORTE_", "INTST_PUERTO_",
    "INTST_REG_", "INTST_TIPO", "CONTROL_RIESGO", "CONTROL_RIESGO_EN", "TARIFA_REP", "ROMPER_POR_ORDEN",
    "AGRUPAR_POR_MATRICULA", "LONGITUD", "LATITUD", "OC_CODIGO", "OG_CODIGO", "UT_CODIGO", "ENTIDAD_COBRO",
    "SUCURSAL_COBRO", "CUENTA_COBRO", "ENVIO_DOCS_EMAIL", "TFIDE_NUMERO_", "TFIDE_TIPO_", "TFIDE_SALDO",
    "TFIDE_ACTIVA", "TFIDE_SALDO_CONSOL", "TFIDE_FECHA_CONSOL", "LOPD_FECFIRMA", "LOPD_FIRMADO", "SEXO",
    "ENVIO_FELICITACIONES", "ENVIO_PROMOCIONES", "ENVIO_RECORDCITAS", "ULT_FELICITACION", "IDSINQRO",
    "TIPODOCUMENTO", "NOMBREPILA", "FECHA_EXPED_DOC", "LUGAR_NACIMIENTO", "PAIS_NACIMIENTO", "NOMBRE_PADRE",
    "NOMBRE_MADRE", "Adulto", "IMG_DOC_A", "IMG_DOC_B", "IMG_DOC_CARA", "IMG_DOC_FIRMA", "DTO_ESTANCIA",
    "DTO_GASTOS", "DTO_SUPLEMENTOS", "TIPO_TJTA_CREDITO", "NUM_TJTA_CREDITO", "CAD_TJTA_CREDITO",
    "TARIFAHOTEL_", "PASSWEB", "ES_AGENCIA", "ROPO", "RETO_TIPOPER", "huesped_", "NSOPORTE"};

std::string Valor(std::string_view columna) {
  return columna == "INTST_TIPO" ? std::string("'E'") : ":" + std::string(columna);
}

const std::string& TextoInsert() {
  static const std::string texto = [] {
    std::string cols, vals;
    for (std::string_view c : kColumnas) {
      if (!cols.empty()) {
        cols += ", ";
        vals += ", ";
      }
      cols += c;
      vals += Valor(c);
    }
    return "INSERT INTO CLIENTE \n(" + cols + ")\nVALUES (" + vals + ")";
  }();
  return texto;
}

// The update's SET list: the insert's columns but the key and IDSINQRO, in
// the insert's order except that EAN13 follows ANTICIPOS and ROPO and
// RETO_TIPOPER close the list. The loyalty-card columns are left out: the
// card keeps them with statements of its own, so a stored card and its
// balance survive a change of the customer.
const std::string& TextoUpdate() {
  static const std::string texto = [] {
    auto omitida = [](std::string_view c) {
      return c == "CLIENTE_" || c == "IDSINQRO" || c.substr(0, 6) == "TFIDE_" || c == "EAN13" || c == "ROPO" ||
             c == "RETO_TIPOPER";
    };
    std::string set;
    auto anadir = [&](std::string_view c) {
      if (!set.empty()) set += ", ";
      set += std::string(c) + " = " + Valor(c);
    };
    for (std::string_view c : kColumnas) {
      if (omitida(c)) continue;
      anadir(c);
      if (c == "ANTICIPOS") anadir("EAN13");
    }
    anadir("ROPO");
    anadir("RETO_TIPOPER");
    return "UPDATE CLIENTE SET " + set + "\n WHERE CLIENTE_ = :CLIENTE_";
  }();
  return texto;
}

// Creates a related object on first use.
template <class T>
T& Crear(std::unique_ptr<T>& p) {
  if (!p) p = std::make_unique<T>();
  return *p;
}

// One-letter column: its first character, 0 for an empty text.
void ReadLetterIfPresent(TDataSet& ds, const char* column, char& dst) {
  if (TField* f = ds.FindField(column)) {
    const std::string s = f->AsString();
    dst = s.empty() ? '\0' : s[0];
  }
}

void ReadShortIfPresent(TDataSet& ds, const char* column, int16_t& dst) {
  int32_t v = 0;
  if (ReadIfPresent(ds, column, v)) dst = int16_t(v);
}

SqlParam TextOrNull(std::string_view name, const std::string& v) {
  return v.empty() ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

SqlParam IntOrNull(std::string_view name, int32_t v, bool nulo) {
  return nulo ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

SqlParam Int64OrNull(std::string_view name, int64_t v) {
  return v == 0 ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

}  // namespace

TCliente::TCliente() {
  NombreEntidad = "Cliente";
  Tag = "CLIEN";
  Tabla = "CLIENTE";
  CampoClave = "CLIENTE_";
  CodigoNumerico = 1;
  Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_CLIENTE", "CLIENTE_");
}

TCliente::~TCliente() = default;

TCarteraCobros& TCliente::GetCartera() const {
  if (!cartera_) {
    cartera_ = std::make_unique<TCarteraCobros>();
    cartera_->SetCliente(const_cast<TCliente*>(this));
  }
  return *cartera_;
}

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

TCuentaBancaria& TCliente::GetCuentaBancaria() const {
  if (!cuentaBancaria_) {
    Crear(banco_);
    cuentaBancaria_ = std::make_unique<TCuentaBancaria>();
    cuentaBancaria_->SetBanco(banco_.get());
  }
  return *cuentaBancaria_;
}

TBanco& TCliente::GetBanco() const {
  GetCuentaBancaria();
  return *banco_;
}

TCuentaBancaria& TCliente::GetCuentaCobro() const {
  if (!cuentaCobro_) {
    Crear(bancoCobro_);
    cuentaCobro_ = std::make_unique<TCuentaBancaria>();
    cuentaCobro_->SetBanco(bancoCobro_.get());
  }
  return *cuentaCobro_;
}

TBanco& TCliente::GetBancoCobro() const {
  GetCuentaCobro();
  return *bancoCobro_;
}

// ---------------------------------------------------------------- loading

int TCliente::CargarFila(TDataSet& ds) {
  try {
    ReadIfPresent(ds, "CLIENTE_", CLIENTE_);
    if (TField* f = ds.FindField("CLIENTE_CID")) CID = f->AsString();
    ReadIfPresent(ds, "NIF", NIF);
    ReadIfPresent(ds, "NOMBRE", NOMBRE);
    ReadIfPresent(ds, "APELLIDO1", APELLIDO1);
    ReadIfPresent(ds, "APELLIDO2", APELLIDO2);
    ReadIfPresent(ds, "DIRECCION", DIRECCION);
    ReadIfPresent(ds, "POBLACION", POBLACION);
    ReadIfPresent(ds, "CPOSTAL", CPOSTAL);
    int32_t entero = 0;
    std::string texto;
    if (ReadIfPresent(ds, "MUNICIPIO_", entero)) Municipio.SetCodigo(entero);
    if (ReadIfPresent(ds, "MUNICIPIO", texto)) Municipio.SetNombre(texto);
    ReadIfPresent(ds, "provincia", NombreProvincia);
    ReadIfPresent(ds, "pais", NombrePais);
    if (ReadIfPresent(ds, "PROVINCIA_", entero)) Provincia.SetCodigo(entero);
    if (ReadIfPresent(ds, "AUTONOMIA_", entero)) Provincia.SetAutonomia(entero);
    if (ReadIfPresent(ds, "AUTONOMIA", texto)) Provincia.SetNombreAutonomia(texto);
    if (ReadIfPresent(ds, "PAIS_", entero)) {
      Provincia.GetPais().SetCodigo(entero);
      Pais.SetCodigo(entero);
    }
    ReadIfPresent(ds, "email", EMAIL);
    ReadYesNoIfPresent(ds, "conrecargo", CONRECARGO);
    ReadYesNoIfPresent(ds, "exentoiva", EXENTOIVA);
    ReadIfPresent(ds, "FECHAALTA", FECHAALTA);
    ReadIfPresent(ds, "DTO", DTO);
    ReadIfPresent(ds, "SALDO", SALDO);
    ReadIfPresent(ds, "DEBE", DEBE);
    ReadIfPresent(ds, "HABER", HABER);
    ReadIfPresent(ds, "EMAIL", EMAIL);
    ReadIfPresent(ds, "WWW", WWW);
    ReadIfPresent(ds, "NOMCOMERCIAL", NOMCOMERCIAL);
    ReadIfPresent(ds, "TARIFA", TARIFA);
    ReadIfPresent(ds, "TLFFIJO", TLFFIJO);
    ReadIfPresent(ds, "TLFMOVIL", TLFMOVIL);
    ReadIfPresent(ds, "FAX", FAX);
    ReadIfPresent(ds, "FECHAULTFACTURA", FECHAULTFACTURA);
    GetGrupoCliente().CargarDeDataSet(ds);
    ReadLetterIfPresent(ds, "ACTIVO", ACTIVO);
    ReadIfPresent(ds, "OBS_ESTADO", OBS_ESTADO);
    ReadLetterIfPresent(ds, "CEE", CEE);
    if (ReadIfPresent(ds, "TIPOOPER", texto)) TIPOOPER = Trim(texto);
    ReadIfPresent(ds, "IMPRIESGO", IMPRIESGO);
    if (TField* f = ds.FindField("CONTROL_RIESGO")) {
      // No risk control stored: no control, checked at the invoice.
      if (f->IsNull()) {
        CONTROL_RIESGO = 'N';
        CONTROL_RIESGO_EN = 'F';
      } else {
        ReadLetterIfPresent(ds, "CONTROL_RIESGO", CONTROL_RIESGO);
        ReadLetterIfPresent(ds, "CONTROL_RIESGO_EN", CONTROL_RIESGO_EN);
      }
    }
    ReadIfPresent(ds, "OBSERVACIONES", OBSERVACIONES);
    ReadIfPresent(ds, "CTACONTABLE", CTACONTABLE);
    ReadIfPresent(ds, "RECFINANCIERO", RECFINANCIERO);
    if (ReadIfPresent(ds, "NCOPIASDOCS", entero)) NCOPIASDOCS = uint16_t(entero);
    ReadShortIfPresent(ds, "DIAPAGO1", DIAPAGO1);
    ReadShortIfPresent(ds, "DIAPAGO2", DIAPAGO2);
    ReadShortIfPresent(ds, "DIAPAGO3", DIAPAGO3);
    ReadYesNoIfPresent(ds, "CLIVALIDADO", CLIVALIDADO);
    ReadIfPresent(ds, "ORDENRUTA", ORDENRUTA);
    if (ReadIfPresent(ds, "VENDEDOR_CLI", texto)) GetVendedor().SetVendedor(texto);
    if (ReadIfPresent(ds, "TABLA_DTOS", entero)) GetTarifaVenta().SetCodigo(entero);
    ReadIfPresent(ds, "PORRETENCION", PORRETENCION);
    ReadIfPresent(ds, "INCREMENTO", INCREMENTO);
    ReadIfPresent(ds, "EAN13", EAN13);
    // The member objects read their columns by name from the whole row: in
    // the customer query the customer's own columns come first and win.
    GetCuentaBancaria().CargarDeDataSet(ds);
    GetBanco().CargarDeDataSet(ds);
    GetFormaPago().CargarDeDataSet(ds);
    GetRuta().CargarDeDataSet(ds);
    ReadIfPresent(ds, "CTACONANTICIPOS", CTACONANTICIPOS);
    ReadIfPresent(ds, "ANTICIPOS", ANTICIPOS);
    ReadYesNoIfPresent(ds, "EFACTURABLE", EFACTURABLE);
    ReadIfPresent(ds, "TIPOEFACTURA", TIPOEFACTURA);
    ReadYesNoIfPresent(ds, "AGRUPAR_SCTA", AGRUPAR_SCTA);
    ReadYesNoIfPresent(ds, "ROMPER_ALB", ROMPER_ALB);
    ReadIfPresent(ds, "TIPOCLIENTE_HEINEKEN", TIPOCLIENTE_HEINEKEN);
    ReadIfPresent(ds, "TIPOESTABLECIMIENTO_HEINEKEN", TIPOESTABLECIMIENTO_HEINEKEN);
    ReadIfPresent(ds, "CODIGO_HEINEKEN", CODIGO_HEINEKEN);
    ReadIfPresent(ds, "CODIGO_ESTRELLAGALICIA", CODIGO_ESTRELLAGALICIA);
    ReadIfPresent(ds, "TIPOCLIENTE_ESTRELLAGALICIA", TIPOCLIENTE_ESTRELLAGALICIA);
    ReadIfPresent(ds, "CATEGORIA_ESTRELLAGALICIA", CATEGORIA_ESTRELLAGALICIA);
    ReadIfPresent(ds, "CODIGO_CLAS", CODIGO_CLAS);
    ReadYesNoIfPresent(ds, "SINCRONIZADO", SINCRONIZADO);
    ReadIfPresent(ds, "TIMEUPDATE", TIMEUPDATE);
    ReadIfPresent(ds, "FECHA_NAC", FECHA_NAC);
    ReadYesNoIfPresent(ds, "AVISO_CUMPLE", AVISO_CUMPLE);
    ReadIfPresent(ds, "PATH_CARPETA_DOCUMENTACION", PATH_CARPETA_DOCUMENTACION);
    ReadIfPresent(ds, "ULT_FELICITACION", ULT_FELICITACION);
    ReadIfPresent(ds, "DTO_MAT", DTO_MAT);
    ReadIfPresent(ds, "DTO_MO", DTO_MO);
    ReadIfPresent(ds, "DTO_MAQ", DTO_MAQ);
    ReadIfPresent(ds, "DTO_ITEMS", DTO_ITEMS);
    ReadIfPresent(ds, "TARIFA_REP", TARIFA_REP);
    ReadYesNoIfPresent(ds, "ROMPER_POR_ORDEN", ROMPER_POR_ORDEN);
    ReadYesNoIfPresent(ds, "AGRUPAR_POR_MATRICULA", AGRUPAR_POR_MATRICULA);
    ReadIfPresent(ds, "INTST_CONDICIONES_", INTST_CONDICIONES_);
    ReadIfPresent(ds, "INTST_NATURALEZA_", INTST_NATURALEZA_);
    ReadIfPresent(ds, "INTST_TRANSPORTE_", INTST_TRANSPORTE_);
    ReadIfPresent(ds, "INTST_PUERTO_", INTST_PUERTO_);
    ReadIfPresent(ds, "INTST_REG_", INTST_REG_);
    INTST_TIPO = 'E';
    ReadIfPresent(ds, "LONGITUD", LONGITUD);
    ReadIfPresent(ds, "LATITUD", LATITUD);
    TCentrosAdministrativos& centros = GetCentrosAdministrativos();
    if (ReadIfPresent(ds, "oc_codigo", texto)) centros.GetOficinaContable().SetCodigo(texto);
    if (ReadIfPresent(ds, "og_codigo", texto)) centros.GetOrganoGestor().SetCodigo(texto);
    if (ReadIfPresent(ds, "ut_codigo", texto)) centros.GetUnidadTramitadora().SetCodigo(texto);
    centros.CargarDeDataSet(ds);
    if (ReadIfPresent(ds, "ENTIDAD_COBRO", entero)) GetBancoCobro().SetEntidad(entero);
    if (ReadIfPresent(ds, "SUCURSAL_COBRO", entero)) GetBancoCobro().SetSucursal(entero);
    if (TField* f = ds.FindField("CUENTA_COBRO")) GetCuentaCobro().SetCuenta(int64_t(f->AsFloat()));
    ReadYesNoIfPresent(ds, "ENVIO_DOCS_EMAIL", ENVIO_DOCS_EMAIL);
    if (ReadIfPresent(ds, "LOPD_FIRMADO", entero)) LOPD_FIRMADO = entero > 0;
    ReadIfPresent(ds, "LOPD_FECFIRMA", LOPD_FECFIRMA);
    // The card's reader reports a bad row by its result, not by raising.
    if (!GetTarjetaFidelizacion().LoadRow(ds)) return 0;
    tarjeta_->SetCliente(this);
    ReadIfPresent(ds, "SEXO", SEXO);
    ReadYesNoIfPresent(ds, "ENVIO_FELICITACIONES", ENVIO_FELICITACIONES);
    ReadYesNoIfPresent(ds, "ENVIO_PROMOCIONES", ENVIO_PROMOCIONES);
    ReadYesNoIfPresent(ds, "ENVIO_RECORDCITAS", ENVIO_RECORDCITAS);
    ReadIfPresent(ds, "ROPO", ROPO);
    ReadIfPresent(ds, "RETO_TIPOPER", RETO_TIPOPER);
    ReadIfPresent(ds, "TIPODOCUMENTO", TIPODOCUMENTO);
    if (TField* f = ds.FindField("TARIFAHOTEL_"); f && !f->IsNull()) TARIFAHOTEL_ = f->AsString();
    ReadIfPresent(ds, "NOMBREPILA", NOMBREPILA);
    ReadIfPresent(ds, "FECHA_EXPED_DOC", FECHA_EXPED_DOC);
    ReadIfPresent(ds, "LUGAR_NACIMIENTO", LUGAR_NACIMIENTO);
    if (ReadIfPresent(ds, "PAIS_NACIMIENTO", entero)) PaisNacimiento.SetCodigo(entero);
    ReadIfPresent(ds, "NOMBRE_PADRE", NOMBRE_PADRE);
    ReadIfPresent(ds, "NOMBRE_MADRE", NOMBRE_MADRE);
    ReadYesNoIfPresent(ds, "Adulto", Adulto);
    ReadIfPresent(ds, "IMG_DOC_A", IMG_DOC_A);
    ReadIfPresent(ds, "IMG_DOC_B", IMG_DOC_B);
    ReadIfPresent(ds, "IMG_DOC_CARA", IMG_DOC_CARA);
    ReadIfPresent(ds, "IMG_DOC_FIRMA", IMG_DOC_FIRMA);
    ReadIfPresent(ds, "DTO_ESTANCIA", DTO_ESTANCIA);
    ReadIfPresent(ds, "DTO_GASTOS", DTO_GASTOS);
    ReadIfPresent(ds, "DTO_SUPLEMENTOS", DTO_SUPLEMENTOS);
    ReadIfPresent(ds, "TIPO_TJTA_CREDITO", TIPO_TJTA_CREDITO);
    ReadIfPresent(ds, "NUM_TJTA_CREDITO", NUM_TJTA_CREDITO);
    ReadIfPresent(ds, "CAD_TJTA_CREDITO", CAD_TJTA_CREDITO);
    ReadIfPresent(ds, "PASSWEB", PASSWEB);
    ReadYesNoIfPresent(ds, "ES_AGENCIA", ES_AGENCIA);
    // The guest entry is required: a row without it is not a customer row.
    TField& huesped = ds.FieldByName("huesped_");
    HUESPED_ = huesped.IsNull() ? 0 : huesped.AsInteger();
    ReadIfPresent(ds, "NSOPORTE", NSOPORTE);
    Nuevo = 0;
    Modificado = 0;
    return 1;
  } catch (const Exception&) {
    // Documented result: 0 for a row that does not load.
    return 0;
  }
}

int TCliente::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID",
           "FROM CLIENTE C ",
           "LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ ",
           "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ ",
           "LEFT OUTER JOIN CUENTABANCARIA CB ON C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND "
           "C.SUCURSAL=CB.SUCURSAL ",
           "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL ",
           "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO",
           "LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_",
           "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_",
           "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_",
           "LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON A3I.CLIENTE_=C.CLIENTE_",
           "WHERE C.cliente_ = :cliente_"},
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
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

void TCliente::Limpiar() {
  SINCRONIZADO = 0;
  TIMEUPDATE = Now();
  CLIENTE_ = 0;
  NIF.clear();
  NOMBRE.clear();
  APELLIDO1.clear();
  APELLIDO2.clear();
  DIRECCION.clear();
  POBLACION.clear();
  CPOSTAL.clear();
  NombreProvincia.clear();
  NombrePais.clear();
  Provincia.Limpiar();
  Pais.Limpiar();
  Municipio.Limpiar();
  EMAIL.clear();
  CONRECARGO = 0;
  EXENTOIVA = 0;
  FECHAALTA = Now();
  DTO = SALDO = DEBE = HABER = 0;
  WWW.clear();
  NOMCOMERCIAL.clear();
  TARIFA = "1";
  TLFFIJO.clear();
  TLFMOVIL.clear();
  FAX.clear();
  FECHAULTFACTURA = 0;
  ACTIVO = 'S';
  OBS_ESTADO.clear();
  CEE = 'N';
  TIPOOPER = "01";
  IMPRIESGO = 0;
  CONTROL_RIESGO = 'N';
  CONTROL_RIESGO_EN = 'F';
  OBSERVACIONES.clear();
  CTACONTABLE.clear();
  RECFINANCIERO = 0;
  DIAPAGO1 = DIAPAGO2 = DIAPAGO3 = 0;
  NCOPIASDOCS = 1;
  PORRETENCION = 0;
  CLIVALIDADO = 0;
  INCREMENTO = 0;
  CTACONANTICIPOS.clear();
  ANTICIPOS = 0;
  EAN13.clear();
  EFACTURABLE = 0;
  TIPOEFACTURA = 0;
  FECHA_NAC = 0;
  AVISO_CUMPLE = AGRUPAR_SCTA = ROMPER_ALB = 0;
  TIPOCLIENTE_HEINEKEN.clear();
  TIPOESTABLECIMIENTO_HEINEKEN.clear();
  CODIGO_HEINEKEN.clear();
  CODIGO_ESTRELLAGALICIA.clear();
  TIPOCLIENTE_ESTRELLAGALICIA.clear();
  CATEGORIA_ESTRELLAGALICIA.clear();
  CODIGO_CLAS.clear();
  if (grupoCliente_) grupoCliente_->Limpiar();
  LimpiarObservaciones();
  LimpiarDireccionesEnvio();
  LimpiarContactos();
  LimpiarSubcuentas();
  if (formaPago_) {
    formaPago_->Limpiar();
    formaPago_->SetFormaPago(0);
  }
  if (vendedor_) vendedor_->Limpiar();
  if (ruta_) ruta_->Limpiar();
  ORDENRUTA.clear();
  if (cuentaBancaria_) {
    cuentaBancaria_->Limpiar();
    banco_->Limpiar();
  }
  // Clearing must finish even if the portfolio cannot be emptied: the error
  // is shown and the customer is cleared anyway.
  if (cartera_) {
    try {
      cartera_->Limpiar();
    } catch (const Exception& e) {
      ShowMessage(e.Message());
    }
  }
  if (tarifaVenta_) tarifaVenta_->Limpiar();
  PATH_CARPETA_DOCUMENTACION.clear();
  DTO_MAT = DTO_MO = DTO_MAQ = DTO_ITEMS = 0;
  TARIFA_REP = 1;
  ROMPER_POR_ORDEN = AGRUPAR_POR_MATRICULA = 0;
  LimpiarAutomoviles();
  INTST_CONDICIONES_.clear();
  INTST_NATURALEZA_ = INTST_TRANSPORTE_ = INTST_PUERTO_ = INTST_REG_ = 0;
  LONGITUD = LATITUD = 0;
  if (centros_) centros_->Limpiar();
  if (cuentaCobro_) {
    cuentaCobro_->Limpiar();
    bancoCobro_->Limpiar();
  }
  ENVIO_DOCS_EMAIL = 0;
  if (tarjeta_) tarjeta_->Limpiar();
  LOPD_FIRMADO = 0;
  LOPD_FECFIRMA = 0;
  SEXO.clear();
  ENVIO_FELICITACIONES = 1;
  ENVIO_PROMOCIONES = 0;
  ENVIO_RECORDCITAS = 1;
  ULT_FELICITACION = 0;
  ROPO.clear();
  RETO_TIPOPER.clear();
  TARIFAHOTEL_.clear();
  NOMBREPILA.clear();
  FECHA_EXPED_DOC = 0;
  LUGAR_NACIMIENTO.clear();
  PaisNacimiento.Limpiar();
  NOMBRE_PADRE.clear();
  NOMBRE_MADRE.clear();
  Adulto = 1;
  DTO_ESTANCIA = DTO_GASTOS = DTO_SUPLEMENTOS = 0;
  TIPO_TJTA_CREDITO.clear();
  NUM_TJTA_CREDITO.clear();
  CAD_TJTA_CREDITO.clear();
  PASSWEB.clear();
  HUESPED_ = 0;
  NSOPORTE.clear();
  TIPODOCUMENTO.clear();
  ES_AGENCIA = 0;
  Nuevo = 1;
  Modificado = 0;
}

Variant TCliente::GetClave() const { return Variant(CLIENTE_); }

void TCliente::SetClave(const Variant& clave) { CLIENTE_ = clave.AsInteger(); }

std::string TCliente::GetDescripcion() const { return NOMBRE; }

std::string TCliente::GetDescripcionCorta() const { return std::string(); }

// ---------------------------------------------------------------- copying

TCliente& TCliente::Copiar(const TCliente& o) {
  if (&o == this) return *this;
  CLIENTE_ = o.CLIENTE_;
  FECHAALTA = o.FECHAALTA;
  NIF = o.NIF;
  NOMBRE = o.NOMBRE;
  APELLIDO2 = o.APELLIDO2;
  APELLIDO1 = o.APELLIDO1;
  DIRECCION = o.DIRECCION;
  POBLACION = o.POBLACION;
  NombreProvincia = o.NombreProvincia;
  NombrePais = o.NombrePais;
  EMAIL = o.EMAIL;
  WWW = o.WWW;
  NOMCOMERCIAL = o.NOMCOMERCIAL;
  CPOSTAL = o.CPOSTAL;
  DTO = o.DTO;
  SALDO = o.SALDO;
  TARIFA = o.TARIFA;
  TLFFIJO = o.TLFFIJO;
  TLFMOVIL = o.TLFMOVIL;
  FAX = o.FAX;
  OBSERVACIONES = o.OBSERVACIONES;
  ACTIVO = o.ACTIVO;
  CEE = o.CEE;
  TIPOOPER = o.TIPOOPER;
  IMPRIESGO = o.IMPRIESGO;
  CTACONTABLE = o.CTACONTABLE;
  CONRECARGO = o.CONRECARGO;
  EXENTOIVA = o.EXENTOIVA;
  DEBE = o.DEBE;
  HABER = o.HABER;
  DIAPAGO1 = o.DIAPAGO1;
  DIAPAGO2 = o.DIAPAGO2;
  DIAPAGO3 = o.DIAPAGO3;
  RECFINANCIERO = o.RECFINANCIERO;
  OBS_ESTADO = o.OBS_ESTADO;
  NCOPIASDOCS = o.NCOPIASDOCS;
  FECHAULTFACTURA = o.FECHAULTFACTURA;
  PORRETENCION = o.PORRETENCION;
  CLIVALIDADO = o.CLIVALIDADO;
  INCREMENTO = o.INCREMENTO;
  EAN13 = o.EAN13;
  CTACONANTICIPOS = o.CTACONANTICIPOS;
  ANTICIPOS = o.ANTICIPOS;
  EFACTURABLE = o.EFACTURABLE;
  TIPOEFACTURA = o.TIPOEFACTURA;
  FECHA_NAC = o.FECHA_NAC;
  AVISO_CUMPLE = o.AVISO_CUMPLE;
  AGRUPAR_SCTA = o.AGRUPAR_SCTA;
  ROMPER_ALB = o.ROMPER_ALB;
  PATH_CARPETA_DOCUMENTACION = o.PATH_CARPETA_DOCUMENTACION;
  TIPOCLIENTE_HEINEKEN = o.TIPOCLIENTE_HEINEKEN;
  TIPOESTABLECIMIENTO_HEINEKEN = o.TIPOESTABLECIMIENTO_HEINEKEN;
  CODIGO_HEINEKEN = o.CODIGO_HEINEKEN;
  DTO_MAT = o.DTO_MAT;
  DTO_MO = o.DTO_MO;
  DTO_MAQ = o.DTO_MAQ;
  DTO_ITEMS = o.DTO_ITEMS;
  CODIGO_ESTRELLAGALICIA = o.CODIGO_ESTRELLAGALICIA;
  TIPOCLIENTE_ESTRELLAGALICIA = o.TIPOCLIENTE_ESTRELLAGALICIA;
  CATEGORIA_ESTRELLAGALICIA = o.CATEGORIA_ESTRELLAGALICIA;
  CODIGO_CLAS = o.CODIGO_CLAS;
  TIMEUPDATE = o.TIMEUPDATE;
  SINCRONIZADO = o.SINCRONIZADO;
  Provincia.Copiar(o.Provincia);
  Pais.Copiar(o.Pais);
  INTST_CONDICIONES_ = o.INTST_CONDICIONES_;
  INTST_NATURALEZA_ = o.INTST_NATURALEZA_;
  INTST_TRANSPORTE_ = o.INTST_TRANSPORTE_;
  INTST_PUERTO_ = o.INTST_PUERTO_;
  INTST_REG_ = o.INTST_REG_;
  INTST_TIPO = o.INTST_TIPO;
  CONTROL_RIESGO = o.CONTROL_RIESGO;
  CONTROL_RIESGO_EN = o.CONTROL_RIESGO_EN;
  TARIFA_REP = o.TARIFA_REP;
  ROMPER_POR_ORDEN = o.ROMPER_POR_ORDEN;
  ORDENRUTA = o.ORDENRUTA;
  AGRUPAR_POR_MATRICULA = o.AGRUPAR_POR_MATRICULA;
  LONGITUD = o.LONGITUD;
  LATITUD = o.LATITUD;
  ENVIO_DOCS_EMAIL = o.ENVIO_DOCS_EMAIL;
  LOPD_FIRMADO = o.LOPD_FIRMADO;
  LOPD_FECFIRMA = o.LOPD_FECFIRMA;
  SEXO = o.SEXO;
  ENVIO_FELICITACIONES = o.ENVIO_FELICITACIONES;
  ENVIO_PROMOCIONES = o.ENVIO_PROMOCIONES;
  ENVIO_RECORDCITAS = o.ENVIO_RECORDCITAS;
  TIPODOCUMENTO = o.TIPODOCUMENTO;
  ROPO = o.ROPO;
  RETO_TIPOPER = o.RETO_TIPOPER;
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
  return FirstFreeNumber(query,
                         {"SELECT cliente_ FROM cliente where cliente_>=:inicial and cliente_<=:final "
                          "ORDER BY cliente_ ASC;"},
                         {{"inicial", inicial}, {"final", final}}, final, inicial);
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

void TCliente::BindFila(TIBSQL& sql, bool insert) {
  const TBanco& banco = GetBanco();
  const TBanco& bancoCobro = GetBancoCobro();
  const std::string& vendedor = GetVendedor().GetVendedor();
  const int32_t formaPago = GetFormaPago().GetFormaPago();
  const int32_t tablaDtos = GetTarifaVenta().GetCodigo();
  const std::string& grupo = GetGrupoCliente().GetCodigo();
  const TCentrosAdministrativos& centros = GetCentrosAdministrativos();
  const bool sinBanco = banco.GetEntidad() == 0 && banco.GetSucursal() == 0;
  const bool sinMunicipio = Municipio.GetCodigo() < 1;
  const bool lopdSinFecha = std::trunc(LOPD_FECFIRMA.Val) < 1;
  BindParams(sql, {
      {"CLIENTE_", CLIENTE_},
      {"CONRECARGO", YesNo(CONRECARGO)},
      {"EXENTOIVA", YesNo(EXENTOIVA)},
      {"FECHAALTA", SqlDate{FECHAALTA}},
      {"NOMBRE", NOMBRE},
      {"APELLIDO1", APELLIDO1},
      {"APELLIDO2", APELLIDO2},
      {"NIF", NIF},
      {"DIRECCION", DIRECCION},
      {"POBLACION", POBLACION},
      {"PROVINCIA", Provincia.GetNombre()},
      {"CPOSTAL", CPOSTAL},
      {"PAIS", Pais.GetNombre()},
      {"DTO", DTO},
      {"EMAIL", EMAIL},
      {"WWW", WWW},
      {"NOMCOMERCIAL", NOMCOMERCIAL},
      {"TARIFA", TARIFA},
      {"DIAPAGO1", int32_t(DIAPAGO1)},
      {"DIAPAGO2", int32_t(DIAPAGO2)},
      {"DIAPAGO3", int32_t(DIAPAGO3)},
      // No payment method is stored for a code of 0 or below.
      IntOrNull("FORMAPAGO_", formaPago, formaPago <= 0),
      TextOrNull("RUTA_", GetRuta().GetCodigo()),
      {"ORDENRUTA", ORDENRUTA},
      {"TLFFIJO", TLFFIJO},
      {"TLFMOVIL", TLFMOVIL},
      {"FAX", FAX},
      {"FECHAULTFACTURA", SqlDate{FECHAULTFACTURA}},
      TextOrNull("GRUPO", grupo),
      SqlLetter("ACTIVO", ACTIVO),
      SqlLetter("CEE", CEE),
      {"TIPOOPER", TIPOOPER},
      {"IMPRIESGO", IMPRIESGO},
      {"OBSERVACIONES", OBSERVACIONES},
      {"CTACONTABLE", CTACONTABLE},
      IntOrNull("ENTIDAD", banco.GetEntidad(), sinBanco),
      IntOrNull("SUCURSAL", banco.GetSucursal(), sinBanco),
      Int64OrNull("CUENTA_", GetCuentaBancaria().GetCuenta()),
      {"SALDO", SALDO},
      {"DEBE", DEBE},
      {"HABER", HABER},
      {"RECFINANCIERO", RECFINANCIERO},
      (vendedor.empty() || vendedor == "0") ? SqlParam("VENDEDOR_CLI", SqlNull) : SqlParam("VENDEDOR_CLI", vendedor),
      {"OBS_ESTADO", OBS_ESTADO},
      IntOrNull("TABLA_DTOS", tablaDtos, tablaDtos == 0),
      {"NCOPIASDOCS", int32_t(NCOPIASDOCS)},
      {"PORRETENCION", PORRETENCION},
      {"CLIVALIDADO", YesNo(CLIVALIDADO)},
      {"INCREMENTO", INCREMENTO},
      {"EAN13", EAN13},
      {"CTACONANTICIPOS", CTACONANTICIPOS},
      {"ANTICIPOS", ANTICIPOS},
      {"EFACTURABLE", YesNo(EFACTURABLE)},
      {"TIPOEFACTURA", TIPOEFACTURA},
      {"FECHA_NAC", SqlDate{FECHA_NAC}},
      {"AVISO_CUMPLE", YesNo(AVISO_CUMPLE)},
      {"AGRUPAR_SCTA", YesNo(AGRUPAR_SCTA)},
      {"ROMPER_ALB", YesNo(ROMPER_ALB)},
      {"PATH_CARPETA_DOCUMENTACION", PATH_CARPETA_DOCUMENTACION},
      {"CODIGO_HEINEKEN", CODIGO_HEINEKEN},
      {"TIPOCLIENTE_HEINEKEN", TIPOCLIENTE_HEINEKEN},
      {"TIPOESTABLECIMIENTO_HEINEKEN", TIPOESTABLECIMIENTO_HEINEKEN},
      {"CODIGO_ESTRELLAGALICIA", CODIGO_ESTRELLAGALICIA},
      {"TIPOCLIENTE_ESTRELLAGALICIA", TIPOCLIENTE_ESTRELLAGALICIA},
      {"CATEGORIA_ESTRELLAGALICIA", CATEGORIA_ESTRELLAGALICIA},
      {"CODIGO_CLAS", CODIGO_CLAS},
      {"DTO_MAT", DTO_MAT},
      {"DTO_MO", DTO_MO},
      {"DTO_MAQ", DTO_MAQ},
      {"DTO_ITEMS", DTO_ITEMS},
      {"SINCRONIZADO", YesNo(SINCRONIZADO)},
      {"TIMEUPDATE", SqlTimeStamp{TIMEUPDATE}},
      IntOrNull("PROVINCIA_", Provincia.GetCodigo(), Provincia.GetCodigo() == 0),
      IntOrNull("PAIS_", Pais.GetCodigo(), Pais.GetCodigo() == 0),
      IntOrNull("MUNICIPIO_", Municipio.GetCodigo(), sinMunicipio),
      sinMunicipio ? SqlParam("MUNICIPIO", SqlNull) : SqlParam("MUNICIPIO", Municipio.GetNombre()),
      TextOrNull("INTST_CONDICIONES_", INTST_CONDICIONES_),
      IntOrNull("INTST_NATURALEZA_", INTST_NATURALEZA_, INTST_NATURALEZA_ == 0),
      IntOrNull("INTST_TRANSPORTE_", INTST_TRANSPORTE_, INTST_TRANSPORTE_ == 0),
      IntOrNull("INTST_PUERTO_", INTST_PUERTO_, INTST_PUERTO_ == 0),
      IntOrNull("INTST_REG_", INTST_REG_, INTST_REG_ == 0),
      SqlLetter("CONTROL_RIESGO", CONTROL_RIESGO),
      SqlLetter("CONTROL_RIESGO_EN", CONTROL_RIESGO_EN),
      {"TARIFA_REP", std::to_string(TARIFA_REP)},
      {"ROMPER_POR_ORDEN", YesNo(ROMPER_POR_ORDEN)},
      {"AGRUPAR_POR_MATRICULA", YesNo(AGRUPAR_POR_MATRICULA)},
      {"LONGITUD", LONGITUD},
      {"LATITUD", LATITUD},
      TextOrNull("OC_CODIGO", centros.GetOficinaContable().GetCodigo()),
      TextOrNull("OG_CODIGO", centros.GetOrganoGestor().GetCodigo()),
      TextOrNull("UT_CODIGO", centros.GetUnidadTramitadora().GetCodigo()),
      IntOrNull("ENTIDAD_COBRO", bancoCobro.GetEntidad(), bancoCobro.GetEntidad() == 0),
      IntOrNull("SUCURSAL_COBRO", bancoCobro.GetSucursal(), bancoCobro.GetSucursal() == 0),
      Int64OrNull("CUENTA_COBRO", GetCuentaCobro().GetCuenta()),
      {"ENVIO_DOCS_EMAIL", YesNo(ENVIO_DOCS_EMAIL)},
      lopdSinFecha ? SqlParam("LOPD_FECFIRMA", SqlNull) : SqlParam("LOPD_FECFIRMA", SqlTimeStamp{LOPD_FECFIRMA}),
      IntOrNull("LOPD_FIRMADO", 1, !LOPD_FIRMADO),
      TextOrNull("SEXO", SEXO),
      {"ENVIO_FELICITACIONES", YesNo(ENVIO_FELICITACIONES)},
      {"ENVIO_PROMOCIONES", YesNo(ENVIO_PROMOCIONES)},
      {"ENVIO_RECORDCITAS", YesNo(ENVIO_RECORDCITAS)},
      {"ULT_FELICITACION", SqlDate{ULT_FELICITACION}},
      {"TIPODOCUMENTO", TIPODOCUMENTO},
      {"NOMBREPILA", NOMBREPILA},
      {"FECHA_EXPED_DOC", SqlDate{FECHA_EXPED_DOC}},
      {"LUGAR_NACIMIENTO", LUGAR_NACIMIENTO},
      IntOrNull("PAIS_NACIMIENTO", PaisNacimiento.GetCodigo(), PaisNacimiento.GetCodigo() == 0),
      {"NOMBRE_PADRE", NOMBRE_PADRE},
      {"NOMBRE_MADRE", NOMBRE_MADRE},
      {"Adulto", YesNo(Adulto)},
      {"IMG_DOC_A", IMG_DOC_A},
      {"IMG_DOC_B", IMG_DOC_B},
      {"IMG_DOC_CARA", IMG_DOC_CARA},
      {"IMG_DOC_FIRMA", IMG_DOC_FIRMA},
      {"DTO_ESTANCIA", DTO_ESTANCIA},
      {"DTO_GASTOS", DTO_GASTOS},
      {"DTO_SUPLEMENTOS", DTO_SUPLEMENTOS},
      {"TIPO_TJTA_CREDITO", TIPO_TJTA_CREDITO},
      {"NUM_TJTA_CREDITO", NUM_TJTA_CREDITO},
      {"CAD_TJTA_CREDITO", CAD_TJTA_CREDITO},
      // The code is written with its blanks; only a blank code is no rate.
      Trim(TARIFAHOTEL_).empty() ? SqlParam("TARIFAHOTEL_", SqlNull) : SqlParam("TARIFAHOTEL_", TARIFAHOTEL_),
      {"PASSWEB", PASSWEB},
      {"ES_AGENCIA", YesNo(ES_AGENCIA)},
      {"ROPO", ROPO},
      {"RETO_TIPOPER", RETO_TIPOPER},
      IntOrNull("huesped_", HUESPED_, HUESPED_ == 0),
      {"NSOPORTE", NSOPORTE},
  });
  if (insert) {
    BindParams(sql, {{"IDSINQRO", IDSINQRO},
                     {"TFIDE_NUMERO_", SqlNull},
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
    BindFila(sql, true);
    const int filas = ExecSQL(sql);
    InsertarObservaciones(sql);
    Ficheros->Guardar(sql);
    Nuevo = 0;
    Modificado = 0;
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
  BindFila(sql, false);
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
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TCliente::Eliminar(TIBSQL& sql) {
  EliminarObservaciones(sql);
  return TObjetoGestion::Eliminar(sql);
}

// ---------------------------------------------------------------- satellite rows

int TCliente::CargarObservaciones(TIBQuery& query) {
  LimpiarObservaciones();
  OpenSQL(query, {"SELECT *", "FROM OBSERVACIONES", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY FECHA DESC"},
          {{"CLIENTE_", CLIENTE_}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next()) {
    auto& nota = ObservacionesSeguimiento.emplace_back(std::make_unique<TObservacionSeguimiento>());
    nota->CargarDeDataSet(query);
    nota->SetCliente(this);
  }
  query.Close();
  return filas;
}

int TCliente::CargarDireccionesEnvio(TIBQuery& query) {
  LimpiarDireccionesEnvio();
  OpenSQL(query, {"SELECT *", "FROM DIRECCIONENVIO", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMERO ASC"},
          {{"CLIENTE_", CLIENTE_}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next())
    DireccionesEnvio.emplace_back(std::make_unique<TDireccionEnvio>())->CargarDeDataSet(query);
  query.Close();
  return filas;
}

int TCliente::CargarContactos(TIBQuery& query) {
  LimpiarContactos();
  OpenSQL(query, {"SELECT *", "FROM CONTACTOCLI", "WHERE CLIENTE_ = :CLIENTE_", "ORDER BY NUMEROCONT_ ASC"},
          {{"CLIENTE_", CLIENTE_}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next())
    Contactos.emplace_back(std::make_unique<TContactoCliente>())->CargarDeDataSet(query);
  query.Close();
  return filas;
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
  // The pattern is cast to the longest text a parameter holds, so that a
  // pattern longer than any joined name finds nothing rather than failing.
  OpenSQL(query,
          {"SELECT CLIENTE_, NOMBRE,APELLIDO1,APELLIDO2,TARIFAHOTEL_,DTO_ESTANCIA,DTO_SUPLEMENTOS,DTO_GASTOS,"
           "TLFFIJO,TLFMOVIL,EMAIL,EXENTOIVA FROM CLIENTE C",
           "WHERE upper(C.NOMBRE)||' '||upper(C.APELLIDO1)||' '||upper(C.APELLIDO2) "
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
