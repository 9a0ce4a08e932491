#pragma once
// The article master record (table ARTICULO): a product, service or hotel
// charge with its prices, margins, accounts, point-of-sale button look and
// flags, the objects that describe it (unit, sale and purchase VAT, family,
// subfamily with its family, supplier, brand, fee, properties) and its
// satellite lists (warehouse stock rows, barcodes, variants, extras groups,
// printers, kitchen monitors, allergens, properties), stored in ART_PERFIL,
// ARTALMACEN, CODIGOBARRAS, DESGLOSE..., ARTGRUPOEXTRA, ARTIMPRE, ARTMONITOR,
// ARTALER and ART_PROP.
//
// Ownership: the article creates, owns and frees every object it holds: the
// five it always has (subfamily with its own family, family, unit, sale VAT,
// supplier), the purchase VAT, the brand, the variant list, the warehouse
// rows and barcodes (each pointing back at this article) and the attached
// files. Callers never attach or free any of them.
// Lifetime: one article per request, charge or document line.
// Threads: one thread at a time; database work only in the operations that
// take the caller's query or statement (of an open transaction, which the
// caller commits or rolls back: no operation here catches a database error
// but the variant steps named below).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/propiedad.h"
#include "erp/articles/refproveedor.h"
#include "foundation/columnas.h"
#include "foundation/fuente.h"
#include "foundation/maestrocodigo.h"

class TAlmacen;
class TCodigoBarras;
class TConjuntoDesgloses;
class TExtraArticulo;
class TFamilia;
class TGrupoExtraArticulo;
class TIva;
class TMagnitud;
class TMarca;
class TProveedor;
class TSubFamilia;
class TTasa;

// Kitchen-monitor working modes, in the order the monitors number them.
extern const char* const ModosMonitorCocina[4];

class TArticulo : public TMaestroCodigo<TArticulo> {
 public:
  TArticulo();
  ~TArticulo() override;

  // What Limpiar, the row reader, the insert and update and Copiar do with
  // each column of ARTICULO, in the insert's order.
  static const TColumnas<TArticulo>& Columnas();

  // Back to a new article; keeps the button colour, the font, the profile and
  // the attached files.
  void Limpiar() override;
  // Every column of the current row (optional ones only when present; a
  // missing required one raises), the unit and sale VAT from their own
  // columns of the row, the purchase VAT from IVACOMPRA_/IVA1/REC1.
  void CargarDeDataSet(TDataSet& ds) override;
  // ConsultarPorCodigoONombre completing the variants.
  int Consultar(TIBQuery& query) override;
  // By the whole code; takes code and name from the row found.
  bool Existe(TIBQuery& query) override;
  // Deletes ARTALMACEN, CODIGOBARRAS and REFSPROVEEDOR rows of the article,
  // then its row (the base's delete). Other satellites stay.
  int Eliminar(TIBSQL& sql) override;
  // The row and every satellite list; the variants' insert never fails it.
  int Insertar(TIBSQL& sql) override;
  // ActualizarCompleto without stock, on a query of its own.
  int Actualizar(TIBSQL& sql) override;
  // The code is its key, the name its description, the image its short one.
  std::string GetDescripcionCorta() const override;

  // Reads the article by its code (first 14 characters), or by its name
  // (first 60, any case) when the code is empty and the name is not, with its
  // unit, both VATs, fee and the button layout of its profile; then its
  // properties, variants (only those stored, with soloGuardados) and files.
  // Returns the rows found; with none the article stays as it was.
  int ConsultarPorCodigoONombre(TIBQuery& query, bool soloGuardados);
  // Rewrites the row and every satellite table from the lists (warehouse
  // rows with their stock only with conStock). An update that matches no row
  // returns 0 and writes no satellite.
  int ActualizarCompleto(TIBSQL& sql, TIBQuery& query, bool conStock);
  // The six prices only.
  int ActualizarPrecios(TIBSQL& sql);
  // The button group and position: in ART_PERFIL for the profile when there
  // is one (a blank group deletes the profile's row), else in ARTICULO.
  int GuardarPosicion(TIBSQL& sql);

