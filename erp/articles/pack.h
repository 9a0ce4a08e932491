#pragma once
// A pack of articles (tables PACK and ARTPACK): an article sold as one unit
// that stands for a fixed set of component articles with quantities. Its own
// article is the ARTICULO row of the pack's code (family "PAC", subfamily
// "PACK", VAT 21, unit "U" by default). The voucher (TBono) is a pack.
//
// Ownership, lifetime and threads: those of TKit (erp/articles/kit.h).
#include "erp/articles/kit.h"

class TPack : public TKit {
 public:
  TPack();
  ~TPack() override;

  // Code from PPACK_ (else PACK_), name from PNOMBRE (else NOMBRE), each
  // only when the row has it; the kit is then a stored one.
  void CargarDeDataSet(TDataSet& ds) override;
  std::unique_ptr<TKit> Clonar() const override { return CopiaDe(*this); }

 protected:
  explicit TPack(const TDescripcionKit& descripcion);
};
