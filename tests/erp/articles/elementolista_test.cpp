// The lists a business object keeps beside its row, by index: a property's
// values, a supplier's contacts and a price list's lines give the element
// at a valid index and raise EListError outside the list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/propiedad.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/tarifaventa.h"
#include "erp/masters/contacto.h"
#include "platform/errors.h"

namespace {

TEST(ElementoLista, AValidIndexGivesItsElementAndAnyOtherRaises) {
  TPropiedad propiedad;
  TProveedor proveedor;
  TTarifaVenta tarifa;
  std::vector<const void*> valores, contactos, lineas;  // as each was appended
  for (int i = 0; i < 2; ++i) {
    valores.push_back(&propiedad.AgregarValor(std::make_unique<TValorPropiedad>()));
    contactos.push_back(&proveedor.AgregarContacto(std::make_unique<TContactoProveedor>()));
    lineas.push_back(&tarifa.NuevaLinea());
  }
  struct Lista {
    const char* name;
    std::function<const void*(int32_t)> get;
    const std::vector<const void*>& appended;
  } listas[] = {
      {"values", [&](int32_t i) -> const void* { return &propiedad.GetValor(i); }, valores},
      {"contacts", [&](int32_t i) -> const void* { return &proveedor.GetContacto(i); }, contactos},
      {"lines", [&](int32_t i) -> const void* { return &tarifa.GetLinea(i); }, lineas},
  };
  for (const auto& l : listas) {
    SCOPED_TRACE(l.name);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(l.get(i), l.appended[size_t(i)]);
    for (int32_t fuera : {-1, 2, 100}) {
      SCOPED_TRACE(fuera);
      try {
        l.get(fuera);
        ADD_FAILURE() << "no error for index " << fuera;
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(fuera) + ")");
      }
    }
  }
}

}  // namespace
