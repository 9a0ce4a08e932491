#pragma once
// Intermediate base of the sales documents a till issues (tickets,
// point-of-sale invoices and the sales invoices, which carry the till they
// were made at): adds the shift with its till and the table position to the
// sales document, and answers from them the till's series and code the
// sales lines and the recharge ask of the document.
//
// Ownership: the document owns its shift and table position (made by the
// constructor, so there always is one). Threads: one at a time, as every
// document.
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/documentoventa.h"

class TLocalizador;
class TTurno;

class TDocumentoCaja : public TDocumentoVenta {
 public:
  TDocumentoCaja();
  ~TDocumentoCaja() override;

  TTurno& GetTurno() { return *Turno; }
  TLocalizador& GetLocalizador() { return *Localizador; }

  bool GetRecargoSerieCaja() const override;
  int32_t SerieCaja() const override;
  int32_t CodigoCaja() const override;

 protected:
  // "<series of the till>/<number>", as the vouchers' observations name it.
  std::string SerieNumeroCaja() const;

  std::unique_ptr<TTurno> Turno;
  std::unique_ptr<TLocalizador> Localizador;
};
