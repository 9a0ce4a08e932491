/*
 * Types criteria into the customer search window, and into the generic search window beneath it,
 * and compares the codes left in the grid with the expected ones. Clientes fills a fresh database,
 * a window opens on that database's connection and transaction, and Codigos reads the result from
 * the grid's model. Setting the text of EBusqueda is enough to run a search, so each check follows
 * directly. Starting values such as FValor and FSQLBase are set before show().
 */
#include "config_app/buscarcliente.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <vector>

#include "config_app/datagrid.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// A few customers on either schema, chosen so that codes, quotes, phrases,
// wildcards and non-ASCII letters each decide a search.
struct Clientes {
  TestDb db;
  explicit Clientes(schema::Kind kind) : db(kind, false) {
    // Each entry is the inside of a VALUES list, so it carries its own SQL quotes and doubles one
    // inside a name. Literals are split after a UTF-8 escape because a following letter such as
    // "a" would be read as another hex digit.
    const char* filas[] = {
        "1, 'Juan de la Pe\xc3\xb1"
        "a', '12345678Z', 'Madrid', NULL",
        "5, 'Ana Mar\xc3\xad"
        "a G\xc3\xb3"
        "mez', NULL, 'Sevilla', 'ana12@correo.es'",
        "12, 'O''Neil Trading', NULL, 'Dublin', NULL",
        "112, 'Ana Torres', NULL, 'Toledo', NULL",
        "120, 'Tienda 50% Outlet', NULL, 'Bilbao', NULL",
        "7, 'Hans \xc3\x86r\xc3\xb8', NULL, 'Aalborg', NULL",
    };
    for (const char* f : filas)
      db.ExecCommitted(std::string("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, POBLACION, EMAIL) VALUES (") + f + ")");
  }
};

// Keeps the grid's row order, so the comparisons check sorting as well as matching. A negative
// column index gives an empty list instead of a read outside the model.
std::vector<int> Codigos(const TFBusquedaBaseForm& f, const std::string& campo) {
  std::vector<int> out;
  const TDataGridModel& m = f.dbgBusqueda->Modelo();
  const int c = m.Columna(campo);
  for (int r = 0; c >= 0 && r < m.rowCount(); ++r) out.push_back(m.Valor(r, c).toInt());
  return out;
}

const schema::Kind kEsquemas[] = {schema::Kind::Hotel, schema::Kind::HotelV4};

}  // namespace

TEST(BuscarCliente, FindsByCodeOrEveryWordInOneColumnWithBoundValues) {
  struct Case {
    const char* criterio;
    std::vector<int> codigos;
  } cases[] = {
      {"", {1, 5, 7, 12, 112, 120}},
      {"12", {1, 5, 12, 112, 120}},
      {"ana 12", {5}},
      {"ana,12", {5}},
      {"torres, ana", {112}},
      {"o'neil", {12}},
      {"\"de la\"", {1}},
      {"\"la de\"", {}},
      {"%", {120}},
      {"_", {}},
      {"50% outlet", {120}},
      {"Pe\xc3\xb1"
       "a",
       {1}},
      {"\xc3\x86r\xc3\xb8", {7}},
      {"madrid juan", {}},
      {"   ", {}},
      {"'; DROP TABLE CLIENTE; --", {}},
  };
  for (schema::Kind kind : kEsquemas) {
    Clientes c(kind);
    TFBuscarCliente f(c.db.db, c.db.tr);
    f.show();
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(kind == schema::Kind::Hotel ? "hotel: " : "hotel_v4: ") + k.criterio);
      f.EBusqueda->setText(QString::fromUtf8(k.criterio));
      EXPECT_EQ(Codigos(f, "CODIGO"), k.codigos);
    }
    // Still six rows after the DROP TABLE criterion: the text was searched for, not run.
    EXPECT_EQ(c.db.Valor("SELECT COUNT(*) FROM CLIENTE"), "6");
  }
}

TEST(BuscarCliente, KeepsTheCurrentCustomerOrdersByTitleAndHandsTheCodeBack) {
  for (schema::Kind kind : kEsquemas) {
    SCOPED_TRACE(kind == schema::Kind::Hotel ? "hotel" : "hotel_v4");
    Clientes c(kind);
    TFBuscarCliente f(c.db.db, c.db.tr);
    f.FValor = 112;
    f.show();
    EXPECT_EQ(f.ValorActual("CODIGO").toInt(), 112);
    f.EBusqueda->setText("ana");
    EXPECT_EQ(Codigos(f, "CODIGO"), (std::vector<int>{5, 112}));
    EXPECT_EQ(f.ValorActual("CODIGO").toInt(), 112) << "the current customer stays current";
    // A first click on a title sorts upwards and a second reverses it, giving 112 before 5.
    // Another title starts upwards again: Ana María Gómez (5) comes before Ana Torres (112).
    f.dbgBusquedaTitleBtnClick("CODIGO");
    EXPECT_EQ(Codigos(f, "CODIGO"), (std::vector<int>{5, 112}));
    f.dbgBusquedaTitleBtnClick("CODIGO");
    EXPECT_EQ(Codigos(f, "CODIGO"), (std::vector<int>{112, 5}));
    f.dbgBusquedaTitleBtnClick("NOMBRE");
    EXPECT_EQ(Codigos(f, "CODIGO"), (std::vector<int>{5, 112}));
    f.acOkExecute();
    EXPECT_EQ(f.result(), 1);
    EXPECT_EQ(f.FValor.toInt(), 112);
  }
}

