#pragma once
// A document series (table SERIE): the unit under which the suite issues and
// numbers its documents. It carries the issuer's identity printed on them,
// ledger accounts, report formats and printers per kind of document, fiscal
// switches, and the next-number counters per kind of document.
//
// Numbering: a document reads its series by code, finds the number N to give
// in its own table starting from the series' counter, calls the counter's
// writer with N + 1 and takes the in-memory counter minus 1 as its number. The
// writer runs on the caller's statement, so the counter is written in the same
// transaction as the document row; two transactions that advance the same
// counter conflict on the series row and only one of them can commit.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

class TProvincia;
class TPais;
class TMunicipio;

class TSerie : public TObjetoGestion {
 public:
  // Counters per kind of document, in declared order.
  enum Contador : int {
    SiguienteTicket,
    SiguienteFactura,
    SigFacturaCompra,
    SigAlbaranVenta,
    SigAlbaranCompra,
    SigPedidoVenta,
    SigPedidoCompra,
    SigPresupuestoVenta,
    SigPresupuestoCompra,
    SigParteEntrada,
    SigParteSalida,
    SigParteTransferencia,
    SigParteInventario,
    SigParteFabricacion,
    IniFacturaVenta,
    IniFacturaCompra,
    IniAlbaranVenta,
    IniAlbaranCompra,
    SigMovimientoCaja,
    SigNumComanda,
    SigOrdenReparacion,
    IniPedidoCli,
    IniPedidoCom,
    IniOfertaCom,
    IniOfertaCli,
    SigReservaHotel,
    IniReservaHotel,
    NumContadores
  };
  // Column of a counter ("SIGUIENTEFACTURA", "SIGRESERVAHOTEL" ...).
  static const char* ColumnaContador(Contador c);

  // Kinds of document that have a report format (FmtX) and a printer
  // (PrinterFmtX).
  enum Informe : int {
    AlbaranVenta,
    AlbaranCompra,
    FacturaVenta,
    FacturaCompra,
    ParteInventario,
    ParteSalida,
    ParteEntrada,
    PedidoProveedor,
    PedidoCliente,
    PresupuestoVenta,
    PropuestaCompra,
    ParteTransferencia,
    FormulaFabricacion,
    ParteFabricacion,
    OrdenReparacion,
    UdsClienteArticulo,
    Recibo,
    Pagare,
    ReservaHotel,
    CartaBienvenida,
    NumInformes
  };
  // Columns of a kind's format and printer ("FmtFacturaVenta", "PrinterFmtFacturaVenta").
  static std::string ColumnaFormato(Informe i);
  static std::string ColumnaImpresora(Informe i);

  TSerie();
  ~TSerie() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // One INSERT / UPDATE of every stored column (SIGMOVIMIENTOCAJA excepted:
  // only its own writer stores it). A database error is shown and gives 0.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  // Sets the code without reading anything; callers then Consultar.
  void SetSerie(int32_t serie) { Serie = serie; }
  int32_t GetSerie() const { return Serie; }
  // Copies every field of the series (not the base's settings and flags).
  void Copiar(const TSerie& origen);

  // ---- counters ----
  int32_t GetContador(Contador c) const { return Contadores[c]; }
  void SetContador(Contador c, int32_t v) { Contadores[c] = v; }
  // Every counter back to 1, in memory only.
  void InicializarContadores();

