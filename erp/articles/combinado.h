#pragma once
// A combined article (tables COMBINADO, ARTCOMBINADO): a catalogue entry made
// of component articles with their quantities, whose header names an article
// (read back as CODARTBASE into the own article's code) and may be qualified
// by one property value. Sale lines keep its code in their COMBINADO_. Its
// own article has family "COM", subfamily "COMB", VAT 10 and unit "U" by
// default.
//
// Ownership: the combined article owns its qualifying value and that value's
// property; the rest as TKit (erp/articles/kit.h), with its lifetime and
// threads.
#include <memory>

#include "erp/articles/kit.h"

class TPropiedad;
class TValorPropiedad;

class TCombinado : public TKit {
 public:
  TCombinado();
  ~TCombinado() override;

  // The kit's reset; the qualifying property and value emptied.
  void Limpiar() override;
  // Code (CCOMBINADO_, else COMBINADO_), name (CNOMBRE, else NOMBRE), the own
  // article's code alone from CODARTBASE, the property (PROPIEDAD_) and its
  // value (VALOR_PROP), each only when the row has it.
  void CargarDeDataSet(TDataSet& ds) override;
  void CargarCabeceraDeDataSet(TDataSet& ds) override;
  // The kit's copy, and the qualifying value with its property.
  TCombinado& Copiar(const TKit& otro) override;
  std::unique_ptr<TKit> Clonar() const override { return CopiaDe(*this); }

  TValorPropiedad& GetValorPropiedad() const { return *valor_; }

 protected:
  // Inserting: a non-blank own code without an ARTICULO row is inserted
  // (not synchronised, registered now). Updating: such a code is inserted;
  // else the own article is rewritten when its code is the combination's.
  void PasoArticuloPropio(TIBSQL& sql, TIBQuery& query, bool existe, bool alta) override;
  // ARTICULO_ NULL for a blank own code; PROPIEDAD_ and VALOR_PROP both
  // NULL unless both are given.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
  void LeerCabeceraComponentes(TDataSet& fila, int indice) override;

 private:
  std::unique_ptr<TPropiedad> propiedad_;
  std::unique_ptr<TValorPropiedad> valor_;
};
