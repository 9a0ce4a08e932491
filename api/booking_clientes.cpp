// Booking site: the customer accounts. Log-in, existence checks, password
// change and recovery, the sign-up and change of the customer's data, and the
// data read back for the site's forms, each in the one request frame over the
// accounts of customers/cuentasweb.h. Writes are committed before a success is
// answered and rolled back on any failure; no password or card number is ever
// logged.
#include "api/booking_clientes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "api/booking_entrada.h"
#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/limitelogin.h"
#include "api/limiterecuperaciones.h"
#include "api/puerta.h"
#include "customers/cuentasweb.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"

namespace booking {
namespace {

constexpr const char* kDatosIncompletos = "Error. Para poder hacer un cambio de contrase\xC3\xB1"
                                          "a se deben indicar email, contrase\xC3\xB1"
                                          "a antigua y contrase\xC3\xB1"
                                          "a nueva";
constexpr const char* kSinCliente = "No existe ning\xC3\xBAn cliente con ese usuario y contrase\xC3\xB1"
                                    "a";
constexpr const char* kErrorCambio = "Error modificando contrase\xC3\xB1"
                                     "a del cliente";
constexpr const char* kSinUsuario = "No existe el usuario indicado";

constexpr api::Cuenta kWeb = api::Cuenta::Web;

bool Antigua(api::Trabajo& t) { return CurrentGeneration(t.Svc()) == SchemaGeneration::Older; }

TCuentasWeb Cuentas(api::Trabajo& t) { return TCuentasWeb(t.BD(), t.Transaccion(), Antigua(t)); }

// CLIENTE.EMAIL on both generations; PASSWEB is shorter on the older one.
constexpr int kEmail = 100;
int LongitudClave(api::Trabajo& t) { return Antigua(t) ? 60 : 100; }

std::string Codigo6(int32_t codigo) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%06d", codigo);
  return buf;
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

void EscribirCliente(JsonText& j, const DatosClienteWeb& d) {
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
      .Key("PAIS_NACIMIENTO")
      .Integer(d.paisNacimiento)
      .Member("DIRECCION", d.direccion)
      .Member("POBLACION", d.poblacion)
      .Key("PROVINCIA")
      .Integer(d.provincia)
      .Key("AUTONOMIA")
      .Integer(d.autonomia)
      .Key("PAIS")
      .Integer(d.pais)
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

// The customer text of a sign-up or change: dates count only when the field
// has exactly ten characters.
ClienteWeb LeerDatosCliente(const std::string& datos) {
  if (datos.empty()) return {};
  LecturaEntrada lectura;
  lectura.fechasCliente = ReglaFecha::DiezCaracteres;
  return LeerCliente(datos, lectura);
}

}  // namespace

// ---------------------------------------------------------------- log-in and passwords

int HacerLogin(api::CallContext& llamada, const std::string& email, const std::string& pass) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .textoError = "Error comprobando el acceso del cliente"};
  return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) {
    if (email.empty() || pass.empty()) return 0;
    api::ComprobarTextos({{"email", email, kEmail}, {"pass", pass, LongitudClave(t)}});
    // Nothing is written before the attempt: it may park the call, which
    // then runs again from its start (api/limitelogin.h).
    api::IntentoAcceso intento(llamada, t.BD(), kWeb, email);
    if (!intento.Permitido()) return 0;
    const int codigo = Cuentas(t).Entrar(email, pass);
    if (codigo <= 0) {
      intento.Fallido();
      return codigo;
    }
    // A recovery's password used for the first time is now the password.
    t.Confirmar();
    intento.Correcto();
    return codigo;
  });
}

int ExisteCliente(api::CallContext& llamada, const std::string& email) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .textoError = "Error buscando el cliente"};
  return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) {
    api::ComprobarTextos({{"email", email, kEmail}});
    return int(Cuentas(t).PorEmail(email));
  });
}

int ExisteClienteDNI(api::CallContext& llamada, const std::string& dni) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .textoError = "Error buscando el cliente"};
  return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) {
    api::ComprobarTextos({{"dni", dni, 20}});
    return int(Cuentas(t).PorDocumento(dni));
  });
}

std::string CambioPass(api::CallContext& llamada, const std::string& email, const std::string& AntiguoPass,
                       const std::string& NuevoPass) {
  // The message of a failed write may quote the new password: the line is the text alone.
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::Valor,
                                     .textoError = kErrorCambio,
                                     .mensajeEnLog = false};
  return api::Enmarcar(llamada, kMarco, std::string(kErrorCambio), [&](api::Trabajo& t) -> std::string {
    if (email.empty() || AntiguoPass.empty() || NuevoPass.empty()) return kDatosIncompletos;
    // The frame's line leaves the message out here; the refusal, which
    // never quotes a text, is logged on its own.
    const std::string rechazo = api::RechazoDeTextos({{"email", email, kEmail},
                                                      {"AntiguoPass", AntiguoPass, LongitudClave(t)},
                                                      {"NuevoPass", NuevoPass, LongitudClave(t)}});
    if (!rechazo.empty()) {
      t.Svc().EscribirLog(kLogError, std::string(kErrorCambio) + ": " + rechazo);
      return kErrorCambio;
    }
    // Nothing is written before the attempt, as in HacerLogin.
    api::IntentoAcceso intento(llamada, t.BD(), kWeb, email);
    if (!intento.Permitido()) return intento.Rechazo();
    TCuentasWeb cuentas = Cuentas(t);
    const int32_t codigo = cuentas.Entrar(email, AntiguoPass);
    if (codigo == 0) {
      intento.Fallido();
      return kSinCliente;
    }
    if (codigo < 0) return "";
    cuentas.FijarClave(codigo, NuevoPass);
    // Committed before it is reported: the next log-in, on any connection,
    // already takes the new password.
    t.Confirmar();
    intento.Correcto();
    const std::string texto = "Modificada contrase\xC3\xB1"
                              "a del cliente " +
                              Codigo6(codigo);
    t.Svc().EscribirLog(kLogInfo, texto);
    return texto;
  });
}

