/*
 * Turns a folder of report files into two levels of touch buttons: categories, and under each one
 * the reports whose Subject property names it. SetReportPath must come first, since it loads the
 * categories document and GetReports throws without a folder. GetReports clears the old buttons,
 * groups the files into categoryList_, sorts the groups, builds the buttons and places the grids.
 * Clicks and the pop-up menu find their report through the button's tool tip, and share busy_ so
 * that one arriving while another is handled does nothing.
 */
#include "components/qt/reportcatalog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "components/qt/colorbutton.h"
#include "components/qt/imagelist.h"
#include "components/qt/touchbtn.h"
#include "components/reportproperties.h"
#include "components/rptcategories.h"
#include "foundation/vistapaths.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace fs = std::filesystem;

namespace {

// The document loaded last by any catalogue.
std::shared_ptr<const TXMLRptCategoriesType> g_categories;

const char* const kNoCategory = "SIN CATEGORÍA";

std::string Ext(const std::string& path) { return fs::path(path).extension().string(); }
bool IsPackage(const std::string& path) {
  const std::string e = UpperCase(Ext(path));
  return e == ".XLSX" || e == ".XLSM";
}
bool IsSpreadsheet(const std::string& path) { return IsPackage(path) || UpperCase(Ext(path)) == ".XLS"; }
// The slash is kept ("/r/a.rpt" gives "/r/"), so the result can be compared directly with
// customReportPath_, which WithSeparator ends in a slash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string WithSeparator(const std::string& folder) {
  std::string f = NativePath(folder);
  return !f.empty() && f.back() == '/' ? f : f + "/";
}

bool IsFolder(const std::string& folder) {
  // With an error code, a folder that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  return fs::is_directory(NativePath(folder), ec);
}

// Files of the folder whose extension is `ext` ignoring case, sorted by name.
std::vector<std::string> ListReports(const std::string& folder, const std::string& ext, bool recursive) {
  std::vector<std::string> out;
  const std::string want = UpperCase(ext);
  auto take = [&](const fs::directory_entry& e) {
    if (e.is_regular_file() && UpperCase(e.path().extension().string()) == want) out.push_back(e.path().string());
  };
  if (recursive)
    for (const auto& e : fs::recursive_directory_iterator(folder)) take(e);
  else
    for (const auto& e : fs::directory_iterator(folder)) take(e);
  // Directory iteration has no defined order. Whole paths are compared, so with subfolders
  // "/r/a/z.rpt" comes before "/r/b.rpt".
  std::sort(out.begin(), out.end());
  return out;
}

void ReadProperties(const std::string& path, bool package, TStringList& list) {
  if (package) ReadCoreProperties(path, list);
  else ReadSummaryProperties(path, list);
}

// Doubles the quotes inside and encloses the text in single quotes.
std::string QuotedStr(const std::string& s) { return '\'' + StringReplace(s, "'", "''") + '\''; }

// Set while a report click or action is handled.
class BusyFlag {
 public:
  // Only the instance that finds the flag clear sets it and later clears it. A nested one gets
  // Taken() false and leaves the flag to the outer one.
  explicit BusyFlag(bool& flag) : flag_(flag), taken_(!flag) {
    if (taken_) flag_ = true;
  }
  ~BusyFlag() {
    if (taken_) flag_ = false;
  }
  bool Taken() const { return taken_; }

 private:
  bool& flag_;
  bool taken_;
};

// Restores the cursor on leaving the scope, also when an exception passes through.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// One group of reports: `key` is the Subject as spelt in the first report found, `paths` the files
// to show, in the order they were found.
struct TReportCatalog::Category {
  std::string key;
  std::vector<std::string> paths;
};

TReportCatalog::TReportCatalog(QObject* owner) : QObject(owner), categories_(std::make_unique<TSetTouchBtn>()) {
  // The default opener hands the file to the desktop's program for it; Opener can be replaced by
  // another function.
  Opener = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  FBuildActions();
}

TReportCatalog::~TReportCatalog() {
  categories_->Clear();
  // The menu was created without a parent, so nothing else frees it. It goes before the actions it
  // lists, which are children of this object.
  delete popup_;
}

