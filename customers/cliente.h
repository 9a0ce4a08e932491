#pragma once
// A customer of the hotel (table CLIENTE): identity and fiscal data, postal
// and contact data, commercial terms, ledger accounts and balances,
// e-invoicing and public-administration data, Intrastat codes, marketing
// consent, the guest data a front desk records, and the customer's related
// objects (payment method, route, bank accounts, seller, price list, group,
// administrative centres, loyalty card, hotel-rate and guest-register codes)
// with its lists of contacts, delivery addresses, sub-accounts, follow-up
// notes and vehicles. The personal data
// it shares with a guest-register entry are TDatosPersona's, the Intrastat
// codes it shares with a supplier TDatosIntrastat's.
//
// Ownership: the customer owns every related object it holds. The seldom-used
// ones (payment method, route, the two bank accounts with their banks,
// seller, price list, group, administrative centres, loyalty card)
// are created on first use through their getters, so that building a
// customer, or copying one that never touched them, allocates nothing for
// them; a getter never returns null. The loyalty card points back to this
// customer. The lists own their items. The receivables portfolio is not held
// here: a TCarteraCobros built over the customer (erp/invoices/cartera.h)
// lists it. The hotel rate and the guest-register entry belong to the hotel
// layer, which this one may not include: the customer keeps their codes
// (TARIFAHOTEL_, HUESPED_) and the hotel builds the objects from them.
// Lifetime: one customer per request or operation; sales documents embed one.
// Threads: one thread at a time; no database work outside the operations
// that take the caller's query or statement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/columnas.h"
#include "foundation/datosintrastat.h"
#include "foundation/datospersona.h"
#include "foundation/geografia.h"
#include "foundation/objetogestion.h"

class TAutomovil;
class TBanco;
class TCentrosAdministrativos;
class TContactoCliente;
class TCuentaBancaria;
class TDireccionEnvio;
class TFormaPago;
class TGrupoCliente;
class TObservacionSeguimiento;
class TPosibleCliente;
class TRuta;
class TSubcuenta;
class TTarifaVenta;
class TTarjetaFidelizacion;
class TVendedor;

// The highest code a new customer takes.
inline constexpr int32_t kUltimoCodigoCliente = 999999;
// The customers' codes (foundation/codigolibre.h).
struct TCodigosEnUso;
extern const TCodigosEnUso kCodigosCliente;

// VAT-regime codes of sales and of purchases (the supplier keeps the same).
extern const char* const RegimenesIvaVentas[9];
extern const char* const RegimenesIvaCompras[8];

class TCliente : public TObjetoGestion, public TDatosPersona, public TDatosIntrastat {
 public:
  TCliente();
  ~TCliente() override;

  // The columns of the CLIENTE row: what Limpiar, CargarFila, the insert and
  // update and Copiar do with each member field; the related objects and the
  // few columns of their own conversion are handled beside it.
  static const TColumnas<TCliente>& Columnas();

  // Reads every customer column the row has, each only when present, except
  // huesped_, which the row must have; then clears the new and modified
  // flags. Returns 1, or 0 when a step failed (the fields read before it keep
  // their new values, the flags stay as they were).
  virtual int CargarFila(TDataSet& ds);
  // The base's loader: CargarFila with its result dropped.
  void CargarDeDataSet(TDataSet& ds) override { CargarFila(ds); }
  // Back to a new, empty customer.
  void Limpiar() override;
  // Reads the customer of CLIENTE_ with its joined payment method, route,
  // bank account, group, card type, region and accounting link, then the
  // province and country names, the delivery addresses, contacts, follow-up
  // notes and attached files. Returns the rows found (0 changes nothing);
  // raises when the row does not load, so that a half-read customer is never
  // written back. The query is left closed.
  int Consultar(TIBQuery& query) override;
  // Writes a new CLIENTE row (a zero registration date becomes now), its
  // follow-up notes and attached files. Any failure is raised again as a
  // plain Exception with the same message; the flags then stay as they were.
  int Insertar(TIBSQL& sql) override;
  // Rewrites the row of CLIENTE_ (the loyalty-card columns and IDSINQRO keep
  // what is stored) and, when a row matched, its notes, addresses, contacts,
  // bank IBAN/BIC (when flagged modified) and attached files, and clears the
  // flags. Returns the rows matched; 0 writes nothing else and leaves the
  // flags. Errors reach the caller as raised.
  int Actualizar(TIBSQL& sql) override;
  // Deletes the row (base delete: a failure is shown and gives 0) and, once
  // it is gone, every row that hangs off it: notes, delivery addresses,
  // contacts, sub-accounts, vehicles, attached files and the outside
  // accounting code, so that a customer later given the freed code starts
  // empty. Returns the customer rows deleted.
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  // Copies the copyable fields and related objects of the source (not the
  // guest data, payment card, web password, stay discounts, contacts, notes,
  // files or flags).
  TCliente& Copiar(const TCliente& origen);

