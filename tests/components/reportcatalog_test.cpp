/*
 * Runs a TReportCatalog over a scratch folder with a category file and reports that carry real
 * document properties. Load sets the folder and reads it, which yields a grid of category buttons,
 * each report category with a child grid of buttons keyed by report path. The tests click those
 * buttons or trigger the catalogue's actions, then look at captions, labels and two lists filled
 * by the fixture's handlers: opened for paths given to Opener, clicked for paths given to
 * OnReportClick. Extra files, the custom folder and the grid sizes have to be in place before
 * Load.
 */
#include "components/qt/reportcatalog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QWidget>
#include <filesystem>

#include "components/qt/touchbtn.h"
#include "components_fixture.h"
#include "compound_writer.h"
#include "foundation/vistapaths.h"

namespace {

struct Props {
  std::string title, subject, comments;
};

// A report definition or spreadsheet carrying the properties.
void WriteReport(const std::string& path, const Props& p) {
  const std::string ext = std::filesystem::path(path).extension().string();
  // The comparison is case-sensitive, so f.XLSX is written as a zip package, like .xlsx and .xlsm.
  if (ext == ".rpt" || ext == ".xls") {
    // Code page 65001 is UTF-8, the encoding of the accented texts in this source. The ids 2, 3
    // and 6 are title, subject and comments.
    const std::string summary = BuildSummaryStream(65001, {{2, p.title}, {3, p.subject}, {6, p.comments}});
    WriteWholeFile(path, BuildCompoundFile({{u"\x05SummaryInformation", summary}}).bytes);
    return;
  }
  // The texts go into the XML unescaped, so a test must not use & or < in them. An empty subject
  // leaves its element out, while an empty title is written as an empty element.
  std::string core = "<cp:coreProperties><dc:title>" + p.title + "</dc:title>";
  if (!p.subject.empty()) core += "<dc:subject>" + p.subject + "</dc:subject>";
  core += "<dc:description>" + p.comments + "</dc:description></cp:coreProperties>";
  WriteZip(path, {{"docProps/core.xml", core}});
}

// The entries hold the special cases: file order is the reverse of Order for the first two, one
// colour is not valid, and the last ID repeats CAJA in lower case. That repeat must lose to the
// first, so its description should not appear.
const char* const kCategories =
    "<RptCategories>"
    "<Category><ID>VENTAS</ID><Description>Ventas</Description><Order>2</Order><Icon>v.png</Icon>"
    "<Color>clYellow</Color></Category>"
    "<Category><ID>CAJA</ID><Description>Caja</Description><Order>1</Order><Color>no es color</Color></Category>"
    "<Category><ID>caja</ID><Description>minúsculas</Description><Order>9</Order></Category>"
    "</RptCategories>";

// A report folder, a custom folder and the two panels.
class CatalogTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Exists but has no category file, which the test of unreadable folders relies on.
    std::filesystem::create_directories(dir / "custom");
    WriteWholeFile(dir / "categorias.xml", kCategories);
    WriteReport(dir / "a.rpt", {"Diario", "VENTAS", "Por 'día'"});
    // The lower-case subject must join VENTAS. The other reports add a missing title with blank
    // comments, a missing subject, and a subject that the category file does not list and that
    // ends in a space.
    WriteReport(dir / "b.xls", {"MENSUAL", "ventas", ""});
    WriteReport(dir / "c.xlsx", {"", "CAJA", " "});
    WriteReport(dir / "d.rpt", {"Sin tema", "", ""});
    WriteReport(dir / "e.xlsm", {"Otro", "Otros ", ""});
    cats.resize(500, 100);
    reps.resize(500, 400);
    catalog.OwnerPanelCategories = &cats;
    catalog.OwnerPanelReports = &reps;
    catalog.CaptionLabel = &label;
    catalog.StatusPanel = &status;
    catalog.Opener = [this](const std::string& p) { opened.push_back(p); };
    catalog.OnReportClick = [this](QObject* sender, const std::string& p) {
      // A click on a report button reaches the handler with a null sender; the path alone
      // identifies the report.
      EXPECT_EQ(sender, nullptr);
      clicked.push_back(p);
    };
  }
  void Load() {
    // GetReports fails while no folder is set, so the order matters.
    catalog.SetReportPath(dir.path);
    catalog.GetReports();
  }
  TSetTouchBtn& Grid() { return catalog.CategoryGrid(); }
  std::vector<std::string> CategoryCaptions() {
    std::vector<std::string> out;
    // Runs over the buttons of all pages, so the Next and Prev buttons are in the result when the
    // grid has more than one.
    for (int i = 0; i < Grid().Count; ++i) out.push_back(Grid().GetButton(i)->Caption);
    return out;
  }
  // The report button of that path, in any category.
  TTouchBtn* Report(const std::string& path) {
    for (int i = 0; i < Grid().Count; ++i) {
      TSetTouchBtn& g = *Grid().GetButton(i)->Children;
      for (int j = 0; j < g.Count; ++j)
        if (g.GetButton(j)->Key == path) return g.GetButton(j);
    }
    return nullptr;
  }
  // Emits the signal a right click would cause, which tells the catalogue which report its actions
  // are about. The path must belong to a button, as the result of Report is used without a check.
  void Popup(const std::string& path) { emit Report(path)->Control->customContextMenuRequested(QPoint(1, 1)); }

  // The panels and labels are declared before catalog and so are destroyed after it, because the
  // catalogue holds pointers to them.
  ScratchDir dir;
  QWidget cats, reps;
  QLabel label, status;
  TReportCatalog catalog;
  std::vector<std::string> opened, clicked;
};

}  // namespace

