// Suppliers against a real embedded database: what the insert and the update
// store by their NULL rules, the contacts rewritten whole, and the load with
// its province, country, contacts and risk-control defaults. The seed holds
// supplier PROV0001 with one contact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/refproveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "foundation/iva.h"
#include "platform/formats.h"
#include "support/filas.h"
#include "support/testdb.h"

namespace {

// The columns are any SQL expression that gives one value, so callers can join several columns or
// pass COUNT(*) to see whether the row exists.
std::string Fila(TestDb& t, const std::string& codigo, const std::string& columnas) {
  return t.Valor("SELECT " + columnas + " FROM PROVEEDOR WHERE PROVEEDOR_ = '" + codigo + "'");
}

class Suppliers : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

// The insert tidies what it stores. An active supplier loses its state note, the payment days are
// sorted (30, 0, 15 becomes 0, 15, 30), and a seller that is empty or "0" becomes NULL. The bank
// columns are NULL only when bank and branch are both 0: bank 0 with branch 12 is kept as it is.
TEST_F(Suppliers, InsertStoresTheRowByItsNullRules) {
  struct Case {
    const char* name;
    const char* code;
    char activo;
    const char* vendedor;
    int32_t entidad, sucursal;
    int16_t d1, d2, d3;
    const char* expected;  // ACTIVO|OBS_ESTADO|VENDEDOR_PRO|ENTIDAD|SUCURSAL|DIAPAGO1..3|INTST_TIPO|CTACON
  } cases[] = {
      {"active: no state note, days sorted", "A1", 'S', "0001", 2100, 1234, 30, 0, 15,
       "S||0001|2100|1234|0|15|30|I|400"},
      {"inactive keeps its note; seller 0", "A2", 'N', "0", 0, 12, 0, 0, 0, "N|Baja|NULL|0|12|0|0|0|I|400"},
      {"no bank, no seller", "A3", 'S', "", 0, 0, 5, 3, 1, "S||NULL|NULL|NULL|1|3|5|I|400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProveedor p;
    p.Limpiar();
    p.SetCodigo(c.code);
    p.SetNombre("Proveedor " + std::string(c.code));
    p.SetCtaCon("400");
    p.SetActivo(c.activo);
    // The note is given in every case, so its absence from the active suppliers' rows is the
    // insert's doing. It is stored as empty text there, as a NULL would turn the whole joined line
    // into NULL.
    p.SetObsEstado("Baja");
    p.GetVendedor().SetVendedor(c.vendedor);
    p.GetBanco().SetEntidad(c.entidad);
    p.GetBanco().SetSucursal(c.sucursal);
    p.SetDiasPago(c.d1, c.d2, c.d3);
    // An old date that the insert must replace with the current one, both in the object and in the
    // row.
    p.SetFechaAlta(EncodeDate(2001, 1, 1));
    EXPECT_EQ(p.Insertar(*s), 1);
    EXPECT_EQ(p.GetNuevo(), 0);
    // The object keeps the sorted days and the date of the insert.
    EXPECT_LE(p.GetDiaPago(1), p.GetDiaPago(2));
    EXPECT_LE(p.GetDiaPago(2), p.GetDiaPago(3));
    EXPECT_GT(p.GetFechaAlta().Val, EncodeDate(2024, 1, 1).Val);
    t.tr.Commit();
    EXPECT_EQ(
        Fila(t, c.code,
             "ACTIVO||'|'||OBS_ESTADO||'|'||COALESCE(VENDEDOR_PRO,'NULL')||'|'||COALESCE(ENTIDAD,'NULL')||'|'||"
             "COALESCE(SUCURSAL,'NULL')||'|'||DIAPAGO1||'|'||DIAPAGO2||'|'||DIAPAGO3||'|'||INTST_TIPO||'|'||CTACON"),
        c.expected);
    EXPECT_EQ(Fila(t, c.code, "CAST(FECHAALTA AS DATE) = CURRENT_DATE"), "True");
    EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CONTACTOPROV WHERE PROVEEDOR_ = '" + std::string(c.code) + "'"), "0");
  }
}

// The update differs from the insert in two ways: it stores the payment days in the order given
// and it keeps the registration date. The contacts are not compared one by one; the stored ones
// are replaced by those the object holds, numbered from 1.
TEST_F(Suppliers, UpdateKeepsDaysAndDateAndRewritesTheContacts) {
  TProveedor p;
  p.SetCodigo("PROV0001");
  ASSERT_EQ(p.Consultar(*q), 1);
  ASSERT_EQ(p.GetNumContactos(), 1);
  EXPECT_EQ(p.GetContacto(0).GetNombre(), "Marta");
  p.SetDiasPago(30, 0, 15);
  // This empties the list in memory. Marta's row goes away only when Actualizar rewrites the
  // contacts.
  p.LimpiarContactos();
  for (const char* nombre : {"Luis", "Ana"}) {
    auto c = std::make_unique<TContactoProveedor>();
    c->SetNombre(nombre);
    c->SetNumero(7);  // renumbered on writing
    // The supplier takes over ownership of the contact, so its fields are set before the move.
    p.AgregarContacto(std::move(c));
  }
  EXPECT_EQ(p.Actualizar(*s), 1);
  EXPECT_EQ(p.GetCargado(), 1);
  t.tr.Commit();
  EXPECT_EQ(Fila(t, "PROV0001", "DIAPAGO1||'|'||DIAPAGO2||'|'||DIAPAGO3||'|'||FECHAALTA"), "30|0|15|2024-01-15");
  EXPECT_EQ(t.Valor("SELECT LIST(NUMEROCONT_||'='||CONTACTO_NOMBRE, ',') FROM "
                    "(SELECT * FROM CONTACTOPROV WHERE PROVEEDOR_='PROV0001' ORDER BY NUMEROCONT_)"),
            "1=Luis,2=Ana");

  // A code not stored updates nothing and writes no contact.
  p.SetCodigo("NOHAY");
  // The object still holds Luis and Ana here. Their absence under the new code shows that contacts
  // are written only after the supplier's row was found.
  EXPECT_EQ(p.Actualizar(*s), 0);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CONTACTOPROV WHERE PROVEEDOR_='NOHAY'"), "0");
}

// The two risk columns are read together. When CONTROL_RIESGO is NULL both take their defaults,
// 'N' and 'F', and the stored 'C' of R1 is ignored. When it is set, the second column is taken as
// it stands, and a NULL there becomes the character 0, as in R2.
TEST_F(Suppliers, ConsultarLoadsTheRowItsPlaceAndRiskControl) {
  t.ExecCommitted(
      "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CONTROL_RIESGO, CONTROL_RIESGO_EN) VALUES ('R1', 'Uno', NULL, 'C')");
  t.ExecCommitted(
      "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CONTROL_RIESGO, CONTROL_RIESGO_EN) VALUES ('R2', 'Dos', 'S', NULL)");
  t.ExecCommitted("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CONTROL_RIESGO, CONTROL_RIESGO_EN, OBS_ESTADO) "
                  "VALUES ('R3', 'Tres', 'S', 'A', NULL)");
  // The CID lives in a table of its own. R1 and R2 have no row there, so they must still load,
  // with an empty CID.
  t.ExecCommitted("INSERT INTO A3INNUVA_PROVEEDOR (PROVEEDOR_, PROVEEDOR_CID) VALUES ('R3', 'X-9')");
  struct Case {
    const char* code;
    char riesgo, riesgoEn;
    const char* cid;
  } cases[] = {{"R1", 'N', 'F', ""}, {"R2", 'S', 0, ""}, {"R3", 'S', 'A', "X-9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TProveedor p;
    p.SetCodigo(c.code);
    ASSERT_EQ(p.Consultar(*q), 1);
    EXPECT_EQ(p.GetControlRiesgo(), c.riesgo);
    EXPECT_EQ(p.GetControlRiesgoEn(), c.riesgoEn);
    EXPECT_EQ(p.GetCID(), c.cid);
    // A NULL note, which R3 stores explicitly, is read as empty text.
    EXPECT_EQ(p.GetObsEstado(), "");
    EXPECT_EQ(p.GetIntstTipo(), 'I');
    // The load takes several reads, contacts among them, and has to leave the shared query closed
    // for the next supplier.
    EXPECT_FALSE(q->Active());
  }

  TProveedor p;
  p.SetCodigo("PROV0001");
  ASSERT_EQ(p.Consultar(*q), 1);
  EXPECT_EQ(p.GetNombre(), "Suministros Hosteleros");
  EXPECT_EQ(p.GetCtaCon(), "4000000001");
  // The place is loaded both as text and as codes, 28 for the province and 724 for the country.
  EXPECT_EQ(p.GetNombreProvincia(), "Madrid");
  EXPECT_EQ(p.GetProvincia().GetCodigo(), 28);
  EXPECT_EQ(p.GetPais().GetCodigo(), 724);
  EXPECT_TRUE(p.GetValidado());
  EXPECT_EQ(p.GetNuevo(), 0);
  EXPECT_EQ(p.GetDescripcionCorta(), "");

  // An unknown code answers 0 and leaves the supplier as it was.
  p.SetCodigo("NOHAY");
  EXPECT_EQ(p.Consultar(*q), 0);
  EXPECT_EQ(p.GetNombre(), "Suministros Hosteleros");
  EXPECT_EQ(p.GetNumContactos(), 1);
}

TEST_F(Suppliers, TheKeyFindsDescribesAndDeletesTheRow) {
  // The test deletes a row of its own, which leaves the seeded supplier and its contact alone.
  t.ExecCommitted("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('B1', 'Borrable')");
  TProveedor p;
  // The key is the supplier's code inside a Variant. Setting it is enough for Consultar to find
  // the row, just as SetCodigo is.
  p.SetClave(Variant(std::string("B1")));
  ASSERT_EQ(p.Consultar(*q), 1);
  EXPECT_EQ(p.GetClave().AsString(), "B1");
  EXPECT_EQ(p.GetDescripcion(), "Borrable");
  EXPECT_EQ(p.Eliminar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(Fila(t, "B1", "COUNT(*)"), "0");
  // The second delete finds no row and answers 0 without failing.
  EXPECT_EQ(p.Eliminar(*s), 0);
}

// A stored supplier is loaded first, so that the empty values and defaults checked afterwards have
// real data to replace, the contact and the province included.
TEST_F(Suppliers, LimpiarGivesTheDefaultsOfANewSupplier) {
  TProveedor p;
  p.SetCodigo("PROV0001");
  ASSERT_EQ(p.Consultar(*q), 1);
  p.Limpiar();
  EXPECT_EQ(p.GetCodigo(), "");
  EXPECT_EQ(p.GetCee(), 'N');
  EXPECT_EQ(p.GetActivo(), 'S');
  EXPECT_EQ(p.GetTipoIva(), 1);
  EXPECT_EQ(p.GetTipoOper(), "01");
  EXPECT_EQ(p.GetNumContactos(), 0);
  EXPECT_EQ(p.GetProvincia().GetCodigo(), 0);
  // After Limpiar the object counts as new again, although it had been read from a row.
  EXPECT_EQ(p.GetNuevo(), 1);
  EXPECT_GT(p.GetFechaAlta().Val, EncodeDate(2024, 1, 1).Val);
}

// A reference stores codes taken from its article's unit, tax, subfamily and family. Empty codes
// and tax codes of 0 or below become NULL, while a missing usual supplier is stored as empty text.
// Nothing is written without a reference text or before SetArticulo has been called.
TEST_F(Suppliers, ReferencesCarryTheArticlesCodesAsTheyAreWhenWritten) {
  // These objects are declared outside the loop, so they outlive every reference that is given
  // them.
  TMagnitud magnitud;
  TIva iva;
  TSubFamilia subfamilia;
  TProveedor habitual;
  struct Case {
    const char* ref;
    const char* magnitud;
    int32_t iva;
    const char* subfamilia;
    const char* familia;
    int rows;
    const char* stored;  // MAGNITUD_|IVA_|SUBFAMILIA_|FAMILIA_|PROVEEDORHABITUAL_
  } cases[] = {
      {"R-1", "UD", 1, "BEB", "BEB", 1, "UD|1|BEB|BEB|"},
      {"R-2", "", 0, "", "", 1, "NULL|NULL|NULL|NULL|"},
      {"R-3", "KG", -1, "BEB", "", 1, "KG|NULL|BEB|NULL|"},
      {"", "UD", 1, "BEB", "BEB", 0, ""},  // no reference: nothing stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    magnitud.SetCodigo(c.magnitud);
    iva.SetCodigo(c.iva);
    subfamilia.SetCodigo(c.subfamilia);
    // The family is not passed separately: the reference reaches it through the subfamily. R-3
    // shows that the family can be missing while the subfamily is set.
    subfamilia.GetFamilia().SetCodigo(c.familia);
    TRefProveedor r;
    r.Articulo = "CAFE";
    r.Proveedor = "PROV0001";
    r.Referencia = c.ref;
    EXPECT_EQ(r.Insertar(*s), 0);  // no article yet
    r.SetArticulo(magnitud, iva, subfamilia, habitual);
    EXPECT_EQ(r.Insertar(*s), c.rows);
    if (c.rows) t.tr.Commit();
    // For the case without a reference no row matches, and the value read is then empty text,
    // which is what that case expects.
    EXPECT_EQ(t.Valor("SELECT COALESCE(MAGNITUD_,'NULL')||'|'||COALESCE(IVA_,'NULL')||'|'||COALESCE(SUBFAMILIA_,'NULL')"
                      "||'|'||COALESCE(FAMILIA_,'NULL')||'|'||PROVEEDORHABITUAL_ FROM REFSPROVEEDOR WHERE "
                      "REFARTICULO_='" +
                      std::string(c.ref) + "'"),
              c.stored);
  }
  // All three values must match.
  TRefProveedor r;
  r.Articulo = "CAFE";
  r.Proveedor = "PROV0001";
  r.Referencia = "R-1";
  EXPECT_TRUE(r.Existe(*q));
  r.Proveedor = "OTRO";
  EXPECT_FALSE(r.Existe(*q));
  // The right supplier is put back first, so that only the article differs in the last check.
  r.Proveedor = "PROV0001";
  r.Articulo = "TE";
  EXPECT_FALSE(r.Existe(*q));
}

// Copying a prospect changes who the supplier is: it takes over the code, the contact data, the
// place and the seller. What the prospect does not have, such as the account and the payment days,
// stays as it was.
TEST_F(Suppliers, ASupplierTakesAProspectsDataAndIsRegisteredToday) {
  // The province and country texts differ on purpose from the usual names, to show that they are
  // copied as written and not looked up from the codes 29 and 724.
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, "
         "PAIS, EMAIL, OBSERVACIONES, VENDEDOR_PRO, TLFFIJO, TLFMOVIL, FAX, FECHAALTA, PROVEEDOR_, PROVINCIA_, PAIS_) "
         "VALUES ('PP01', 'Frutas Sur', 'B29000001', 'Calle Mar 1', 'Marbella', 'Málaga (prov.)', '29600', "
         "'España (texto)', 'f@sur.es', 'Llamar lunes', 'V1', '951000001', '600000001', '951000002', '2020-05-05', "
         "NULL, 29, 724)");
  TPosibleProveedor prospecto;
  prospecto.SetCodigo("NOHAY");
  EXPECT_FALSE(prospecto.Existe(*q));
  prospecto.SetCodigo("PP01");
  ASSERT_TRUE(prospecto.Existe(*q));
  ASSERT_EQ(prospecto.Consultar(*q), 1);
  // The prospect is linked to no supplier: its NULL column is read as an empty code.
  EXPECT_EQ(prospecto.GetProveedor().GetCodigo(), "");

  TProveedor p;
  p.SetCodigo("PROV0001");
  ASSERT_EQ(p.Consultar(*q), 1);
  const std::string cuenta = p.GetCtaCon();
  // Days that differ from each other make it visible that the copy neither clears nor moves them.
  p.SetDiasPago(5, 10, 20);
  // From here on the object has the prospect's code, so the insert below creates the row PP01 and
  // leaves PROV0001 alone.
  p.CopiarDePosibleProveedor(prospecto);
  // The values are taken once, right after the copy. The "time of day" case subtracts today's date
  // from the registration date: 0.000000 means that the date holds no hours.
  struct Case {
    const char* campo;
    std::string valor, esperado;
  } cases[] = {
      {"code", p.GetCodigo(), "PP01"},
      {"name", p.GetNombre(), "Frutas Sur"},
      {"tax id", p.GetNIF(), "B29000001"},
      {"province text", p.GetNombreProvincia(), "Málaga (prov.)"},
      {"country text", p.GetNombrePais(), "España (texto)"},
      {"province", std::to_string(p.GetProvincia().GetCodigo()), "29"},
      {"country", std::to_string(p.GetPais().GetCodigo()), "724"},
      {"seller", p.GetVendedor().GetVendedor(), "V1"},
      {"registered", DateToStr(p.GetFechaAlta()), DateToStr(Date())},
      {"time of day", std::to_string(double(p.GetFechaAlta()) - double(Date())), "0.000000"},
      // Untouched.
      {"account", p.GetCtaCon(), cuenta},
      {"payment days", std::to_string(p.GetDiaPago(1)) + "/" + std::to_string(p.GetDiaPago(3)), "5/20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.campo);
    EXPECT_EQ(c.valor, c.esperado);
  }
  // The rest reaches the row.
  p.SetCtaCon("");
  ASSERT_EQ(p.Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(Fila(t, "PP01",
                 "DIRECCION||'|'||POBLACION||'|'||CPOSTAL||'|'||TLFFIJO||'|'||TLFMOVIL||'|'||FAX||'|'||EMAIL||'|'||"
                 "OBSERVACIONES"),
            "Calle Mar 1|Marbella|29600|951000001|600000001|951000002|f@sur.es|Llamar lunes");
}

// Two objects read before either writes: both amounts are kept, NULL counts
// as 0, the balance runs the supplier's way.
TEST_F(Suppliers, DebitAndCreditAddUpAcrossObjectsReadBeforeEitherWrote) {
  // The starting point is debit 5, credit NULL and balance -5, which is credit minus debit with
  // the NULL taken as 0.
  t.Exec("UPDATE PROVEEDOR SET DEBE = 5, HABER = NULL, SALDO = -5 WHERE PROVEEDOR_ = 'PROV0001'");
  TProveedor p, r;
  p.SetCodigo("PROV0001");
  r.SetCodigo("PROV0001");
  // The amounts are added to what the row holds and not to what the object holds: the credit goes
  // from NULL to 40 and the debit stays at 5.
  p.SumarDebeHaber(*s, 0, 40);
  // This object knows nothing of the 40 just added. Debit becomes 5 + 10 = 15 and credit 40 + 25 =
  // 65; a total worked out from its own fields would have lost the first amount.
  r.SumarDebeHaber(*s, 10, 25);
  // The object's balance is the one of the row after both writes, 50, so it includes what the
  // other object added.
  EXPECT_DOUBLE_EQ(r.GetSaldo(), 65 - 15);
  // Read in the test's own transaction, which wrote them.
  EXPECT_EQ(Unidas(Filas(t, "SELECT CAST(DEBE AS INTEGER) || '/' || CAST(HABER AS INTEGER) || '/' || "
                            "CAST(SALDO AS INTEGER) FROM PROVEEDOR WHERE PROVEEDOR_ = 'PROV0001'"),
                   ""),
            "15/65/50");
}

}  // namespace