  // The first code from `inicial` that no customer holds (`final` when every
  // code below it is taken). Reads on its own forward-only cursor.
  int32_t SiguienteCodigoLibreEnRango(TIBQuery& query, int32_t inicial, int32_t final);
  // Writes this customer as a new one (as Insertar) under the first free code
  // from 1 up to kUltimoCodigoCliente. That code is read from committed rows,
  // so another writer may hold it: when the row is refused for a key or lock
  // conflict on its code, the next free code above is tried, until a code is
  // won (foundation/codigolibre.h bounds the tries far above the writers
  // that ever run at once); a code whose holder rolled back meanwhile is
  // tried again. Each attempt runs under a savepoint: a failed one leaves
  // nothing of its own, and the rows the transaction already held stay.
  // `conCodigo`, when given, runs once the code is set and before each
  // code's insert (what is made from the code, such as ledger accounts);
  // what it raises leaves the call.
  // Returns the code written; a conflict past the bound, or any other error,
  // reaches the caller.
  int32_t InsertarNuevo(TIBQuery& query, TIBSQL& sql, const std::function<void()>& conCodigo = {});
  // Builds CTACONTABLE (430...) and CTACONANTICIPOS (438...) of length n from
  // the code; returns both joined by ",".
  std::string GenerarCuentasContables(int32_t n);
  int ActualizarSaldo(TIBSQL& sql);
  // Writes the given debit and credit; the record's own are not touched.
  int ActualizarDebeHaber(TIBSQL& sql, double debe, double haber);
  // Adds `debe` and `haber` to the stored DEBE and HABER (NULL as 0) and sets
  // SALDO = DEBE - HABER from the same sums, in one statement, so that two
  // transactions adding to one customer keep both; the record takes the
  // stored results. Returns the rows changed (0: no such customer, record
  // untouched).
  int SumarDebeHaber(TIBSQL& sql, double debe, double haber);
  // Reads SALDO, DEBE, HABER and IMPRIESGO; returns SALDO.
  double ConsultarSaldo(TIBQuery& query);
  // Fills the customer from a prospect; no row is written.
  TCliente& CopiarDePosibleCliente(const TPosibleCliente& p);

  // Related objects, created on first use.
  TFormaPago& GetFormaPago() const;
  TRuta& GetRuta() const;
  TCuentaBancaria& GetCuentaBancaria() const;
  TBanco& GetBanco() const;  // the bank of GetCuentaBancaria()
  TCuentaBancaria& GetCuentaCobro() const;
  TBanco& GetBancoCobro() const;  // the bank of GetCuentaCobro()
  TVendedor& GetVendedor() const;
  TTarifaVenta& GetTarifaVenta() const;
  TGrupoCliente& GetGrupoCliente() const;
  TCentrosAdministrativos& GetCentrosAdministrativos() const;
  TTarjetaFidelizacion& GetTarjetaFidelizacion() const;

  // Follow-up notes (OBSERVACIONES), newest date first; delivery addresses
  // (DIRECCIONENVIO) and contacts (CONTACTOCLI) in number order. Each
  // replaces its list and returns the rows read.
  int CargarObservaciones(TIBQuery& query);
  int CargarDireccionesEnvio(TIBQuery& query);
  int CargarContactos(TIBQuery& query);
  // Insert the list under CLIENTE_ (addresses and contacts numbered 1..n);
  // the stored rows are not deleted first. Return the rows written.
  int InsertarObservaciones(TIBSQL& sql);
  int InsertarDireccionesEnvio(TIBSQL& sql);
  int InsertarContactos(TIBSQL& sql);
  // Delete every stored row of CLIENTE_; return the rows deleted.
  int EliminarObservaciones(TIBSQL& sql);
  int EliminarDireccionesEnvio(TIBSQL& sql);
  int EliminarContactos(TIBSQL& sql);
  // Free the items and empty the list.
  void LimpiarObservaciones();
  void LimpiarDireccionesEnvio();
  void LimpiarContactos();
  void LimpiarSubcuentas();
  void LimpiarAutomoviles();