std::string RecuperarPass(api::CallContext& llamada, const std::string& email) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .textoError = "Error recuperando la contrase\xC3\xB1"
                                                   "a del cliente"};
  return api::Enmarcar(llamada, kMarco, std::string(), [&](api::Trabajo& t) -> std::string {
    if (email.empty()) return kSinUsuario;
    api::ComprobarTextos({{"email", email, kEmail}});
    // Every recovery, of a known e-mail or not, counts on its own bound per
    // e-mail, per address and from every address not known to the e-mail
    // (api/limiterecuperaciones.h), so that nobody can have a guest mailed
    // over and over; it is no failed password and locks no log-in. A refusal answers
    // the same for every e-mail, of an account or not: "" (the site mails
    // nothing); the bound logs why.
    if (!api::RecuperacionPermitida(llamada, t.BD(), email)) return "";
    TCuentasWeb cuentas = Cuentas(t);
    const TCuentasWeb::Cuenta cuenta = cuentas.CuentaDeEmail(email);
    if (cuenta.codigo == 0) return kSinUsuario;
    if (!cuenta.conClave) return "";
    // The stored password is never sent: the site mails the new one it
    // receives, which logs in beside the customer's own until it is used.
    std::string clave;
    const std::string& direccion = llamada.DireccionCliente();
    try {
      clave = cuentas.Recuperar(cuenta.codigo);
    } catch (const EIBError& e) {
      // Another recovery at once deleting the same lapsed rows: answered
      // as the bound's refusal is, nothing written.
      if (!e.IsKeyOrLockConflict()) throw;
      t.Svc().EscribirLog(kLogWarning, "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
                                       "a web del cliente " +
                                           Codigo6(cuenta.codigo) + " rechazada: otra recuperaci\xC3\xB3n a la vez");
      return "";
    }
    t.Confirmar();
    t.Svc().EscribirLog(kLogInfo, "Nueva contrase\xC3\xB1"
                                  "a web del cliente " +
                                      Codigo6(cuenta.codigo) + " pedida desde " +
                                      (direccion.empty() ? std::string("-") : direccion));
    return clave;
  });
}

// ---------------------------------------------------------------- sign-up and change

int AltaCliente(api::CallContext& llamada, const std::string& DatosCliente, const std::string& pass) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::Valor,
                                     .textoError = "Error registrando cliente en la web"};
  return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) {
    const ClienteWeb cliente = LeerDatosCliente(DatosCliente);
    ComprobarTextosCliente(cliente, Antigua(t));
    api::ComprobarTextos({{"pass", pass, LongitudClave(t)}});
    const int32_t codigo = Cuentas(t).Alta(cliente, pass);
    t.Confirmar();
    t.Svc().EscribirLog(kLogInfo, "Registrado cliente " + Codigo6(codigo) + " en la web");
    return int(codigo);
  });
}

int ModificaCliente(api::CallContext& llamada, const std::string& DatosCliente) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::Valor,
                                     .textoError = "Error modificando cliente"};
  return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) {
    const ClienteWeb cliente = LeerDatosCliente(DatosCliente);
    ComprobarTextosCliente(cliente, Antigua(t));
    const int32_t codigo = Cuentas(t).Modificar(cliente);
    if (codigo == 0) return 0;
    t.Confirmar();
    t.Svc().EscribirLog(kLogInfo, "Modificado cliente " + Codigo6(codigo));
    return int(codigo);
  });
}

// ---------------------------------------------------------------- data for the site's forms

std::string GetDatosCliente(api::CallContext& llamada, int CodCli) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .textoError = "Error leyendo los datos del cliente "};
  return api::Enmarcar(
      llamada, kMarco, std::string(),
      [&](api::Trabajo& t) {
        JsonText j;
        j.BeginObject().Key("DATOS DEL CLIENTE").BeginArray();
        DatosClienteWeb d;
        if (Cuentas(t).Datos(CodCli, d)) EscribirCliente(j, d);
        j.EndArray().EndObject();
        return j.Text();
      },
      std::to_string(CodCli));
}

void RegisterBookingClientes(api::ClaseServidor& cls) {
  cls.CheckingMethod(API_METODO(HacerLogin))
      .Method(API_METODO(ExisteCliente))
      .Method(API_METODO(ExisteClienteDNI))
      .CheckingMethod(API_METODO(CambioPass))
      .Method(API_METODO(RecuperarPass))
      .Method(API_METODO(AltaCliente))
      .Method(API_METODO(ModificaCliente))
      .Method(API_METODO(GetDatosCliente));
}

}  // namespace booking
