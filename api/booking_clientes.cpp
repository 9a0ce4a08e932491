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

#include "api/booking_codigos.h"
#include "api/booking_entrada.h"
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

// ---- sign-up and change ----

// The customer text of a sign-up or change: dates count only when the field
// has exactly ten characters.
booking::ClienteWeb LeerDatosCliente(const std::string& datos) {
  if (datos.empty()) return {};
  booking::LecturaEntrada lectura;
  lectura.fechasCliente = booking::ReglaFecha::DiezCaracteres;
  return booking::LeerCliente(datos, lectura);
}

// Runs the writes of a call and commits them; any failure rolls them back
// and is logged under the method's prefix, and the result is false.
template <class F>
bool Confirmar(TConexionLlamada& con, TSvcContext& contexto, const std::string& prefijo, F&& escribir) {
  try {
    escribir();
    con.Transaccion().Commit();
    return true;
  } catch (const Exception& e) {
    if (con.Transaccion().InTransaction()) con.Transaccion().Rollback();
    contexto.EscribirLog(kLogError, prefijo + e.what());
    return false;
  }
}

// An empty document number would match every customer stored without one:
// such a text is refused, with a log line under the method's prefix.
bool SinDocumento(TSvcContext& contexto, const booking::ClienteWeb& c, const std::string& prefijo) {
  if (!c.documento.empty()) return false;
  contexto.EscribirLog(kLogError, prefijo + "el texto del cliente no trae n\xC3\xBAmero de documento");
  return true;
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

// The customers with this document number, by generation: the first one's
// code (0 for none), and whether any of them already has a web password.
struct ClienteConDocumento {
  int32_t codigo = 0;
  bool conClave = false;
  std::string tarjeta;  // the first one's stored card number
};
ClienteConDocumento BuscarPorDocumento(TIBQuery& q, bool older, const std::string& documento) {
  if (older)
    OpenSQL(q, {"SELECT CLIENTE_, PASSWEB, NTARJETA AS TARJETA FROM CLIENTE ", "WHERE DNI=:DNI"}, {{"DNI", documento}});
  else
    OpenSQL(q, {"SELECT CLIENTE_, PASSWEB, NUM_TJTA_CREDITO AS TARJETA FROM CLIENTE ", "WHERE NIF=:DNI"},
            {{"DNI", documento}});
  ClienteConDocumento r;
  if (!q.Eof()) {
    r.codigo = q.FieldByName("CLIENTE_").AsInteger();
    r.tarjeta = q.FieldByName("TARJETA").AsString();
  }
  for (; !q.Eof(); q.Next()) r.conClave = r.conClave || !q.FieldByName("PASSWEB").AsString().empty();
  q.Close();
  return r;
}

}  // namespace

// ---------------------------------------------------------------- log-in and passwords

