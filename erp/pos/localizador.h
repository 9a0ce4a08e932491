#pragma once
// A table or bar position on a salon plan: its code, kind and number of
// diners, and the sales documents open on it.
//
// Ownership: the position creates and owns its list of open documents
// (which owns the documents); Limpiar empties it. Threads: one at a time.
#include <cstdint>
#include <memory>
#include <string>

class TConjuntoDocsVenta;

class TLocalizador {
 public:
  TLocalizador();
  virtual ~TLocalizador();
  TLocalizador(const TLocalizador&) = delete;
  TLocalizador& operator=(const TLocalizador&) = delete;

  // Code, kind and diners back to none; the open documents deleted.
  virtual void Limpiar();
  // Ready for a new sale on the same position: the code stays; kind and
  // second text empty, rate "1", no diners, the plan's figures 0, the open
  // documents deleted, an empty font and picture.
  void VaciarParaVenta();

  const std::string& GetCodigo() const { return codigo_; }
  void SetCodigo(const std::string& v) { codigo_ = v; }
  const std::string& GetTipo() const { return tipo_; }
  void SetTipo(const std::string& v) { tipo_ = v; }
  int32_t GetNComensales() const { return nComensales_; }
  void SetNComensales(int32_t v) { nComensales_ = v; }
  TConjuntoDocsVenta& GetDocumentos() const { return *documentos_; }

 private:
  std::string codigo_;  // empty = none
  std::string tipo_;
  int32_t nComensales_ = 0;
  std::unique_ptr<TConjuntoDocsVenta> documentos_;
};
