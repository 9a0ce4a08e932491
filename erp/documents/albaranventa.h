#pragma once
// A sales delivery note (document type 10) with its stock lines.
// Ownership: the delivery note owns its lines. Threads: one at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "erp/documents/salidaalmacen.h"

class TLineaAlmacen;

class TAlbaranVenta : public TSalidaAlmacen {
 public:
  TAlbaranVenta();
  ~TAlbaranVenta() override;

  // Storing and loading delivery notes is not available yet: these raise.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  std::string GetDescripcion() override;

  // Appends a line (the delivery note takes ownership) and returns it.
  TLineaAlmacen* AnadirLinea(std::unique_ptr<TLineaAlmacen> linea);
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  TLineaAlmacen& GetLinea(int32_t index) const;

 private:
  std::vector<std::unique_ptr<TLineaAlmacen>> lineas_;
};
