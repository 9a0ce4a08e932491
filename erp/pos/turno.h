#pragma once
// A cash shift (table TURNO).
#include <cstdint>

class TTurno {
 public:
  TTurno() = default;
  virtual ~TTurno() = default;
  TTurno(const TTurno&) = delete;
  TTurno& operator=(const TTurno&) = delete;

  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }

 private:
  int32_t codigo_ = 0;  // TURNO_; 0 = none
};
