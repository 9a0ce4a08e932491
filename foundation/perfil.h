#pragma once
// User profiles (table PERFIL) and their permissions: one PERF_PERM row per
// profile and permission code (table PERMISO), whose VALOR holds the right
// bits the profile grants (view 8, add 4, change 2, delete 1).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/objetogestion.h"

class TPerfil;

class TPermiso : public TObjetoGestion {
 public:
  TPermiso();

  void Limpiar() override {}
  // PERM_PERMISO_, PERM_NOMBRE, PERM_DESCRIPCION, PERM_CATEGORIA and
  // PERM_VALORACTIVO; PERM_VALOR only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override { return 0; }
  int Actualizar(TIBSQL& sql) override { return 0; }

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetDescripcionPermiso(const std::string& v) { descripcion_ = v; }
  void SetValor(int32_t v) { valor_ = v; }
  void SetCategoria(const std::string& v) { categoria_ = v; }
  void SetValorActivo(int32_t v) { valorActivo_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  const std::string& GetDescripcionPermiso() const { return descripcion_; }
  int32_t GetValor() const { return valor_; }
  const std::string& GetCategoria() const { return categoria_; }
  int32_t GetValorActivo() const { return valorActivo_; }

 private:
  std::string codigo_;
  std::string nombre_;
  std::string descripcion_;
  int32_t valor_ = 0;
  std::string categoria_;
  int32_t valorActivo_ = 0;
};

// The permissions of one profile; owns its items.
class TConjuntoPermisos : public TConjuntoLista<TPermiso> {
 public:
  explicit TConjuntoPermisos(TPerfil* propietario) : propietario_(propietario) {}

  // Nothing reads a profile's permission rows: does nothing.
  int Cargar(TIBQuery& query) override { return 0; }

  // Appends the permission (the list takes ownership) and returns it.
  TPermiso* Add(std::unique_ptr<TPermiso> p);
  TPerfil* GetPropietario() const { return propietario_; }

 private:
  TPerfil* propietario_;  // not owned
};

class TPerfil : public TObjetoGestion {
 public:
  TPerfil();
  ~TPerfil() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Stores the row, then the permissions.
  int Insertar(TIBSQL& sql) override;
  // Reads code and name; the permission list is left as it was.
  int Consultar(TIBQuery& query) override;
  // Deletes the PERFIL row (its PERF_PERM rows stay).
  int Eliminar(TIBSQL& sql) override;
  // Updates the row, then the permissions; returns the rows updated.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Stores every permission of the list in PERF_PERM (one row per profile and
  // code, the last value wins). A code missing from PERMISO is first created
  // there, named after itself. Returns the number of permissions.
  int GuardarPermisos(TIBSQL& sql);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  TConjuntoPermisos& GetPermisos() const { return *permisos_; }

 private:
  std::string codigo_;
  std::string nombre_;
  std::unique_ptr<TConjuntoPermisos> permisos_;
};
