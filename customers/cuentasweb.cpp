#include "customers/cuentasweb.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "customers/cliente.h"
#include "customers/clienteweb.h"
#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

std::string Codigo6(int32_t codigo) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%06d", codigo);
  return buf;
}

// A new web password: 12 letters and digits from the system's secure random
// source (bytes above the last whole multiple of 62 are drawn again, so every
// character is equally likely).
std::string NuevaContrasena() {
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kLetras = sizeof kAlfabeto - 1;
  std::string clave;
  while (clave.size() < 12) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
      throw Exception("No hay bytes aleatorios para una contrase\xC3\xB1"
                      "a nueva");
    for (unsigned char b : bytes)
      if (b < 256 - 256 % kLetras && clave.size() < 12) clave += kAlfabeto[b % kLetras];
  }
  return clave;
}

// A recovery's digest: PBKDF2-HMAC-SHA256 of the password with the salt, in
// hexadecimal, in one round. The password is 12 random characters of 62 (71
// bits): no search through them is within reach, so the salt only has to
// defeat tables computed beforehand, and a stretching of many rounds would
// only make every wrong password tried while a recovery is pending cost the
// service milliseconds of work (bench/bench_web_login.cpp).
constexpr int kRondas = 1;
constexpr std::size_t kBytesResumen = 32;

std::string Hexadecimal(const unsigned char* bytes, std::size_t n) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string texto;
  for (std::size_t i = 0; i < n; ++i) {
    texto += kDigitos[bytes[i] >> 4];
    texto += kDigitos[bytes[i] & 0xF];
  }
  return texto;
}

// 16 random bytes, in hexadecimal.
std::string SalNueva() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Exception("No hay bytes aleatorios para una sal");
  return Hexadecimal(bytes, sizeof bytes);
}

