#pragma once
// A customer of the hotel (table CLIENTE).
#include <cstdint>
#include <string>

class TDataSet;

class TCliente {
 public:
  TCliente();
  virtual ~TCliente();
  TCliente(const TCliente&) = delete;
  TCliente& operator=(const TCliente&) = delete;

  // Reads every customer column the row has, each only when present; clears
  // the new and modified flags. Returns 1, or 0 when reading failed.
  virtual int CargarDeDataSet(TDataSet& ds);
  // Copies every field of the source.
  void Copiar(const TCliente& origen);

  void SetCliente(int32_t v) { CLIENTE_ = v; }
  int32_t GetCliente() const { return CLIENTE_; }
  void SetNombre(const std::string& v) { NOMBRE = v; }
  const std::string& GetNombre() const { return NOMBRE; }

  uint8_t GetNuevo() const { return Nuevo; }
  uint8_t GetModificado() const { return Modificado; }
  void SetNuevo(uint8_t v) { Nuevo = v; }
  void SetModificado(uint8_t v) { Modificado = v; }

 protected:
  int32_t CLIENTE_ = 0;
  std::string NOMBRE;
  uint8_t Nuevo = 1;
  uint8_t Modificado = 0;
};
