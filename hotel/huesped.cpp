#include "hotel/huesped.h"

#include <cmath>

#include "customers/cliente.h"
#include "foundation/dbfields.h"
#include "foundation/geografia.h"
#include "hotel/parentesco.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"
#include "platform/picture.h"

THuesped::THuesped()
    : Provincia(std::make_unique<TProvincia>()),
      Pais(std::make_unique<TPais>()),
      PaisNacimiento(std::make_unique<TPais>()),
      Municipio(std::make_unique<TMunicipio>()),
      Parentesco(std::make_unique<TParentesco>()) {
  NombreEntidad = "Huesped";
  Tag = "HUES";
  Tabla = "HUESPED";
  CampoClave = "HUESPED_";
  CodigoNumerico = 1;
}

THuesped::~THuesped() = default;

void THuesped::Limpiar() {
  SINCRONIZADO = false;
  TIMEUPDATE = Now();
  HUESPED_ = 0;
  for (std::string* s : {&NIF, &NOMBRE, &APELLIDO1, &APELLIDO2, &DIRECCION, &POBLACION, &CPOSTAL, &PROVINCIA, &PAIS})
    s->clear();
  Provincia->Limpiar();
  Pais->Limpiar();
  FECHAALTA = Now();
  TLFFIJO.clear();
  TLFMOVIL.clear();
  ACTIVO = 'S';
  OBS_ESTADO.clear();
  OBSERVACIONES.clear();
  FECHA_NAC = 0;
  LOPD_FIRMADO = false;
  LOPD_FECFIRMA = 0;
  SEXO.clear();
  FECHA_EXPED_DOC = 0;
  LUGAR_NACIMIENTO.clear();
  PaisNacimiento->Limpiar();
  NOMBRE_PADRE.clear();
  NOMBRE_MADRE.clear();
  Adulto = true;
  ULT_LIBRO_GC_IMPRESO = 0;
  ULT_PARTE_GC_IMPRESO = 0;
  TIPODOCUMENTO.clear();
  EMAIL.clear();
  NSOPORTE.clear();
  ENVIO_FELICITACIONES = false;
  Parentesco->Limpiar();
  LIBRO_PARTEGC = 0;
  NPARTEGC = 0;
  ROL_MIR = "VI";
  Municipio->Limpiar();
  LOTE_MIR.clear();
  COD_RETORNO_MIR = -1;
  DESC_RETORNO_MIR.clear();
  COD_PROCESO_MIR = 0;
  for (std::string* s : {&DESC_PROCESO_MIR, &COD_COMUNICACION_MIR, &TIPO_ERROR_PROC_MIR, &DESC_ERROR_PROC_MIR})
    s->clear();
  ORDEN_MIR = 1;
  Nuevo = 1;
  Modificado = 0;
}

void THuesped::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

