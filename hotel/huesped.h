#pragma once
// A guest-register entry (table HUESPED), keyed by HUESPED_: identity
// document, names, address, birth data, parents' names, sex, the scanned
// document images, data-protection consent and an optional link to a
// customer. Besides its own columns it carries the values of one stay on one
// reservation line (police-register book and part, kinship, entry time, the
// "_MIR" fields of the report of travellers); the line stores those in its
// link rows, this class only reads them from joined rows and holds them.
// A customer names its entry by the code (CLIENTE.HUESPED_). The personal
// data it shares with a customer are TDatosPersona's, the report's fields
// TRegistroMir's.
//
// Ownership: the guest owns its province, address country, country of birth,
// municipality, kinship, the customer object when there is one and the
// signature picture when there is one; Detalle points back to the line that
// holds the guest and is never freed through. Lifetime: as long as its owner
// (a line's guest list, a caller) keeps it. Threads: one thread at a time.
// Identity-document numbers are personal data: never put them in log lines or
// error texts.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/datospersona.h"
#include "foundation/objetogestion.h"
#include "hotel/registromir.h"
#include "platform/datetime.h"

class TCliente;
class TDetalleReservaHotel;
class TMunicipio;
class TPais;
class TParentesco;
class TPicture;
class TProvincia;

class THuesped : public TObjetoGestion, public TDatosPersona, public TRegistroMir {
 public:
  THuesped();
  ~THuesped() override;

  // Back to a new guest: empty texts, registration date and TIMEUPDATE now,
  // active, adult, Spain, role "VI", report reply code -1, order 1. The
  // document images, the entry time, the signature, the customer link and
  // the line link keep their values.
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the columns the row has; 1, or 0 when reading raised (the fields
  // read before keep their new values, the flags stay). A row with NPARTEGC
  // (a line's link row) never touches the customer link; a row without it
  // must have CLIENTE_, which (when not NULL) sets the linked customer code.
  int CargarFila(TDataSet& ds);
  // Loads the guest of HUESPED_ with its province's and country's names;
  // returns the rows found (0 leaves the object as it was). Errors pass.
  int Consultar(TIBQuery& query) override;
  // Inserts the HUESPED row (a registration date of 0 becomes now, in the
  // object too); ULT_FELICITACION is stored NULL. Errors are shown and then
  // passed on to the caller, who rolls back.
  int Insertar(TIBSQL& sql) override;
  // Inserts the row as a new guest under the first free code from 1 (codes
  // below 1 are not read). Another writer may hold that code: on a key or
  // lock conflict the next free code above is tried, a bounded number of
  // times (foundation/codigolibre.h). Returns the code written; a conflict
  // past the bound or any other error is shown and passed on.
  int32_t InsertarNuevo(TIBQuery& query, TIBSQL& sql);
  // Rewrites the HUESPED row of HUESPED_; ULT_FELICITACION keeps its stored
  // value. Errors pass.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  // NOMBRE, a blank, APELLIDO1, a blank, APELLIDO2.
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  // Hooks for the signature picture of a link row; they do nothing.
  void CargarFirma(TIBQuery& query);
  int GuardarFirma(TIBSQL& sql);

  int32_t GetCodigo() const { return HUESPED_; }
  void SetCodigo(int32_t v) { HUESPED_ = v; }

  int32_t HUESPED_ = 0;
  // Province and country names as read from the row; the writers store the
  // names of the Provincia and Pais objects instead.
  std::string PROVINCIA;
  std::string PAIS;
  // Always present.
  const std::unique_ptr<TProvincia> Provincia;
  const std::unique_ptr<TPais> Pais;
  bool LOPD_FIRMADO = false;
  const std::unique_ptr<TPais> PaisNacimiento;
  int32_t ULT_LIBRO_GC_IMPRESO = 0;
  int32_t ULT_PARTE_GC_IMPRESO = 0;
  // Per stay (the line's link row).
  int32_t LIBRO_PARTEGC = 0;
  int32_t NPARTEGC = 0;
  TDateTime FECHAHORA_ENTRADA = 0;
  std::unique_ptr<TPicture> Firma;
  bool Adulto = true;
  bool SINCRONIZADO = false;
  bool ENVIO_FELICITACIONES = false;
  // Per stay: the traveller's role in the police report (the rest of the
  // report's fields are TRegistroMir's).
  std::string ROL_MIR = "VI";
  // Always present; code 0 means none.
  const std::unique_ptr<TMunicipio> Municipio;
  // The line that holds the guest; not owned.
  TDetalleReservaHotel* Detalle = nullptr;
  // The linked customer (only its code is set), or none.
  std::unique_ptr<TCliente> Cliente;
  // Always present; per stay.
  const std::unique_ptr<TParentesco> Parentesco;

 private:
  // The insert itself; errors pass unshown.
  int InsertarFila(TIBSQL& sql);
};