int TCorvanaSvc::HacerLogin(const std::string& email, const std::string& pass) {
  if (email.empty() || pass.empty()) return 0;
  booking::LimiteAccesos& limite = booking::LimiteAccesosWeb();
  const std::string direccion = rest::CurrentPeerAddress();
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
  const std::string direccion = rest::CurrentPeerAddress();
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
  const std::string direccion = rest::CurrentPeerAddress();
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

// ---------------------------------------------------------------- sign-up and change

int TCorvanaSvc::AltaCliente(const std::string& DatosCliente, const std::string& pass) {
  const std::string prefijo = "Error registrando cliente en la web: ";
  const booking::ClienteWeb c = LeerDatosCliente(DatosCliente);
  if (SinDocumento(contexto_, c, prefijo)) return 0;
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  auto con = AbrirConexion();
  const ClienteConDocumento conocido = BuscarPorDocumento(con->QueryGeneral, older, c.documento);
  // A sign-up must not take over an account someone already opened.
  if (conocido.conClave) {
    contexto_.EscribirLog(kLogError, prefijo + "el cliente " + Codigo6(conocido.codigo) +
                                         " ya tiene contrase\xC3\xB1" "a web");
    return 0;
  }
  int32_t codigo = conocido.codigo;
  const bool escrito = Confirmar(*con, contexto_, prefijo, [&] {
    if (conocido.codigo != 0) {
      // Every customer with that number gets the e-mail and the password;
      // nothing else of the text is used.
      ExecSQL(con->SQL,
              {"UPDATE CLIENTE SET EMAIL=:EMAIL, PASSWEB=:PASSWEB ", older ? "WHERE DNI=:DNI" : "WHERE NIF=:DNI"},
              {{"EMAIL", c.email}, {"PASSWEB", pass}, {"DNI", c.documento}});
    } else if (older) {
      codigo = booking::InsertarConCodigoLibre(
          [&](int32_t desde) { return GetPrimerCodigoLibreCliente(*con, desde); },
          [&](int32_t nuevo) {
            SetSQL(con->SQL,
                   {"INSERT INTO CLIENTE (CLIENTE_, DNI, TIPODOCUMENTO, FECHAEXPED, NOMBRE, APELLIDO1, APELLIDO2, "
                    "FECHANAC, PAIS_NACIMIENTO, DIRECCION, POBLACION, PROVINCIA_, AUTONOMIA_, PAIS_, ",
                    "TLFFIJO, TLFMOVIL, CODPOSTAL, EMAIL, TTARJETA, NTARJETA, CADUCIDADTJ, SEXO, PASSWEB) VALUES ",
                    "(:CLIENTE_, :DNI, :TIPODOCUMENTO, :FECHAEXPED, :NOMBRE, :APELLIDO1, :APELLIDO2, :FECHANAC, "
                    ":PAIS_NACIMIENTO, :DIRECCION, :POBLACION, :PROVINCIA_, :AUTONOMIA_, :PAIS_, ",
                    ":TLFFIJO, :TLFMOVIL, :CODPOSTAL, :EMAIL, :TTARJETA, :NTARJETA, :CADUCIDADTJ, :SEXO, :PASSWEB)"});
            booking::BindClienteV4(con->SQL, c);
            BindParams(con->SQL, {{"CLIENTE_", nuevo}, {"NTARJETA", c.numeroTarjeta}, {"PASSWEB", pass}});
            ExecSQL(con->SQL);
          });
    } else {
      TCliente cli;
      CopiarClienteV5(cli, c);
      cli.NUM_TJTA_CREDITO = c.numeroTarjeta;
      // At sign-up the expiry is kept in the system's short date form.
      if (c.caducidadTarjeta.Val != 0) cli.CAD_TJTA_CREDITO = DateToStr(c.caducidadTarjeta);
      cli.PASSWEB = pass;
      codigo = booking::InsertarConCodigoLibre(
          [&](int32_t desde) { return cli.SiguienteCodigoLibreEnRango(con->Query, desde, 999999); },
          [&](int32_t nuevo) {
            cli.SetCliente(nuevo);
            try {
              cli.Insertar(con->SQL);
            } catch (const Exception&) {
              // The customer's insert reports every failure as one kind. Whether
              // another call holds the code shows when the key alone is written:
              // that raises the typed key or lock conflict, and the next free
              // code is tried; otherwise the insert's own error stands (the
              // probe row goes with the rollback).
              ExecSQL(con->SQL, {"INSERT INTO CLIENTE (CLIENTE_) VALUES (:CLIENTE_)"}, {{"CLIENTE_", nuevo}});
              throw;
            }
          });
    }
  });
  if (!escrito) return 0;
  contexto_.EscribirLog(kLogInfo, "Registrado cliente " + Codigo6(codigo) + " en la web");
  return codigo;
}

int TCorvanaSvc::ModificaCliente(const std::string& DatosCliente) {
  const std::string prefijo = "Error modificando cliente: ";
  const booking::ClienteWeb c = LeerDatosCliente(DatosCliente);
  if (SinDocumento(contexto_, c, prefijo)) return 0;
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  auto con = AbrirConexion();
  const ClienteConDocumento conocido = BuscarPorDocumento(con->QueryGeneral, older, c.documento);
  if (conocido.codigo == 0) return 0;
  const int32_t codigo = conocido.codigo;
  const bool escrito = Confirmar(*con, contexto_, prefijo, [&] {
    if (older) {
      SetSQL(con->SQL,
             {"UPDATE CLIENTE SET DNI=:DNI, TIPODOCUMENTO=:TIPODOCUMENTO, FECHAEXPED=:FECHAEXPED, NOMBRE=:NOMBRE, "
              "APELLIDO1=:APELLIDO1, APELLIDO2=:APELLIDO2, ",
              "FECHANAC=:FECHANAC, PAIS_NACIMIENTO=:PAIS_NACIMIENTO, DIRECCION=:DIRECCION, POBLACION=:POBLACION, "
              "PROVINCIA_=:PROVINCIA_, AUTONOMIA_=:AUTONOMIA_, ",
              "PAIS_=:PAIS_, TLFFIJO=:TLFFIJO, TLFMOVIL=:TLFMOVIL, CODPOSTAL=:CODPOSTAL, EMAIL=:EMAIL, "
              "TTARJETA=:TTARJETA, NTARJETA=:NTARJETA, CADUCIDADTJ=:CADUCIDADTJ, ",
              "SEXO=:SEXO ", "WHERE CLIENTE_=:CLIENTE_"});
      booking::BindClienteV4(con->SQL, c);
      BindParams(con->SQL, {{"CLIENTE_", codigo},
                            {"NTARJETA", TarjetaOculta(c.numeroTarjeta) ? conocido.tarjeta : c.numeroTarjeta}});
      ExecSQL(con->SQL);
    } else {
      TCliente cli;
      cli.SetCliente(codigo);
      cli.Consultar(con->QueryGeneral);
      CopiarClienteV5(cli, c);
      if (!TarjetaOculta(c.numeroTarjeta)) cli.NUM_TJTA_CREDITO = c.numeroTarjeta;
      // On a change the expiry is kept as "mmyy"; without a date it stays.
      if (c.caducidadTarjeta.Val != 0) cli.CAD_TJTA_CREDITO = FormatDateTime("mmyy", c.caducidadTarjeta);
      cli.Actualizar(con->SQL);
    }
  });
  if (!escrito) return 0;
  contexto_.EscribirLog(kLogInfo, "Modificado cliente " + Codigo6(codigo));
  return codigo;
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

void RegisterBookingClientes(api::ClaseServidor& cls) {
  cls.Method("HacerLogin", &TCorvanaSvc::HacerLogin)
      .Method("ExisteCliente", &TCorvanaSvc::ExisteCliente)
      .Method("ExisteClienteDNI", &TCorvanaSvc::ExisteClienteDNI)
      .Method("CambioPass", &TCorvanaSvc::CambioPass)
      .Method("RecuperarPass", &TCorvanaSvc::RecuperarPass)
      .Method("AltaCliente", &TCorvanaSvc::AltaCliente)
      .Method("ModificaCliente", &TCorvanaSvc::ModificaCliente)
      .Method("GetDatosCliente", &TCorvanaSvc::GetDatosCliente);
}