  int32_t GetCliente() const { return CLIENTE_; }
  const std::string& GetCtaContable() const { return CTACONTABLE; }
  const std::string& GetCtaConAnticipos() const { return CTACONANTICIPOS; }

  void SetCliente(int32_t v) { CLIENTE_ = v; }
  void SetNombreProvincia(const std::string& v) { NombreProvincia = v; }
  void SetNomComercial(const std::string& v) { NOMCOMERCIAL = v; }
  void SetDto(double v) { DTO = v; }
  void SetSaldo(double v) { SALDO = v; }
  void SetCtaContable(const std::string& v) { CTACONTABLE = v; }
  void SetDebe(double v) { DEBE = v; }
  void SetCtaConAnticipos(const std::string& v) { CTACONANTICIPOS = v; }
  void SetEFacturable(uint8_t v) { EFACTURABLE = v; }
  void SetTipoTjtaCredito(const std::string& v) { TIPO_TJTA_CREDITO = v; }
  void SetNumTjtaCredito(const std::string& v) { NUM_TJTA_CREDITO = v; }
  void SetCadTjtaCredito(const std::string& v) { CAD_TJTA_CREDITO = v; }
  void SetNombrePila(const std::string& v) { NOMBREPILA = v; }

  // The record's fields, read and written directly by their users. Texts are
  // UTF-8; letters hold one character, 0 for none; flags are 0 or 1.
  int32_t CLIENTE_ = 0;
  std::string NombreProvincia;  // as loaded; PROVINCIA is written from Provincia
  std::string NombrePais;       // as loaded; PAIS is written from Pais
  std::string WWW;
  std::string NOMCOMERCIAL;
  double DTO = 0;
  double SALDO = 0;
  std::string TARIFA = "1";
  std::string FAX;
  char CEE = 'N';
  std::string TIPOOPER;
  double IMPRIESGO = 0;
  std::string CTACONTABLE;
  uint8_t CONRECARGO = 0;
  uint8_t EXENTOIVA = 0;
  double DEBE = 0;
  double HABER = 0;
  int16_t DIAPAGO1 = 0;
  int16_t DIAPAGO2 = 0;
  int16_t DIAPAGO3 = 0;
  double RECFINANCIERO = 0;
  uint16_t NCOPIASDOCS = 1;
  TDateTime FECHAULTFACTURA = 0;
  double PORRETENCION = 0;
  uint8_t CLIVALIDADO = 0;
  double INCREMENTO = 0;
  std::string EAN13;
  std::string CTACONANTICIPOS;
  double ANTICIPOS = 0;
  uint8_t EFACTURABLE = 0;
  int32_t TIPOEFACTURA = 0;
  uint8_t AVISO_CUMPLE = 0;
  uint8_t AGRUPAR_SCTA = 0;
  uint8_t ROMPER_ALB = 0;
  std::string PATH_CARPETA_DOCUMENTACION;
  std::string TIPOCLIENTE_HEINEKEN;
  std::string TIPOESTABLECIMIENTO_HEINEKEN;
  std::string CODIGO_HEINEKEN;
  double DTO_MAT = 0;
  double DTO_MO = 0;
  double DTO_MAQ = 0;
  double DTO_ITEMS = 0;
  std::string CODIGO_ESTRELLAGALICIA;
  std::string TIPOCLIENTE_ESTRELLAGALICIA;
  std::string CATEGORIA_ESTRELLAGALICIA;
  std::string CODIGO_CLAS;
  uint8_t SINCRONIZADO = 0;
  TProvincia Provincia;
  TPais Pais;
  char INTST_TIPO = 0;  // every load sets 'E'; the writers always write 'E'
  char CONTROL_RIESGO = 'N';
  char CONTROL_RIESGO_EN = 'F';
  int32_t TARIFA_REP = 1;
  uint8_t ROMPER_POR_ORDEN = 0;
  std::string ORDENRUTA;
  uint8_t AGRUPAR_POR_MATRICULA = 0;
  double LONGITUD = 0;
  double LATITUD = 0;
  uint8_t ENVIO_DOCS_EMAIL = 0;
  uint8_t LOPD_FIRMADO = 0;
  uint8_t ENVIO_FELICITACIONES = 1;
  uint8_t ENVIO_PROMOCIONES = 0;
  uint8_t ENVIO_RECORDCITAS = 1;
  TDateTime ULT_FELICITACION = 0;
  double DTO_ESTANCIA = 0;
  double DTO_GASTOS = 0;
  double DTO_SUPLEMENTOS = 0;
  std::string TIPO_TJTA_CREDITO;
  // Stored as the column holds it; never put it in a log line or an error.
  std::string NUM_TJTA_CREDITO;
  std::string CAD_TJTA_CREDITO;
  std::string NOMBREPILA;
  TPais PaisNacimiento;
  int32_t IDSINQRO = 0;  // written by the insert only, never loaded
  uint8_t Adulto = 1;
  // Stored as the column holds it; never put it in a log line or an error.
  std::string PASSWEB;
  uint8_t ES_AGENCIA = 0;
  std::string ROPO;
  std::string RETO_TIPOPER;
  TMunicipio Municipio;
  // Code of the hotel rate of the customer (TARIFAHOTEL_); empty for none.
  std::string TARIFAHOTEL_;
  // Code of the customer's guest-register entry (huesped_); 0 for none.
  int32_t HUESPED_ = 0;

