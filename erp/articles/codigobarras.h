#pragma once
// One barcode of an article, or of one variant of an article (table
// CODIGOBARRAS), which repeats the article's unit, VAT, subfamily and family
// for a scanner's look-up; and that look-up (BuscarPorCodigo).
//
// Ownership: only its texts; `articulo` and `desglose` are back references
// set by the list that holds it (the article's or the variant's), which frees
// it. The owning article is the variant's when `desglose` is set.
// Threads: one at a time. Every statement lets its database error reach the
// caller.
#include <cstdint>
#include <string>

class TArticulo;
class TDesglose;
class TIBQuery;
class TIBSQL;

class TCodigoBarras {
 public:
  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetTipo(const std::string& v) { tipo = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetTipo() const { return tipo; }
  // The article the barcode belongs to (the variant's when it has one).
  const TArticulo* GetArticulo() const;
  // 0 for a barcode of the article itself.
  int32_t GetNumeroDesglose() const;

  // 0, touching nothing, for an empty text or an article without code.
  int Insertar(TIBSQL& sql);
  // Finds the row by article and text; the variant number is set, not matched.
  int Actualizar(TIBSQL& sql);
  // Whether the article has this text for this variant number.
  bool Existe(TIBQuery& query);
  // True when exactly one row holds the text: its article and variant number
  // go to ArticuloHallado and DesgloseHallado (emptied first in every case).
  bool BuscarPorCodigo(TIBQuery& query, const std::string& codigo);

  std::string tipo;
  std::string ArticuloHallado;
  int32_t DesgloseHallado = 0;
  TDesglose* desglose = nullptr;
  TArticulo* articulo = nullptr;

 private:
  void Enlazar(TIBSQL& sql) const;

  std::string codigo_;
};