// Builds the actions from a table; the object name given here is the key by which Action finds
// them later.
void TReportCatalog::FBuildActions() {
  popup_ = new QMenu();
  struct Row {
    const char* name;
    const char* caption;
    void (TReportCatalog::*execute)();
    bool inMenu;
  } rows[] = {{"acEditReport", "Editar Informe", &TReportCatalog::FEditReportExecute, true},
              {"acOpenReport", "Abrir Informe", &TReportCatalog::FOpenReportExecute, true},
              {"acOpenSourceReport", "Abrir Informe Original", &TReportCatalog::FOpenSourceReportExecute, true},
              {"acRefresh", "Recargar", &TReportCatalog::FRefreshExecute, false}};
  for (const auto& r : rows) {
    auto* a = new QAction(QString::fromUtf8(r.caption), this);
    a->setObjectName(r.name);
    // The method pointer is copied into the lambda, which outlives the table.
    connect(a, &QAction::triggered, this, [this, f = r.execute] { (this->*f)(); });
    if (r.inMenu) popup_->addAction(a);
  }
  Action("acRefresh")->setShortcut(QKeySequence(Qt::Key_F5));
  // The state of the source report action depends on the button under the menu, so it is worked
  // out each time the menu is about to open.
  connect(popup_, &QMenu::aboutToShow, this, [this] { FOpenSourceReportUpdate(); });
}

QAction* TReportCatalog::Action(const char* name) const { return findChild<QAction*>(name); }

void TReportCatalog::SetReportPath(const std::string& folder) {
  if (!IsFolder(folder)) throw Exception("Directorio " + folder + " no existente");
  reportPath_ = WithSeparator(folder);
  const std::string file = reportPath_ + CategoriesFileName;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw Exception("Fichero de categorías " + file + " no existente");
  document_ = TXMLRptCategoriesType::Load(file);
  // The latest document loaded replaces the shared one for the other catalogues too, since
  // FindCategory looks only there. Shared ownership keeps it alive as long as someone holds it.
  g_categories = document_;
}

void TReportCatalog::SetCustomReportPath(const std::string& folder) {
  if (!IsFolder(folder)) throw Exception("Directorio " + folder + " no existente");
  customReportPath_ = WithSeparator(folder);
}

void TReportCatalog::SetSearchCriteria(const std::string& text) {
  const std::string trimmed = Trim(text);
  // Surrounding blanks do not count as a change: " iva " after "iva" returns here without reading
  // the reports again.
  if (trimmed == searchCriteria_) return;
  searchCriteria_ = trimmed;
  GetReports();
}

// An empty criterion fits every report. Otherwise the text must appear, ignoring case, within at
// least one of the five properties: "iva" finds a Title "Resumen IVA".
bool TReportCatalog::ReportFitsCriteria(const TStringList& p) const {
  const std::string c = Trim(AnsiUpperCase(searchCriteria_));
  if (c.empty()) return true;
  for (const char* name : {"Subject", "Title", "Author", "Comments", "KeyWords"})
    if (AnsiUpperCase(p.Values(name)).find(c) != std::string::npos) return true;
  return false;
}

std::string TReportCatalog::GetReportIcon(const std::string& reportPath) const {
  static const char* const kExts[] = {".png", ".ico", ".jpg", ".bmp"};
  std::error_code ec;
  // Four characters cut whatever the extension ("x.xlsx" → "x." + "png"), then the real stem.
  const std::string cut = reportPath.substr(0, reportPath.size() >= 4 ? reportPath.size() - 4 : 0);
  // For "/r/x.rpt" both bases are "/r/x". For "/r/x.xlsx" the first base tries "/r/x..png" and
  // this one "/r/x.png". The first base is tried with the four extensions before the second; an
  // empty result means no icon was found.
  const std::string stem = (fs::path(reportPath).parent_path() / fs::path(reportPath).stem()).string();
  for (const std::string& base : {cut, stem})
    for (const char* ext : kExts)
      if (fs::is_regular_file(base + ext, ec)) return base + ext;
  return {};
}

// Null has two causes: no document loaded yet, or a key the document does not have. Callers treat
// both as an unknown category.
const TXMLCategoryType* TReportCatalog::FindCategory(const std::string& key) {
  return g_categories ? g_categories->FindCategory(key) : nullptr;
}

void TReportCatalog::FClearReportList() { categoryList_.clear(); }

// Fills categoryList_ from reportPath_, one extension after another. The custom folder is never
// listed itself: it only supplies replacements for files found here.
void TReportCatalog::GroupReports() {
  const bool deep = IncludeSubfolders;
  for (const char* ext : {".rpt", ".xls", ".xlsm", ".xlsx"}) {
    const bool package = std::string(ext) == ".xlsm" || std::string(ext) == ".xlsx";
    for (std::string path : ListReports(reportPath_, ext, deep)) {
      std::error_code ec;
      // A file of the same name in the custom folder takes the original's place before the
      // properties are read, so category, search and caption come from the custom copy.
      if (!customReportPath_.empty() && fs::is_regular_file(customReportPath_ + FileNameOf(path), ec))
        path = customReportPath_ + FileNameOf(path);
      TStringList props;
      ReadProperties(path, package, props);
      // Skipped before its category is looked up, so a category with no fitting report gets no
      // button.
      if (!ReportFitsCriteria(props)) continue;
      const std::string subject = props.Values("Subject");
      auto it = std::find_if(categoryList_.begin(), categoryList_.end(),
                             [&](const Category& c) { return AnsiCompareText(c.key, subject) == 0; });
      if (it == categoryList_.end()) it = categoryList_.insert(categoryList_.end(), Category{subject, {}});
      it->paths.push_back(path);
    }
  }
}