std::string Resumen(const std::string& clave, const std::string& sal) {
  unsigned char bytes[kBytesResumen];
  if (PKCS5_PBKDF2_HMAC(clave.data(), int(clave.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                        int(sal.size()), kRondas, EVP_sha256(), int(sizeof bytes), bytes) != 1)
    throw Exception("No se pudo calcular el resumen de una contrase\xC3\xB1"
                    "a");
  return Hexadecimal(bytes, sizeof bytes);
}

// Whether `clave` is the password of the digest, compared in constant time.
bool EsLaClave(const std::string& clave, const std::string& sal, const std::string& resumen) {
  const std::string calculado = Resumen(clave, sal);
  return resumen.size() == calculado.size() && CRYPTO_memcmp(resumen.data(), calculado.data(), resumen.size()) == 0;
}

// The moment before which a recovery has lapsed: a day before now on the
// database server's clock, shared by every process on the database.
constexpr const char* kCaducada = "DATEADD(-1 DAY TO CURRENT_TIMESTAMP)";

// CLIENTE_ of the first row of the open query, 0 without rows; closes it.
int32_t PrimerCliente(TIBQuery& q) {
  const int32_t codigo = q.Eof() ? 0 : q.FieldByName("CLIENTE_").AsInteger();
  q.Close();
  return codigo;
}

// The columns of an older CLIENTE row that the customer text fills (NTARJETA
// is bound apart: a change may keep the stored one).
constexpr const char* kColumnasV4[] = {
    "DNI",       "TIPODOCUMENTO", "FECHAEXPED", "NOMBRE",      "APELLIDO1", "APELLIDO2", "FECHANAC", "PAIS_NACIMIENTO",
    "DIRECCION", "POBLACION",     "PROVINCIA_", "AUTONOMIA_",  "PAIS_",     "TLFFIJO",   "TLFMOVIL", "CODPOSTAL",
    "EMAIL",     "TTARJETA",      "NTARJETA",   "CADUCIDADTJ", "SEXO"};

// A date column: NULL for no date.
SqlParam FechaONulo(std::string_view nombre, TDateTime d) {
  return d.Val != 0 ? SqlParam(nombre, SqlDate{d}) : SqlParam(nombre, SqlNull);
}

// A code column: the code when it is 1 or more, else NULL.
SqlParam CodigoONulo(std::string_view nombre, int32_t codigo) {
  return codigo >= 1 ? SqlParam(nombre, codigo) : SqlParam(nombre, SqlNull);
}

// Binds kColumnasV4 but NTARJETA from the text (no date and codes below 1 as NULL).
void BindClienteV4(TIBSQL& sql, const booking::ClienteWeb& c) {
  BindParams(sql, {{"DNI", c.documento},
                   {"TIPODOCUMENTO", c.tipoDocumento},
                   FechaONulo("FECHAEXPED", c.fechaExpedicion),
                   {"NOMBRE", c.nombre},
                   {"APELLIDO1", c.apellido1},
                   {"APELLIDO2", c.apellido2},
                   FechaONulo("FECHANAC", c.fechaNacimiento),
                   CodigoONulo("PAIS_NACIMIENTO", c.paisNacimiento),
                   {"DIRECCION", c.direccion},
                   {"POBLACION", c.poblacion},
                   CodigoONulo("PROVINCIA_", c.provincia),
                   CodigoONulo("AUTONOMIA_", c.autonomia),
                   CodigoONulo("PAIS_", c.pais),
                   {"TLFFIJO", c.telefonoFijo},
                   {"TLFMOVIL", c.telefonoMovil},
                   {"CODPOSTAL", c.codigoPostal},
                   {"EMAIL", c.email},
                   {"TTARJETA", c.tipoTarjeta},
                   FechaONulo("CADUCIDADTJ", c.caducidadTarjeta),
                   {"SEXO", c.sexo}});
}

// The site shows the stored card number masked; a number that comes back
// with "*" in it is that mask, not a new number.
bool TarjetaOculta(const std::string& numero) { return numero.find('*') != std::string::npos; }

// The fields of a newer customer that both the sign-up and the change take
// from the customer text (the card number and its expiry apart).
void CopiarClienteV5(TCliente& cli, const booking::ClienteWeb& c) {
  cli.TIPODOCUMENTO = c.tipoDocumento;
  cli.NIF = c.documento;
  cli.FECHA_EXPED_DOC = c.fechaExpedicion;
  cli.NOMBREPILA = c.nombre;
  cli.NOMBRE = c.nombre + " " + c.apellido1 + " " + c.apellido2;
  cli.APELLIDO1 = c.apellido1;
  cli.APELLIDO2 = c.apellido2;
  cli.FECHA_NAC = c.fechaNacimiento;
  cli.PaisNacimiento.SetCodigo(c.paisNacimiento);
  cli.DIRECCION = c.direccion;
  cli.POBLACION = c.poblacion;
  cli.Provincia.SetCodigo(c.provincia);
  cli.Pais.SetCodigo(c.pais);
  cli.TLFFIJO = c.telefonoFijo;
  cli.TLFMOVIL = c.telefonoMovil;
  cli.CPOSTAL = c.codigoPostal;
  cli.EMAIL = c.email;
  cli.TIPO_TJTA_CREDITO = c.tipoTarjeta;
  cli.SEXO = c.sexo;
}

}  // namespace

// The customers with a document number: the first one's code (0 for none)
// and stored card number, and whether any of them has a web password.
struct TCuentasWeb::ConDocumento {
  int32_t codigo = 0;
  bool conClave = false;
  std::string tarjeta;
};

TCuentasWeb::TCuentasWeb(TIBDatabase& bd, TIBTransaction& tr, bool older)
    : older_(older), q_(std::make_unique<TIBQuery>(bd, tr)), sql_(std::make_unique<TIBSQL>(bd, tr)) {}

TCuentasWeb::~TCuentasWeb() = default;

// ---------------------------------------------------------------- accounts

int32_t TCuentasWeb::Entrar(const std::string& email, const std::string& clave) {
  OpenSQL(*q_, {"SELECT CLIENTE_, PASSWEB FROM CLIENTE WHERE email=:email AND passweb=:pass"},
          {{"email", email}, {"pass", clave}});
  // The database compares texts without their trailing blanks: the stored
  // password must be exactly the one given.
  while (!q_->Eof() && q_->FieldByName("PASSWEB").AsString() != clave) q_->Next();
  const int32_t codigo = PrimerCliente(*q_);
  if (codigo != 0 || !HayRecuperaciones()) return codigo;
  return EntrarRecuperada(email, clave);
}

