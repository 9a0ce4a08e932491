/*
 * Tests a grid of touch buttons that is split into pages, and the pictures those buttons show.
 * Buttons are added first, Arrange then sizes them and inserts the "Next" and "Prev" entries, and
 * ShowPage makes one page visible; clicks on the controls drive paging and selection from there.
 * The picture tests set a file on a button and call Refresh, which writes a resized copy to a
 * cache folder and prefers that copy afterwards. Visibility is read from the hidden flag
 * throughout, as the parent widgets are not shown.
 */
#include "components/qt/touchbtn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "components/pngimage.h"
#include "components_fixture.h"
#include "platform/notifier.h"

namespace {

// Count takes in the navigation entries, so "Next" and "Prev" appear in the result at their
// places.
std::vector<std::string> Captions(const TSetTouchBtn& g) {
  std::vector<std::string> out;
  for (int i = 0; i < g.Count; ++i) out.push_back(g.GetButton(i)->Caption);
  return out;
}

std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// A grid of `count` buttons b0, b1, ... on a parent of the given size.
struct GridOnParent {
  // Declared before the grid and so destroyed after it: the grid still has a living parent when it
  // goes.
  QWidget parent;
  TSetTouchBtn grid;
  GridOnParent(int cols, int rows, int count, int w = 600, int h = 400) {
    parent.resize(w, h);
    grid.Parent = &parent;
    grid.Cols = cols;
    grid.Rows = rows;
    for (int i = 0; i < count; ++i) grid.AddButton()->Caption = std::string("b").append(std::to_string(i));
  }
  // isVisible() would be false for a control whose parent is not on screen; isHidden() tells
  // whether the control itself was hidden.
  bool Shown(int i) const { return !grid.GetButton(i)->Control->isHidden(); }
};

// An RGB (or other type) PNG of one colour.
void WritePng(const std::string& path, int type, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  TPngImage img(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Palette and grey pixels are written as a single byte. For a palette image that byte is an
      // index, 0, into the one-colour palette set below.
      uint8_t* p = img.Pixel(x, y);
      if (type == TPngImage::Palette) p[0] = 0;
      else if (type == TPngImage::Grey) p[0] = r;
      else {
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
  if (type == TPngImage::Palette) img.PaletteColors = {{r, g, b}};
  // Paths such as pics/logo.png lie in a folder that may not exist yet; an existing one is no
  // error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  img.SaveToFile(path);
}

}  // namespace

TEST(TouchGrid, NavigationPairsSplitThePages) {
  // A page has 3 x 2 = 6 places and navigation uses up some of them. With 11 buttons the first
  // page holds 5 and "Next", the middle one "Prev", 4 and "Next", the last "Prev" and 2: 15
  // entries on 3 pages, of which RealCount() gives 11.
  struct Case {
    int buttons;
    std::vector<std::string> entries;
    int count, pages, real;
  } cases[] = {
      {7, Names({"b0", "b1", "b2", "b3", "b4", "Next", "Prev", "b5", "b6"}), 9, 2, 7},
      {6, Names({"b0", "b1", "b2", "b3", "b4", "b5"}), 6, 1, 6},
      {11, Names({"b0", "b1", "b2", "b3", "b4", "Next", "Prev", "b5", "b6", "b7", "b8", "Next", "Prev", "b9", "b10"}),
       15, 3, 11},
      {0, {}, 0, 0, 0},  // no pages, and no navigation buttons to leave out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons);
    GridOnParent g(3, 2, c.buttons);
    g.grid.Arrange();
    EXPECT_EQ(Captions(g.grid), c.entries);
    EXPECT_EQ(g.grid.Count, c.count);
    EXPECT_EQ(g.grid.PageCount, c.pages);
    EXPECT_EQ(g.grid.RealCount(), c.real);
    g.grid.Arrange();  // the old navigation buttons go first
    EXPECT_EQ(Captions(g.grid), c.entries);
    EXPECT_EQ(g.grid.PageCount, c.pages);
    // Arranging alone shows nothing; that is left to ShowPage.
    for (int i = 0; i < g.grid.Count; ++i) EXPECT_TRUE(g.grid.GetButton(i)->Control->isHidden()) << i;
  }
}

TEST(TouchGrid, GeometryCentresTheButtons) {
  // The figures agree with a width of (w - 2 * margin) / cols - 1, in whole numbers: (500 - 6) / 5
  // - 1 = 97. Five such buttons with 1 pixel between them take 489, and half of the 11 left over
  // gives left = 5. Heights follow the same sum: 300 / 2 - 1 = 149.
  struct Case {
    int w, h, margin, cols, rows;
    int bw, bh, left, top;
  } cases[] = {{500, 300, 3, 5, 1, 97, 293, 5, 3}, {500, 300, 0, 3, 2, 165, 149, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows);
    GridOnParent g(c.cols, c.rows, c.cols * c.rows, c.w, c.h);
    g.grid.Margin = int16_t(c.margin);
    g.grid.Arrange();
    EXPECT_EQ(g.grid.ButtonWidth, c.bw);
    EXPECT_EQ(g.grid.ButtonHeight, c.bh);
    EXPECT_EQ(g.grid.GetButton(0)->Control->geometry(), QRect(c.left, c.top, c.bw, c.bh));
    const int last = c.cols * c.rows - 1;
    EXPECT_EQ(g.grid.GetButton(last)->Control->geometry(),
              QRect(c.left + (c.cols - 1) * (c.bw + 1), c.top + (c.rows - 1) * (c.bh + 1), c.bw, c.bh));
  }
  GridOnParent noCols(0, 1, 2);
  EXPECT_EQ(ErrorOf([&] { noCols.grid.Arrange(); }), "Arrange: Cols y Rows deben ser al menos 1");
  GridOnParent two(2, 1, 3);  // no room for a button between "Prev" and "Next"
  EXPECT_EQ(ErrorOf([&] { two.grid.Arrange(); }),
            "Arrange: con 3 botones hacen falta al menos 3 por página (Cols x Rows)");
  // The refused call leaves the buttons as they were, with no navigation entries added.
  EXPECT_EQ(Captions(two.grid), Names({"b0", "b1", "b2"}));
  // Two places are enough when the buttons fit on one page, since no navigation is needed.
  GridOnParent fits(2, 1, 2);
  fits.grid.Arrange();
  EXPECT_EQ(fits.grid.PageCount, 1);
}

TEST(TouchGrid, NavigationButtonsTurnThePages) {
  GridOnParent g(3, 2, 11);
  std::vector<QObject*> pageChanges;
  g.grid.OnPageChange = [&](QObject* s) { pageChanges.push_back(s); };
  g.grid.Arrange();
  g.grid.ShowPage(0);
  EXPECT_EQ(g.grid.SelectedIndex, 0);
  // Steps build on each other: each click starts from the page the previous step left. Entries 5
  // and 11 are "Next" on pages 0 and 1; 6 and 12 are "Prev" on pages 1 and 2.
  struct Step {
    const char* name;
    int click;  // entry whose control is clicked
    int page;
    std::vector<int> shown;
  } steps[] = {
      {"next from page 0", 5, 1, {6, 7, 8, 9, 10, 11}},
      {"next from page 1", 11, 2, {12, 13, 14}},
      {"prev from page 2", 12, 1, {6, 7, 8, 9, 10, 11}},
      {"prev from page 1", 6, 0, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    g.grid.GetButton(s.click)->Control->click();
    EXPECT_EQ(g.grid.Page, s.page);
    std::vector<int> shown;
    // Looks through the entries of all pages, so a button left over from the old page would show
    // up here.
    for (int i = 0; i < g.grid.Count; ++i)
      if (g.Shown(i)) shown.push_back(i);
    EXPECT_EQ(shown, s.shown);
    EXPECT_EQ(pageChanges.back(), g.grid.GetButton(s.click)->Control.data());
  }
  // "Prev" while the holder has set page 0 only hides it.
  g.grid.Page = 0;
  // Entry 6 belongs to page 1, but its click acts on the current Page, which was just set to 0
  // without showing anything.
  g.grid.GetButton(6)->Control->click();
  EXPECT_EQ(g.grid.Page, 0);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(g.Shown(i)) << i;
  // Four steps and this last click; the first ShowPage(0) raised no page change.
  EXPECT_EQ(pageChanges.size(), 5u);
}

TEST(TouchGrid, ClicksSelectAndSwapChildGrids) {
  GridOnParent g(3, 1, 3);
  // Holds the controls of the child grids, while the grids themselves belong to the buttons of g.
  // It is destroyed before g, so those grids must cope with a parent that has already gone.
  QWidget reports;
  std::vector<std::string> clicked;
  for (int i = 0; i < 3; ++i) {
    TTouchBtn* b = g.grid.GetButton(i);
    b->Color = 0x0000FF;
    b->SelectedColor = 0x00FF00;
    b->Children = std::make_unique<TSetTouchBtn>(b);
    b->Children->Parent = &reports;
    b->Children->Cols = b->Children->Rows = 2;
    b->Children->AddButton()->Caption = std::string("r").append(std::to_string(i));
    b->Children->Arrange();
    // The handler receives the control as sender, not the TTouchBtn, hence the captured b.
    b->SetOnClick([&clicked, b](QObject* sender) {
      EXPECT_EQ(sender, b->Control.data());
      clicked.push_back(b->Caption);
    });
  }
  g.grid.Arrange();
  g.grid.ShowPage(0);
  // A child grid counts as shown when its first button is not hidden.
  auto child = [&](int i) { return !g.grid.GetButton(i)->Children->GetButton(0)->Control->isHidden(); };
  auto colour = [&](int i) { return g.grid.GetButton(i)->Control->Color(); };

  EXPECT_EQ(g.grid.SelectedIndex, 0);  // showing page 0 selected the first
  g.grid.GetButton(1)->Control->click();
  EXPECT_EQ(g.grid.SelectedIndex, 1);
  EXPECT_TRUE(child(1));
  g.grid.GetButton(2)->Control->click();
  EXPECT_EQ(g.grid.Selected, g.grid.GetButton(2));
  // Selecting another button hides the child grid of the one before.
  EXPECT_FALSE(child(1));
  EXPECT_TRUE(child(2));
  EXPECT_EQ(colour(1), QColor(255, 0, 0));  // 0x0000FF is red
  EXPECT_EQ(colour(2), QColor(0, 255, 0));
  g.grid.GetButton(2)->Control->click();  // again: normal colour, still selected
  EXPECT_EQ(g.grid.SelectedIndex, 2);
  EXPECT_EQ(colour(2), QColor(255, 0, 0));
  // b0 is missing because selecting it through ShowPage is not a click; the repeated click on b2
  // is reported again.
  EXPECT_EQ(clicked, Names({"b1", "b2", "b2"}));

  // Valid indexes are 0 to 2, so 3 clears the selection instead of raising.
  g.grid.SelectIndex(3);
  EXPECT_EQ(g.grid.SelectedIndex, -1);
  EXPECT_EQ(g.grid.Selected, nullptr);
}

TEST(TouchGrid, ClearFreesTheControlsAndSparesADestroyedParent) {
  GridOnParent g(3, 1, 4);  // the parent has no object name
  g.grid.Arrange();
  // Four buttons in three places make "b0 b1 Next" and "Prev b2 b3", hence six controls.
  EXPECT_EQ(g.parent.findChildren<TColorButton*>().size(), 6);
  g.grid.Clear();
  EXPECT_EQ(g.parent.findChildren<TColorButton*>().size(), 0);
  EXPECT_EQ(g.grid.Count, 0);
  EXPECT_EQ(g.grid.SelectedIndex, -1);

  auto parent = std::make_unique<QWidget>();
  TSetTouchBtn grid;
  grid.Parent = parent.get();
  grid.Cols = grid.Rows = 1;
  grid.AddButton();
  grid.AddButton();
  parent.reset();  // frees the controls with it
  // The grid notices that its parent has gone, and Clear must then drop its entries without
  // freeing the controls a second time.
  EXPECT_EQ(grid.Parent, nullptr);
  grid.Clear();
  EXPECT_EQ(grid.Count, 0);
}

TEST(TouchButtonCache, NamesHoldTheButtonSize) {
  // The height comes before the width in the name. A doubled extension is dropped whole,
  // backslashes also separate folders, and the extension keeps its case.
  struct Case {
    const char *file, *cached;
  } cases[] = {{"/data/logo.png", "/c/logo_cached120_150.png"},
               {"a.png.png", "/c/a_cached120_150.png"},
               {"C:\\Fotos\\Foto.JPG", "/c/Foto_cached120_150.JPG"},
               {"sin_extension", "/c/sin_extension_cached120_150"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(CachedPictureName("/c/", c.file, 120, 150), c.cached);
  }
}

// One button of 150 x 120 in a data folder, with the notifier replaced so that messages can be
// read. The order of members matters: scoped is declared after notices and is destroyed first, so
// the notifier is uninstalled while it still exists.
class TouchButtonPicture : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    parent.resize(150, 120);
    grid.Parent = &parent;
    grid.Cols = grid.Rows = 1;
    button = grid.AddButton();
    // Arrange is not called here, so the size that decides both the cached name and the scaling is
    // set by hand.
    button->Control->resize(150, 120);
  }
  std::string Cached(const std::string& name) { return InFolder("pics_cache/" + name); }
  // (75, 60) is the middle of a 150 x 120 button. The pictures are of one colour, so a single
  // pixel tells which one is shown.
  QRgb Centre() { return button->Control->Glyph().toImage().pixel(75, 60); }

  QWidget parent;
  TSetTouchBtn grid;
  TTouchBtn* button = nullptr;
  CapturingNotifier notices;
  ScopedNotifier scoped{notices};
};

TEST_F(TouchButtonPicture, PngIsResizedOnceAndTheCachedCopyWins) {
  const std::string logo = InFolder("pics/logo.png");
  WritePng(logo, TPngImage::Rgb, 40, 20, 200, 10, 10);
  button->SetImageFile(logo);
  EXPECT_EQ(button->CachedImageFile, Cached("logo_cached120_150.png"));
  button->Refresh();
  ASSERT_TRUE(std::filesystem::exists(Cached("logo_cached120_150.png")));
  TPngImage cached;
  cached.LoadFromFile(Cached("logo_cached120_150.png"));
  // The 40 x 20 picture is enlarged by the smaller of 148 / 40 = 3.7 and 118 / 20 = 5.9, which
  // gives 148 x 74.
  EXPECT_EQ(cached.Width(), 148);  // fitted across the width, 2 pixels of frame
  EXPECT_EQ(cached.Height(), 74);
  EXPECT_EQ(button->Control->Layout(), blGlyphTop);
  EXPECT_EQ(qRed(Centre()), 200);

  WritePng(logo, TPngImage::Rgb, 40, 20, 10, 200, 10);  // changed picture: the cached copy still shows
  button->Refresh();
  EXPECT_EQ(qRed(Centre()), 200);
  // Without the cached copy, Refresh has to read the source again, and the green picture appears.
  std::filesystem::remove(Cached("logo_cached120_150.png"));
  button->Refresh();
  EXPECT_EQ(qGreen(Centre()), 200);
  EXPECT_TRUE(notices.Messages().empty());
}

TEST_F(TouchButtonPicture, PalettePngShowsTheMessageAndNoPicture) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"pal.png", TPngImage::Palette}, {"grey.png", TPngImage::Grey}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages add up in the notifier, and each row expects exactly one.
    notices.Clear();
    WritePng(InFolder(c.name), c.type, 8, 8, 90, 90, 90);
    button->SetImageFile(InFolder(c.name));
    button->Refresh();
    ASSERT_EQ(notices.Messages().size(), 1u);
    EXPECT_EQ(notices.Messages()[0].text, "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
    EXPECT_TRUE(button->Control->Glyph().isNull());
  }
}