  // Writers: store the new value in one column of the series row (in the
  // caller's transaction) and, when the row was updated, in memory. They
  // return the rows updated (0 for an unknown series) and catch nothing.
  // One writer for every counter; the named ones are the documents' calls.
  int32_t ActualizarSiguiente(TIBSQL& sql, Contador c, int32_t valor);
  int32_t ActualizarSiguienteFactura(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SiguienteFactura, valor);
  }
  int32_t ActualizarSiguienteFacturaCompra(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigFacturaCompra, valor);
  }
  int32_t ActualizarSiguienteAlbaranVenta(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigAlbaranVenta, valor);
  }
  int32_t ActualizarSiguienteAlbaranCompra(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigAlbaranCompra, valor);
  }
  int32_t ActualizarSiguientePedidoCompra(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigPedidoCompra, valor);
  }
  int32_t ActualizarSiguienteMovimientoCaja(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigMovimientoCaja, valor);
  }
  int32_t ActualizarSiguientePedidoVenta(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigPedidoVenta, valor);
  }
  int32_t ActualizarSiguientePresupuestoVenta(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigPresupuestoVenta, valor);
  }
  int32_t ActualizarSiguientePresupuestoCompra(TIBSQL& sql, int32_t valor) {
    return ActualizarSiguiente(sql, SigPresupuestoCompra, valor);
  }
  int32_t ActualizarSiguienteReservaHotel(TIBSQL& sql, int32_t valor);

  int32_t GetSigReservaHotel() const { return Contadores[SigReservaHotel]; }
  int32_t GetIniReservaHotel() const { return Contadores[IniReservaHotel]; }

  // ---- report settings ----
  const std::string& GetFormato(Informe i) const { return Formatos[i]; }
  void SetFormato(Informe i, const std::string& v) { Formatos[i] = v; }
  const std::string& GetImpresora(Informe i) const { return Impresoras[i]; }
  void SetImpresora(Informe i, const std::string& v) { Impresoras[i] = v; }

  // ---- identity, accounts and switches ----
  const std::string& GetPrefijo() const { return Prefijo; }
  void SetPrefijo(const std::string& v) { Prefijo = v; }
  const std::string& GetSufijo() const { return Sufijo; }
  void SetSufijo(const std::string& v) { Sufijo = v; }
  bool GetRectificativa() const { return Rectificativa; }
  void SetRectificativa(bool v) { Rectificativa = v; }
  bool GetRetenciones() const { return Retenciones; }
  void SetRetenciones(bool v) { Retenciones = v; }
  void SetDescripcion(const std::string& v) { Descripcion = v; }
  const std::string& GetNif() const { return Nif; }
  void SetNif(const std::string& v) { Nif = v; }
  const std::string& GetNombreFiscal() const { return NombreFiscal; }
  void SetNombreFiscal(const std::string& v) { NombreFiscal = v; }
  const std::string& GetNombreComercial() const { return NombreComercial; }
  void SetNombreComercial(const std::string& v) { NombreComercial = v; }
  const std::string& GetDireccion() const { return Direccion; }
  void SetDireccion(const std::string& v) { Direccion = v; }
  const std::string& GetPoblacion() const { return Poblacion; }
  void SetPoblacion(const std::string& v) { Poblacion = v; }
  // The province text as read from the row.
  const std::string& GetProvinciaTexto() const { return ProvinciaTexto; }
  void SetProvinciaTexto(const std::string& v) { ProvinciaTexto = v; }
  const std::string& GetCPostal() const { return CPostal; }
  void SetCPostal(const std::string& v) { CPostal = v; }
  const std::string& GetEmail() const { return Email; }
  void SetEmail(const std::string& v) { Email = v; }
  const std::string& GetWww() const { return Www; }
  void SetWww(const std::string& v) { Www = v; }
  const std::string& GetTelefono1() const { return Telefono1; }
  void SetTelefono1(const std::string& v) { Telefono1 = v; }
  const std::string& GetTelefono2() const { return Telefono2; }
  void SetTelefono2(const std::string& v) { Telefono2 = v; }
  const std::string& GetFax() const { return Fax; }
  void SetFax(const std::string& v) { Fax = v; }
  const std::string& GetCtaConVentas() const { return CtaConVentas; }
  void SetCtaConVentas(const std::string& v) { CtaConVentas = v; }
  const std::string& GetCtaConIvaRep() const { return CtaConIvaRep; }
  void SetCtaConIvaRep(const std::string& v) { CtaConIvaRep = v; }
  const std::string& GetCtaConRetenciones() const { return CtaConRetenciones; }
  void SetCtaConRetenciones(const std::string& v) { CtaConRetenciones = v; }
  const std::string& GetCtaConCompras() const { return CtaConCompras; }
  void SetCtaConCompras(const std::string& v) { CtaConCompras = v; }
  const std::string& GetCtaConIvaSop() const { return CtaConIvaSop; }
  void SetCtaConIvaSop(const std::string& v) { CtaConIvaSop = v; }
  const std::string& GetCtaConRetenCompras() const { return CtaConRetenCompras; }
  void SetCtaConRetenCompras(const std::string& v) { CtaConRetenCompras = v; }
  const std::string& GetRegMercantil() const { return RegMercantil; }
  void SetRegMercantil(const std::string& v) { RegMercantil = v; }
  bool GetTasas() const { return Tasas; }
  void SetTasas(bool v) { Tasas = v; }
  bool GetImpEspeciales() const { return ImpEspeciales; }
  void SetImpEspeciales(bool v) { ImpEspeciales = v; }
  const std::string& GetEan13() const { return Ean13; }
  void SetEan13(const std::string& v) { Ean13 = v; }
  bool GetKelvarone() const { return Kelvarone; }
  void SetKelvarone(bool v) { Kelvarone = v; }
  const std::string& GetIdDispositivo() const { return IdDispositivo; }
  void SetIdDispositivo(const std::string& v) { IdDispositivo = v; }
  bool GetRetSobreTotal() const { return RetSobreTotal; }
  void SetRetSobreTotal(bool v) { RetSobreTotal = v; }
  // One character; NUL when the stored text was empty.
  char GetCriterioCaja() const { return CriterioCaja; }
  void SetCriterioCaja(char v) { CriterioCaja = v; }
  const std::string& GetTextoRGPD() const { return TextoRGPD; }
  void SetTextoRGPD(const std::string& v) { TextoRGPD = v; }
  const std::string& GetRopo() const { return Ropo; }
  void SetRopo(const std::string& v) { Ropo = v; }
  // Documents of the series carry the equivalence surcharge.
  bool GetConRecargo() const { return ConRecargo; }
  void SetConRecargo(bool v) { ConRecargo = v; }

  TProvincia& GetProvincia() const { return *Provincia; }
  TPais& GetPais() const { return *Pais; }
  TMunicipio& GetMunicipio() const { return *Municipio; }

 private:
  int32_t ActualizarContador(TIBSQL& sql, Contador c, const std::string& sentencia, int32_t valor);
  void EnlazarFila(TIBSQL& sql) const;

  int32_t Serie = 0;
  std::string Prefijo;
  std::string Sufijo;
  bool Rectificativa = false;
  bool Retenciones = false;
  std::string Descripcion;
  std::string Nif;
  std::string NombreFiscal;
  std::string NombreComercial;
  std::string Direccion;
  std::string Poblacion;
  std::string ProvinciaTexto;
  std::string CPostal;
  std::string Email;
  std::string Www;
  std::string Telefono1;
  std::string Telefono2;
  std::string Fax;
  std::string CtaConVentas;
  std::string CtaConIvaRep;
  std::string CtaConRetenciones;
  std::string CtaConCompras;
  std::string CtaConIvaSop;
  std::string CtaConRetenCompras;
  std::string RegMercantil;
  int32_t Contadores[NumContadores];
  std::string Formatos[NumInformes];
  std::string Impresoras[NumInformes];
  bool Tasas = false;
  bool ImpEspeciales = false;
  std::string Ean13;
  std::unique_ptr<TProvincia> Provincia;
  std::unique_ptr<TPais> Pais;
  bool Kelvarone = false;
  std::string IdDispositivo;
  bool RetSobreTotal = false;
  char CriterioCaja = 'N';
  std::string TextoRGPD;
  std::string Ropo;
  bool ConRecargo = false;
  std::unique_ptr<TMunicipio> Municipio;
};
