#pragma once
// Contact persons: TContactoCliente is a contact of a customer (rows of
// CONTACTOCLI), TContactoProveedor a contact of a supplier. Name, surnames,
// tax identifier, postal address, phones, fax and e-mail, with a province, a
// country and a municipality.
//
// Ownership: a contact embeds its province and country and owns its
// municipality; whoever lists the contact (a customer, a supplier, a sales
// document) owns it and destroys it through its own type. Contacts open no
// query: the owner selects the rows and fills each contact from the current
// row with CargarDeDataSet. A customer's contacts are stored whole: the
// customer's rows are deleted (EliminarDeCliente) and the list is written
// again numbered 1..n (InsertarLista), on the caller's statement and
// transaction.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geografia.h"
#include "platform/db/statement.h"

class TDataSet;
class TIBSQL;
template <class T>
class TColumnas;

class TContacto {
 public:
  TContacto();
  virtual ~TContacto();

  // Reads NUMEROCONT_, the CONTACTO_* texts, PROVINCIA_, PAIS_, MUNICIPIO_ and
  // MUNICIPIO, each only when the row has it; NULL reads as 0 or empty text.
  // The province and country texts also name the province and country
  // objects; PAIS_ is the code of the contact's country and of the country
  // its province carries. Errors of the dataset reach the caller.
  virtual void CargarDeDataSet(TDataSet& ds);
  // Number, texts, province (not the country it carries), country and
  // municipality of the source.
  TContacto& Copiar(const TContacto& o);

  int32_t GetNumero() const { return numero_; }
  const std::string& GetNombre() const { return nombre_; }
  const std::string& GetApellido1() const { return apellido1_; }
  const std::string& GetApellido2() const { return apellido2_; }
  const std::string& GetNIF() const { return nif_; }
  const std::string& GetCPostal() const { return cpostal_; }
  const std::string& GetDireccion() const { return direccion_; }
  const std::string& GetPoblacion() const { return poblacion_; }
  const std::string& GetNombreProvincia() const { return nombreProvincia_; }  // province text
  const std::string& GetNombrePais() const { return nombrePais_; }            // country text
  const std::string& GetTelefono1() const { return telefono1_; }
  const std::string& GetTelefono2() const { return telefono2_; }
  const std::string& GetEmail() const { return email_; }
  const std::string& GetFax() const { return fax_; }
  TProvincia& GetProvincia() { return provincia_; }
  const TProvincia& GetProvincia() const { return provincia_; }
  TPais& GetPais() { return pais_; }
  const TPais& GetPais() const { return pais_; }
  TMunicipio& GetMunicipio() { return *municipio_; }
  const TMunicipio& GetMunicipio() const { return *municipio_; }

  void SetNumero(int32_t v) { numero_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetApellido1(const std::string& v) { apellido1_ = v; }
  void SetApellido2(const std::string& v) { apellido2_ = v; }
  void SetNIF(const std::string& v) { nif_ = v; }
  void SetCPostal(const std::string& v) { cpostal_ = v; }
  void SetDireccion(const std::string& v) { direccion_ = v; }
  void SetPoblacion(const std::string& v) { poblacion_ = v; }
  void SetNombreProvincia(const std::string& v) { nombreProvincia_ = v; }
  void SetNombrePais(const std::string& v) { nombrePais_ = v; }
  void SetTelefono1(const std::string& v) { telefono1_ = v; }
  void SetTelefono2(const std::string& v) { telefono2_ = v; }
  void SetEmail(const std::string& v) { email_ = v; }
  void SetFax(const std::string& v) { fax_ = v; }

 protected:
  // Inserts the contact as number `numero` of the owner bound by `dueno`
  // (named after the owner's key column) into `tabla`, a contact table the
  // subclass names. Province, country and municipality as InsertarLista
  // describes.
  int InsertarFila(TIBSQL& sql, std::string_view tabla, const SqlParam& dueno, int32_t numero) const;

 private:
  // The contact's own columns, read and copied from one table.
  static const TColumnas<TContacto>& Columnas();

  int32_t numero_ = 0;
  std::string nombre_;
  std::string apellido1_;
  std::string apellido2_;
  std::string nif_;
  std::string cpostal_;
  std::string direccion_;
  std::string poblacion_;
  std::string nombreProvincia_;
  std::string nombrePais_;
  std::string telefono1_;
  std::string telefono2_;
  std::string email_;
  std::string fax_;
  TProvincia provincia_;
  TPais pais_;
  std::unique_ptr<TMunicipio> municipio_;
};

// What each kind of contact T adds to TContacto: its owner's list type, a
// copy that answers the kind itself and the writing of a whole list.
template <class T>
class TContactoDe : public TContacto {
 public:
  using Lista = std::vector<std::unique_ptr<T>>;

  T& Copiar(const T& o) {
    TContacto::Copiar(o);
    return static_cast<T&>(*this);
  }

 protected:
  // Inserts the contacts of the owner bound by `dueno` into `tabla` numbered
  // 1..n in list order; returns the number written.
  static int InsertarFilas(TIBSQL& sql, std::string_view tabla, const SqlParam& dueno, const Lista& contactos) {
    int32_t numero = 0;
    for (const auto& c : contactos) c->InsertarFila(sql, tabla, dueno, ++numero);
    return numero;
  }
};

// A contact of a customer.
class TContactoCliente : public TContactoDe<TContactoCliente> {
 public:
  // Inserts the contact as number `numero` of customer `cliente` (its own
  // number is not written). Province and country go as the names their
  // objects hold, their codes as NULL when 0; a municipality code of 0 or
  // less writes both MUNICIPIO_ and MUNICIPIO as NULL. Returns the rows
  // affected; database errors reach the caller.
  int Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const;
  // Inserts the contacts of customer `cliente` numbered 1..n in list order;
  // returns the number of rows written. The stored rows are not deleted first.
  static int InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& contactos);
  // Deletes every stored contact of customer `cliente`; returns the rows affected.
  static int EliminarDeCliente(TIBSQL& sql, int32_t cliente);
};

// A contact of a supplier (rows of CONTACTOPROV); the supplier that lists it
// owns it. Stored whole like a customer's contacts.
class TContactoProveedor : public TContactoDe<TContactoProveedor> {
 public:
  // Inserts the contacts of supplier `proveedor` numbered 1..n in list order,
  // as TContactoCliente::InsertarLista does; returns the number written.
  static int InsertarLista(TIBSQL& sql, const std::string& proveedor, const Lista& contactos);
  // Deletes every stored contact of supplier `proveedor`; returns the rows affected.
  static int EliminarDeProveedor(TIBSQL& sql, const std::string& proveedor);
};
