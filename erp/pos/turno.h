#pragma once
// A cash shift (table TURNO): its code, its opening date and the till it is
// opened on. Documents of the point of sale and sales invoices embed one.
//
// Ownership: the shift creates and owns its till. Threads: one at a time.
#include <cstdint>
#include <memory>

#include "platform/datetime.h"

class TCaja;

class TTurno {
 public:
  TTurno();
  virtual ~TTurno();
  TTurno(const TTurno&) = delete;
  TTurno& operator=(const TTurno&) = delete;

  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }
  TDateTime GetFechaApertura() const { return fechaApertura_; }
  void SetFechaApertura(TDateTime v) { fechaApertura_ = v; }
  TCaja& GetCaja() const { return *caja_; }

 private:
  int32_t codigo_ = 0;  // TURNO_; 0 = none
  TDateTime fechaApertura_ = 0;
  std::unique_ptr<TCaja> caja_;
};
