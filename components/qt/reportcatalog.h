#pragma once
// The report catalogue: a folder of reports (".rpt", ".xls", ".xlsx",
// ".xlsm") as touch buttons on two panels, the categories (the reports'
// Subject, described by the folder's "categorias.xml") on one, the reports of
// the selected category on the other. A folder of customised copies may stand
// in for reports of the same name; a search text filters them. Clicking a
// spreadsheet opens it in its program (the opener, QDesktopServices by
// default); any other report goes to the host through OnReportClick. A pop-up
// menu on a report edits it, opens it, or opens the base report a customised
// copy replaces.
//
// Ownership: a QObject owning its grids, actions and menu; the panels, label,
// status label and icon list are the host's (held through QPointer where Qt
// may free them first). All catalogues share the categories document loaded
// last. UI thread only; a click or action is ignored while one is handled.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/colors.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TImageList;
class TSetTouchBtn;
class TStringList;
class TXMLCategoryType;
class TXMLRptCategoriesType;

using TOnSelectReport = std::function<void(QObject* sender, const std::string& reportName)>;
using TShellOpener = std::function<void(const std::string& path)>;

class TReportCatalog : public QObject {
 public:
  explicit TReportCatalog(QObject* owner = nullptr);
  ~TReportCatalog() override;

  // Grid sizes: 0 stores 1.
  void SetCategoriesCols(uint16_t v) { categoriesCols_ = v ? v : 1; }
  void SetCategoriesRows(uint16_t v) { categoriesRows_ = v ? v : 1; }
  void SetReportsCols(uint16_t v) { reportsCols_ = v ? v : 1; }
  void SetReportsRows(uint16_t v) { reportsRows_ = v ? v : 1; }
  uint16_t CategoriesCols() const { return categoriesCols_; }
  uint16_t CategoriesRows() const { return categoriesRows_; }
  uint16_t ReportsCols() const { return reportsCols_; }
  uint16_t ReportsRows() const { return reportsRows_; }

  std::string CategoriesFileName = "categorias.xml";
  std::string Caption = "INFORMES DISPONIBLES:";
  QPointer<QLabel> CaptionLabel;
  QPointer<QWidget> OwnerPanelCategories;
  QPointer<QWidget> OwnerPanelReports;
  QPointer<QLabel> StatusPanel;  // the category count text
  TColor ReportBtnColor = clBtnFace;
  TColor CategoriesDefBtnColor = clBtnFace;
  QFont CategoryBtnFont;
  QFont ReportBtnFont;
  TImageList* Iconos16 = nullptr;  // image 0 under the pointer on spreadsheet buttons
  TOnSelectReport OnReportClick;
  TOnSelectReport OnReportEdit;
  TShellOpener Opener;  // the shell's "open"
  bool IncludeSubfolders = false;

  // Exception "Directorio <folder> no existente" (nothing changes), or
  // "Fichero de categorías <path> no existente" (the folder is kept).
  void SetReportPath(const std::string& folder);
  void SetCustomReportPath(const std::string& folder);
  // Trimmed; a new text rebuilds the catalogue.
  void SetSearchCriteria(const std::string& text);
  const std::string& ReportPath() const { return reportPath_; }
  const std::string& CustomReportPath() const { return customReportPath_; }
  const std::string& SearchCriteria() const { return searchCriteria_; }

  // Rebuilds both grids from the disk. Exception "No se ha indicado el
  // directorio de informes" without a report folder; a report whose
  // properties cannot be read while grouping ends it with that error.
  void GetReports();
  int ReportCount() const { return reportCount_; }
  TSetTouchBtn& CategoryGrid() { return *categories_; }

  bool ReportFitsCriteria(const TStringList& properties) const;
  std::string GetReportIcon(const std::string& reportPath) const;
  // The first category of the document loaded last whose ID is the key; null when none.
  static const TXMLCategoryType* FindCategory(const std::string& key);

  QAction* Action(const char* name) const;
  QMenu* PopupMenu() const { return popup_; }

  void FBtnCategClick(QObject* sender);
  void FReportClick(QObject* sender);
  void FEditReportExecute();
  void FOpenReportExecute();
  void FOpenSourceReportExecute();
  void FOpenSourceReportUpdate();
  void FRefreshExecute() { GetReports(); }

 private:
  struct Category;
  void FBuildActions();
  void FClearReportList();
  void GroupReports();
  void AddCategoryButton(const Category& category);
  void AddReportButton(TSetTouchBtn& grid, const std::string& path);
  void PlaceGrids();
  std::string PopupReport() const;  // path of the report under the pop-up; "" when none
  void Open(const std::string& path) const;
  void OpenPopupReport(const TOnSelectReport& handler);

  uint16_t categoriesCols_ = 5, categoriesRows_ = 1, reportsCols_ = 5, reportsRows_ = 8;
  std::unique_ptr<TSetTouchBtn> categories_;
  std::vector<Category> categoryList_;
  std::string reportPath_, customReportPath_, searchCriteria_;
  int reportCount_ = 0;
  QMenu* popup_ = nullptr;
  QPointer<QWidget> popupControl_;
  std::shared_ptr<const TXMLRptCategoriesType> document_;
  bool busy_ = false;
};
