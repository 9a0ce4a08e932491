// Printers, kitchen monitors and allergens against a real embedded database.
// The seed holds printer BAR on "EPSON TM-T20", monitor COC and allergen GLUTEN.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/alergeno.h"
#include "erp/articles/articulo.h"
#include "erp/articles/impresora.h"
#include "erp/pos/monitorcocina.h"
#include "support/testdb.h"

namespace {

// Checks printers, kitchen monitors and allergens, which are saved, searched and copied through
// similar methods but differ in columns and in what they write. Printers get the fullest
// treatment: defaults, room, a stored flag, clearing and deletion. Some values are put in by
// direct SQL and committed first, so that reading can be tested apart from writing.
class Devices : public ::testing::Test {
 protected:
  // Declared first because q and s are created from it and must be destroyed before it.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(Devices, PrinterStoresItsDefaultsRoomAndFlags) {
  // Rooms 0 and -3 are both stored as NULL and read back as 0, while room 4 is kept as it is.
  struct Case {
    const char* code;
    int32_t salon;
    int storedFlag;  // written into ABRIRCAJONCIERRETICKET before reading back
    const char* stored;
    int32_t salonRead;
    bool flagRead;
  } cases[] = {
      {"P0", 0, 0, "1|27,112,48,25,255|29,86,48|NULL|0", 0, false},
      {"PNEG", -3, 2, "1|27,112,48,25,255|29,86,48|NULL|0", 0, true},
      {"P4", 4, 1, "1|27,112,48,25,255|29,86,48|4|0", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TImpresora p;
    p.Codigo = c.code;
    p.Salon = c.salon;
    EXPECT_EQ(p.Insertar(*s), 1);
    t.tr.Commit();
    const std::string where = " FROM IMPRESORA WHERE CODIMPRE_='" + std::string(c.code) + "'";
    EXPECT_EQ(t.Valor("SELECT COPIASTICKET||'|'||SECUENCIACAJON||'|'||SECUENCIACORTEPAPEL||'|'||"
                      "COALESCE(SALON_,'NULL')||'|'||ABRIRCAJONCIERRETICKET" +
                      where),
              c.stored);
    // The flag goes in by SQL, past the object, so that a value such as 2 can be read too.
    t.ExecCommitted("UPDATE IMPRESORA SET ABRIRCAJONCIERRETICKET=" + std::to_string(c.storedFlag) +
                    " WHERE CODIMPRE_='" + c.code + "'");
    TImpresora leida;
    leida.Codigo = c.code;
    ASSERT_EQ(leida.Consultar(*q), 1);
    EXPECT_EQ(leida.Salon, c.salonRead);
    EXPECT_EQ(leida.AbrirCajonCierreTicket, c.flagRead);
    EXPECT_EQ(leida.Actualizar(*s), 1);
    t.tr.Commit();
    // Saving normalizes the flag: a stored 2 reads as true and is written back as 1.
    EXPECT_EQ(t.Valor("SELECT ABRIRCAJONCIERRETICKET" + where), c.flagRead ? "1" : "0");
  }
}

TEST_F(Devices, PrinterLookUpClearCopyAndDelete) {
  t.ExecCommitted("INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM, IMPSISTEMA) VALUES ('COC2', 'Otra', 'EPSON TM-T20')");
  TImpresora p;
  p.ImpSistema = "EPSON TM-T20";
  // Two printers now share this system name, and BAR must be the one found.
  EXPECT_TRUE(p.BuscarCodigo(*q, true));
  EXPECT_EQ(p.Codigo, "BAR");
  p.Codigo = "NOHAY";
  // ImpSistema still names a stored printer, so this miss shows that false does not search by it.
  EXPECT_FALSE(p.BuscarCodigo(*q, false));

  p.Codigo = "BAR";
  ASSERT_EQ(p.Consultar(*q), 1);
  EXPECT_EQ(p.GetDescripcion(), "Impresora barra");
  EXPECT_TRUE(p.CortarPapelFinTicket);
  p.Articulos.push_back(std::make_unique<TArticulo>());
  TImpresora copia;
  // The target gets an article of its own so that the check shows Copiar emptying the list as well
  // as not copying the source's.
  copia.Articulos.push_back(std::make_unique<TArticulo>());
  copia.Copiar(p);
  EXPECT_EQ(copia.FmtTicket, "Ticket.fr3");
  EXPECT_TRUE(copia.Articulos.empty());

  p.MarcarLeido();
  p.Limpiar();
  EXPECT_EQ(p.Codigo, "");
  EXPECT_EQ(p.ImpSistema, "");
  // Clearing does not blank every field: the ticket format still has its value.
  EXPECT_EQ(p.FmtTicket, "Ticket.fr3");
  EXPECT_TRUE(p.Articulos.empty());
  EXPECT_EQ(p.GetNuevo(), 1);
  EXPECT_EQ(p.GetCargado(), 0);  // no longer the row it was loaded from

  p.Codigo = "NOHAY";
  EXPECT_EQ(p.Eliminar(*s), 0);
  p.Codigo = "COC2";
  p.MarcarLeido();
  EXPECT_EQ(p.Eliminar(*s), 1);
  // After a successful delete the object counts as neither new, modified nor loaded, so the sum is
  // 0.
  EXPECT_EQ(p.GetNuevo() + p.GetModificado() + p.GetCargado(), 0);
}

TEST_F(Devices, MonitorAndAllergenReadByTheirOwnColumns) {
  TMonitorCocina m;
  m.Descripcion = "Cocina principal";
  // Only the description is set, so the code COC has to come from a search by it.
  EXPECT_TRUE(m.BuscarCodigo(*q, true));
  EXPECT_EQ(m.Codigo, "COC");
  EXPECT_EQ(m.GetTablaEnlace(), "ARTMONITOR");
  // Emptied so that the text checked below can only come from the row.
  m.Descripcion.clear();
  ASSERT_EQ(m.Consultar(*q), 1);
  EXPECT_EQ(m.GetDescripcion(), "Cocina principal");
  EXPECT_EQ(m.GetClave().AsString(), "COC");

  TAlergeno a;
  a.Codigo = "GLUTEN";
  ASSERT_EQ(a.Consultar(*q), 1);
  EXPECT_EQ(a.PathImg, "alergenos\\gluten.png");
  a.Codigo = "NOHAY";
  EXPECT_EQ(a.Consultar(*q), 0);
  // A miss leaves the fields of the last row read untouched.
  EXPECT_EQ(a.Descripcion, "Gluten");
  // Insertar gives 0 even for a code the table does not hold.
  EXPECT_EQ(a.Insertar(*s), 0);
  EXPECT_EQ(a.Actualizar(*s), 0);
  TAlergeno copia;
  copia.PathImg = "antes";
  TAlergeno vacio;
  // Copying overwrites with empty values too, instead of keeping what the target had.
  copia.Copiar(vacio);
  EXPECT_EQ(copia.PathImg, "");
}

}  // namespace
