#pragma once
// Touch-screen buttons and the paged grid that lays them out on a parent
// widget: pages of Cols × Rows with "Next"/"Prev" navigation buttons between
// them, one page shown at a time, one button selected. A button may own a
// child grid, shown when it is clicked. Pictures are fitted to the button and
// their resized copies kept in the picture cache ("pics_cache" in the data
// folder, one file per picture and button size); a cached copy is used until
// it is deleted.
//
// Ownership: a grid owns its buttons; a button owns its control (a child of
// the grid's Parent), its font, picture and child grid. The parent is held
// through a QPointer and never touched once destroyed. Errors with pictures
// go to the notifier (platform/notifier.h). UI thread only; Arrange, HidePage,
// Clear and Click process pending events, so other handlers may run inside.
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/colors.h"
#include "components/qt/colorbutton.h"

class TImageList;
class TSetTouchBtn;
class QDragMoveEvent;
class QDropEvent;

using TNotifyEvent = std::function<void(QObject* sender)>;

// The colour to paint: system colours from the application's palette.
QColor ToQColor(TColor c);

class TTouchBtn {
 public:
  explicit TTouchBtn(TSetTouchBtn* grid);
  ~TTouchBtn();
  TTouchBtn(const TTouchBtn&) = delete;
  TTouchBtn& operator=(const TTouchBtn&) = delete;

  std::string Key;
  std::string Caption;
  QPointer<TColorButton> Control;  // made by the grid (InsertButton)
  TColor Color = clNone;           // clNone paints 1229274
  TColor SelectedColor = clNone;   // clNone leaves the colour as it is
  QFont Font;
  TColor FontColor = clSystemColor | 18;  // clBtnText
  std::string Hint;                       // empty: the control shows Caption
  TButtonLayout Layout = blGlyphLeft;     // used with Picture
  std::unique_ptr<TSetTouchBtn> Children;
  std::string ImageFile;
  std::string CachedImageFile;
  TNotifyEvent OnClick;
  std::unique_ptr<QPixmap> Picture;  // given directly, in place of ImageFile
  TSetTouchBtn* Grid;

  // Sets ImageFile and its cache name for the control's present size.
  void SetImageFile(const std::string& file);
  void SetOnClick(TNotifyEvent handler) { OnClick = std::move(handler); }
  // Colour, hint, font, caption and picture onto the control.
  void Refresh();
  // The resampled picture into CachedImageFile: JPG/JPE/JPEG and BMP/DIB;
  // other extensions are not cached. Errors go to the notifier.
  void SaveCache(const QImage& bitmap);
  void Click(QObject* sender);
  void NavClick(QObject* sender);

 private:
  void LoadPicture(const std::string& source, bool cached, int reserve);
};

class TSetTouchBtn {
 public:
  TSetTouchBtn() = default;
  explicit TSetTouchBtn(TTouchBtn* ownerButton) : OwnerButton(ownerButton) {}
  ~TSetTouchBtn();
  TSetTouchBtn(const TSetTouchBtn&) = delete;
  TSetTouchBtn& operator=(const TSetTouchBtn&) = delete;

  QPointer<QWidget> Parent;
  int Cols = 0, Rows = 0;
  int16_t Margin = 0;
  double MarginScale = 1.0;
  bool ShowCaptions = false;
  TColor NavColor = clBtnFace;
  TImageList* SmallNavImages = nullptr;  // icons 0 back, 1 forward; controls up to 100 pixels
  TImageList* LargeNavImages = nullptr;
  bool HideChildPages = false;
  int16_t ButtonWidth = 0, ButtonHeight = 0;
  int Count = 0;
  int SelectedIndex = -1;
  int Page = 0;
  TTouchBtn* Selected = nullptr;
  TNotifyEvent OnPageChange;
  int PageCount = 1;
  int RestoreIndex = -1;
  std::function<void(QDragMoveEvent*)> OnNavDragOver;
  std::function<void(QDropEvent*)> OnNavDragDrop;
  TTouchBtn* OwnerButton = nullptr;

  TTouchBtn* AddButton() { return InsertButton(Count); }
  TTouchBtn* InsertButton(int index);
  TTouchBtn* GetButton(int index) const { return buttons_.at(size_t(index)).get(); }
  int ButtonsPerPage() const { return Cols * Rows; }
  // The entries that are not navigation buttons (all of them when there are no pages).
  int RealCount() const { return Count - 2 * std::max(PageCount - 1, 0); }

  void SelectIndex(int index);
  void SelectButton(TTouchBtn* button);
  void Clear();
  // Exception "Arrange: Cols y Rows deben ser al menos 1" when either is below 1.
  void Arrange();
  void ShowPage(int page);
  void HidePage(int page);

 private:
  friend class TTouchBtn;
  TTouchBtn* InsertNavButton(int index, bool next);
  void RemoveNavButtons();
  void PlaceEntry(int index, int page, int top, int left);
  void SetPageVisible(int page, bool visible);
  std::vector<std::unique_ptr<TTouchBtn>> buttons_;
};

// The cache file of a picture for a control of that size:
// folder + name without every occurrence of its extension + "_cached" + height + "_" + width + extension.
std::string CachedPictureName(const std::string& cacheFolder, const std::string& file, int height, int width);
