/*
 * Lays out touch buttons in pages on a Qt parent widget and fits their pictures to them. Entries
 * and navigation buttons share one flat list, so a page is just a run of Cols × Rows consecutive
 * entries. InsertButton makes hidden controls, Arrange adds the navigation pairs and sets sizes
 * and looks, and ShowPage then makes a page visible, so the calls go in that order. A click on an
 * entry moves the selection and then runs the host's handler, while a navigation button swaps
 * pages and leaves the selection alone.
 */
#include "components/qt/touchbtn.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "components/datafolder.h"
#include "components/graphutils.h"
#include "components/pngimage.h"
#include "components/qt/imagelist.h"
#include "components/qt/pictures.h"
#include "components/resample.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "platform/paths.h"

namespace {

constexpr TColor kDefaultButtonColor = 1229274;  // red 218, green 193, blue 18
const char* const kNext = "Next";
const char* const kPrev = "Prev";

// The control whose click is being handled: freed later, not under its own signal.
QPointer<TColorButton> g_clicking;

// Caption and hint must both match, so an ordinary entry must not carry such a pair:
// RemoveNavButtons would delete it.
bool IsNav(const TTouchBtn& b) {
  return (b.Hint == ">" && b.Caption == kNext) || (b.Hint == "<" && b.Caption == kPrev);
}

TColor ShownColor(TColor c) { return c == clNone ? kDefaultButtonColor : c; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Redrawing of the parent off for a layout change, back on at the end.
class RedrawOff {
 public:
  RedrawOff(QWidget* parent, bool repaintAtEnd, bool processAtEnd)
      : parent_(parent), repaint_(repaintAtEnd), process_(processAtEnd) {
    if (parent_) parent_->setUpdatesEnabled(false);
  }
  ~RedrawOff() {
    // Updates go back on before the repaint, because Qt ignores repaint() while they are off. The
    // parent is checked again since it may have been destroyed meanwhile.
    if (parent_) {
      parent_->setUpdatesEnabled(true);
      if (repaint_) parent_->repaint();
      else parent_->update();
    }
    if (process_) QCoreApplication::processEvents();
  }

 private:
  QPointer<QWidget> parent_;
  bool repaint_, process_;
};

void FreeControl(QPointer<TColorButton>& control) {
  if (!control) return;
  // Deleting a control inside its own clicked signal would destroy the sender while Qt is still
  // using it, so it is hidden at once and deleted later by the event loop.
  if (control == g_clicking) {
    control->hide();
    control->deleteLater();
  } else {
    delete control.data();
  }
  control = nullptr;
}

// The extension with its dot, or "" when there is none. A dot before the last slash belongs to a
// folder: "a.b/c" gives "", "a.b/c.png" gives ".png".
std::string FileExt(const std::string& file) {
  const size_t slash = file.find_last_of("/\\");
  const size_t dot = file.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : file.substr(dot);
}

// MulDiv: the product divided with rounding halves away from zero.
int MulDiv(int a, int b, int c) {
  if (c == 0) throw Exception("MulDiv: división por cero");
  // The product is formed in 64 bits so that it cannot overflow int before the division.
  return int(std::lround(double(int64_t(a) * b) / c));
}

}  // namespace

QColor ToQColor(TColor c) {
  if (!IsSystemColor(c)) return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
  const QPalette pal = QApplication::palette();
  // The low byte of a system colour is its index; an index not listed here is painted as the
  // window background.
  switch (c & 0xFF) {
    case 5: return pal.color(QPalette::Base);
    case 7:
    case 8: return pal.color(QPalette::Text);
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);
    case 16: return pal.color(QPalette::Dark);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
  }
}

std::string CachedPictureName(const std::string& cacheFolder, const std::string& file, int height, int width) {
  const size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string ext = FileExt(file);
  if (!ext.empty()) name = StringReplace(name, ext, "", true, false);
  // The folder is joined as it stands, so it must end in a separator. "pics/logo.png" for a
  // control 60 high and 100 wide gives "logo_cached60_100.png" after the folder.
  return cacheFolder + name + "_cached" + std::to_string(height) + "_" + std::to_string(width) + ext;
}

// ---- TTouchBtn