  std::vector<std::unique_ptr<TDireccionEnvio>> DireccionesEnvio;
  std::vector<std::unique_ptr<TContactoCliente>> Contactos;
  std::vector<std::unique_ptr<TSubcuenta>> Subcuentas;  // never loaded or stored here
  std::vector<std::unique_ptr<TObservacionSeguimiento>> ObservacionesSeguimiento;
  std::vector<std::unique_ptr<TAutomovil>> Automoviles;  // never loaded or stored here

 private:
  // The insert of the code under the savepoint NUEVO_CLIENTE that
  // InsertarNuevo holds; a typed key or lock conflict of another writer
  // leaves it.
  void InsertarConCodigo(TIBSQL& sql, int32_t codigo);
  mutable std::unique_ptr<TFormaPago> formaPago_;
  mutable std::unique_ptr<TRuta> ruta_;
  // Each account points to the bank declared after it.
  mutable std::unique_ptr<TBanco> banco_;
  mutable std::unique_ptr<TCuentaBancaria> cuentaBancaria_;
  mutable std::unique_ptr<TBanco> bancoCobro_;
  mutable std::unique_ptr<TCuentaBancaria> cuentaCobro_;
  mutable std::unique_ptr<TVendedor> vendedor_;
  mutable std::unique_ptr<TTarifaVenta> tarifaVenta_;
  mutable std::unique_ptr<TGrupoCliente> grupoCliente_;
  mutable std::unique_ptr<TCentrosAdministrativos> centros_;
  mutable std::unique_ptr<TTarjetaFidelizacion> tarjeta_;

  // Binds every column of the insert (insert) or of the update's SET list
  // and key.
  void EnlazarFila(TIBSQL& sql, bool insert);
};

// A customer as a search by name finds it: the contacts, rate and discounts a
// new booking takes from it, every text as the database gives it.
struct TClienteEncontrado {
  std::string CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2, TLFFIJO, TLFMOVIL, EMAIL, TARIFAHOTEL_, EXENTOIVA;
  double DTO_ESTANCIA = 0, DTO_SUPLEMENTOS = 0, DTO_GASTOS = 0;
};
// The customers whose "NOMBRE APELLIDO1 APELLIDO2", upper-cased, holds
// `patron` (itself upper-cased by the caller; "%" and "_" act as wildcards, a
// bound value otherwise). A NULL part is left out with its blank ("Jon
// Etxeberria" without a second surname is "JON ETXEBERRIA"); a pattern
// longer than any name finds nothing.
std::vector<TClienteEncontrado> BuscarClientesPorNombre(TIBQuery& query, const std::string& patron);
