#pragma once
// Loyalty cards: a customer's card (six card columns of the customer's row in
// CLIENTE), the card types (FIDE_TIPO_TARJETA) with their points per amount
// and redemption settings, and the detail rules of a type
// (FIDE_DETALLE_TIPO_TARJETA) per article, brand or subfamily, with or without
// a window of whole days.
//
// Ownership: a customer owns one card; the card owns its type and points
// back to the customer that holds it (not owned). A type owns its rules; a
// rule owns its article, subfamily and brand and points back to the type
// that loaded it (not owned; none for copied rules and for the rule
// BuscarDetalleAplicable returns, which belongs to the caller).
// Lifetime: a card lives as long as its customer; back pointers must not
// outlive what they point to.
// Every operation runs on the caller's query or statement, inside the
// caller's transaction; database errors reach the caller, who rolls back.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TArticulo;
class TSubFamilia;
class TMarca;
class TCliente;
class TTipoTarjetaFidelizacion;

// One detail rule of a card type: its own points per amount for one article,
// subfamily or brand, optionally within a window of days.
class TDetalleTjtaFidelizacion : public TObjetoGestion {
 public:
  TDetalleTjtaFidelizacion();
  ~TDetalleTjtaFidelizacion() override;

  // Rules are kept only through their type: these do nothing.
  void Limpiar() override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  void CargarDeDataSet(TDataSet& ds) override;
  // Reads a rule row joined with the names of its article, subfamily and
  // brand (NOMBRE_ART, NOMBRE_SUBF, NOMBRE_MARCA); every column is required.
  // A non-NULL code replaces the article, subfamily or brand by a new one
  // with that code and name. 1, or 0 when reading failed (fields read so far
  // stay). The state flags are not touched.
  int CargarFila(TDataSet& ds);
  // Inserts the rule under its type's code; the window as dates (NULL when
  // its whole part is 0), a missing article, subfamily or brand as NULL.
  // Raises when the rule has no type; database errors reach the caller.
  int Insertar(TIBSQL& sql) override;

  // Copies of the source's article, subfamily and brand (none where it has
  // none), then window, points and amount; not the type.
  void Copiar(const TDetalleTjtaFidelizacion& origen);

  void SetPuntos(int32_t v) { FIDE_TT_PTOS_ACUM = v; }
  void SetImporte(double v) { FIDE_TT_IMP_ACUM = v; }
  void SetInicio(TDateTime v) { FIDE_TT_INICIO = v; }
  void SetFin(TDateTime v) { FIDE_TT_FIN = v; }

  // The rule's article, subfamily or brand; nullptr when it names none.
  TArticulo* GetArticulo() const { return articulo_.get(); }
  TSubFamilia* GetSubFamilia() const { return subfamilia_.get(); }
  TMarca* GetMarca() const { return marca_.get(); }
  // Takes ownership; nullptr removes it.
  void SetArticulo(std::unique_ptr<TArticulo> v);
  void SetSubFamilia(std::unique_ptr<TSubFamilia> v);
  void SetMarca(std::unique_ptr<TMarca> v);

  int32_t FIDE_TT_PTOS_ACUM = 0;  // points per step
  double FIDE_TT_IMP_ACUM = 0;    // amount per step
  TDateTime FIDE_TT_INICIO = 0;   // first day of the window (0: no window)
  TDateTime FIDE_TT_FIN = 0;      // last day of the window (0: no window)
  // The type the rule belongs to (not owned): set when the type loads or
  // inserts its rules.
  TTipoTarjetaFidelizacion* Tipo = nullptr;

 private:
  std::unique_ptr<TArticulo> articulo_;
  std::unique_ptr<TSubFamilia> subfamilia_;
  std::unique_ptr<TMarca> marca_;
};

class TTipoTarjetaFidelizacion : public TObjetoGestion {
 public:
  TTipoTarjetaFidelizacion();
  ~TTipoTarjetaFidelizacion() override;

  // Code 0, texts empty, numbers 0, the flags as in a new type except
  // FIDE_TT_CANJE_ART (false), rules freed; new.
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Each FIDE_TT_ column only when the dataset has it; the rules are not
  // touched. 1, or 0 when reading failed (fields read so far stay).
  int CargarFila(TDataSet& ds);
  // Reads the type of FIDE_TT_TIPO_ and its rules; returns the rows found
  // (0: the type is left as it was). The query is left closed.
  int Consultar(TIBQuery& query) override;
  // Insert / update the type row, then replace its stored rules by the held
  // ones, each written under this type's code. Returns the rows of the type
  // row. An error reaches the caller with the flags unchanged: roll back, or
  // the stored rules may be half written.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  // Deletes the type row (its rules stay).
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Every field, and copies of the source's rules in place of its own.
  void Copiar(const TTipoTarjetaFidelizacion& origen);
  void LimpiarDetalles();
  // Replaces the rules by the stored ones, in the database's order, each
  // pointing to this type. The query is left open for the caller to close.
  void CargarDetalles(TIBQuery& query);
  // Deletes the stored rules of the type.
  void EliminarDetalles(TIBSQL& sql);
  // Inserts every held rule, in list order, under this type's code.
  void InsertarDetalles(TIBSQL& sql);