TTouchBtn::TTouchBtn(TSetTouchBtn* grid) : Grid(grid) {}

TTouchBtn::~TTouchBtn() {
  if (Children) Children->Clear();
  Children.reset();
  FreeControl(Control);
}

void TTouchBtn::SetImageFile(const std::string& file) {
  ImageFile = file;
  // Without a control the size counts as 0 × 0; Refresh computes the name again once there is one.
  const int h = Control ? Control->height() : 0, w = Control ? Control->width() : 0;
  CachedImageFile = CachedPictureName(PathJoin(ComponentsDataFolder(), "pics_cache") + "/", file, h, w);
}

void TTouchBtn::Refresh() {
  if (!Control) return;
  TColorButton& c = *Control;
  c.SetColor(ToQColor(ShownColor(Color)));
  c.setToolTip(Q(Hint.empty() ? Caption : Hint));
  c.setFont(Font);
  QPalette pal = c.palette();
  pal.setColor(QPalette::ButtonText, ToQColor(FontColor));
  c.setPalette(pal);
  // The control may have been resized since the last call, so the cache name is renewed before
  // looking for the cached copy.
  SetImageFile(ImageFile);
  std::string source;
  bool cached = false;
  std::error_code ec;
  if (!CachedImageFile.empty() && !ImageFile.empty() && std::filesystem::is_regular_file(CachedImageFile, ec)) {
    source = CachedImageFile;
    cached = true;
  } else if (!ImageFile.empty() && std::filesystem::is_regular_file(ImageFile, ec)) {
    source = ImageFile;
  }
  // A picture given directly wins over any file, and the caption is not written in this case.
  if (Picture) {
    c.SetGlyph(*Picture);
    c.SetLayout(Layout);
    return;
  }
  // With no image file, or one that is not on disk, the button falls back to its caption.
  if (source.empty()) {
    c.setText(Q(Caption));
    return;
  }
  if (Grid && Grid->ShowCaptions) c.setText(Q(Caption));
  // Height kept free under the picture for the control's text: three times the font's real pixel
  // size, so 48 for a 16 pixel font, and 0 when the text is blank. It reads the control, so font
  // and text must be set before this.
  const int reserve = Trim(c.text().toStdString()).empty() ? 0 : 3 * std::abs(QFontInfo(c.font()).pixelSize());
  c.SetLayout(blGlyphTop);
  try {
    LoadPicture(source, cached, reserve);
  } catch (const std::exception& e) {
    c.SetGlyph(QPixmap());
    ShowMessage(e.what());
  }
}

void TTouchBtn::LoadPicture(const std::string& source, bool cached, int reserve) {
  TColorButton& c = *Control;
  const bool png = UpperCase(FileExt(source)) == ".PNG";
  TPngImage pngImage;
  QImage picture;
  int pw, ph;
  if (png) {
    pngImage.LoadFromFile(source);
    pw = pngImage.Width();
    ph = pngImage.Height();
  } else {
    if (!picture.load(Q(source))) throw Exception("No se puede leer la imagen " + source);
    pw = picture.width();
    ph = picture.height();
  }
  const int aw = c.width() - 2, ah = c.height() - reserve;
  // Stops sizes below 1 before they are used as divisors; Refresh catches the exception, empties
  // the glyph and shows the message.
  if (aw < 1 || ah < 1 || pw < 1 || ph < 1) throw Exception("Sin espacio para la imagen " + source);
  int w, h;
  // Both ratios are whole-number divisions, so the first fit can exceed the height and is shrunk
  // below. A 600 × 500 picture in 150 × 100 compares 1 with 1, takes w = 150 and h = 125, and then
  // f = 1.25 brings it to 120 × 100.
  if (pw / ph < aw / ah) {
    w = MulDiv(ah, pw, ph);
    h = ah;
  } else {
    h = MulDiv(aw, ph, pw);
    w = aw;
  }
  if (w > aw) {
    const double f = double(w) / aw;
    w = int(w / f);
    h = int(h / f);
  }
  if (h > ah) {
    const double f = double(h) / ah;
    h = int(h / f);
    w = int(w / f);
  }
  // The glyph spans the control's full width and the free height, with the picture centred in it.
  QImage glyph(c.width(), ah, QImage::Format_ARGB32);
  const QPoint at((c.width() - w) / 2, (ah - h) / 2);
  if (png) {
    if (!cached) {
      SmoothResizePng(pngImage, w, h);
      std::filesystem::create_directories(std::filesystem::path(CachedImageFile).parent_path());
      pngImage.SaveToFile(CachedImageFile);
    }
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.drawImage(QRect(at, QSize(w, h)), PngToQImage(pngImage));
  } else {
    QImage work = cached ? picture : ResampleQImage(picture, w, h);
    if (!cached) SaveCache(work);
    // The picture's top left pixel fills the margins, so that they blend with its background.
    glyph.fill(work.pixel(0, 0));
    QPainter p(&glyph);
    p.drawImage(at, work);
  }
  c.SetGlyph(QPixmap::fromImage(glyph));
}

