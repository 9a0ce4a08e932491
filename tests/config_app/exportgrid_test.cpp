/*
 * Exports lists, memos and models to a temporary folder and reads the files back to compare them
 * with their source. Text files are compared as they were written; workbooks are opened as zip
 * archives, and Hoja and NombreHoja read the XML inside. Tests that go through a window replace
 * its elegirFicheroExport with a function returning a fixed path, so the chosen name decides the
 * format. The last two tests run the program's own windows over an Escritorio installation.
 */
#include "config_app/exportgrid.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "config_app/basefrm.h"
#include "config_app/buscarcliente.h"
#include "config_app/fconfiguracion.h"
#include "config_app/fmain.h"
#include "config_app/fresources.h"
#include "escritorio_fixture.h"
#include "platform/servicelog.h"
#include "support/testdb.h"

namespace {

// Binary mode keeps the line ends as written, since the tests compare "\r\n" literally. A file
// that cannot be opened reads as empty.
std::string Leer(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A missing archive and a missing entry both give an empty string. Hoja relies on this: a workbook
// without a shared string table simply has no texts to load.
std::string EntradaZip(const std::string& path, const char* nombre) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return {};
  std::string out;
  if (zip_file_t* f = zip_fopen(z, nombre, 0)) {
    char buf[4096];
    // zip_fread gives 0 at the end and a negative number on error, and either one stops the loop.
    for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

// The first sheet of a workbook: cell reference -> "n:<number>" or "s:<text>".
std::map<std::string, std::string> Hoja(const std::string& path) {
  pugi::xml_document compartidas, hoja;
  std::vector<std::string> textos;
  // Read before the sheet because text cells hold only an index into this table.
  const std::string ss = EntradaZip(path, "xl/sharedStrings.xml");
  if (compartidas.load_string(ss.c_str()))
    for (auto si : compartidas.child("sst").children("si")) textos.push_back(si.child("t").text().get());
  const std::string xml = EntradaZip(path, "xl/worksheets/sheet1.xml");
  EXPECT_TRUE(hoja.load_string(xml.c_str()));
  std::map<std::string, std::string> celdas;
  for (auto fila : hoja.child("worksheet").child("sheetData").children("row"))
    for (auto c : fila.children("c")) {
      const std::string v = c.child("v").text().get();
      // A cell of type "s" holding 1 becomes the second shared text, for example "s:Importe1",
      // while a numeric cell holding 12.5 becomes "n:12.5". An index beyond the table makes at()
      // throw.
      celdas[c.attribute("r").value()] =
          std::string(c.attribute("t").value()) == "s" ? "s:" + textos.at(size_t(std::stoi(v))) : "n:" + v;
    }
  return celdas;
}

// Missing nodes need no check: pugixml returns empty nodes and attributes, so the name comes out
// empty.
std::string NombreHoja(const std::string& path) {
  pugi::xml_document libro;
  const std::string xml = EntradaZip(path, "xl/workbook.xml");
  libro.load_string(xml.c_str());
  return libro.child("workbook").child("sheets").child("sheet").attribute("name").value();
}

// A list view of three columns, two sharing a caption and one without.
struct ListaPrueba {
  // Declared before the view, which does not own it, so the view is destroyed first.
  QStandardItemModel modelo{0, 3};
  QTreeView vista;
  explicit ListaPrueba(const char* nombre) {
    modelo.setHorizontalHeaderLabels({"Importe", "Importe", " "});
    const char* filas[][3] = {{"12,50 \xe2\x82\xac", "7",
                               "Pe\xc3\xb1"
                               "a; \"la\""},
                              {"3 \xe2\x82\xac", "x", "\xc3\x86r\xc3\xb8"}};
    for (auto& f : filas) {
      QList<QStandardItem*> items;
      for (const char* t : f) items << new QStandardItem(QString::fromUtf8(t));
      modelo.appendRow(items);
    }
    vista.setModel(&modelo);
    vista.setObjectName(nombre);
  }
};

}  // namespace

TEST(ExportGrid, ListViewReadBackAsSpreadsheetAndText) {
  TempDir dir;
  // The proposed name comes from the widget's name: lvLog gives "log.xlsx" and a sheet "log",
  // while ListView1 falls back to "exportacion.xlsx" and "Datos". The proposal ends in .xlsx even
  // when the path chosen is a .csv, and "c.XLSX" checks that the extension's case does not matter.
  struct Case {
    const char* fichero;
    const char* lista;
    const char* nombre;
  } cases[] = {{"a.xlsx", "lvLog", "log"}, {"b.csv", "ListView1", ""}, {"c.XLSX", "ListView1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fichero);
    TFBaseForm form;
    ListaPrueba lista(c.lista);
    const std::string path = dir.File(c.fichero);
    QString sugerido;
    form.elegirFicheroExport = [&](const QString& s) {
      sugerido = s;
      return QString::fromStdString(path);
    };
    form.ExportListView(lista.vista);
    EXPECT_EQ(sugerido.toStdString(), std::string(*c.nombre ? c.nombre : "exportacion") + ".xlsx");
    if (std::string(c.fichero).find(".csv") != std::string::npos) {
      // The repeated caption gets a number and the blank one becomes "Campo". A field holding the
      // separator or a quote is wrapped in quotes, with its inner quotes doubled.
      EXPECT_EQ(Leer(path), "Importe;Importe1;Campo\r\n"
                            "12,5;7;\"Pe\xc3\xb1"
                            "a; \"\"la\"\"\"\r\n"
                            "3;x;\xc3\x86r\xc3\xb8\r\n");
      continue;
    }
    // The amounts lose their euro sign and become numbers: "12,50 €" is stored as 12.5, with a
    // point here and a comma in the text file. The 7 that shares its column with "x" stays text.
    const std::map<std::string, std::string> esperado = {
        {"A1", "s:Importe"},
        {"B1", "s:Importe1"},
        {"C1", "s:Campo"},
        {"A2", "n:12.5"},
        {"B2", "s:7"},
        {"C2", "s:Pe\xc3\xb1"
               "a; \"la\""},
        {"A3", "n:3"},
        {"B3", "s:x"},
        {"C3", "s:\xc3\x86r\xc3\xb8"},
    };
    EXPECT_EQ(Hoja(path), esperado);
    EXPECT_EQ(NombreHoja(path), *c.nombre ? c.nombre : "Datos");
  }
}

TEST(ExportGrid, LinesOfMemosAndListBoxesAreOneColumn) {
  TempDir dir;
  // Both kinds of widget must give the same file under a made-up heading. The prefixes "mem" and
  // "lb" are dropped from the proposed name, and QListWidgetX gives the fallback. "2,5" needs no
  // quotes because the separator is a semicolon.
  struct Case {
    const char* nombre;
    bool memo;
    const char* hoja;
  } cases[] = {{"memNotas", true, "notas"}, {"lbClientes", false, "clientes"}, {"QListWidgetX", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    TFBaseForm form;
    const std::string path = dir.File(std::string(c.nombre) + ".csv");
    QString sugerido;
    form.elegirFicheroExport = [&](const QString& s) {
      sugerido = s;
      return QString::fromStdString(path);
    };
    QPlainTextEdit memo("uno\n2,5");
    QListWidget lista;
    lista.addItems({"uno", "2,5"});
    memo.setObjectName(c.nombre);
    lista.setObjectName(c.nombre);
    if (c.memo) form.ExportMemo(memo);
    else form.ExportListBox(lista);
    EXPECT_EQ(Leer(path), "Columna1\r\nuno\r\n2,5\r\n");
    EXPECT_EQ(sugerido.toStdString(), std::string(*c.hoja ? c.hoja : "exportacion") + ".xlsx");
  }
}

TEST(ExportGrid, NumbersStayNumbersAndAnUnknownExtensionIsRefused) {
  TempDir dir;
  QStandardItemModel m(1, 2);
  m.setHorizontalHeaderLabels({"Precio", "Texto"});
  m.setData(m.index(0, 0), 1234.5);
  // Text made of digits must stay text, as a number would come back as 12 without its leading
  // zeros.
  m.setData(m.index(0, 1), QString("0012"));
  ExportarFichero(m, dir.File("p.csv"), "");
  EXPECT_EQ(Leer(dir.File("p.csv")), "Precio;Texto\r\n1234,5;0012\r\n");
  ExportarFichero(m, dir.File("p.xlsx"), "precios");
  EXPECT_EQ(Hoja(dir.File("p.xlsx")).at("A2"), "n:1234.5");
  EXPECT_EQ(Hoja(dir.File("p.xlsx")).at("B2"), "s:0012");
  EXPECT_THROW(ExportarFichero(m, dir.File("p.txt"), ""), std::exception);
}

// Every list, grid and memo a window of the program offers "Exportar" on
// (its context menu, Ctrl+Alt+E) writes its rows to the file chosen: the
// main window's log, the settings dialog's room lists, the customer search.
TEST(ExportGrid, EveryViewOfferingExportExports) {
  escritorio_test::Escritorio e;
  e.CrearHotel(4, true);  // the room lists of the older schema, and its customers
  // A loopback address, so that a lookup through this setting stays on this machine.
  e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
  TFResources recursos;
  auto datos = e.Abrir();
  // Gives the main window's log some rows, since a view with none fails the test below.
  for (int i = 0; i < 3; ++i) datos->EscribirLog(0, "registro " + std::to_string(i));
  TFMain principal;
  TFConfiguracion configuracion;
  TFBuscarCliente busqueda(datos->BDCorvana, datos->IBTransaction1);
  TempDir dir;
  int vistas = 0;
  for (TFBaseForm* ventana : std::initializer_list<TFBaseForm*>{&principal, &configuracion, &busqueda}) {
    ventana->show();
    ventana->activateWindow();
    // The shortcut sent below is matched against the active window, so the test waits for
    // activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
      // Carrying the window's acExport action is what marks a widget as exportable, so a view
      // added later is covered without changing this loop.
      if (!w->actions().contains(ventana->acExport)) continue;
      for (QTabWidget* pestanas : ventana->findChildren<QTabWidget*>())  // its tab in front
        for (int i = 0; i < pestanas->count(); ++i)
          if (pestanas->widget(i)->isAncestorOf(w)) pestanas->setCurrentIndex(i);
      if (!w->isVisible()) continue;  // the list of the other mode (types or rooms)
      SCOPED_TRACE(ventana->objectName().toStdString() + " " + w->metaObject()->className() + " '" +
                   w->objectName().toStdString() + "'");
      auto* vista = qobject_cast<QAbstractItemView*>(w);
      ASSERT_TRUE(vista && vista->model()) << "a list or grid";
      const int filas = vista->model()->rowCount();
      ASSERT_GT(filas, 0) << "the fixture fills it";
      // A new file for each view, so that one view's output cannot pass for another's.
      const std::string fichero = dir.File("vista" + std::to_string(++vistas) + ".csv");
      ventana->elegirFicheroExport = [&](const QString&) { return QString::fromStdString(fichero); };
      w->setFocus();
      QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
      const std::string escrito = Leer(fichero);
      // One line end for each row plus one for the headings: three rows give four. This count
      // needs cells without line breaks of their own.
      EXPECT_EQ(std::count(escrito.begin(), escrito.end(), '\n'), filas + 1) << escrito;
    }
    ventana->hide();
  }
  // Keeps the test from passing when the loop finds few or no views to export.
  EXPECT_GE(vistas, 3) << "the log, a room list and the customers";
}

// What an export writes is what the list shows: the log's level by name (its
// icon's column), a list's ticks beside its lines; and once written, no
// progress bar is left in the status bar.
TEST(ExportGrid, ExportsKeepLevelsAndTicksAndLeaveNoProgressBar) {
  escritorio_test::Escritorio e;
  TFResources recursos;
  auto datos = e.Abrir();
  datos->EscribirLog(kLogInfo, "arrancado");
  datos->EscribirLog(kLogError, "fallo");
  TFMain principal;
  TFBaseForm form;
  QListWidget habitaciones;
  habitaciones.setObjectName("lbHabitaciones");
  for (const char* texto : {"101", "102"}) {
    // Built with the list as its parent, the item adds itself to the list, which then owns it.
    auto* item = new QListWidgetItem(texto, &habitaciones);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(std::string(texto) == "101" ? Qt::Checked : Qt::Unchecked);
  }
  TempDir dir;
  struct Caso {
    const char* nombre;
    TFBaseForm* ventana;
    std::function<void()> exportar;
    std::vector<std::string> principios;  // how each line of the file starts
  };
  const Caso casos[] = {
      {"the log",
       &principal,
       [&] { principal.ExportListView(*principal.lvLog); },
       {"Nivel;Fecha;Mensaje", "Información;", "Error;"}},
      {"a ticked list", &form, [&] { form.ExportListBox(habitaciones); }, {"Columna1;Marcada", "101;Sí", "102;No"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string fichero = dir.File(std::string(c.nombre) + ".csv");
    c.ventana->elegirFicheroExport = [&](const QString&) { return QString::fromStdString(fichero); };
    c.exportar();
    std::istringstream escrito(Leer(fichero));
    std::vector<std::string> lineas;
    for (std::string l; std::getline(escrito, l);) lineas.push_back(l);
    // Stops here on a wrong count, because the loop below uses the same index for both vectors.
    ASSERT_EQ(lineas.size(), c.principios.size()) << Leer(fichero);
    // rfind from position 0 can match only at the start, which makes this a prefix test. The log's
    // date follows the level and changes between runs, and getline leaves a "\r" at the end, so
    // neither is compared.
    for (size_t i = 0; i < lineas.size(); ++i) EXPECT_EQ(lineas[i].rfind(c.principios[i], 0), 0u) << lineas[i];
    // These windows are never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the bar itself was hidden.
    EXPECT_TRUE(c.ventana->pbProgreso->isHidden()) << "no progress bar left behind";
  }
}
