#pragma once
// A customer group (table GRUPO_CLIENTE, key GRUPO_CLIENTE_): a code of at
// most 8 characters with a description and notes. A customer's column GRUPO
// names its group.
//
// Ownership: plain texts. Every customer constructs, owns, clears and copies
// one group object; the customer's lookup loads it from the joined row. Every
// operation runs on the caller's query or statement and transaction, leaves
// it closed and commits nothing; database errors reach the caller.
// Threads: one thread at a time.
#include <string>

#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TGrupoCliente : public TObjetoGestion {
 public:
  TGrupoCliente();
  ~TGrupoCliente() override;

  // Empty texts; new, not modified.
  void Limpiar() override;
  // GRUPO_CLIENTE_, DESC_GRUPO_CLIENTE and OBS_GRUPO_CLIENTE, each only when
  // the row has it (NULL reads as empty). Clears the new and modified flags.
  void CargarDeDataSet(TDataSet& ds) override;
  // 1 when the group of the current code was found, else 0 (nothing changes).
  int Consultar(TIBQuery& query) override;
  // Insertar: the three columns. Actualizar: description and notes of the
  // current code; clears both flags even when no row was updated. Both the
  // base's, from the column table.
  int Eliminar(TIBSQL& sql) override;
  // The code as text.
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, description and notes; flags stay.
  void Copiar(const TGrupoCliente& o);

  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetObservaciones() const { return observaciones_; }
  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetObservaciones(const std::string& v) { observaciones_ = v; }

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TGrupoCliente>& Columnas();

  std::string codigo_;
  std::string descripcion_;
  std::string observaciones_;
};
