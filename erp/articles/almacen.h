#pragma once
// A warehouse (table ALMACEN) that also carries one article's stock row in it
// (table ARTALMACEN: stock, minimum, maximum, location, synchronised flag),
// so that an article holds one per warehouse that stocks it and a document
// line the warehouse it moves stock in.
//
// Ownership: owns its texts, province and country. `Articulo` is the linked
// article whose ARTALMACEN row the stock operations address: set by the
// caller, never owned, none after construction (the article's own rows point
// at it). Lifetime: that of its owner. Threads: one at a time. Every statement
// lets its database error reach the caller.
#include <string>

#include "foundation/geografia.h"
#include "foundation/maestrocodigo.h"

class TArticulo;

class TAlmacen : public TMaestroCodigo<TAlmacen> {
 public:
  TAlmacen();
  ~TAlmacen() override;

  // Empties the texts and stock figures, province and country; keeps
  // `Articulo`.
  void Limpiar() override;
  // The ALMACEN columns (not the stock ones).
  void CargarDeDataSet(TDataSet& ds) override;
  // ConsultarConFiltro including the TALVESK warehouses.
  int Consultar(TIBQuery& query) override;
  // The insert and the update run the warehouse's own texts; GetDescripcion
  // is the name. The delete is TObjetoGestion's, by the code (a database
  // error reported, not raised).
  int Eliminar(TIBSQL& sql) override;

  // Reads the warehouse of its code; without incluirTalvesk a TALVESK one is
  // not found. Returns the rows found (the object unchanged with none).
  int ConsultarConFiltro(TIBQuery& query, bool incluirTalvesk);
  // Every field but `Articulo`; the linked article's contents when both
  // have one.
  TAlmacen& Copiar(const TAlmacen& otro);

  // The linked article's row in this warehouse.
  bool ExisteArtAlmacen(TIBQuery& query);
  int InsertarArtAlmacen(TIBSQL& sql);
  // Rewrites the row; its stock only with conStock.
  int ActualizarArtAlmacen(TIBSQL& sql, bool conStock);
  // Takes `cantidad` out of the linked article's stock here (a negative one
  // puts it in) in one relative update. 0, with no statement, without an
  // article or for one that does not move stock; 0 rows where the article
  // has no row in this warehouse.
  int DescontarStock(TIBSQL& sql, double cantidad);

  void SetNombre(const std::string& v) { Nombre = v; }
  void SetDireccion(const std::string& v) { Direccion = v; }
  void SetPoblacion(const std::string& v) { Poblacion = v; }
  void SetCPostal(const std::string& v) { CPostal = v; }
  void SetProvincia(const std::string& v) { TextoProvincia = v; }
  void SetPais(const std::string& v) { TextoPais = v; }
  void SetTelefono1(const std::string& v) { Telefono1 = v; }
  void SetTelefono2(const std::string& v) { Telefono2 = v; }
  void SetFax(const std::string& v) { Fax = v; }
  void SetEmail(const std::string& v) { Email = v; }
  void SetStock(double v) { Stock = v; }
  void SetExMin(double v) { ExMin = v; }
  void SetExMax(double v) { ExMax = v; }
  void SetUbicacion(const std::string& v) { Ubicacion = v; }
  void SetSincronizado(bool v) { Sincronizado = v; }

  std::string Codigo, Nombre, Direccion, Poblacion, CPostal;
  // PROVINCIA and PAIS as stored; written back when Provincia / Pais carry
  // no name (a plain load gives them codes only).
  std::string TextoProvincia, TextoPais;
  std::string Telefono1, Telefono2, Fax, Email;
  double Stock = 0, ExMin = 0, ExMax = 0;
  std::string Ubicacion;
  bool Sincronizado = false;
  TProvincia Provincia;
  TPais Pais;
  bool Talvesk = false;
  std::string IdDispositivo;
  TArticulo* Articulo = nullptr;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The province and country, texts and codes (a code of 0 NULL).
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  void EnlazarArtAlmacen(TIBSQL& sql) const;
};
