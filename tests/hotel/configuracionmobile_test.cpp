// The settings the staff app reads at start: each present only with its row,
// the flags true only for exactly "TRUE", the VAT percentage of the code named.
#include <gtest/gtest.h>

#include "hotel/configuracionmobile.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

namespace {

// Each test starts without the settings under test, adds the rows it needs and reads them back
// through a new query.
class ConfiguracionMobileTest : public ::testing::Test {
 protected:
  TestDb db{schema::Kind::Hotel};
  // Names are compared in upper case, so seeded rows go whatever their spelling; one left behind
  // would break the test that expects no settings.
  void SetUp() override {
    db.ExecCommitted("DELETE FROM CONFIG WHERE UPPER(OPTIONNAME) IN ('REGIMENDEFECTO','IVAESTANCIA',"
                     "'PERMITIRINCUMPLIRTARIFA','CONCEPTOCOBRO','CHANNELMANAGERACTIVO','INCREMENTARDISPONIBILIDAD',"
                     "'ESTADORESHOTELMOBILE')");
  }
  // The texts are joined into the statement as they are, so they must hold no single quote.
  void Poner(const char* seccion, const char* clave, const char* valor) {
    db.ExecCommitted(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('") + seccion + "','" +
                     clave + "','" + valor + "')");
  }
  TConfiguracionMobile Leer() {
    auto q = db.Query();
    TConfiguracionMobile c = TConfiguracionMobile::Leer(*q);
    // Reading must leave the query closed, ready for its next use.
    EXPECT_FALSE(q->Active());
    return c;
  }
};

TEST_F(ConfiguracionMobileTest, NoRowsGiveNoSettings) {
  const TConfiguracionMobile c = Leer();
  // For the optional fields this tests presence, not value: a flag present but false would fail
  // here too.
  EXPECT_FALSE(c.regimenDefecto || c.hayIvaEstancia || c.ivaEstancia || c.permitirIncumplir || c.conceptoCobro ||
               c.channelActivo || c.incrementarDisponibilidad);
  auto q = db.Query();
  EXPECT_FALSE(EstadoReservaMobile(*q));
}

TEST_F(ConfiguracionMobileTest, RowsAreReadWithTheirSectionsAndForms) {
  Poner("Corvana", "RegimenDefecto", "AD");
  Poner("Corvana", "IVAEstancia", "2");
  Poner("Corvana", "PermitirIncumplirTarifa", "True");  // not exactly TRUE
  Poner("Ventas", "ConceptoCobro", "7");
  Poner("Compras", "ConceptoCobro", "8");  // another section: not this setting
  Poner("Corvana", "ChannelManagerActivo", "TRUE");
  Poner("ChannelManager", "IncrementarDisponibilidad", "S");
  Poner("CorvanaWS", "EstadoResHotelMobile", "CONF");
  const TConfiguracionMobile c = Leer();
  EXPECT_EQ(c.regimenDefecto, "AD");
  EXPECT_TRUE(c.hayIvaEstancia);
  // The row holds a VAT code, not a percentage: code 2 is looked up and gives 10.
  EXPECT_EQ(c.ivaEstancia, 10.0);
  // A row with another spelling gives a flag that is present and false, unlike a missing row,
  // which gives none.
  EXPECT_EQ(c.permitirIncumplir, false);
  EXPECT_EQ(c.conceptoCobro, "7");
  EXPECT_EQ(c.channelActivo, true);
  EXPECT_EQ(c.incrementarDisponibilidad, "S");
  auto q = db.Query();
  EXPECT_EQ(EstadoReservaMobile(*q), "CONF");
}

// Code 99 has no VAT row. The setting still counts as present, so a caller can tell an unknown
// code from no setting at all, and must check the percentage before using it.
TEST_F(ConfiguracionMobileTest, AVatCodeWithoutItsRowGivesTheSettingWithoutPercentage) {
  Poner("Corvana", "IVAEstancia", "99");
  const TConfiguracionMobile c = Leer();
  EXPECT_TRUE(c.hayIvaEstancia);
  EXPECT_FALSE(c.ivaEstancia);
}

}  // namespace