void TTouchBtn::SaveCache(const QImage& bitmap) {
  std::string ext = UpperCase(FileExt(CachedImageFile));
  ext.erase(std::remove(ext.begin(), ext.end(), '.'), ext.end());
  const char* format = nullptr;
  if (ext == "JPG" || ext == "JPE" || ext == "JPEG") format = "JPG";
  else if (ext == "BMP" || ext == "DIB") format = "BMP";
  // Errors end here and do not reach Refresh, so the button still shows its picture when the copy
  // cannot be written.
  try {
    std::filesystem::create_directories(std::filesystem::path(CachedImageFile).parent_path());
    // GIF and the rest: Qt writes no GIF, so those pictures are resampled each time.
    if (format && !bitmap.save(Q(CachedImageFile), format)) throw Exception("no se puede escribir el fichero");
  } catch (const std::exception& e) {
    MessageBox("Error guardando caché " + CachedImageFile + "\n" + e.what(), "Error guardando imagen", MsgKind::Error);
  }
}

void TTouchBtn::Click(QObject* sender) {
  TSetTouchBtn& g = *Grid;
  if (g.Selected && g.Selected->Control) g.Selected->Control->SetColor(ToQColor(ShownColor(g.Selected->Color)));
  // Child grids change only when the selection does: the old button's child page is hidden before
  // this one's first page appears.
  if (Children && g.Selected != this) {
    if (g.Selected && g.Selected->Children) g.Selected->Children->HidePage(g.Selected->Children->Page);
    Children->ShowPage(0);
  }
  if (g.Selected != this) {
    g.SelectButton(this);
    if (SelectedColor != clNone && Control) Control->SetColor(ToQColor(SelectedColor));
  }
  // Lets the new colour and child page be painted before a handler that may take long.
  QCoreApplication::processEvents();
  const TNotifyEvent handler = OnClick;  // the handler may rebuild the grid and free this button
  if (handler) handler(sender);
}

void TTouchBtn::NavClick(QObject* sender) {
  TSetTouchBtn& g = *Grid;
  // The direction is read from the control's tooltip, which InsertNavButton sets. The old page is
  // hidden first, because ShowPage overwrites Page.
  if (auto* b = dynamic_cast<TColorButton*>(sender)) {
    const QString hint = b->toolTip();
    if (hint == "<") {
      g.HidePage(g.Page);
      if (g.Page > 0) g.ShowPage(g.Page - 1);
    } else if (hint == ">") {
      g.HidePage(g.Page);
      g.ShowPage(g.Page + 1);
    }
  }
  const TNotifyEvent handler = g.OnPageChange;
  if (handler) handler(sender);
}

// ---- TSetTouchBtn

TSetTouchBtn::~TSetTouchBtn() { Clear(); }

// The control starts hidden until ShowPage reaches its page. An index outside 0 to Count is
// clamped, so a larger one appends.
TTouchBtn* TSetTouchBtn::InsertButton(int index) {
  auto button = std::make_unique<TTouchBtn>(this);
  auto* control = new TColorButton(Parent.data());
  control->hide();
  control->SetLayout(blGlyphRight);
  control->SetSpacing(0);
  control->SetWordWrap(true);
  TTouchBtn* b = button.get();
  QObject::connect(control, &QToolButton::clicked, control, [b, control] {
    g_clicking = control;
    b->Click(control);
    // After the handler only the global is touched, since the handler may have freed the button.
    g_clicking = nullptr;
  });
  b->Control = control;
  buttons_.insert(buttons_.begin() + std::clamp(index, 0, Count), std::move(button));
  ++Count;
  return b;
}