// Takes caption, icon and colour from the categories document when it knows the key. An unknown
// key shows its own text, or kNoCategory when blank.
void TReportCatalog::AddCategoryButton(const Category& category) {
  TTouchBtn* b = categories_->AddButton();
  b->Key = category.key;
  b->Color = CategoriesDefBtnColor;
  if (const TXMLCategoryType* found = FindCategory(category.key)) {
    b->Caption = found->GetDescription();
    TVistaPaths& paths = GetVistaPaths();
    b->SetImageFile(PathJoin(paths.GetCommonAppData(), "Informes") + "/" + found->GetIcon());
    TColor color;
    // A colour text that cannot be parsed leaves the default set above.
    if (TryStringToColor(found->GetColor(), color)) b->Color = color;
  } else {
    b->Caption = Trim(category.key).empty() ? kNoCategory : Trim(category.key);
  }
  b->Font = CategoryBtnFont;
  b->SetOnClick([this](QObject* sender) { FBtnCategClick(sender); });
  // The report grid belongs to its category button, but its buttons are shown in the other panel.
  b->Children = std::make_unique<TSetTouchBtn>(b);
  TSetTouchBtn& grid = *b->Children;
  grid.Parent = OwnerPanelReports;
  grid.ShowCaptions = true;
  grid.Margin = 3;
  grid.Cols = reportsCols_;
  grid.Rows = reportsRows_;
  for (const std::string& path : category.paths) AddReportButton(grid, path);
}

void TReportCatalog::AddReportButton(TSetTouchBtn& grid, const std::string& path) {
  TTouchBtn* b = grid.AddButton();
  b->Key = path;
  try {
    TStringList props;
    ReadProperties(path, IsPackage(path), props);
    std::string caption = props.Values("Title") + "\n\r\n\r";
    if (!Trim(props.Values("Comments")).empty()) caption += QuotedStr(props.Values("Comments"));
    // Without title and comments the caption is nothing but line breaks, which Trim reduces to
    // nothing, so the file name stands in.
    b->Caption = Trim(caption).empty() ? FileNameOf(path) : caption;
    if (FolderOf(path) == customReportPath_) b->Caption += " (*)";
    b->SetImageFile(GetReportIcon(path));
  } catch (const std::exception&) {
    // The button stays, and says that its report could not be read.
    b->Caption = "***\r\n" + path;
  }
  b->Font = ReportBtnFont;
  b->Color = ReportBtnColor;
  b->Hint = path;
  b->SetOnClick([this](QObject* sender) { FReportClick(sender); });
  TColorButton& c = *b->Control;
  // More than a hint: FReportClick and PopupReport read the report's path back from the tool tip,
  // so it must stay the bare path.
  c.setToolTip(QString::fromStdString(path));
  c.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&c, &QWidget::customContextMenuRequested, this, [this, control = &c](const QPoint& at) {
    // Must be set before the menu opens, because aboutToShow reads it to enable or disable the
    // source report action.
    popupControl_ = control;
    popup_->popup(control->mapToGlobal(at));
  });
  if (IsSpreadsheet(path) && Iconos16 && Iconos16->Count() > 0)
    c.SetHotGlyph(QPixmap::fromImage(Iconos16->Image(0)), 3);
  // Reports that could not be read are counted as well, since their button stays.
  ++reportCount_;
}

void TReportCatalog::PlaceGrids() {
  if (OwnerPanelCategories) categories_->Arrange();
  // Entries without a report grid are the category grid's navigation buttons.
  auto reportsOf = [this](int i) {
    // The range check matters for the restored index, which may exceed the number of buttons there
    // are now.
    return i >= 0 && i < categories_->Count ? categories_->GetButton(i)->Children.get() : nullptr;
  };
  if (OwnerPanelReports)
    for (int i = 0; i < categories_->Count; ++i)
      if (TSetTouchBtn* grid = reportsOf(i)) grid->Arrange();
  if (!OwnerPanelCategories) return;
  categories_->ShowPage(0);
  if (categories_->Count == 0) return;
  const int restore = categories_->RestoreIndex;
  // A negative restore index means there is no category to go back to: the first one's reports are
  // shown and no selection is made here.
  TSetTouchBtn* shown = reportsOf(restore >= 0 ? restore : 0);
  if (OwnerPanelReports && shown && shown->Count > 0) shown->ShowPage(0);
  if (restore >= 0 && shown) categories_->SelectIndex(restore);
}

