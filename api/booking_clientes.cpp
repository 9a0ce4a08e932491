// Booking site: the customer accounts. A web account is a CLIENTE row whose
// EMAIL and PASSWEB are filled (plain text, as the suite's other programs
// read it). Log-in, existence checks, password change and recovery, the
// sign-up and change of the customer's data, and the data read back for the
// site's forms. Failed log-ins, changes and recoveries are bounded per e-mail
// and client address (booking::LimiteAccesosWeb). Writes are committed before
// a success is answered and rolled back on any failure; no password or card
// number is ever logged.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/rand.h>

#include "api/booking_frame.h"
#include "api/booking_intentos.h"
#include "api/corvanasvc.h"
#include "customers/cliente.h"
#include "foundation/svccontext.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

const char* const kDatosIncompletos =
    "Error. Para poder hacer un cambio de contrase\xC3\xB1" "a se deben indicar email, contrase\xC3\xB1"
    "a antigua y contrase\xC3\xB1" "a nueva";
const char* const kSinCliente = "No existe ning\xC3\xBAn cliente con ese usuario y contrase\xC3\xB1" "a";
const char* const kErrorCambio = "Error modificando contrase\xC3\xB1" "a del cliente";
const char* const kSinUsuario = "No existe el usuario indicado";

// The client address of the running call, for the attempt bound and the
// recovery's log line; empty outside a REST call.
std::string DireccionCliente() {
  const rest::Session* sesion = rest::CurrentSession();
  return sesion ? sesion->RemoteAddress() : std::string();
}

// Whether the attempt bound refuses a call for this e-mail from this
// address; the refusal is logged once per key and window.
bool Rechazado(TSvcContext& contexto, const std::string& email, const std::string& direccion) {
  std::string aviso;
  if (!booking::LimiteAccesosWeb().Bloqueado(email, direccion, aviso)) return false;
  if (!aviso.empty()) contexto.EscribirLog(kLogError, aviso);
  return true;
}

// CLIENTE_ of the first row of the open query, 0 without rows; closes it.
int32_t PrimerCliente(TIBQuery& q) {
  const int32_t codigo = q.Eof() ? 0 : q.FieldByName("CLIENTE_").AsInteger();
  q.Close();
  return codigo;
}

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
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw Exception("No hay bytes aleatorios para una contrase\xC3\xB1" "a nueva");
    for (unsigned char b : bytes)
      if (b < 256 - 256 % kLetras && clave.size() < 12) clave += kAlfabeto[b % kLetras];
  }
  return clave;
}

// The card number as the site may show it: every character but the last four
// is "*" (characters, not bytes, so a stray non-ASCII one stays whole).
std::string NumeroTarjetaOculto(std::string_view numero) {
  std::size_t caracteres = 0;
  for (unsigned char c : numero) caracteres += (c & 0xC0) != 0x80;
  std::string oculto;
  std::size_t visto = 0;
  for (std::size_t i = 0; i < numero.size(); ++i) {
    const bool inicio = (static_cast<unsigned char>(numero[i]) & 0xC0) != 0x80;
    if (inicio) ++visto;
    if (visto + 4 <= caracteres) {
      if (inicio) oculto += '*';
    } else {
      oculto += numero[i];
    }
  }
  return oculto;
}

// One customer object of GetDatosCliente, the same keys on both generations.
struct DatosFormulario {
  std::string dni, tipoDocumento;
  TDateTime fechaExpedicion = 0;
  std::string nombre, apellido1, apellido2;
  TDateTime fechaNacimiento = 0;
  std::string lugarNacimiento;
  int32_t paisNacimiento = 0;
  std::string direccion, poblacion;
  int32_t provincia = 0, autonomia = 0, pais = 0;
  std::string telefonoFijo, telefonoMovil, codigoPostal, email, tipoTarjeta, numeroTarjeta, caducidadTarjeta,
      sexo;
};