TTouchBtn* TSetTouchBtn::InsertNavButton(int index, bool next) {
  TTouchBtn* b = InsertButton(index);
  b->Caption = next ? kNext : kPrev;
  b->Hint = std::string(1, next ? '>' : '<');
  TColorButton& c = *b->Control;
  // Set on the control directly because Arrange does not call Refresh for navigation buttons,
  // while PlaceEntry and NavClick depend on this tooltip.
  c.setToolTip(Q(b->Hint));
  QFont f = c.font();
  f.setPointSize(18);
  f.setBold(true);
  c.setFont(f);
  c.SetColor(ToQColor(NavColor));
  // Drops the Click connection made by InsertButton; otherwise paging would also select the
  // navigation button.
  QObject::disconnect(&c, &QToolButton::clicked, nullptr, nullptr);
  QObject::connect(&c, &QToolButton::clicked, &c, [b, ctl = &c] {
    g_clicking = ctl;
    b->NavClick(ctl);
    g_clicking = nullptr;
  });
  c.OnDragOver = OnNavDragOver;
  c.OnDragDrop = OnNavDragDrop;
  return b;
}

void TSetTouchBtn::SelectIndex(int index) {
  if (index < 0 || index >= Count) {
    SelectedIndex = -1;
    Selected = nullptr;
  } else {
    SelectedIndex = index;
    Selected = buttons_[size_t(index)].get();
  }
}

void TSetTouchBtn::SelectButton(TTouchBtn* button) {
  const auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.get() == button; });
  // A button that is not in this grid, or null, clears the selection.
  SelectIndex(it == buttons_.end() ? -1 : int(it - buttons_.begin()));
}

void TSetTouchBtn::Clear() {
  // The parent is touched only while it still holds our controls: a parent
  // being destroyed has already freed them.
  const bool live = Parent && std::any_of(buttons_.begin(), buttons_.end(), [](const auto& b) { return b->Control; });
  {
    RedrawOff redraw(live ? Parent.data() : nullptr, false, false);
    std::vector<std::unique_ptr<TTouchBtn>> gone;
    // The list is emptied before the buttons are destroyed: freeing a child grid processes events,
    // and a handler run then must find an empty grid, not half-freed buttons.
    gone.swap(buttons_);
    Count = 0;
    Page = 0;
    SelectIndex(-1);
    gone.clear();
  }
  QCoreApplication::processEvents();
}

void TSetTouchBtn::RemoveNavButtons() {
  buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(), [](const auto& b) { return IsNav(*b); }),
                 buttons_.end());
  Count = int(buttons_.size());
  // Removing buttons ahead of the selected one moves its index, so it is looked up again by
  // address: from 9 to 7 when one pair before it goes.
  if (Selected && SelectedIndex >= 0) SelectButton(Selected);
}

void TSetTouchBtn::PlaceEntry(int j, int page, int top, int left) {
  TTouchBtn& b = *buttons_[size_t(j)];
  if (!b.Control) return;
  TColorButton& c = *b.Control;
  // Position within the page: entry 8 with 3 columns and 6 per page is r = 2 on page 1, so row 0,
  // column 2. Adding col and row to the offsets leaves a one pixel gap between buttons.
  const int r = j - ButtonsPerPage() * page, row = r / Cols, col = r % Cols;
  c.setGeometry(col * ButtonWidth + left + col, row * ButtonHeight + top + row, ButtonWidth, ButtonHeight);
  const bool prev = b.Caption == kPrev && c.toolTip() == "<";
  const bool next = b.Caption == kNext && c.toolTip() == ">";
  if (!prev && !next) return;
  const bool small = c.width() <= 100 || c.height() <= 100;
  TImageList* icons = small ? SmallNavImages : LargeNavImages;
  const int icon = prev ? 0 : 1;
  if (icons && icon < icons->Count()) {
    c.SetGlyph(QPixmap::fromImage(icons->Image(icon)));
  } else {
    c.setText(prev ? "<" : ">");
  }
}