TEST(BuscarCliente, SeleccionarClienteOkOnEmptyGivesZeroCloseKeepsTheCode) {
  Clientes c(schema::Kind::HotelV4);
  struct Case {
    const char* name;
    bool aceptar;
    bool devuelve;
    int codigo;
  } cases[] = {{"ok on an empty list", true, true, 0}, {"close", false, false, 42}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int codigo = 42;
    // The call below blocks in the dialog's own event loop. This timer is queued beforehand and
    // fires inside that loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* f = qobject_cast<TFBuscarCliente*>(QApplication::activeModalWidget());
      ASSERT_NE(f, nullptr);
      f->EBusqueda->setText("nadie");
      if (k.aceptar) f->acOkExecute();
      else f->acCloseExecute();
    });
    EXPECT_EQ(SeleccionarCliente(codigo, c.db.db, c.db.tr), k.devuelve);
    EXPECT_EQ(codigo, k.codigo);
  }
}

TEST(BusquedaBase, GenericWalkOverCustomersWithTheErrorShown) {
  Clientes c(schema::Kind::Hotel);
  CapturingNotifier avisos;
  // Installed by address, so null is put back at the end, before avisos goes out of scope.
  SetNotifier(&avisos);
  // An empty criterion lists everybody in silence, while one of blanks alone gives no rows and one
  // notice.
  struct Case {
    const char* criterio;
    std::vector<int> codigos;
    size_t avisos;
  } cases[] = {
      {"", {1, 5, 7, 12, 112, 120}, 0},
      {"ana", {5, 112}, 0},
      {"TOLEDO ana", {}, 0},
      {"torres ANA", {112}, 0},
      {"torres,ANA", {112}, 0},
      {"\"ana torres\"", {112}, 0},
      {"o'neil", {12}, 0},
      {"%", {120}, 0},
      {"   ", {}, 1},
  };
  TFBusquedaBaseForm f(c.db.db, c.db.tr);
  f.FSQLBase = "SELECT CLIENTE_, NOMBRE, POBLACION FROM CLIENTE";
  f.FCampoClave = "CLIENTE_";
  f.FCamposBusqueda = "NOMBRE,POBLACION";
  f.FValor = 12;
  f.show();
  EXPECT_EQ(f.ValorActual("CLIENTE_").toInt(), 12);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.criterio);
    avisos.Clear();
    f.EBusqueda->setText(k.criterio);
    EXPECT_EQ(Codigos(f, "CLIENTE_"), k.codigos);
    EXPECT_EQ(avisos.Messages().size(), k.avisos);
  }
  f.EBusqueda->setText("ana");
  f.dbgBusquedaTitleBtnClick("NOMBRE");
  f.dbgBusquedaTitleBtnClick("NOMBRE");
  EXPECT_EQ(Codigos(f, "CLIENTE_"), (std::vector<int>{112, 5}));
  f.acOkExecute();
  EXPECT_EQ(f.FValor.toInt(), 112);
  SetNotifier(nullptr);
}

TEST(BusquedaBase, NumbersRoundedToTheWindowsDecimalsAndDayZeroDatesBlank) {
  TestDb db(schema::Kind::Hotel, false);
  struct Case {
    int decimales;
    const char* valor;
    const char* texto;
  } cases[] = {
      {2, "CAST(12.346 AS DOUBLE PRECISION)", "12,35"}, {3, "CAST(2.5 AS DOUBLE PRECISION)", "2,5"},
      {0, "CAST(-2.5 AS DOUBLE PRECISION)", "-3"},      {2, "CAST('1899-12-30' AS DATE)", ""},
      {2, "CAST('2026-03-01' AS DATE)", "01/03/2026"},  {2, "'texto'", "texto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valor);
    TFBusquedaBaseForm f(db.db, db.tr);
    f.FDecimales = c.decimales;
    // RDB$DATABASE holds exactly one row, so the value under test is at row 0, column 1, after the
    // key.
    f.FSQLBase = std::string("SELECT 1 AS K, ") + c.valor + " AS V FROM RDB$DATABASE";
    f.FCampoClave = 'K';
    f.show();
    EXPECT_EQ(f.TextoCelda(0, 1).toStdString(), c.texto);
  }
}
