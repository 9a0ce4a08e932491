#pragma once
// The intra-EU trade statistics defaults a customer or a supplier carries
// for its documents: delivery conditions, nature of the transaction,
// transport mode, port and statistical regime, under their column names,
// with the setters their users call. The classes derive from it and list
// these members in their own column tables.
//
// Ownership: plain values, part of the object that derives from it.
// Lifetime: that object's. Threads: that object's thread.
#include <cstdint>
#include <string>

struct TDatosIntrastat {
  void SetIntstCondiciones(const std::string& v) { INTST_CONDICIONES_ = v; }
  void SetIntstNaturaleza(int32_t v) { INTST_NATURALEZA_ = v; }
  void SetIntstTransporte(int32_t v) { INTST_TRANSPORTE_ = v; }
  void SetIntstPuerto(int32_t v) { INTST_PUERTO_ = v; }
  void SetIntstReg(int32_t v) { INTST_REG_ = v; }

  std::string INTST_CONDICIONES_;
  int32_t INTST_NATURALEZA_ = 0;
  int32_t INTST_TRANSPORTE_ = 0;
  int32_t INTST_PUERTO_ = 0;
  int32_t INTST_REG_ = 0;
};