// Can be called again after entries change: old navigation buttons are removed and new ones
// inserted. It shows no control itself, so ShowPage has to follow.
void TSetTouchBtn::Arrange() {
  if (Cols < 1 || Rows < 1) throw Exception("Arrange: Cols y Rows deben ser al menos 1");
  const int16_t P = int16_t(ButtonsPerPage());
  // A middle page needs room for "Prev", "Next" and one button, or the
  // navigation pairs would be inserted without end.
  if (P < 3 && RealCount() > P)
    throw Exception("Arrange: con " + std::to_string(RealCount()) +
                    " botones hacen falta al menos 3 por página (Cols x Rows)");
  struct PageCountAtEnd {
    TSetTouchBtn& g;
    int16_t P;
    // Count includes the navigation buttons here, which RealCount relies on to subtract two for
    // each page after the first.
    ~PageCountAtEnd() { g.PageCount = P < 1 ? 1 : g.Count / P + (g.Count % P > 0 ? 1 : 0); }
  } pageCount{*this, P};
  RedrawOff redraw(Parent.data(), false, true);
  RemoveNavButtons();
  for (int i = 0; i < Count; ++i) {
    const int n = i + 1;
    // Puts "Next" in the last place of a full page and "Prev" in the first of the following one.
    // With 6 per page, 11 entries become 15: five and "Next"; "Prev", four and "Next"; "Prev" and
    // two. Count grows inside the loop, so each test sees the pairs already inserted.
    if (i > 0 && ((n == P && P < Count) || (n % P == 0 && n < Count && i > P))) {
      InsertNavButton(i, true);
      InsertNavButton(i + 1, false);
    }
  }
  const int pw = Parent ? Parent->width() : 0, ph = Parent ? Parent->height() : 0;
  // One pixel per column is given up for the gap: 640 wide, 5 columns and no margin give 127, and
  // the second button starts at 128.
  ButtonWidth = int16_t((pw - Margin * MarginScale * 2) / Cols - 1);
  ButtonHeight = int16_t((ph - Margin * MarginScale * 2) / Rows - 1);
  const int top = (ph - (Rows * ButtonHeight + Rows - 1)) / 2;
  const int left = (pw - (Cols * ButtonWidth + Cols - 1)) / 2;
  int p = 0;
  for (int j = 0; j < Count; ++j) {
    PlaceEntry(j, p, top, left);
    TTouchBtn& b = *buttons_[size_t(j)];
    // Refresh would overwrite the colour, font and hint that InsertNavButton gave the navigation
    // buttons.
    if (b.Caption != kNext && b.Caption != kPrev && b.Hint != ">" && b.Hint != "<") b.Refresh();
    if (j + 1 == P * (p + 1)) ++p;
  }
}

void TSetTouchBtn::SetPageVisible(int page, bool visible) {
  const int P = ButtonsPerPage();
  // The last page may be partly filled, so Count also ends the loop. A page past the end changes
  // nothing; page must not be negative.
  for (int j = P * page; j < P * page + P && j < Count; ++j)
    if (buttons_[size_t(j)]->Control) buttons_[size_t(j)]->Control->setVisible(visible);
}

// Does not hide the page shown before, so callers run HidePage first. If nothing is selected, the
// first entry becomes selected without its handler being run.
void TSetTouchBtn::ShowPage(int page) {
  {
    RedrawOff redraw(Parent.data(), true, false);
    SetPageVisible(page, true);
  }
  Page = page;
  if (SelectedIndex == -1) SelectIndex(Count > 0 ? 0 : -1);
}

void TSetTouchBtn::HidePage(int page) {
  RedrawOff redraw(Parent.data(), true, true);
  SetPageVisible(page, false);
  // With HideChildPages set, the child grids of this page's buttons are hidden too, at the page
  // that the selected button's child grid is on. Page itself stays as it was until ShowPage.
  if (!HideChildPages || !Selected || !Selected->Children) return;
  const int P = ButtonsPerPage();
  const int childPage = Selected->Children->Page;
  for (int j = P * page; j < P * page + P && j < Count; ++j)
    if (buttons_[size_t(j)]->Children) buttons_[size_t(j)]->Children->HidePage(childPage);
}