TEST_F(TouchButtonPicture, OtherPicturesAreResampledAndCachedByFormat) {
  struct Case {
    const char* name;
    const char* format;
    bool cached;
  } cases[] = {{"foto.jpg", "JPG", true}, {"foto.BMP", "BMP", true}, {"foto.gif", "GIF", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(QColor(20, 40, 220));
    const std::string file = InFolder(c.name);
    const bool written = img.save(QString::fromStdString(file), c.format);
    if (!written) {  // Qt writes no GIF: a 1 × 1 one by hand, in the same blue
      static const char kGif[] =
          "GIF89a\x01\x00\x01\x00\x80\x00\x00\x14\x28\xdc\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
          "\x00\x02\x02\x44\x01\x00;";
      // The data contains zero bytes, so its length is passed explicitly; the - 1 leaves out the
      // terminator of the literal.
      WriteWholeFile(file, std::string(kGif, sizeof kGif - 1));
    }
    button->SetImageFile(file);
    button->Refresh();
    EXPECT_EQ(std::filesystem::exists(button->CachedImageFile), c.cached) << button->CachedImageFile;
    ASSERT_FALSE(button->Control->Glyph().isNull());
    // JPEG is lossy, so the blue of 220 is only required to stay above 200.
    EXPECT_GT(qBlue(Centre()), 200);
  }
  EXPECT_TRUE(notices.Messages().empty());
}
