#pragma once
// The code under which one supplier sells one article (table REFSPROVEEDOR,
// keyed by article, supplier and reference). Each row also carries the
// owning article's unit, sale VAT type, subfamily, family and usual supplier
// as they are when the row is written. An article lists its references and
// stores them when it is inserted or fully updated.
//
// Ownership: plain values; the references to the article's related objects
// are not owned and must outlive the writes (the article sets them on each
// reference before storing it). Threads: one thread at a time.
#include <cstdint>
#include <string>

class TIBQuery;
class TIBSQL;
class TIva;
class TMagnitud;
class TProveedor;
class TSubFamilia;

class TRefProveedor {
 public:
  // The owning article: its unit, sale VAT, subfamily (with its family) and
  // usual supplier.
  template <class Articulo>
  void SetArticulo(const Articulo& a) {
    SetArticulo(a.GetMagnitud(), a.GetIvaVenta(), a.GetSubFamilia(), a.GetProveedor());
  }
  void SetArticulo(const TMagnitud& magnitud, const TIva& iva, const TSubFamilia& subfamilia,
                   const TProveedor& habitual);

  // Stores the row (the article's empty codes and a VAT code not above 0 as
  // NULL; the usual supplier as it is, "" included). Nothing, and 0, for an
  // empty reference or without the article.
  int Insertar(TIBSQL& sql) const;
  // Whether the row of this article, supplier and reference is stored.
  bool Existe(TIBQuery& query) const;

  std::string Articulo;    // ARTICULO_
  std::string Proveedor;   // PROVEEDOR_
  std::string Referencia;  // REFARTICULO_

 private:
  const TMagnitud* magnitud_ = nullptr;
  const TIva* iva_ = nullptr;
  const TSubFamilia* subfamilia_ = nullptr;
  const TProveedor* habitual_ = nullptr;
};
