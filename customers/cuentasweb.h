#pragma once
// The booking site's customer accounts on the hotel database of either
// schema generation: a web account is a CLIENTE row whose EMAIL and PASSWEB
// are filled (plain text, as the suite's other programs read it). A password
// recovery's new password is kept apart, as a salted digest, in
// RECUPERACIONES_WEB (schema/hotel/222_web_password_recoveries.sql) until it
// is first used or for a day; a database made before that table has the
// password replaced at once instead. Log-in and
// existence look-ups, password changes, the sign-up and change of a customer
// from the site's customer text, the customer's data for the site's forms,
// and the older generation's new customer of a web booking with its code and
// ledger account.
//
// Ownership: the object keeps references to the caller's database and
// transaction, which must outlive it, and a query and a statement of its own
// on them. Nothing is committed or rolled back here: the caller owns the
// transaction. Errors raise (the database's, or Exception naming a refusal).
// Threads: the caller's, one at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/datetime.h"

class TCliente;
class TIBDatabase;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
namespace booking {
struct ClienteWeb;
}

// A customer as the site's forms show it, the same fields on both generations.
struct DatosClienteWeb {
  std::string dni, tipoDocumento;
  TDateTime fechaExpedicion = 0;
  std::string nombre, apellido1, apellido2;
  TDateTime fechaNacimiento = 0;
  std::string lugarNacimiento;
  int32_t paisNacimiento = 0;
  std::string direccion, poblacion;
  int32_t provincia = 0, autonomia = 0, pais = 0;
  std::string telefonoFijo, telefonoMovil, codigoPostal, email, tipoTarjeta;
  std::string numeroTarjeta;  // as stored: never to be logged or shown whole
  std::string caducidadTarjeta;
  std::string sexo;
};

class TCuentasWeb {
 public:
  // older: the older generation's CLIENTE (DNI, NTARJETA, ...); otherwise the
  // customer objects' columns (NIF, NUM_TJTA_CREDITO, ...).
  TCuentasWeb(TIBDatabase& bd, TIBTransaction& tr, bool older);
  ~TCuentasWeb();
  TCuentasWeb(const TCuentasWeb&) = delete;
  TCuentasWeb& operator=(const TCuentasWeb&) = delete;

  // ---- Accounts: the first customer's code, 0 for none.
  // The customer of the e-mail whose password is `clave`, or else whose
  // pending recovery's is: that one then becomes the customer's password and
  // the recovery is over (written in the caller's transaction, for the
  // caller to commit).
  int32_t Entrar(const std::string& email, const std::string& clave);
  int32_t PorEmail(const std::string& email);
  // By the document number exactly as stored (DNI or NIF by generation).
  int32_t PorDocumento(const std::string& documento);

  // The first customer of an e-mail: its code (0 for none) and whether it
  // has a web password.
  struct Cuenta {
    int32_t codigo = 0;
    bool conClave = false;
  };
  Cuenta CuentaDeEmail(const std::string& email);
  // The customer's password; a recovery pending for it is over.
  void FijarClave(int32_t codigo, const std::string& clave);
  // A password recovery of customer `codigo`: a new random password (12
  // letters and digits), for the caller to commit and hand to the site, which
  // mails it. It logs in beside the customer's own, and beside the other
  // recoveries still pending, until one of them is first used or for a day
  // (the database server's clock), so that nobody's recovery voids the one
  // mailed before; on the table's first shape (before
  // 223_web_password_recoveries_pending.sql) it replaces an earlier one still
  // pending, and without RECUPERACIONES_WEB the customer's password at once.
  // Recoveries at once of one customer never write the same row; deleting
  // the rows that lapsed may meet another recovery's deletion of them (the
  // database's lock conflict, for the caller to answer).
  std::string Recuperar(int32_t codigo);

  // ---- Sign-up and change from the customer text, the customer found by its
  // document number. A text without one is refused (it would match every
  // customer stored without one).
  // A known document without a web password: every customer with that
  // number gets the e-mail and the password, nothing else; one that has a
  // password already is refused; an unknown one becomes a new customer with
  // the first free code. The code written.
  int32_t Alta(const booking::ClienteWeb& c, const std::string& clave);
  // The customer of that document gets the text's data (a card number with
  // "*" in it is the site's mask of the stored one and keeps it). Its code,
  // 0 when no customer has the document.
  int32_t Modificar(const booking::ClienteWeb& c);

  // ---- The customer for the site's forms: no row (older) or an empty
  // customer (newer) for a code that no customer has.
  bool Datos(int32_t codigo, DatosClienteWeb& datos);

  // ---- Older generation: a web booking's new customer with the first free
  // code and its ledger account; its code.
  int32_t InsertarClienteReservaV4(const booking::ClienteWeb& c);
  // The code of the first customer whose DNI is the document in any letter case.
  int32_t PorDocumentoSinMayusculasV4(const std::string& documento);
  // The first code from `desde` up that no customer uses, read afresh.
  int32_t PrimerCodigoLibreV4(int32_t desde = 1);
  // The ledger account of the new customer `codigo`: "430", zeros and the
  // code, cut to the length of the CONFIG option LONCCC (section
  // CONTABILIDAD); empty without that option (EConvertError when it is no
  // integer).
  std::string CuentaContableV4(int32_t codigo);

  // ---- Newer generation: a web booking's customer of that document, in any
  // letter case, loaded into `cliente`; false when none has it.
  bool CargarPorDocumentoV5(TCliente& cliente, const std::string& documento);

 private:
  struct ConDocumento;
  ConDocumento BuscarPorDocumento(const std::string& documento);
  bool HayRecuperaciones();
  // Whether RECUPERACIONES_WEB keeps several recoveries of a customer.
  bool VariasPendientes();
  int32_t EntrarRecuperada(const std::string& email, const std::string& clave);
  int32_t AltaNuevoV5(const booking::ClienteWeb& c, const std::string& clave);
  // An older CLIENTE row from the text under the first free code, with one
  // more column (`extra`, bound to what `valor` gives for the code).
  int32_t InsertarV4(const booking::ClienteWeb& c, const char* extra,
                     const std::function<std::string(int32_t codigo)>& valor);
  void DatosV4(DatosClienteWeb& d);

  bool older_;
  std::unique_ptr<TIBQuery> q_;
  std::unique_ptr<TIBSQL> sql_;
};