int THuesped::LoadRow(TDataSet& ds) {
  return LeerFila([&] {
    ReadIfPresent(ds, "HUESPED_", HUESPED_);
    ReadIfPresent(ds, "NIF", NIF);
    ReadIfPresent(ds, "NOMBRE", NOMBRE);
    ReadIfPresent(ds, "APELLIDO1", APELLIDO1);
    ReadIfPresent(ds, "APELLIDO2", APELLIDO2);
    ReadIfPresent(ds, "DIRECCION", DIRECCION);
    ReadIfPresent(ds, "POBLACION", POBLACION);
    ReadIfPresent(ds, "CPOSTAL", CPOSTAL);
    ReadIfPresent(ds, "provincia", PROVINCIA);
    ReadIfPresent(ds, "pais", PAIS);
    int32_t n = 0;
    std::string s;
    if (ReadIfPresent(ds, "PROVINCIA_", n)) Provincia->SetCodigo(n);
    if (ReadIfPresent(ds, "AUTONOMIA_", n)) Provincia->SetAutonomia(n);
    if (ReadIfPresent(ds, "AUTONOMIA", s)) Provincia->SetNombreAutonomia(s);
    if (ReadIfPresent(ds, "PAIS_", n)) {
      Provincia->GetPais().SetCodigo(n);
      Pais->SetCodigo(n);
    }
    ReadIfPresent(ds, "FECHAALTA", FECHAALTA);
    ReadIfPresent(ds, "TLFFIJO", TLFFIJO);
    ReadIfPresent(ds, "TLFMOVIL", TLFMOVIL);
    ReadIfPresent(ds, "EMAIL", EMAIL);
    if (ReadIfPresent(ds, "ACTIVO", s)) ACTIVO = s.empty() ? '\0' : s[0];
    ReadIfPresent(ds, "OBS_ESTADO", OBS_ESTADO);
    ReadIfPresent(ds, "OBSERVACIONES", OBSERVACIONES);
    ReadYesNoIfPresent(ds, "SINCRONIZADO", SINCRONIZADO);
    ReadIfPresent(ds, "TIMEUPDATE", TIMEUPDATE);
    ReadIfPresent(ds, "FECHA_NAC", FECHA_NAC);
    if (ReadIfPresent(ds, "LOPD_FIRMADO", n)) LOPD_FIRMADO = n > 0;
    ReadIfPresent(ds, "LOPD_FECFIRMA", LOPD_FECFIRMA);
    ReadIfPresent(ds, "SEXO", SEXO);
    ReadIfPresent(ds, "TIPODOCUMENTO", TIPODOCUMENTO);
    ReadIfPresent(ds, "FECHA_EXPED_DOC", FECHA_EXPED_DOC);
    ReadIfPresent(ds, "LUGAR_NACIMIENTO", LUGAR_NACIMIENTO);
    if (ReadIfPresent(ds, "PAIS_NACIMIENTO", n)) PaisNacimiento->SetCodigo(n);
    ReadIfPresent(ds, "NOMBRE_PADRE", NOMBRE_PADRE);
    ReadIfPresent(ds, "NOMBRE_MADRE", NOMBRE_MADRE);
    ReadYesNoIfPresent(ds, "Adulto", Adulto);
    ReadIfPresent(ds, "ULT_LIBRO_GC_IMPRESO", ULT_LIBRO_GC_IMPRESO);
    ReadIfPresent(ds, "ULT_PARTE_GC_IMPRESO", ULT_PARTE_GC_IMPRESO);
    ReadIfPresent(ds, "IMG_DOC_A", IMG_DOC_A);
    ReadIfPresent(ds, "IMG_DOC_B", IMG_DOC_B);
    ReadIfPresent(ds, "IMG_DOC_CARA", IMG_DOC_CARA);
    ReadIfPresent(ds, "IMG_DOC_FIRMA", IMG_DOC_FIRMA);
    ReadIfPresent(ds, "LIBRO_PARTEGC", LIBRO_PARTEGC);
    // A line's link row (it has NPARTEGC) leaves the customer link alone; a
    // row of the guest table alone brings it.
    if (!ReadIfPresent(ds, "NPARTEGC", NPARTEGC)) {
      TField& cliente = ds.FieldByName("CLIENTE_");
      if (!cliente.IsNull()) {
        if (!Cliente) Cliente = std::make_unique<TCliente>();
        Cliente->SetCliente(cliente.AsInteger());
      }
    }
    if (ReadIfPresent(ds, "PARENTESCO_", s)) Parentesco->PARENTESCO_ = s;
    ReadIfPresent(ds, "NSOPORTE", NSOPORTE);
    ReadYesNoIfPresent(ds, "ENVIO_FELICITACIONES", ENVIO_FELICITACIONES);
    ReadIfPresent(ds, "FECHAHORA_ENTRADA", FECHAHORA_ENTRADA);
    ReadIfPresent(ds, "ROL_MIR", ROL_MIR);
    if (ReadIfPresent(ds, "MUNICIPIO_", n)) Municipio->SetCodigo(n);
    if (ReadIfPresent(ds, "MUNICIPIO", s)) Municipio->SetNombre(s);
    ReadIfPresent(ds, "LOTE_MIR", LOTE_MIR);
    ReadIfPresent(ds, "COD_RETORNO_MIR", COD_RETORNO_MIR);
    ReadIfPresent(ds, "DESC_RETORNO_MIR", DESC_RETORNO_MIR);
    ReadIfPresent(ds, "COD_PROCESO_MIR", COD_PROCESO_MIR);
    ReadIfPresent(ds, "DESC_PROCESO_MIR", DESC_PROCESO_MIR);
    ReadIfPresent(ds, "COD_COMUNICACION_MIR", COD_COMUNICACION_MIR);
    ReadIfPresent(ds, "TIPO_ERROR_PROC_MIR", TIPO_ERROR_PROC_MIR);
    ReadIfPresent(ds, "DESC_ERROR_PROC_MIR", DESC_ERROR_PROC_MIR);
    ReadIfPresent(ds, "ORDEN_MIR", ORDEN_MIR);
    Nuevo = 0;
    Modificado = 0;
  });
}

