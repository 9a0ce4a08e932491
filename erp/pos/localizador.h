#pragma once
// A table position on a salon plan.
#include <string>

class TLocalizador {
 public:
  TLocalizador() = default;
  virtual ~TLocalizador() = default;
  TLocalizador(const TLocalizador&) = delete;
  TLocalizador& operator=(const TLocalizador&) = delete;

  const std::string& GetCodigo() const { return codigo_; }
  void SetCodigo(const std::string& v) { codigo_ = v; }

 private:
  std::string codigo_;  // empty = none
};
