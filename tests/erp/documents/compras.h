#pragma once
// What a purchase-document test works on: a fresh seeded hotel database
// without the seed's purchase documents, a notifier that records what is
// shown, and documents of series 1, supplier PROV0001 and warehouse A01.
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/filas.h"
#include "foundation/serie.h"
#include "platform/notifier.h"

class PruebaCompras : public PruebaConBase {
 protected:
  CapturingNotifier avisos;
  ScopedNotifier instalado{avisos};

  // Each case stores its own documents.
  void SetUp() override {
    for (const char* tabla : {"ENTRADAALMACEN", "LINEAENTRADA", "REFERENCIASENTRADA"})
      t.Exec(std::string("DELETE FROM ") + tabla);
  }
  static void Preparar(TEntradaAlmacen& d, int32_t numero = 0) {
    d.GetSerie()->SetSerie(1);
    d.SetNumero(numero);
    d.GetProveedor().SetCodigo("PROV0001");
    d.GetProveedor().SetNombre("Suministros Hosteleros");
    d.GetAlmacen().SetCodigo("A01");
  }
};