TEST_F(CatalogTest, GroupsBySubjectInCategoryOrder) {
  Load();
  // Order 0 (no category) first in the order found, then CAJA (1), VENTAS (2).
  EXPECT_EQ(CategoryCaptions(), (std::vector<std::string>{"SIN CATEGORÍA", "Otros", "Caja", "Ventas"}));
  // A caption is the title, the line breaks and the quoted comments with inner quotes doubled, so
  // Por 'día' becomes 'Por ''día'''. Without a title the file name stands alone, and comments of
  // one blank count as none. The key keeps the trailing space of "Otros " although the category
  // caption is trimmed. Yellow is 0x00FFFF because TColor holds red in its lowest byte.
  struct Case {
    int category;
    std::string key;
    TColor color;
    std::vector<std::string> reports;
  } cases[] = {
      {0, "", clBtnFace, {"Sin tema\n\r\n\r"}},
      {1, "Otros ", clBtnFace, {"Otro\n\r\n\r"}},
      {2, "CAJA", clBtnFace, {"c.xlsx"}},  // not a colour: the default
      {3, "VENTAS", 0x00FFFF, {"Diario\n\r\n\r'Por ''día'''", "MENSUAL\n\r\n\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    TTouchBtn* b = Grid().GetButton(c.category);
    EXPECT_EQ(b->Key, c.key);
    EXPECT_EQ(b->Color, c.color);
    std::vector<std::string> captions;
    for (int j = 0; j < b->Children->Count; ++j) captions.push_back(b->Children->GetButton(j)->Caption);
    EXPECT_EQ(captions, c.reports);
  }
  // The icon name from the category file is resolved against the common application data, not the
  // report folder.
  EXPECT_EQ(Grid().GetButton(3)->ImageFile, GetVistaPaths().GetCommonAppData() + "/Informes/v.png");
  EXPECT_EQ(catalog.ReportCount(), 5);
  EXPECT_EQ(label.text().toStdString(), "INFORMES DISPONIBLES: 5");
  EXPECT_EQ(status.text().toStdString(), "Mostrando 1 informe(s) de la categoría 'SIN CATEGORÍA'");
  EXPECT_EQ(Grid().SelectedIndex, 0);
  // Tests isHidden and not isVisible because the panels are not shown in this test, and a child of
  // an unshown parent is not visible in either case.
  EXPECT_FALSE(Grid().GetButton(0)->Children->GetButton(0)->Control->isHidden());
  EXPECT_TRUE(Grid().GetButton(3)->Children->GetButton(0)->Control->isHidden());

  // Choosing a category must hide the buttons of the previous one as well as show its own.
  Grid().GetButton(3)->Control->click();
  EXPECT_EQ(status.text().toStdString(), "Mostrando 2 informe(s) de la categoría 'Ventas'");
  EXPECT_TRUE(Grid().GetButton(0)->Children->GetButton(0)->Control->isHidden());
  EXPECT_FALSE(Grid().GetButton(3)->Children->GetButton(1)->Control->isHidden());
}

TEST_F(CatalogTest, MoreCategoriesThanOnePage) {
  catalog.SetCategoriesCols(3);
  catalog.SetCategoriesRows(0);  // stored as 1
  catalog.SetReportsCols(1);
  catalog.SetReportsRows(3);
  Load();
  EXPECT_EQ(catalog.CategoriesRows(), 1);
  // Three columns by one row give three places a page, and the paging buttons take some of them:
  // the first page is SIN CATEGORÍA, Otros and Next, the second Prev, Caja and Ventas. That moves
  // Ventas from index 3 to 5.
  EXPECT_EQ(CategoryCaptions(), (std::vector<std::string>{"SIN CATEGORÍA", "Otros", "Next", "Prev", "Caja", "Ventas"}));
  Grid().GetButton(2)->Control->click();
  EXPECT_EQ(Grid().Page, 1);
  Grid().GetButton(5)->Control->click();
  EXPECT_EQ(status.text().toStdString(), "Mostrando 2 informe(s) de la categoría 'Ventas'");
}

TEST_F(CatalogTest, SearchTextFiltersOnEveryProperty) {
  Load();
  struct Case {
    const char* search;
    int reports;
  } cases[] = {{"  men ", 1}, {"DÍA", 1}, {"ventas", 2}, {"nada", 0}, {"", 5}, {"otro", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    catalog.SetSearchCriteria(c.search);
    EXPECT_EQ(catalog.ReportCount(), c.reports);
  }
}

TEST_F(CatalogTest, CustomCopiesStandInForTheirBaseReports) {
  // The same file name as the base report is what links the two. The copy takes its place in the
  // grid, and the (*) at the end of the caption marks it.
  WriteReport(dir / "custom/a.rpt", {"Diario propio", "VENTAS", ""});
  catalog.SetCustomReportPath(dir / "custom");
  Load();
  const std::string custom = dir / "custom/a.rpt";
  ASSERT_NE(Report(custom), nullptr);
  EXPECT_EQ(Report(dir / "a.rpt"), nullptr);
  EXPECT_EQ(Report(custom)->Caption, "Diario propio\n\r\n\r (*)");

  struct Case {
    std::string report;
    bool enabled;
    std::vector<std::string> raised;
  } cases[] = {{custom, true, {dir / "a.rpt"}}, {dir / "d.rpt", false, {}}};  // a disabled action does nothing
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    Popup(c.report);
    // Called by hand so that the action's enabled state follows the report just chosen, before it
    // is checked and triggered.
    catalog.FOpenSourceReportUpdate();
    EXPECT_EQ(catalog.Action("acOpenSourceReport")->isEnabled(), c.enabled);
    EXPECT_EQ(catalog.Action("acOpenSourceReport")->text().toStdString(), "Abrir Informe Original");
    clicked.clear();
    catalog.Action("acOpenSourceReport")->trigger();
    EXPECT_EQ(clicked, c.raised);
  }
  // The path was given without its closing slash; the catalogue adds it.
  EXPECT_EQ(catalog.ReportPath(), dir.path + "/");
}

TEST_F(CatalogTest, ClicksOpenSpreadsheetsAndHandOtherReportsToTheHost) {
  // The upper-case extension must be recognised twice: when the properties are read and when a
  // click decides between Opener and OnReportClick.
  WriteReport(dir / "f.XLSX", {"Grande", "CAJA", ""});
  Load();
  EXPECT_EQ(Report(dir / "f.XLSX")->Caption, "Grande\n\r\n\r");  // read as a package at button time too
  struct Case {
    std::string report;
    std::vector<std::string> opened, clicked;
  } cases[] = {
      {dir / "a.rpt", {}, {dir / "a.rpt"}},
      {dir / "b.xls", {dir / "b.xls"}, {}},
      {dir / "c.xlsx", {dir / "c.xlsx"}, {}},
      {dir / "f.XLSX", {dir / "f.XLSX"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    opened.clear();
    clicked.clear();
    Report(c.report)->Control->click();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(clicked, c.clicked);
  }
  // A second click while one is handled is ignored.
  int calls = 0;
  // The handler clicks the same report again from inside the click. Were the inner call not
  // ignored, the two would call each other without end.
  catalog.OnReportClick = [&](QObject*, const std::string& p) {
    ++calls;
    catalog.FReportClick(Report(p)->Control.data());
  };
  Report(dir / "a.rpt")->Control->click();
  EXPECT_EQ(calls, 1);
  // Without a handler nothing happens, not even for spreadsheets.
  catalog.OnReportClick = nullptr;
  opened.clear();
  // Opener is still set here, so the empty list shows that OnReportClick is checked before the
  // kind of file.
  Report(dir / "b.xls")->Control->click();
  EXPECT_TRUE(opened.empty());
}

TEST_F(CatalogTest, FoldersAndReportsThatCannotBeRead) {
  EXPECT_EQ(ErrorOf([&] { catalog.GetReports(); }), "No se ha indicado el directorio de informes");
  EXPECT_EQ(ErrorOf([&] { catalog.SetReportPath(dir / "no"); }), "Directorio " + (dir / "no") + " no existente");
  // A folder that does not exist is refused before it is stored, so the path is still empty.
  EXPECT_EQ(catalog.ReportPath(), "");
  EXPECT_EQ(ErrorOf([&] { catalog.SetCustomReportPath(dir / "no"); }), "Directorio " + (dir / "no") + " no existente");
  EXPECT_EQ(ErrorOf([&] { catalog.SetReportPath(dir / "custom"); }),
            "Fichero de categorías " + (dir / "custom/categorias.xml") + " no existente");
  // Here the folder exists and has been stored by the time the category file is missed, so the
  // path has changed despite the error.
  EXPECT_EQ(catalog.ReportPath(), dir / "custom/");

  catalog.SetReportPath(dir.path);
  // One damaged report stops the whole load with an error that names it; it is not skipped.
  WriteWholeFile(dir / "roto.rpt", "not a compound document");
  EXPECT_EQ(ErrorOf([&] { catalog.GetReports(); }),
            "Documento compuesto dañado " + (dir / "roto.rpt") + ": no es un documento compuesto");
}

TEST_F(CatalogTest, WithoutPanelsTheGridsAreBuiltAndNothingPlaced) {
  catalog.OwnerPanelCategories = nullptr;
  catalog.OwnerPanelReports = nullptr;
  Load();
  EXPECT_EQ(Grid().Count, 4);
  EXPECT_EQ(catalog.ReportCount(), 5);
  // With null panels the buttons must not end up in the fixture's widgets, although grids and
  // counts are the same as usual.
  EXPECT_TRUE(cats.findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(reps.findChildren<QWidget*>().isEmpty());
}

TEST(CatalogIcon, PartCandidatesFirstThenTheRealStem) {
  ScratchDir dir;
  struct Case {
    const char* report;
    std::vector<const char*> files;
    // With both a.ico and a.png present the png wins. Cutting four characters leaves the stem of
    // a.rpt, but turns c.xlsx into "c.", hence the candidate c..jpg, which is preferred to c.png.
    // When no such file exists the true stem is used, as for b.xlsx.
    const char* icon;
  } cases[] = {
      {"a.rpt", {"a.ico", "a.png"}, "a.png"},
      {"b.xlsx", {"b.png"}, "b.png"},
      {"c.xlsx", {"c..jpg", "c.png"}, "c..jpg"},
      {"d.rpt", {}, ""},
  };
  TReportCatalog catalog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    // The content is not a picture, so the lookup can go by file names alone.
    for (const char* f : c.files) WriteWholeFile(dir / f, "x");
    const std::string icon = catalog.GetReportIcon(dir / c.report);
    EXPECT_EQ(icon, *c.icon ? dir / c.icon : "");
  }
}

TEST_F(CatalogTest, PopupActionsEditAndOpenTheReportUnderThePointer) {
  std::vector<std::string> edited;
  catalog.OnReportEdit = [&](QObject*, const std::string& p) { edited.push_back(p); };
  Load();
  struct Case {
    const char* action;
    std::string report;
    std::vector<std::string> edited, clicked, opened;
  } cases[] = {
      {"acEditReport", dir / "a.rpt", {dir / "a.rpt"}, {}, {}},
      {"acEditReport", dir / "b.xls", {}, {}, {dir / "b.xls"}},
      {"acOpenReport", dir / "a.rpt", {}, {dir / "a.rpt"}, {}},
      {"acOpenReport", dir / "e.xlsm", {}, {}, {dir / "e.xlsm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.report);
    edited.clear();
    clicked.clear();
    opened.clear();
    // Has to come before the trigger, since the actions work on the report of the latest context
    // menu.
    Popup(c.report);
    catalog.Action(c.action)->trigger();
    EXPECT_EQ(edited, c.edited);
    EXPECT_EQ(clicked, c.clicked);
    EXPECT_EQ(opened, c.opened);
  }
  EXPECT_EQ(catalog.Action("acRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
}