  // Link tables: one row per list item / all the article's rows.
  int InsertarGruposExtras(TIBSQL& sql);
  int InsertarImpresoras(TIBSQL& sql);
  int InsertarMonitores(TIBSQL& sql);
  int InsertarAlergenos(TIBSQL& sql);
  int InsertarPropiedades(TIBSQL& sql);
  int EliminarGruposExtras(TIBSQL& sql);
  int EliminarImpresoras(TIBSQL& sql);
  int EliminarMonitores(TIBSQL& sql);
  int EliminarAlergenos(TIBSQL& sql);
  int EliminarPropiedades(TIBSQL& sql);

  // Loaders: each empties its list first and returns the rows read.
  int CargarAlmacenes(TIBQuery& query);
  int CargarGruposExtras(TIBQuery& query);
  int CargarPropiedades(TIBQuery& query);

  bool ExisteEnAlmacen(TIBQuery& query, const std::string& almacen);
  bool EsCombinado(TIBQuery& query);
  bool EstaEnMonitorCocina(const std::string& codigo) const;
  // Whether a property of the article has dynamic values.
  bool TieneValoresDinamicos() const;

  // Deep copy of the source (not its font, profile, barcodes or files).
  TArticulo& Copiar(const TArticulo& origen);

  // Lists; each Limpiar... returns the former count.
  int LimpiarAlmacenes();
  int LimpiarCodigosBarras();
  int LimpiarRefsProveedor();
  int LimpiarGruposExtras();
  int LimpiarImpresoras();
  int LimpiarMonitores();
  int LimpiarAlergenos();
  // Appends a warehouse row / barcode pointing at this article.
  TAlmacen& NuevoAlmacen();
  TCodigoBarras& NuevoCodigoBarras();
  const std::vector<std::unique_ptr<TAlmacen>>& GetAlmacenes() const { return almacenes_; }
  const std::vector<std::unique_ptr<TCodigoBarras>>& GetCodigosBarras() const { return codigosBarras_; }
  // The extras groups offered with the article (ARTGRUPOEXTRA joined with
  // GRUPOEXTRA), each with the article's order (ORDENEXTRA) and limits
  // (MINEXTRAS, MAXEXTRAS: the group's when the link has none; 0 stores
  // NULL); their extras are not read.
  std::vector<std::unique_ptr<TGrupoExtraArticulo>> GruposExtras;
  // The suppliers' references of the article, stored on insert and full
  // update (each pointed at this article first); the caller sets their texts.
  std::vector<TRefProveedor> RefsProveedor;
  std::vector<std::string> Impresoras;  // CODIMPRE_
  std::vector<std::string> Monitores;   // CODMON_
  std::vector<std::string> Alergenos;   // CODALER_
  // The properties its variants differ in (ART_PROP), in code order; their
  // values are read with the variants.
  TConjuntoPropiedades Propiedades;
  TConjuntoDesgloses& GetDesgloses() const { return *desgloses_; }

  // On a sale line, or as a dish of its set menu: the extras chosen with the
  // article (not stored with the article). NuevoExtraArticulo gives the new
  // extra an article of its own, NuevoExtraComentario a comment; each is
  // numbered by the list's new size.
  TExtraArticulo& NuevoExtraArticulo();
  TExtraArticulo& NuevoExtraComentario();
  TExtraArticulo& GetExtraArticulo(int32_t indice) const;
  int32_t GetNumExtras() const { return int32_t(ExtrasElegidos.size()); }
  // The sum of the chosen extras' increments.
  double GetImporteExtras() const;
  // What was chosen with the other article on a sale line: copies of its
  // chosen extras, the quantity chosen and the kitchen state (Copiar takes
  // none of them).
  void CopiarEleccion(const TArticulo& otro);
  std::vector<std::unique_ptr<TExtraArticulo>> ExtrasElegidos;
  // Its kitchen state there: quantity chosen of a dish (1 unless set),
  // kitchen order printed, to be sent again, sent-order marker.
  double CantidadElegida = 1;
  uint8_t COMANDAIMPRESA = 0, ACTCOM = 0, ORDENVIADO = 0;

