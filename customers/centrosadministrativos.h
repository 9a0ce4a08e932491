#pragma once
// The administrative centres to which a public-body customer's electronic
// invoices are addressed: the accounting office (OC_*), the managing body
// (OG_*) and the processing unit (UT_*), each with code, name, address,
// postcode, town, province and country, and a list of proposing bodies
// (OP_*). A set is one row of FACE_CENTROS_ADMINISTRATIVOS keyed by the three
// codes together; its proposing bodies are rows of FACE_ORG_PROPONENTE under
// the same three codes.
//
// Ownership: the set embeds its three centres and owns its proposing bodies;
// the customer constructs, owns, copies and clears one set. Every operation
// runs on the caller's query or statement and transaction, leaves it closed
// and commits nothing; database errors reach the caller.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geografia.h"
#include "foundation/objetogestion.h"

// One centre: code, name, address, postcode, town, province and country.
class TCentroAdministrativo {
 public:
  TCentroAdministrativo();
  TCentroAdministrativo(const TCentroAdministrativo&) = delete;
  TCentroAdministrativo& operator=(const TCentroAdministrativo&) = delete;

  // Empty texts; province and country cleared (code 0; Spain).
  void Limpiar();
  // The five texts, the province (not the country it carries) and the country.
  TCentroAdministrativo& Copiar(const TCentroAdministrativo& o);

  const std::string& GetCodigo() const { return textos_.Codigo; }
  const std::string& GetNombre() const { return textos_.Nombre; }
  const std::string& GetDireccion() const { return textos_.Direccion; }
  const std::string& GetCodPostal() const { return textos_.CodPostal; }
  const std::string& GetPoblacion() const { return textos_.Poblacion; }
  TProvincia& GetProvincia() { return provincia_; }
  const TProvincia& GetProvincia() const { return provincia_; }
  TPais& GetPais() { return pais_; }
  const TPais& GetPais() const { return pais_; }

  void SetCodigo(const std::string& v) { textos_.Codigo = v; }
  void SetNombre(const std::string& v) { textos_.Nombre = v; }
  void SetDireccion(const std::string& v) { textos_.Direccion = v; }
  void SetCodPostal(const std::string& v) { textos_.CodPostal = v; }
  void SetPoblacion(const std::string& v) { textos_.Poblacion = v; }

 private:
  // The texts, cleared and copied as one.
  struct Textos {
    std::string Codigo;
    std::string Nombre;
    std::string Direccion;
    std::string CodPostal;
    std::string Poblacion;
  };

  Textos textos_;
  TProvincia provincia_;
  TPais pais_;
};

// A proposing body of a set (row of FACE_ORG_PROPONENTE).
class TOrganoProponente : public TCentroAdministrativo {
 public:
  // op_codigo, op_nombre, op_direccion, op_poblacion, op_codpostal,
  // op_provincia and op_pais, and the joined names provincia and pais, each
  // only when the row has it.
  void CargarDeDataSet(TDataSet& ds);
  TOrganoProponente& Copiar(const TOrganoProponente& o) {
    TCentroAdministrativo::Copiar(o);
    return *this;
  }
};

class TCentrosAdministrativos : public TObjetoGestion {
 public:
  using Lista = std::vector<std::unique_ptr<TOrganoProponente>>;

  TCentrosAdministrativos();
  ~TCentrosAdministrativos() override;

  // Navigation by the three codes; the moving operations take only the codes.
  void Localizar() override;
  bool BuscarPrimero() override;
  bool Siguiente() override;
  bool Anterior() override;
  bool Primero() override;
  bool Ultimo() override;

  // New and empty: texts, provinces, countries and proposing bodies.
  void Limpiar() override;
  // For each centre: X_codigo, X_nombre, X_direccion, X_poblacion,
  // X_codpostal, and the codes X_provincia and X_pais (names untouched), each
  // only when the row has it. Clears the new and modified flags.
  void CargarDeDataSet(TDataSet& ds) override;
  // True when a set of the three codes is stored (a key of three columns,
  // which the one-column check of the base cannot look up).
  bool Existe(TIBQuery& query) override;
  // Inserts the set, then its proposing bodies (stored bodies of the three
  // codes are not deleted first). Returns the rows of the set's insert.
  int Insertar(TIBSQL& sql) override;
  // Reads the set of the three codes, the names of its provinces and
  // countries and its proposing bodies. Returns the rows found; 0 leaves the
  // texts as they were and the proposing bodies empty.
  int Consultar(TIBQuery& query) override;
  // Deletes the set's row; its proposing bodies stay stored. Returns the rows
  // affected.
  int Eliminar(TIBSQL& sql) override;
  // Updates everything but the codes, then replaces the stored proposing
  // bodies by the current ones. Returns the rows of the set's update.
  int Actualizar(TIBSQL& sql) override;

  // The three centres and a deep copy of the proposing bodies.
  TCentrosAdministrativos& Copiar(const TCentrosAdministrativos& o);
  // Frees every proposing body; returns how many there were.
  int LimpiarOrganosProponentes();
  // Replaces the list by the stored proposing bodies of the three codes, with
  // province and country names joined; returns the rows read.
  int CargarOrganosProponentes(TIBQuery& query);
  // One FACE_ORG_PROPONENTE row per proposing body (a code of 0 as NULL);
  // returns the rows written.
  int InsertarOrganosProponentes(TIBSQL& sql);
  // Deletes the stored proposing bodies of the three codes; returns the rows
  // affected.
  int EliminarOrganosProponentes(TIBSQL& sql);

  TCentroAdministrativo& GetOficinaContable() { return oficinaContable_; }  // OC_*
  const TCentroAdministrativo& GetOficinaContable() const { return oficinaContable_; }
  TCentroAdministrativo& GetOrganoGestor() { return organoGestor_; }  // OG_*
  const TCentroAdministrativo& GetOrganoGestor() const { return organoGestor_; }
  TCentroAdministrativo& GetUnidadTramitadora() { return unidadTramitadora_; }  // UT_*
  const TCentroAdministrativo& GetUnidadTramitadora() const { return unidadTramitadora_; }
  Lista& GetOrganosProponentes() { return organosProponentes_; }
  const Lista& GetOrganosProponentes() const { return organosProponentes_; }

 protected:
  // Takes the three codes from the navigation dataset's current row.
  void TomarClave(TDataSet& ds) override;

 private:
  TCentroAdministrativo oficinaContable_;
  TCentroAdministrativo organoGestor_;
  TCentroAdministrativo unidadTramitadora_;
  Lista organosProponentes_;
};