int THuesped::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT H.*, PR.AUTONOMIA_, A.AUTONOMIA ", "FROM HUESPED H ",
           "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=H.PROVINCIA_",
           "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_", "WHERE H.HUESPED_ = :HUESPED_"},
          {{"HUESPED_", HUESPED_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    LoadRow(query);
    Provincia->Consultar(query);
    Pais->Consultar(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

namespace {
// The values of the insert and the update but HUESPED_ and ULT_FELICITACION.
void BindHuesped(TIBSQL& sql, const THuesped& h) {
  const int32_t provincia = h.Provincia->GetCodigo();
  const int32_t pais = h.Pais->GetCodigo();
  const int32_t paisNacimiento = h.PaisNacimiento->GetCodigo();
  const int32_t cliente = h.Cliente ? h.Cliente->GetCliente() : 0;
  const int32_t municipio = h.Municipio->GetCodigo();
  const auto codigo = [](const char* nombre, int32_t v) {
    return v != 0 ? SqlParam(nombre, v) : SqlParam(nombre, SqlNull);
  };
  BindParams(sql, {{"FECHAALTA", SqlDate{h.FECHAALTA}},
                   {"NOMBRE", h.NOMBRE},
                   {"APELLIDO1", h.APELLIDO1},
                   {"APELLIDO2", h.APELLIDO2},
                   {"NIF", h.NIF},
                   {"DIRECCION", h.DIRECCION},
                   {"POBLACION", h.POBLACION},
                   {"PROVINCIA", h.Provincia->GetNombre()},
                   {"CPOSTAL", h.CPOSTAL},
                   {"PAIS", h.Pais->GetNombre()},
                   {"TLFFIJO", h.TLFFIJO},
                   {"TLFMOVIL", h.TLFMOVIL},
                   SqlLetter("ACTIVO", h.ACTIVO),
                   {"OBSERVACIONES", h.OBSERVACIONES},
                   {"OBS_ESTADO", h.OBS_ESTADO},
                   {"FECHA_NAC", SqlDate{h.FECHA_NAC}},
                   {"SINCRONIZADO", YesNo(h.SINCRONIZADO)},
                   {"TIMEUPDATE", SqlTimeStamp{h.TIMEUPDATE}},
                   codigo("PROVINCIA_", provincia),
                   codigo("PAIS_", pais),
                   std::trunc(h.LOPD_FECFIRMA.Val) < 1 ? SqlParam("LOPD_FECFIRMA", SqlNull)
                                                       : SqlParam("LOPD_FECFIRMA", SqlTimeStamp{h.LOPD_FECFIRMA}),
                   h.LOPD_FIRMADO ? SqlParam("LOPD_FIRMADO", int32_t(1)) : SqlParam("LOPD_FIRMADO", SqlNull),
                   h.SEXO.empty() ? SqlParam("SEXO", SqlNull) : SqlParam("SEXO", h.SEXO),
                   {"TIPODOCUMENTO", h.TIPODOCUMENTO},
                   {"FECHA_EXPED_DOC", SqlDate{h.FECHA_EXPED_DOC}},
                   {"LUGAR_NACIMIENTO", h.LUGAR_NACIMIENTO},
                   codigo("PAIS_NACIMIENTO", paisNacimiento),
                   {"NOMBRE_PADRE", h.NOMBRE_PADRE},
                   {"NOMBRE_MADRE", h.NOMBRE_MADRE},
                   {"ADULTO", YesNo(h.Adulto)},
                   {"ULT_LIBRO_GC_IMPRESO", h.ULT_LIBRO_GC_IMPRESO},
                   {"ULT_PARTE_GC_IMPRESO", h.ULT_PARTE_GC_IMPRESO},
                   {"IMG_DOC_A", h.IMG_DOC_A},
                   {"IMG_DOC_B", h.IMG_DOC_B},
                   {"IMG_DOC_CARA", h.IMG_DOC_CARA},
                   {"IMG_DOC_FIRMA", h.IMG_DOC_FIRMA},
                   codigo("cliente_", cliente),
                   {"EMAIL", h.EMAIL},
                   {"NSOPORTE", h.NSOPORTE},
                   {"ENVIO_FELICITACIONES", YesNo(h.ENVIO_FELICITACIONES)},
                   municipio >= 1 ? SqlParam("MUNICIPIO_", municipio) : SqlParam("MUNICIPIO_", SqlNull),
                   municipio >= 1 ? SqlParam("MUNICIPIO", h.Municipio->GetNombre()) : SqlParam("MUNICIPIO", SqlNull),
                   {"HUESPED_", h.HUESPED_}});
}
}  // namespace

int THuesped::Insertar(TIBSQL& sql) {
  try {
    SetSQL(sql, {"INSERT INTO HUESPED ",
                 "(HUESPED_, FECHAALTA, NOMBRE, APELLIDO1, APELLIDO2, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, "
                 "PAIS, ",
                 "TLFFIJO, TLFMOVIL, ACTIVO, OBSERVACIONES, OBS_ESTADO, FECHA_NAC, SINCRONIZADO, TIMEUPDATE, "
                 "PROVINCIA_, PAIS_, ",
                 "LOPD_FECFIRMA,LOPD_FIRMADO, SEXO, TIPODOCUMENTO, FECHA_EXPED_DOC, ",
                 "LUGAR_NACIMIENTO, PAIS_NACIMIENTO, NOMBRE_PADRE, NOMBRE_MADRE, ADULTO, ULT_LIBRO_GC_IMPRESO, "
                 "ULT_PARTE_GC_IMPRESO, ",
                 "IMG_DOC_A, IMG_DOC_B, IMG_DOC_CARA, IMG_DOC_FIRMA, CLIENTE_, EMAIL, NSOPORTE, ENVIO_FELICITACIONES, "
                 "ULT_FELICITACION, MUNICIPIO_, MUNICIPIO)",
                 "VALUES (:HUESPED_, :FECHAALTA, :NOMBRE, :APELLIDO1, :APELLIDO2, :NIF, :DIRECCION, :POBLACION, "
                 ":PROVINCIA, :CPOSTAL, :PAIS, ",
                 ":TLFFIJO, :TLFMOVIL, :ACTIVO, :OBSERVACIONES, :OBS_ESTADO, :FECHA_NAC, :SINCRONIZADO, :TIMEUPDATE, "
                 ":PROVINCIA_, :PAIS_, ",
                 ":LOPD_FECFIRMA,:LOPD_FIRMADO, :SEXO, :TIPODOCUMENTO, :FECHA_EXPED_DOC, :LUGAR_NACIMIENTO, "
                 ":PAIS_NACIMIENTO, :NOMBRE_PADRE, ",
                 ":NOMBRE_MADRE, :ADULTO, :ULT_LIBRO_GC_IMPRESO, :ULT_PARTE_GC_IMPRESO, :IMG_DOC_A, :IMG_DOC_B, "
                 ":IMG_DOC_CARA, :IMG_DOC_FIRMA, :CLIENTE_, :EMAIL,:NSOPORTE, :ENVIO_FELICITACIONES, "
                 ":ULT_FELICITACION, :MUNICIPIO_, :MUNICIPIO)"});
    if (FECHAALTA.Val == 0) FECHAALTA = Now();
    BindHuesped(sql, *this);
    // A new guest has had no greeting yet.
    BindParams(sql, {{"ULT_FELICITACION", SqlNull}});
    const int filas = ExecSQL(sql);
    sql.SQL.Clear();
    Nuevo = 0;
    Modificado = 0;
    return filas;
  } catch (const Exception& e) {
    // Shown, then passed on: the caller's transaction holds a failed insert.
    MessageBox(e.Message(), "", MsgKind::Error, mbOK);
    throw;
  }
}

int THuesped::Actualizar(TIBSQL& sql) {
  // ULT_FELICITACION is not in the SET list: the date of the last greeting
  // sent belongs to whoever sends greetings, and this object never holds it.
  SetSQL(sql, {"UPDATE HUESPED SET FECHAALTA = :FECHAALTA, NOMBRE = :NOMBRE, APELLIDO1 = :APELLIDO1, APELLIDO2 = "
               ":APELLIDO2, ",
               "NIF = :NIF, DIRECCION = :DIRECCION, POBLACION = :POBLACION, PROVINCIA = :PROVINCIA, CPOSTAL = "
               ":CPOSTAL, PAIS = :PAIS, ",
               "TLFFIJO = :TLFFIJO, TLFMOVIL = :TLFMOVIL, ACTIVO = :ACTIVO, OBSERVACIONES = :OBSERVACIONES, "
               "OBS_ESTADO=:OBS_ESTADO, ",
               "FECHA_NAC=:FECHA_NAC, SINCRONIZADO=:SINCRONIZADO, TIMEUPDATE=:TIMEUPDATE, PROVINCIA_=:PROVINCIA_, "
               "PAIS_=:PAIS_, ",
               "LOPD_FECFIRMA=:LOPD_FECFIRMA,LOPD_FIRMADO=:LOPD_FIRMADO, SEXO=:SEXO, TIPODOCUMENTO=:TIPODOCUMENTO, "
               "FECHA_EXPED_DOC=:FECHA_EXPED_DOC, ",
               "LUGAR_NACIMIENTO=:LUGAR_NACIMIENTO, PAIS_NACIMIENTO=:PAIS_NACIMIENTO, NOMBRE_PADRE=:NOMBRE_PADRE, "
               "NOMBRE_MADRE=:NOMBRE_MADRE, ",
               "Adulto=:Adulto, ULT_LIBRO_GC_IMPRESO=:ULT_LIBRO_GC_IMPRESO, ULT_PARTE_GC_IMPRESO=:ULT_PARTE_GC_IMPRESO, ",
               "IMG_DOC_A=:IMG_DOC_A, IMG_DOC_B=:IMG_DOC_B, IMG_DOC_CARA=:IMG_DOC_CARA, IMG_DOC_FIRMA=:IMG_DOC_FIRMA, "
               "CLIENTE_=:CLIENTE_, EMAIL=:EMAIL, NSOPORTE=:NSOPORTE, ",
               "ENVIO_FELICITACIONES=:ENVIO_FELICITACIONES, MUNICIPIO_=:MUNICIPIO_, MUNICIPIO=:MUNICIPIO ",
               "WHERE HUESPED_ = :HUESPED_"});
  BindHuesped(sql, *this);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant THuesped::GetClave() const { return Variant(HUESPED_); }

void THuesped::SetClave(const Variant& clave) { HUESPED_ = clave.AsInteger(); }

std::string THuesped::GetDescripcion() const { return NOMBRE + " " + APELLIDO1 + " " + APELLIDO2; }

std::string THuesped::GetDescripcionCorta() const { return std::string(); }

void THuesped::CargarFirma(TIBQuery&) {}

int THuesped::GuardarFirma(TIBSQL&) { return 0; }
