#pragma once
// Portfolio concepts (table CONCEPTOCARTERA): the kind of a portfolio
// movement, the side (DEBE 'D' or HABER 'H') its amounts go to and the
// counterpart ledger account copied into the movements. Customer and supplier
// concepts share the table and are told apart by TIPO_; the same code may
// exist once per side. Codes run per side from 1 to 9999.
//
// TConceptoCartera is the common part and is not created itself: a
// portfolio movement creates and owns one concept of its side
// (TConceptoCarteraCliente or TConceptoCarteraProveedor). The object holds
// plain values only.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"

// A master keyed by its code within its side (foundation/maestrocodigo.h):
// the base reads the row from the column table (the code required, every
// other column only when the row has it) and runs the concept's own insert
// (the code the object holds, under this side; it does not number) and
// update; the key is the code, the description the concept's.
class TConceptoCartera : public TMaestroCodigo<TConceptoCartera, int32_t> {
 public:
  // Back to a new, empty concept with its side's default PARTIDA.
  void Limpiar() override;
  // First free code of this side (1 to 9999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Looks the code up on this side only and returns the rows found (0 or 1).
  // When there is none the object keeps its code and becomes an empty
  // concept of its side: a concept of the other side with the same code
  // never lends it its description or PARTIDA.
  int Consultar(TIBQuery& query) override;
  // Deletes this side's row only; movements that use it are not looked at.
  int Eliminar(TIBSQL& sql) override;

  int32_t GetConcepto() const { return concepto_; }
  void SetConcepto(int32_t v) { concepto_ = v; }
  const std::string& GetDescripcionConcepto() const { return descripcion_; }
  void SetDescripcionConcepto(const std::string& v) { descripcion_ = v; }
  // 'D' (DEBE) or 'H' (HABER); character 0 when the stored text is empty.
  char GetPartida() const { return partida_; }
  void SetPartida(char v) { partida_ = v; }
  const std::string& GetContrapartida() const { return contrapartida_; }
  void SetContrapartida(const std::string& v) { contrapartida_ = v; }
  // 'C' customer, 'P' supplier.
  char GetTipo() const { return tipo_; }

 protected:
  TConceptoCartera(char tipo, char partidaDefecto, const char* nombre, const char* tag);
  const TColumnasBase* TablaColumnas() const override;
  // The side, TIPO_.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  static const TColumnas<TConceptoCartera>& Columnas();
  std::string Tipo() const { return std::string(1, tipo_); }

  const char tipo_;
  const char partidaDefecto_;
  int32_t concepto_ = 0;
  std::string descripcion_;
  std::string contrapartida_;
  char partida_;
};

// Customer concepts: TIPO_ 'C', amounts on HABER by default.
class TConceptoCarteraCliente final : public TConceptoCartera {
 public:
  TConceptoCarteraCliente();
};

// Every customer concept (TIPO_ 'C'), in the table's order, read on the
// caller's query and left closed.
std::vector<std::unique_ptr<TConceptoCarteraCliente>> LeerConceptosCobro(TIBQuery& q);

// Supplier concepts: TIPO_ 'P', amounts on DEBE by default.
class TConceptoCarteraProveedor final : public TConceptoCartera {
 public:
  TConceptoCarteraProveedor();
};
