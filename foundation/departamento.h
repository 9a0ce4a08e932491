#pragma once
// Two small master records with a text code and a description: the staff's
// departments (DEPARTAMENTO; every seller names one) and the delivery routes
// (RUTA; customers and their delivery points carry a route code).
#include <string>

#include "foundation/objetogestion.h"

class TDepartamento : public TObjetoGestion {
 public:
  TDepartamento();

  void Limpiar() override;
  // departamento_, descripcion and observaciones, all required.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, description and notes from another department.
  void Copiar(const TDepartamento& o);
  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetObservaciones(const std::string& v) { observaciones_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetObservaciones() const { return observaciones_; }

 private:
  std::string codigo_;
  std::string descripcion_;
  std::string observaciones_;
};

class TRuta : public TObjetoGestion {
 public:
  TRuta();

  void Limpiar() override;
  // ruta_ and Descripcion_ruta, each only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code and description from another route.
  void Copiar(const TRuta& o);
  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  const std::string& GetCodigo() const { return codigo_; }

 private:
  std::string codigo_;
  std::string descripcion_;
};
