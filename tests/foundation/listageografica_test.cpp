// The geography masters as plain rows for the booking site's selectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/listageografica.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

namespace {

// One string per row keeps the comparisons short. An empty country still leaves its bar, as in
// "70|Bosnia|".
std::vector<std::string> Textos(const std::vector<TFilaGeografica>& filas) {
  std::vector<std::string> t;
  for (const TFilaGeografica& f : filas) t.push_back(f.codigo + "|" + f.nombre + "|" + f.pais);
  return t;
}

// Rows by code whatever the insertion order; a NULL reads "" (the older
// tables allow a province without country).
TEST(ListaGeografica, RowsByCodeWithNullsAsEmptyTexts) {
  TestDb db(schema::Kind::HotelV4);
  // The deletes leave just the rows inserted here. Each table gets its higher code first, so a
  // reader that kept insertion order would fail.
  for (const char* sql : {"DELETE FROM PROVINCIA", "DELETE FROM AUTONOMIA", "DELETE FROM PAIS",
                          "INSERT INTO PAIS (PAIS_, PAIS) VALUES (724, 'Espa\xC3\xB1"
                          "a')",
                          "INSERT INTO PAIS (PAIS_, PAIS) VALUES (70, 'Bosnia')",
                          "INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA) VALUES (13, 'Madrid')",
                          "INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA) VALUES (1, 'Andaluc\xC3\xAD"
                          "a')",
                          "INSERT INTO PROVINCIA (PROVINCIA_, PROVINCIA, PAIS_) VALUES (29, 'M\xC3\xA1laga', 724)",
                          "INSERT INTO PROVINCIA (PROVINCIA_, PROVINCIA, PAIS_) VALUES (8, 'Barcelona', NULL)"})
    db.Exec(sql);
  // The same query object goes through the three readers in turn, so each has to replace the SQL
  // left by the one before.
  auto q = db.Query();
  EXPECT_EQ(Textos(LeerFilasPaises(*q)), (std::vector<std::string>{"70|Bosnia|", "724|Espa\xC3\xB1"
                                                                                 "a|"}));
  // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
  // would become part of it.
  EXPECT_EQ(Textos(LeerFilasAutonomias(*q)), (std::vector<std::string>{"1|Andaluc\xC3\xAD"
                                                                       "a|",
                                                                       "13|Madrid|"}));
  // The country comes as its code, not its name. 8 before 29 also shows a numeric order, since as
  // text "29" would sort first.
  EXPECT_EQ(Textos(LeerFilasProvincias(*q)), (std::vector<std::string>{"8|Barcelona|", "29|M\xC3\xA1laga|724"}));
  EXPECT_FALSE(q->Active());
}

TEST(ListaGeografica, AMissingTableRaises) {
  TestDb db(schema::Kind::HotelV4);
  db.Exec("DROP TABLE AUTONOMIA");
  // Firebird carries out a DROP TABLE at commit, so the table has to be gone before the reader
  // looks for it.
  db.tr.Commit();
  auto q = db.Query();
  EXPECT_THROW(LeerFilasAutonomias(*q), EDatabaseError);
}

}  // namespace
