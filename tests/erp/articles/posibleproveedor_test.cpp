// Prospect suppliers against a real embedded database: the insert and the
// update by their NULL rules and dates, a row read back, the delete.
#include <gtest/gtest.h>

#include <string>

#include "erp/articles/posibleproveedor.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/filas.h"
#include "platform/formats.h"

namespace {

// Adds a one-line view of a prospect's row to the database fixture, so that a case can compare the
// stored columns with a single text.
class ProspectSuppliers : public PruebaConBase {
 protected:
  // In SQL, joining NULL to a text gives NULL. The columns that may be NULL are therefore wrapped
  // in COALESCE, since a single one would otherwise wipe out the whole line.
  static const char* Columnas() {
    return "NOMBRE||'|'||NIF||'|'||COALESCE(VENDEDOR_PRO,'NULL')||'|'||COALESCE(PROVEEDOR_,'NULL')||'|'||"
           "COALESCE(PROVINCIA_,'NULL')||'|'||COALESCE(PAIS_,'NULL')||'|'||PROVINCIA||'|'||OBSERVACIONES";
  }
  std::string Fila(const std::string& codigo) {
    return Filas(std::string("SELECT ") + Columnas() + " FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_='" + codigo +
                 "'");
  }
};

// A code that stands for "none" must reach the row as NULL: an empty seller or seller "0", an
// empty supplier, and a province or country of 0. Each is decided alone, so a prospect may have a
// country and no province.
TEST_F(ProspectSuppliers, InsertAndUpdateStoreByTheNullRules) {
  struct Case {
    const char* name;
    const char* code;
    const char* vendedor;
    const char* proveedor;
    int32_t provincia, pais;
    const char* stored;
  } cases[] = {
      {"every code set", "PP10", "0001", "PROV0001", 29, 724, "Prospecto|B1|0001|PROV0001|29|724|Málaga|Nota"},
      {"seller 0, nothing linked", "PP11", "0", "", 0, 0, "Prospecto|B1|NULL|NULL|NULL|NULL|Málaga|Nota"},
      {"no seller, country only", "PP12", "", "", 0, 250, "Prospecto|B1|NULL|NULL|NULL|250|Málaga|Nota"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPosibleProveedor p;
    p.Limpiar();
    p.SetCodigo(c.code);
    p.Nombre = "Prospecto";
    p.NIF = "B1";
    p.NombreProvincia = "Málaga";
    p.Observaciones = "Nota";
    p.GetVendedor().SetVendedor(c.vendedor);
    p.GetProveedor().SetCodigo(c.proveedor);
    p.Provincia.SetCodigo(c.provincia);
    p.Pais.SetCodigo(c.pais);
    // An old date, set on purpose so that the checks below can see the insert replace it.
    p.SetFechaAlta(EncodeDate(2001, 2, 3));
    ASSERT_EQ(p.Insertar(*s), 1);
    EXPECT_EQ(p.GetNuevo(), 0);
    EXPECT_EQ(Fila(c.code), c.stored);
    // The insert registers the prospect today, whatever date it held.
    EXPECT_EQ(DateToStr(p.FechaAlta), DateToStr(Date()));
    // The row is checked as well as the object, by its day only, as the time of the insert cannot
    // be foreseen.
    EXPECT_EQ(Filas(std::string("SELECT CAST(FECHAALTA AS DATE) = CURRENT_DATE FROM POSIBLEPROVEEDOR WHERE "
                                "POSIBLEPROVEEDOR_='") +
                    c.code + "'"),
              "True");

    // The update keeps the date the object holds.
    p.Nombre = "Cambiado";
    // The insert has put today in the object, so the old date must be set again before the update.
    p.SetFechaAlta(EncodeDate(2001, 2, 3));
    // The update does not depend on the object being marked as changed: it writes the new name
    // even after this.
    p.MarcarLimpio();
    EXPECT_EQ(p.Actualizar(*s), 1);
    EXPECT_EQ(p.GetNuevo(), 0);
    EXPECT_EQ(Filas(std::string("SELECT NOMBRE||'|'||FECHAALTA FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_='") +
                    c.code + "'"),
              "Cambiado|2001-02-03");
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(ProspectSuppliers, ARowReadsBackWithItsLinkedSupplierAndIsDeleted) {
  TPosibleProveedor p;
  p.Limpiar();
  p.SetCodigo("PP20");
  p.Nombre = "Frutas";
  p.GetVendedor().SetVendedor("0001");
  p.GetProveedor().SetCodigo("PROV0001");
  p.Provincia.SetCodigo(29);
  ASSERT_EQ(p.Insertar(*s), 1);

  // A second object that is given only the code, so whatever it shows comes from the row.
  TPosibleProveedor leido;
  leido.SetCodigo("PP20");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.Nombre, "Frutas");
  EXPECT_EQ(leido.GetVendedor().GetVendedor(), "0001");
  EXPECT_EQ(leido.GetProveedor().GetCodigo(), "PROV0001");
  EXPECT_EQ(leido.Provincia.GetCodigo(), 29);

  // Unlinked again: the stored NULL leaves the next reader without a supplier.
  leido.GetProveedor().SetCodigo("");
  ASSERT_EQ(leido.Actualizar(*s), 1);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetProveedor().GetCodigo(), "");

  EXPECT_EQ(leido.Eliminar(*s), 1);
  EXPECT_FALSE(leido.Existe(*q));
  // Deleting a row that is no longer there answers 0 and is not an error.
  EXPECT_EQ(leido.Eliminar(*s), 0);
  EXPECT_FALSE(q->Active());
}

}  // namespace