bool TCuentasWeb::HayRecuperaciones() {
  OpenSQL(*q_, {"SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='RECUPERACIONES_WEB'"});
  const bool hay = q_->FieldByName("N").AsInteger() > 0;
  q_->Close();
  return hay;
}

int32_t TCuentasWeb::EntrarRecuperada(const std::string& email, const std::string& clave) {
  // From the e-mail's customers to their recoveries (the left join keeps that
  // order): never every recovery of the day, so the moment is compared as an
  // expression (PEDIDA+0), which its index does not serve.
  OpenSQL(*q_,
          {"SELECT R.CLIENTE_, R.SAL, R.RESUMEN FROM CLIENTE C LEFT JOIN RECUPERACIONES_WEB R ON R.CLIENTE_=C.CLIENTE_",
           std::string("WHERE C.EMAIL=:email AND R.PEDIDA+0>") + kCaducada},
          {{"email", email}});
  int32_t codigo = 0;
  for (; !q_->Eof() && codigo == 0; q_->Next())
    if (EsLaClave(clave, q_->FieldByName("SAL").AsString(), q_->FieldByName("RESUMEN").AsString()))
      codigo = q_->FieldByName("CLIENTE_").AsInteger();
  q_->Close();
  // Its first use makes it the password, stored as every password is.
  if (codigo != 0) FijarClave(codigo, clave);
  return codigo;
}

int32_t TCuentasWeb::PorEmail(const std::string& email) {
  OpenSQL(*q_, {"SELECT CLIENTE_ FROM CLIENTE WHERE email=:email"}, {{"email", email}});
  return PrimerCliente(*q_);
}

int32_t TCuentasWeb::PorDocumento(const std::string& documento) {
  OpenSQL(*q_, {"SELECT CLIENTE_ FROM CLIENTE ", older_ ? "WHERE DNI=:DNI" : "WHERE NIF=:DNI"}, {{"DNI", documento}});
  return PrimerCliente(*q_);
}

TCuentasWeb::Cuenta TCuentasWeb::CuentaDeEmail(const std::string& email) {
  OpenSQL(*q_, {"SELECT CLIENTE_, PASSWEB FROM CLIENTE WHERE email=:email"}, {{"email", email}});
  Cuenta c;
  if (!q_->Eof()) {
    c.codigo = q_->FieldByName("CLIENTE_").AsInteger();
    c.conClave = !q_->FieldByName("PASSWEB").AsString().empty();
  }
  q_->Close();
  return c;
}

void TCuentasWeb::FijarClave(int32_t codigo, const std::string& clave) {
  ExecSQL(*sql_, {"UPDATE CLIENTE SET PASSWEB=:PASSWEB", "WHERE CLIENTE_=:CLIENTE_"},
          {{"CLIENTE_", codigo}, {"PASSWEB", clave}});
  if (HayRecuperaciones())
    ExecSQL(*sql_, {"DELETE FROM RECUPERACIONES_WEB WHERE CLIENTE_=:CLIENTE_"}, {{"CLIENTE_", codigo}});
}

std::string TCuentasWeb::Recuperar(int32_t codigo) {
  const std::string clave = NuevaContrasena();
  // A database made before the recoveries' table: the new password replaces
  // the customer's at once, as it always did.
  if (!HayRecuperaciones()) {
    FijarClave(codigo, clave);
    return clave;
  }
  ExecSQL(*sql_, {"DELETE FROM RECUPERACIONES_WEB WHERE PEDIDA<=" + std::string(kCaducada)});
  const std::string sal = SalNueva();
  // A row of its own beside those pending; on the table's first shape (one
  // row per customer) it replaces the pending one, as it did then.
  const bool varias = VariasPendientes();
  ExecSQL(*sql_,
          {varias ? "INSERT INTO RECUPERACIONES_WEB (CLIENTE_, SAL, RESUMEN, PEDIDA)"
                  : "UPDATE OR INSERT INTO RECUPERACIONES_WEB (CLIENTE_, SAL, RESUMEN, PEDIDA)",
           "VALUES (:CLIENTE_, :SAL, :RESUMEN, CURRENT_TIMESTAMP)", varias ? "" : "MATCHING (CLIENTE_)"},
          {{"CLIENTE_", codigo}, {"SAL", sal}, {"RESUMEN", Resumen(clave, sal)}});
  return clave;
}