void EscribirCliente(booking::JsonText& j, const DatosFormulario& d) {
  auto fecha = [](TDateTime f) { return FormatDateTime("yyyy-mm-dd", f); };
  j.BeginObject()
      .Member("DNI", d.dni)
      .Member("TIPO_DOCUMENTO", d.tipoDocumento)
      .Member("FECHA_EXPEDICION", fecha(d.fechaExpedicion))
      .Member("NOMBRE", d.nombre)
      .Member("APELLIDO1", d.apellido1)
      .Member("APELLIDO2", d.apellido2)
      .Member("FECHA_NACIMIENTO", fecha(d.fechaNacimiento))
      .Member("LUGAR_NACIMIENTO", d.lugarNacimiento)
      .Key("PAIS_NACIMIENTO").Integer(d.paisNacimiento)
      .Member("DIRECCION", d.direccion)
      .Member("POBLACION", d.poblacion)
      .Key("PROVINCIA").Integer(d.provincia)
      .Key("AUTONOMIA").Integer(d.autonomia)
      .Key("PAIS").Integer(d.pais)
      .Member("TELEFONO_FIJO", d.telefonoFijo)
      .Member("TELEFONO_MOVIL", d.telefonoMovil)
      .Member("CODIGO_POSTAL", d.codigoPostal)
      .Member("EMAIL", d.email)
      .Member("TIPO_TARJETA", d.tipoTarjeta)
      .Member("NUMERO_TARJETA", NumeroTarjetaOculto(d.numeroTarjeta))
      .Member("CADUCIDAD_TARJETA", d.caducidadTarjeta)
      .Member("SEXO", d.sexo)
      // The site never needs the password back; it is not sent.
      .Member("PASS", "")
      .EndObject();
}

}  // namespace

// ---------------------------------------------------------------- log-in and passwords

int TCorvanaSvc::HacerLogin(const std::string& email, const std::string& pass) {
  if (email.empty() || pass.empty()) return 0;
  booking::LimiteAccesos& limite = booking::LimiteAccesosWeb();
  const std::string direccion = DireccionCliente();
  if (Rechazado(contexto_, email, direccion)) return 0;
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE WHERE email=:email AND passweb=:pass"}, {{"email", email}, {"pass", pass}});
  const int codigo = PrimerCliente(q);
  if (codigo > 0)
    limite.Exito(email);
  else
    limite.Fallo(email, direccion);
  return codigo;
}

int TCorvanaSvc::ExisteCliente(const std::string& email) {
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE WHERE email=:email"}, {{"email", email}});
  const int codigo = PrimerCliente(q);
  return codigo;
}

int TCorvanaSvc::ExisteClienteDNI(const std::string& dni) {
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE ", "WHERE DNI=:DNI"}, {{"DNI", dni}});
  else
    OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE ", "WHERE NIF=:DNI"}, {{"DNI", dni}});
  const int codigo = PrimerCliente(q);
  return codigo;
}

std::string TCorvanaSvc::CambioPass(const std::string& email, const std::string& AntiguoPass,
                                    const std::string& NuevoPass) {
  if (email.empty() || AntiguoPass.empty() || NuevoPass.empty()) return kDatosIncompletos;
  booking::LimiteAccesos& limite = booking::LimiteAccesosWeb();
  const std::string direccion = DireccionCliente();
  if (Rechazado(contexto_, email, direccion)) return kSinCliente;
  auto con = AbrirConexion();
  try {
    TIBQuery& q = con->QueryGeneral;
    OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE WHERE email=:email and passweb=:pass"},
            {{"email", email}, {"pass", AntiguoPass}});
    if (q.Eof()) {
      q.Close();
      limite.Fallo(email, direccion);
      return kSinCliente;
    }
    const int32_t codigo = q.FieldByName("CLIENTE_").AsInteger();
    q.Close();
    if (codigo <= 0) return "";
    ExecSQL(con->SQL, {"UPDATE CLIENTE SET passweb=:pass", "WHERE CLIENTE_=:CLIENTE_"},
            {{"CLIENTE_", codigo}, {"pass", NuevoPass}});
    // Committed before it is reported: the next log-in, on any connection,
    // already takes the new password.
    con->Transaccion().Commit();
    limite.Exito(email);
    const std::string texto = "Modificada contrase\xC3\xB1" "a del cliente " + Codigo6(codigo);
    contexto_.EscribirLog(kLogInfo, texto);
    return texto;
  } catch (const Exception&) {
    if (con->Transaccion().InTransaction()) con->Transaccion().Rollback();
    contexto_.EscribirLog(kLogError, kErrorCambio);
    return kErrorCambio;
  }
}