  const std::string& GetNombre() const { return nombre; }
  void SetNombre(const std::string& v) { nombre = v; }
  TSubFamilia& GetSubFamilia() const { return *subfamilia_; }
  TFamilia& GetFamilia() const { return *familia_; }
  TMagnitud& GetMagnitud() const { return *magnitud_; }
  // The VAT it is sold with.
  TIva& GetIvaVenta() const { return *iva_; }
  TIva& GetIvaCompra() const { return *ivacompra_; }
  TProveedor& GetProveedor() const { return *proveedor_; }
  TMarca& GetMarca() const { return *marca_; }
  // Brand code (MARCA_); empty = none.
  const std::string& GetCodigoMarca() const;
  void SetCodigoMarca(const std::string& v);
  bool GetAfectaStock() const { return AFECTA_STOCK != 0; }
  void SetAfectaStock(bool v) { AFECTA_STOCK = v; }
  const std::string& GetCtaConVen() const { return ctaconven; }
  void SetCtaConVen(const std::string& v) { ctaconven = v; }
  // The fee (TASA_, a TTasa the article owns): present or not, its code, the
  // fee itself (nullptr without one). SetTasa gives it a fee of that code.
  bool TieneTasa() const { return tasa_ != nullptr; }
  int32_t GetTasa() const;
  TTasa* GetDatosTasa() const { return tasa_.get(); }
  void SetTasa(int32_t codigo);
  void QuitarTasa();
  bool GetMargenFijo() const { return MARGENFIJO != 0; }
  void SetMargenFijo(bool v) { MARGENFIJO = v ? 1 : 0; }
  bool GetExtrasAuto() const { return extrasauto != 0; }
  void SetExtrasAuto(bool v) { extrasauto = v ? 1 : 0; }
  bool GetArtWeb() const { return artweb != 0; }
  void SetArtWeb(bool v) { artweb = v ? 1 : 0; }

  // Setters of one field each, storing the value as given.
  void SetTarifa1(double v) { tarifa1 = v; }
  void SetTarifa2(double v) { tarifa2 = v; }
  void SetTarifa3(double v) { tarifa3 = v; }
  void SetPtp(double v) { ptp = v; }
  void SetPrecioCoste(double v) { preciocoste = v; }
  void SetPuntoVerde(double v) { puntoverde = v; }
  void SetFactor(double v) { factor = v; }
  void SetFactorCompra(double v) { factorcompra = v; }
  void SetComentario(const std::string& v) { Comentario = v; }
  void SetColorBoton(int32_t v) { colorboton = v; }
  void SetFechaAlta(TDateTime v) { fechaalta = v; }
  void SetPorTasa(double v) { portasa = v; }
  void SetImpTasa(double v) { imptasa = v; }
  void SetCtaConTasaVen(const std::string& v) { ctacontasaven = v; }
  void SetCtaConTasaCom(const std::string& v) { ctacontasacom = v; }
  void SetTextoAmpliado(const std::string& v) { textoampliado = v; }
  void SetPeso(double v) { peso = v; }
  void SetFianza(double v) { fianza = v; }
  void SetPortes(double v) { portes = v; }
  void SetArtAsociado(const std::string& v) { art_asociado_ = v; }
  void SetTimeUpdate(TDateTime v) { timeupdate = v; }
  void SetSincronizado(bool v) { sincronizado = v; }
  void SetIntstCn8(int32_t v) { intst_cn8 = v; }
  void SetDtoCompra(double v) { dto_compra = v; }
  void SetCosteBruto(double v) { coste_bruto = v; }
  void SetLitros(double v) { litros = v; }
  void SetPorDtoMaximo(double v) { pordto_maximo = v; }
  void SetOrdArt(int16_t v) { ordart = v; }
  void SetImporteExtras(double v) { ImporteExtras = v; }
  void SetPosComensal(int32_t v) { PosComensal = v; }
  void SetNumLinComanda(int32_t v) { NumLinComanda = v; }
  void SetArtGastoHotel(bool v) { art_gastohotel = v; }
  void SetFacturable(char v) { facturable = v; }