// Rebuilds everything from disk. The count is reset first because AddReportButton increments it,
// and the label is written only after the buttons exist.
void TReportCatalog::GetReports() {
  if (reportPath_.empty()) throw Exception("No se ha indicado el directorio de informes");
  reportCount_ = 0;
  FClearReportList();
  categories_->Clear();
  WaitCursor wait;
  GroupReports();
  TSetTouchBtn& g = *categories_;
  g.Parent = OwnerPanelCategories;
  g.ShowCaptions = true;
  g.Cols = categoriesCols_;
  g.Rows = categoriesRows_;
  g.Margin = 3;
  g.NavColor = CategoriesDefBtnColor;
  // A category missing from the document counts as order 0: orders 2, none, 1 become none, 1, 2.
  // The stable sort keeps categories of equal order as they were found.
  std::stable_sort(categoryList_.begin(), categoryList_.end(), [](const Category& a, const Category& b) {
    const TXMLCategoryType* ca = FindCategory(a.key);
    const TXMLCategoryType* cb = FindCategory(b.key);
    return (ca ? ca->GetOrder() : 0) < (cb ? cb->GetOrder() : 0);
  });
  for (const Category& c : categoryList_) AddCategoryButton(c);
  if (CaptionLabel) CaptionLabel->setText(QString::fromStdString(Caption + " " + std::to_string(reportCount_)));
  PlaceGrids();
  // The handler ignores its argument and reads the current selection, so this call just brings the
  // status text up to date.
  FBtnCategClick(nullptr);
}

void TReportCatalog::FBtnCategClick(QObject*) {
  TTouchBtn* selected = categories_->Selected;
  if (!StatusPanel || !selected || !selected->Children) return;
  StatusPanel->setText(QString::fromStdString(
      Format("Mostrando %i informe(s) de la categoría '%s'", selected->Children->RealCount(), selected->Caption)));
}

void TReportCatalog::Open(const std::string& path) const {
  if (Opener) Opener(path);
}

void TReportCatalog::FReportClick(QObject* sender) {
  BusyFlag busy(busy_);
  if (!busy.Taken()) return;
  auto* control = dynamic_cast<TColorButton*>(sender);
  // Without OnReportClick a click does nothing, even on a spreadsheet, which would not need the
  // handler.
  if (!control || !OnReportClick) return;
  const std::string path = control->toolTip().toStdString();
  if (IsSpreadsheet(path)) Open(path);
  else OnReportClick(nullptr, path);
}

std::string TReportCatalog::PopupReport() const {
  auto* control = dynamic_cast<TColorButton*>(popupControl_.data());
  return control ? control->toolTip().toStdString() : std::string();
}

// The report under the pop-up: a spreadsheet opens in its program, any other
// goes to the handler; nothing without the handler.
void TReportCatalog::OpenPopupReport(const TOnSelectReport& handler) {
  BusyFlag busy(busy_);
  const std::string path = PopupReport();
  if (!busy.Taken() || path.empty() || !handler) return;
  if (IsSpreadsheet(path)) Open(path);
  else handler(nullptr, path);
}

void TReportCatalog::FEditReportExecute() { OpenPopupReport(OnReportEdit); }

void TReportCatalog::FOpenReportExecute() { OpenPopupReport(OnReportClick); }

void TReportCatalog::FOpenSourceReportUpdate() {
  const std::string path = PopupReport();
  // Enabled only for a report lying directly in the custom folder. The empty check is needed
  // because, with no report and no custom folder, both sides would be empty and equal.
  Action("acOpenSourceReport")->setEnabled(!path.empty() && FolderOf(path) == customReportPath_);
}

void TReportCatalog::FOpenSourceReportExecute() {
  BusyFlag busy(busy_);
  std::string path = PopupReport();
  if (!busy.Taken() || path.empty() || !OnReportClick) return;
  // Goes from the custom copy to the file of the same name in the report folder: "/custom/a.rpt"
  // becomes "/reports/a.rpt".
  if (FolderOf(path) == customReportPath_) path = reportPath_ + FileNameOf(path);
  OnReportClick(nullptr, path);
}
