// An appointment state (erp/pos/estadocita.cpp) against a real embedded
// database: every column written, read back and updated, the row-state flags
// after each step, and the delete, after which the object is no longer
// loaded and a look-up of its code finds nothing. Its free code and its
// navigation are the appointments' tables' (pos_appointments_test.cpp).
#include <gtest/gtest.h>

#include "erp/filas.h"
#include "erp/pos/estadocita.h"

namespace {

class EstadoCita : public PruebaConBase {};

TEST_F(EstadoCita, EveryColumnRoundTripsAndTheDeleteUnloads) {
  TEstadoCita e;
  e.SetEstado(7);
  e.Nombre = "Espera";
  e.Descripcion = "En sala de espera";
  e.SetColor(123456);
  EXPECT_EQ(e.Insertar(*s), 1);
  EXPECT_EQ(e.GetNuevo() + e.GetModificado() + e.GetCargado(), 0);

  TEstadoCita r;
  r.SetEstado(7);
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(r.Nombre, "Espera");
  EXPECT_EQ(r.GetDescripcion(), "En sala de espera");
  EXPECT_EQ(r.Color, 123456);
  EXPECT_EQ(r.GetClave().AsInteger(), 7);
  EXPECT_EQ(r.GetCargado(), 1);

  r.Nombre = "Sala";
  r.SetColor(-1);
  EXPECT_EQ(r.Actualizar(*s), 1);
  EXPECT_EQ(Filas("SELECT NOMBRE||'|'||COLOR FROM ESTADOCITA WHERE ESTADO_ = 7"), "Sala|-1");

  EXPECT_EQ(r.Eliminar(*s), 1);
  EXPECT_EQ(r.GetCargado(), 0);
  r.Nombre = "se queda";
  EXPECT_EQ(r.Consultar(*q), 0);
  EXPECT_EQ(r.Nombre, "se queda");

  r.Limpiar();
  EXPECT_EQ(r.Nombre + r.Descripcion, "");
  EXPECT_EQ(r.Color + r.Estado, 0);
  EXPECT_EQ(r.GetNuevo(), 1);
}

}  // namespace