  // The row's fields, named as their columns are.
  std::string articulo_;
  std::string nombre;
  std::string ARTALIAS;
  double tarifa1 = 0, tarifa2 = 0, tarifa3 = 0, tarifa1s = 0, tarifa2s = 0, tarifa3s = 0;
  double MARGENT1 = 0, MARGENT2 = 0, MARGENT3 = 0, MARGENT1S = 0, MARGENT2S = 0, MARGENT3S = 0;
  double MARGENCOMT1 = 0, MARGENCOMT2 = 0, MARGENCOMT3 = 0, MARGENCOMT1S = 0, MARGENCOMT2S = 0, MARGENCOMT3S = 0;
  double ptp = 0, preciocoste = 0, puntoverde = 0;
  double factor = 1.0, factorcompra = 1.0;
  std::string texto, ctaconven, ctaconcom, refproveedor, Comentario, imagen, grupo_;
  int32_t posicion = 0, PosicionGAMV = 0;
  int32_t colorboton = 6671237;
  TFuente Fuente;
  TDateTime fechaalta, fechabaja, timeupdate;
  double portasa = 0, imptasa = 0;
  std::string ctacontasaven, ctacontasacom, textoampliado;
  double peso = 0, fianza = 0, portes = 0;
  std::string art_asociado_;
  uint8_t sincronizado = 0;
  int32_t intst_cn8 = 0;
  double dto_compra = 0, coste_bruto = 0, DTO_MATERIALREP = 0, litros = 0;
  double pordto_maximo = -1;  // -1: no maximum
  double IncPrecio = 0;       // of a dish inside a set-menu group; not stored
  int16_t ordart = 1;
  double ImporteExtras = 0;
  int32_t TIEMPOPREPARACION = 0;
  int32_t PosComensal = 0;
  int32_t NumLinComanda = -1;
  uint8_t AFECTA_STOCK = 1;
  uint8_t CANJEABLE = 0;
  int32_t puntos_canje = 0;
  double UdsConsumidas = 0;
  std::string formulastock;
  std::string Perfil;  // user profile whose button layout is read and written
  uint8_t art_gastohotel = 0;
  char facturable = 'S';
  std::string REGISTRO_MAPA;
  uint8_t IMPPARALELA = 0, DENOMCOMUN = 0;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The related objects' codes, the 1/0 flags, the font, the fee and the
  // columns always stored NULL.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  void LeerFuente(TDataSet& ds);
  void LeerTasa(TDataSet& ds);
  void GuardarSatelitesNuevos(TIBSQL& sql);
  void ReescribirAlmacenes(TIBSQL& sql, TIBQuery& query, bool conStock);
  void ReescribirCodigosBarras(TIBSQL& sql, TIBQuery& query);
  void ReescribirRefsProveedor(TIBSQL& sql, TIBQuery& query);
  void ReescribirEnlaces(TIBSQL& sql);

  int16_t MARGENFIJO = 0, extrasauto = 1, artweb = 0;  // 1/0 columns
  std::unique_ptr<TTasa> tasa_;
  std::unique_ptr<TSubFamilia> subfamilia_;
  std::unique_ptr<TFamilia> familia_;
  std::unique_ptr<TMagnitud> magnitud_;
  std::unique_ptr<TIva> iva_;
  std::unique_ptr<TProveedor> proveedor_;
  std::unique_ptr<TIva> ivacompra_;
  std::unique_ptr<TMarca> marca_;
  std::unique_ptr<TConjuntoDesgloses> desgloses_;
  std::vector<std::unique_ptr<TAlmacen>> almacenes_;
  std::vector<std::unique_ptr<TCodigoBarras>> codigosBarras_;
};