std::string TCorvanaSvc::RecuperarPass(const std::string& email) {
  if (email.empty()) return kSinUsuario;
  booking::LimiteAccesos& limite = booking::LimiteAccesosWeb();
  const std::string direccion = DireccionCliente();
  if (Rechazado(contexto_, email, direccion)) return kSinUsuario;
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  OpenSQL(q, {"SELECT CLIENTE_, PASSWEB FROM CLIENTE WHERE email=:email"}, {{"email", email}});
  if (q.Eof()) {
    q.Close();
    limite.Fallo(email, direccion);
    return kSinUsuario;
  }
  const int32_t codigo = q.FieldByName("CLIENTE_").AsInteger();
  const bool conClave = !q.FieldByName("PASSWEB").AsString().empty();
  q.Close();
  // Every recovery counts on the e-mail, so that nobody can reset someone
  // else's password over and over.
  limite.Intento(email);
  if (!conClave) return "";
  // The stored password is never sent: a new one replaces it, and the site
  // mails what it receives.
  const std::string clave = NuevaContrasena();
  try {
    ExecSQL(con->SQL, {"UPDATE CLIENTE SET PASSWEB=:PASSWEB", "WHERE CLIENTE_=:CLIENTE_"},
            {{"CLIENTE_", codigo}, {"PASSWEB", clave}});
    con->Transaccion().Commit();
  } catch (...) {
    if (con->Transaccion().InTransaction()) con->Transaccion().Rollback();
    throw;
  }
  contexto_.EscribirLog(kLogInfo, "Nueva contrase\xC3\xB1" "a web del cliente " + Codigo6(codigo) +
                                      " pedida desde " + (direccion.empty() ? std::string("-") : direccion));
  return clave;
}

// ---------------------------------------------------------------- data for the site's forms

std::string TCorvanaSvc::GetDatosCliente(int CodCli) {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    return GetDatosClienteV4(*con, CodCli);
  return GetDatosClienteV5(*con, CodCli);
}

std::string TCorvanaSvc::GetDatosClienteV4(TConexionLlamada& con, int32_t cliente) {
  booking::JsonText j;
  j.BeginObject().Key("DATOS DEL CLIENTE").BeginArray();
  TIBQuery& q = con.QueryGeneral;
  OpenSQL(q, {"SELECT * FROM CLIENTE", "WHERE CLIENTE_=:CLIENTE_"}, {{"CLIENTE_", cliente}});
  for (; !q.Eof(); q.Next()) {
    auto texto = [&](const char* c) { return q.FieldByName(c).AsString(); };
    auto entero = [&](const char* c) { return int32_t(q.FieldByName(c).AsInteger()); };
    auto fecha = [&](const char* c) { return q.FieldByName(c).AsDateTime(); };
    DatosFormulario d;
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
    EscribirCliente(j, d);
  }
  q.Close();
  j.EndArray().EndObject();
  return j.Text();
}

std::string TCorvanaSvc::GetDatosClienteV5(TConexionLlamada& con, int32_t cliente) {
  TCliente c;
  c.SetCliente(cliente);
  // A code that no customer has still gives one object, empty.
  c.Consultar(con.Query);
  DatosFormulario d;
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
  booking::JsonText j;
  j.BeginObject().Key("DATOS DEL CLIENTE").BeginArray();
  EscribirCliente(j, d);
  j.EndArray().EndObject();
  return j.Text();
}

void RegisterBookingClientes(rest::ServerClass<TCorvanaSvc>& cls) {
  cls.Method("HacerLogin", &TCorvanaSvc::HacerLogin)
      .Method("ExisteCliente", &TCorvanaSvc::ExisteCliente)
      .Method("ExisteClienteDNI", &TCorvanaSvc::ExisteClienteDNI)
      .Method("CambioPass", &TCorvanaSvc::CambioPass)
      .Method("RecuperarPass", &TCorvanaSvc::RecuperarPass)
      .Method("GetDatosCliente", &TCorvanaSvc::GetDatosCliente);
}