bool TCuentasWeb::VariasPendientes() {
  // The key of the first shape is CLIENTE_ alone; from
  // 223_web_password_recoveries_pending.sql on it is (CLIENTE_, SAL).
  OpenSQL(*q_, {"SELECT COUNT(*) AS N FROM RDB$RELATION_CONSTRAINTS C",
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME=C.RDB$INDEX_NAME",
                "WHERE C.RDB$RELATION_NAME='RECUPERACIONES_WEB' AND C.RDB$CONSTRAINT_TYPE='PRIMARY KEY'"});
  const bool varias = q_->FieldByName("N").AsInteger() != 1;
  q_->Close();
  return varias;
}

// ---------------------------------------------------------------- sign-up and change

TCuentasWeb::ConDocumento TCuentasWeb::BuscarPorDocumento(const std::string& documento) {
  if (older_)
    OpenSQL(*q_, {"SELECT CLIENTE_, PASSWEB, NTARJETA AS TARJETA FROM CLIENTE ", "WHERE DNI=:DNI"},
            {{"DNI", documento}});
  else
    OpenSQL(*q_, {"SELECT CLIENTE_, PASSWEB, NUM_TJTA_CREDITO AS TARJETA FROM CLIENTE ", "WHERE NIF=:DNI"},
            {{"DNI", documento}});
  ConDocumento r;
  if (!q_->Eof()) {
    r.codigo = q_->FieldByName("CLIENTE_").AsInteger();
    r.tarjeta = q_->FieldByName("TARJETA").AsString();
  }
  for (; !q_->Eof(); q_->Next()) r.conClave = r.conClave || !q_->FieldByName("PASSWEB").AsString().empty();
  q_->Close();
  return r;
}

namespace {

void ExigirDocumento(const booking::ClienteWeb& c) {
  if (c.documento.empty()) throw Exception("el texto del cliente no trae n\xC3\xBAmero de documento");
}

}  // namespace

int32_t TCuentasWeb::Alta(const booking::ClienteWeb& c, const std::string& clave) {
  ExigirDocumento(c);
  const ConDocumento conocido = BuscarPorDocumento(c.documento);
  // A sign-up must not take over an account someone already opened.
  if (conocido.conClave)
    throw Exception("el cliente " + Codigo6(conocido.codigo) +
                    " ya tiene contrase\xC3\xB1"
                    "a web");
  if (conocido.codigo != 0) {
    // Every customer with that number gets the e-mail and the password;
    // nothing else of the text is used.
    ExecSQL(*sql_, {"UPDATE CLIENTE SET EMAIL=:EMAIL, PASSWEB=:PASSWEB ", older_ ? "WHERE DNI=:DNI" : "WHERE NIF=:DNI"},
            {{"EMAIL", c.email}, {"PASSWEB", clave}, {"DNI", c.documento}});
    return conocido.codigo;
  }
  if (older_) return InsertarV4(c, "PASSWEB", [&](int32_t) { return clave; });
  return AltaNuevoV5(c, clave);
}

int32_t TCuentasWeb::AltaNuevoV5(const booking::ClienteWeb& c, const std::string& clave) {
  TCliente cli;
  CopiarClienteV5(cli, c);
  cli.NUM_TJTA_CREDITO = c.numeroTarjeta;
  // At sign-up the expiry is kept in the system's short date form.
  if (c.caducidadTarjeta.Val != 0) cli.CAD_TJTA_CREDITO = DateToStr(c.caducidadTarjeta);
  cli.PASSWEB = clave;
  return cli.InsertarNuevo(*q_, *sql_);
}