  // The rule of this card type that applies to a sale line on a date, ranked:
  // 1 article, 2 brand, 3 subfamily within their window (the day lies between
  // FIDE_TT_INICIO and FIDE_TT_FIN, both included), then 4 article,
  // 5 subfamily, 6 brand without a window (both NULL); a rule with one bound
  // only never applies, and among rules of one rank the first the database
  // returns is taken. Returns a new rule owned by the caller (no type set),
  // or nullptr when none applies. Empty codes match nothing. The query is
  // left closed.
  std::unique_ptr<TDetalleTjtaFidelizacion> BuscarDetalleAplicable(TIBQuery& query, const std::string& articulo,
                                                                   const std::string& subfamilia,
                                                                   const std::string& marca, TDateTime fecha) const;

  int32_t FIDE_TT_TIPO_ = 0;
  std::string FIDE_TT_DESCRIPCION;
  std::string FIDE_TT_CTA_CONTABLE;
  std::string FIDE_TT_OBSERVACIONES;
  int32_t FIDE_TT_PUNTOS_ACUM = 0;       // points per step
  double FIDE_TT_IMPORTE_ACUM = 0;       // amount per step
  double FIDE_TT_IMP_MIN_VENTA = 0;      // minimum sale
  bool FIDE_TT_TODOS_ART = true;         // points on the sum of all lines rather than by rules
  int32_t FIDE_TT_PUNTOS_META = 0;       // points goal
  bool FIDE_TT_CANJE_DTO = true;         // points redeemable as a discount
  int32_t FIDE_TT_PUNTOS_DTO = 0;        // points of one discount
  double FIDE_TT_IMP_DTO = 0;            // amount of one discount
  bool FIDE_TT_CANJE_ART = true;         // points redeemable for articles
  bool FIDE_TT_SUP_SALDO_CANJE = true;   // a redemption may exceed the balance
  int32_t FIDE_TT_EQUIV_PUNTOS = 0;      // points side of the points-to-amount equivalence
  double FIDE_TT_EQUIV_IMPORTE = 0;      // amount side of it
  bool FIDE_TT_TODOS_ART_CANJ = false;   // every article can be redeemed
  bool FIDE_TT_APLI_COSTE_ART = true;    // redemption valued at the article's cost
  int32_t FIDE_TT_EQUIV_COSTE_PTOS = 0;  // points side of the cost equivalence
  double FIDE_TT_EQUIV_COSTE_IMP = 0;    // amount side of it
  bool FIDE_TT_SINCRONIZADO = false;
  // Owned rules.
  std::vector<std::unique_ptr<TDetalleTjtaFidelizacion>> Detalles;

 private:
  void EnlazarFila(TIBSQL& sql) const;
  // Binds and runs the insert or update set in sql, then replaces the stored
  // rules and clears the flags; returns the rows of the type row.
  int GuardarFila(TIBSQL& sql);
};

// A customer's loyalty card: the card columns of the customer's row.
class TTarjetaFidelizacion : public TObjetoGestion {
 public:
  TTarjetaFidelizacion();
  ~TTarjetaFidelizacion() override;

  // A new card: number empty, balances and date 0, active, CLIENTE_ 0, type
  // cleared; the holding customer stays.
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the TFIDE_ columns and CLIENTE_ present in a customer row; when
  // TFIDE_TIPO_ is there, it becomes the type's code and the type reads its
  // FIDE_TT_ columns from the same row (not its rules). 1, or 0 when reading
  // failed (fields read so far stay; flags untouched).
  int CargarFila(TDataSet& ds);
  // A card is columns of its customer's row: nothing to insert; returns 0.
  int Insertar(TIBSQL& sql) override;
  // Finds the customer row holding the card's number and loads the card, its
  // type and the type's rules; returns the rows found (0: card unchanged).
  int Consultar(TIBQuery& query) override;
  // Writes type, balances, consolidation date and active flag to the holding
  // customer's row while it holds this card's number (0 rows otherwise); the
  // number itself is never changed. Raises, writing nothing, when the card
  // has no holding customer.
  int Actualizar(TIBSQL& sql) override;
  // Sets the six card columns of the holding customer's row to NULL; the
  // object keeps its values. Raises, writing nothing, without a customer.
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;

  // Number, balances, date, active flag, CLIENTE_ and a deep copy of the
  // type; not the holding customer.
  void Copiar(const TTarjetaFidelizacion& origen);

  const std::string& GetNumero() const { return numero_; }
  void SetNumero(const std::string& v) { numero_ = v; }
  TTipoTarjetaFidelizacion& GetTipoTarjeta() const { return *tipo_; }
  // The customer that holds the card (not owned); the statements that write
  // the card address its row by this customer's code.
  TCliente* GetCliente() const { return cliente_; }
  void SetCliente(TCliente* v) { cliente_ = v; }

  int32_t TFIDE_SALDO = 0;           // points balance
  int32_t TFIDE_SALDO_CONSOL = 0;    // consolidated balance
  TDateTime TFIDE_FECHA_CONSOL = 0;  // last consolidation
  bool TFIDE_ACTIVA = true;
  int32_t CLIENTE_ = 0;  // customer row the card was read from

 private:
  // The holding customer's code; raises when there is none.
  int32_t CodigoCliente(const char* operacion) const;

  std::string numero_;  // TFIDE_NUMERO_
  TCliente* cliente_ = nullptr;
  std::unique_ptr<TTipoTarjetaFidelizacion> tipo_;
};