int32_t TCuentasWeb::Modificar(const booking::ClienteWeb& c) {
  ExigirDocumento(c);
  const ConDocumento conocido = BuscarPorDocumento(c.documento);
  if (conocido.codigo == 0) return 0;
  const int32_t codigo = conocido.codigo;
  if (older_) {
    std::string columnas;
    for (const char* columna : kColumnasV4)
      columnas += std::string(columnas.empty() ? "" : ", ") + columna + "=:" + columna;
    SetSQL(*sql_, {"UPDATE CLIENTE SET " + columnas, "WHERE CLIENTE_=:CLIENTE_"});
    BindClienteV4(*sql_, c);
    BindParams(*sql_, {{"CLIENTE_", codigo},
                       {"NTARJETA", TarjetaOculta(c.numeroTarjeta) ? conocido.tarjeta : c.numeroTarjeta}});
    ExecSQL(*sql_);
    return codigo;
  }
  TCliente cli;
  cli.SetCliente(codigo);
  cli.Consultar(*q_);
  CopiarClienteV5(cli, c);
  if (!TarjetaOculta(c.numeroTarjeta)) cli.NUM_TJTA_CREDITO = c.numeroTarjeta;
  // On a change the expiry is kept as "mmyy"; without a date it stays.
  if (c.caducidadTarjeta.Val != 0) cli.CAD_TJTA_CREDITO = FormatDateTime("mmyy", c.caducidadTarjeta);
  cli.Actualizar(*sql_);
  return codigo;
}

// ---------------------------------------------------------------- the site's forms

void TCuentasWeb::DatosV4(DatosClienteWeb& d) {
  TIBQuery& q = *q_;
  auto texto = [&](const char* c) { return q.FieldByName(c).AsString(); };
  auto entero = [&](const char* c) { return int32_t(q.FieldByName(c).AsInteger()); };
  auto fecha = [&](const char* c) { return q.FieldByName(c).AsDateTime(); };
  d.dni = texto("DNI");
  d.tipoDocumento = texto("TIPODOCUMENTO");
  d.fechaExpedicion = fecha("FECHAEXPED");
  d.nombre = texto("NOMBRE");
  d.apellido1 = texto("APELLIDO1");
  d.apellido2 = texto("APELLIDO2");
  d.fechaNacimiento = fecha("FECHANAC");
  d.lugarNacimiento = texto("LUGAR_NACIMIENTO");
  d.paisNacimiento = entero("PAIS_NACIMIENTO");
  d.direccion = texto("DIRECCION");
  d.poblacion = texto("POBLACION");
  d.provincia = entero("PROVINCIA_");
  d.autonomia = entero("AUTONOMIA_");
  d.pais = entero("PAIS_");
  d.telefonoFijo = texto("TLFFIJO");
  d.telefonoMovil = texto("TLFMOVIL");
  d.codigoPostal = texto("CODPOSTAL");
  d.email = texto("EMAIL");
  d.tipoTarjeta = texto("TTARJETA");
  d.numeroTarjeta = texto("NTARJETA");
  d.caducidadTarjeta = FormatDateTime("yyyy-mm-dd", fecha("CADUCIDADTJ"));
  d.sexo = texto("SEXO");
}

bool TCuentasWeb::Datos(int32_t codigo, DatosClienteWeb& d) {
  if (older_) {
    OpenSQL(*q_, {"SELECT * FROM CLIENTE", "WHERE CLIENTE_=:CLIENTE_"}, {{"CLIENTE_", codigo}});
    const bool hay = !q_->Eof();
    if (hay) DatosV4(d);
    q_->Close();
    return hay;
  }
  TCliente c;
  c.SetCliente(codigo);
  // A code that no customer has still gives one customer, empty.
  c.Consultar(*q_);
  d.dni = c.NIF;
  d.tipoDocumento = c.TIPODOCUMENTO;
  d.fechaExpedicion = c.FECHA_EXPED_DOC;
  d.nombre = c.NOMBREPILA;
  d.apellido1 = c.APELLIDO1;
  d.apellido2 = c.APELLIDO2;
  d.fechaNacimiento = c.FECHA_NAC;
  d.lugarNacimiento = c.LUGAR_NACIMIENTO;
  d.paisNacimiento = c.PaisNacimiento.GetCodigo();
  d.direccion = c.DIRECCION;
  d.poblacion = c.POBLACION;
  d.provincia = c.Provincia.GetCodigo();
  d.autonomia = c.Provincia.GetAutonomia();
  d.pais = c.Pais.GetCodigo();
  d.telefonoFijo = c.TLFFIJO;
  d.telefonoMovil = c.TLFMOVIL;
  d.codigoPostal = c.CPOSTAL;
  d.email = c.EMAIL;
  d.tipoTarjeta = c.TIPO_TJTA_CREDITO;
  d.numeroTarjeta = c.NUM_TJTA_CREDITO;
  d.caducidadTarjeta = c.CAD_TJTA_CREDITO;
  d.sexo = c.SEXO;
  return true;
}

// ---------------------------------------------------------------- a web booking's customer

int32_t TCuentasWeb::InsertarV4(const booking::ClienteWeb& c, const char* extra,
                                const std::function<std::string(int32_t codigo)>& valor) {
  std::string columnas = "CLIENTE_", valores = ":CLIENTE_";
  for (const char* columna : kColumnasV4) {
    columnas += std::string(", ") + columna;
    valores += std::string(", :") + columna;
  }
  columnas += std::string(", ") + extra;
  valores += std::string(", :") + extra;
  return InsertarConCodigoLibre(
      *sql_, {"CLIENTE", "CLIENTE_"}, [&](int32_t desde) { return PrimerCodigoLibreV4(desde); },
      [&](int32_t nuevo) {
        const std::string otro = valor(nuevo);
        SetSQL(*sql_, {"INSERT INTO CLIENTE (" + columnas + ") VALUES (" + valores + ")"});
        BindClienteV4(*sql_, c);
        BindParams(*sql_, {{"CLIENTE_", nuevo}, {"NTARJETA", c.numeroTarjeta}, {extra, otro}});
        ExecSQL(*sql_);
      });
}

int32_t TCuentasWeb::InsertarClienteReservaV4(const booking::ClienteWeb& c) {
  return InsertarV4(c, "CCCLIENTE", [&](int32_t codigo) { return CuentaContableV4(codigo); });
}

int32_t TCuentasWeb::PorDocumentoSinMayusculasV4(const std::string& documento) {
  OpenSQL(*q_, {"SELECT CLIENTE_ FROM CLIENTE WHERE " + UpperUnicodeSql("DNI", 20) + "=UPPER(:DNI)"},
          {{"DNI", documento}});
  return PrimerCliente(*q_);
}

int32_t TCuentasWeb::PrimerCodigoLibreV4(int32_t desde) {
  return PrimerCodigoLibreDesde(*q_, "SELECT CLIENTE_ FROM CLIENTE WHERE CLIENTE_>=:DESDE ORDER BY CLIENTE_ ASC",
                                desde);
}

std::string TCuentasWeb::CuentaContableV4(int32_t codigo) {
  OpenSQL(*q_, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='LONCCC' AND SECTION='CONTABILIDAD'"});
  if (q_->Eof()) {
    q_->Close();
    return std::string();
  }
  // A value that is no integer raises and ends the caller's save.
  const int longitud = q_->FieldByName("OPTIONVALUE").AsInteger();
  q_->Close();
  if (longitud <= 0) return std::string();
  const std::string digitos = std::to_string(codigo);
  std::string cuenta = "430";
  const int ceros = longitud - int(digitos.size()) - 3;
  if (ceros > 0) cuenta.append(std::size_t(ceros), '0');
  cuenta += digitos;
  cuenta.resize(std::min(cuenta.size(), std::size_t(longitud)));
  return cuenta;
}

bool TCuentasWeb::CargarPorDocumentoV5(TCliente& cliente, const std::string& documento) {
  OpenSQL(*q_, {"SELECT * FROM CLIENTE WHERE " + UpperUnicodeSql("NIF", 20) + "=UPPER(:NIF)"}, {{"NIF", documento}});
  const bool hay = !q_->Eof();
  if (hay) {
    cliente.SetCliente(q_->FieldByName("CLIENTE_").AsInteger());
    cliente.CargarDeDataSet(*q_);
  }
  q_->Close();
  return hay;
}
