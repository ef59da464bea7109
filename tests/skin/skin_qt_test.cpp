/*
 * Tests the Qt side of skinning. They cover screen densities read into a DisplayState, backgrounds
 * loaded into an ImageElement at the window's factor, window masks cut from PNGs, UI description
 * texts applied to named widgets, and the painting of a picture. The fixture sets QT_FONT_DPI to
 * 96 before the one test application exists, so the factor is 1.0 unless a test installs its own
 * display state source. TearDown clears that source after each test. Several tests check one
 * result by two routes, for example a region built in one pass against runs joined one by one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <tuple>

#include "skin/Language_elementsproperty.h"
#include "skin/Skin_windowshape.h"
#include "skin/qt/image_element.h"
#include "skin/qt/qt_display.h"
#include "skin/qt/qt_ui_toolkit.h"
#include "skin/qt/qt_window_shape.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/temp_dir.h"

namespace {

class SkinQt : public testing::Test {
 protected:
  // Runs once, before any test. The variable is set before TestApplication so that the application
  // it creates sees it.
  static void SetUpTestSuite() {
    // The offscreen screen then reports 96 dpi: factor 1.0.
    qputenv("QT_FONT_DPI", "96");
    TestApplication();
  }
  // Clears whatever source a test installed, such as the fixed 96-dpi monitor in
  // AdapterAppliesADescriptionToWidgets, so later tests in the process read the real screens.
  void TearDown() override { SetDisplayStateSource({}); }

  QString PathOf(const QString& name) const {
    return QString::fromStdString(m_Dir.PathOf(name.toStdString()));
  }

  // The format is passed explicitly so that names like Background.PNG or shape.bmp are encoded as
  // intended whatever their extension. A failed save is recorded, but the path is still returned.
  QString Save(const QImage& image, const QString& name, const char* format) const {
    const QString path = PathOf(name);
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
  }

  // width x height, opaque red, with transparent `corner` x `corner` corners.
  static QImage RoundedPicture(int width, int height, int corner) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // A pixel is cut only when both x and y fall in a corner band. For 8 x 6 with corner 2,
        // the cut pixels have x in {0,1,6,7} and y in {0,1,4,5}, so (2,0) and (0,2) stay red.
        const bool cornerX = x < corner || x >= width - corner;
        const bool cornerY = y < corner || y >= height - corner;
        if (cornerX && cornerY) image.setPixelColor(x, y, Qt::transparent);
      }
    return image;
  }

  TempDir m_Dir;
};

TEST_F(SkinQt, DisplayStateListsTheScreensWithTheirDensity) {
  QWidget window;
  window.setGeometry(10, 10, 100, 80);
  const DisplayState display = QtDisplayState(&window);
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(display.monitors.size(), static_cast<size_t>(screens.size()));
  ASSERT_LT(display.primaryIndex, display.monitors.size());
  const QScreen* primary = QGuiApplication::primaryScreen();
  EXPECT_EQ(display.monitors[display.primaryIndex].handle,
            reinterpret_cast<MonitorHandle>(primary));
  EXPECT_EQ(display.nearestMonitor, reinterpret_cast<MonitorHandle>(primary));
  // The expected factor is the primary screen's logical dpi, rounded to a whole number, over 96.
  // With QT_FONT_DPI at 96 this is 1.0.
  EXPECT_EQ(GetWindowScaleFactor(&window),
            static_cast<float>(qRound(primary->logicalDotsPerInch())) / 96.0f);
}

TEST_F(SkinQt, InstalledSourceFindsTheWindowByItsHandle) {
  InstallQtDisplayStateSource();
  QWidget window;
  const WindowHandle handle = QtWindowHandle(&window);
  ASSERT_NE(handle, 0u);
  const Rect rect{10, 20, 257, 156};
  // After InstallQtDisplayStateSource, a bare handle must reach the same widget, and so the same
  // scaled rect, as the widget pointer does.
  EXPECT_EQ(ScaleRectForWindow(handle, rect), ScaleRectForWindow(&window, rect));
  // A handle that names no widget falls back to the snapshot without one.
  EXPECT_EQ(ScaleRectForWindow(WindowHandle{0xDEAD0000}, rect),
            ScaleRectForWindow(QtDisplayState(nullptr), 0xDEAD0000, rect));
}

// For a lower-case .png file, the loader turns auto size off, gives the element the picture's size
// at the factor (247 x 136 at 1.0), and flattens transparency onto black. Corner (0,0) comes out
// black with no alpha channel.
TEST_F(SkinQt, PngIsScaledOverBlackWithAutoSizeOff) {
  const QString path = Save(RoundedPicture(247, 136, 3), "LTKeyHint_Background.png", "PNG");
  QWidget window;
  ImageElement image(&window);
  ASSERT_TRUE(LoadScaledImage(image, path, &window));
  ASSERT_EQ(GetWindowScaleFactor(&window), 1.0f);
  const PixelSize expected{247, 136};
  EXPECT_FALSE(image.AutoSize());
  EXPECT_EQ(image.size(), QSize(expected.width, expected.height));
  EXPECT_EQ(image.Picture().size(), image.size());
  EXPECT_FALSE(image.Picture().hasAlphaChannel());
  EXPECT_EQ(image.Picture().pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(image.Picture().pixelColor(expected.width / 2, expected.height / 2), QColor(255, 0, 0));
}

// Upper-case .PNG and .bmp files keep auto size on and take their stored 30 x 20, which replaces
// the 5 x 5 set before loading.
TEST_F(SkinQt, OtherExtensionsKeepTheirStoredSize) {
  const QImage picture = RoundedPicture(30, 20, 2);
  for (const auto& [name, format] :
       {std::pair{"Background.PNG", "PNG"}, std::pair{"Background.bmp", "BMP"}}) {
    const QString path = Save(picture, name, format);
    QWidget window;
    ImageElement image(&window);
    image.resize(5, 5);
    ASSERT_TRUE(LoadScaledImage(image, path, &window)) << name;
    EXPECT_TRUE(image.AutoSize()) << name;
    EXPECT_EQ(image.size(), QSize(30, 20)) << name;
  }
}

// The extension check is case-sensitive. shape.PNG, though PNG-encoded, gives a null image. Only
// shape.png returns the decoded picture, at its stored size with its alpha kept.
TEST_F(SkinQt, ShapingGivesBackTheDecodedPngOnlyForAPng) {
  const QImage picture = RoundedPicture(8, 6, 2);
  for (const auto& [name, format, isPng] :
       {std::tuple{"shape.png", "PNG", true}, std::tuple{"shape.PNG", "PNG", false},
        std::tuple{"shape.bmp", "BMP", false}}) {
    const QString path = Save(picture, name, format);
    QWidget window;
    ImageElement image(&window);
    const QImage png = SetWindowShapeFromImage(&window, image, path);
    EXPECT_EQ(png.isNull(), !isPng) << name;
    if (!isPng) continue;
    EXPECT_EQ(png.size(), picture.size()) << "at its stored size, not enlarged";
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(png.pixel(3, 3), picture.pixel(3, 3));
  }
}

// There are three failing paths: a missing file, bytes that are no picture, and a directory. Each
// must leave the element at 7 x 9 with no picture, and the window with no mask.
TEST_F(SkinQt, MissingOrUndecodableFileChangesNothing) {
  QFile garbage(PathOf("broken.png"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a picture at all");
  garbage.close();
  for (const QString& path :
       {PathOf("absent.png"), PathOf("broken.png"), QString::fromStdString(m_Dir.Folder())}) {
    QWidget window;
    window.resize(50, 40);
    ImageElement image(&window);
    image.resize(7, 9);
    EXPECT_FALSE(LoadScaledImage(image, path, &window)) << path.toStdString();
    EXPECT_TRUE(SetWindowShapeFromImage(&window, image, path).isNull());
    EXPECT_EQ(image.size(), QSize(7, 9));
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_TRUE(window.mask().isEmpty()) << path.toStdString();
  }
}

TEST_F(SkinQt, MaskCutsTransparentCornersAndBlackPixels) {
  QImage picture = RoundedPicture(8, 6, 2);
  picture.setPixelColor(4, 3, QColor(0, 0, 0));  // opaque black: the key colour after the fill
  const QString path = Save(picture, "shape.png", "PNG");
  QWidget window;
  ImageElement image(&window);
  SetWindowShapeFromImage(&window, image, path);
  const QRegion mask = window.mask();
  const struct {
    QPoint pixel;
    bool inside;
  } cases[] = {{{0, 0}, false}, {{7, 0}, false}, {{0, 5}, false}, {{7, 5}, false}, {{1, 1}, false},
               {{2, 0}, true},  {{0, 2}, true},  {{7, 2}, true},  {{3, 3}, true},  {{4, 3}, false},
               {{5, 5}, true},  {{6, 5}, false}, {{8, 2}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(mask.contains(c.pixel), c.inside) << c.pixel.x() << "," << c.pixel.y();
  }
}

// An opaque picture of a single colour has none of its pixels in the mask, yet the mask is not an
// empty region.
TEST_F(SkinQt, PictureOfOneColourHidesTheWholeWindow) {
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(QColor(0, 128, 0));
  const QString path = Save(picture, "flat.png", "PNG");
  QWidget window;
  ImageElement image(&window);
  SetWindowShapeFromImage(&window, image, path);
  EXPECT_FALSE(window.mask().isEmpty());  // an empty mask would show everything
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_FALSE(window.mask().contains(QPoint(x, y)));
}

TEST_F(SkinQt, OnePassRegionEqualsJoiningRunsOneByOne) {
  // A fixed seed makes every run draw the same pictures. Widths from 1 to 64 include a single
  // column and odd widths.
  std::mt19937 random(7);
  for (int width : {1, 3, 5, 17, 64}) {
    QImage picture(width, 23, QImage::Format_RGB888);
    picture.fill(Qt::white);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < width; ++x)
        if (random() % 4 == 0 ||
            (y > 0 && random() % 2 == 0 && picture.pixelColor(x, y - 1) != Qt::white))
          picture.setPixelColor(x, y, Qt::darkBlue);
    // (0,0) is white in every picture, whatever the random draw put there.
    picture.setPixelColor(0, 0, Qt::white);
    QRegion joined;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Bytes per line are taken from Qt, which pads each line to 4 bytes. At width 5, that is 16
    // bytes rather than 15.
    const PixelView view{rgb.constBits(), rgb.width(), rgb.height(),
                         static_cast<size_t>(rgb.bytesPerLine()), 3};
    // The scan template compiled here, among Qt's headers and macros.
    ForEachWindowShapeRun(
        view, [&joined](const Rect& r) { joined += QRect(r.left, r.top, r.right - r.left, 1); });
    ASSERT_FALSE(joined.isEmpty()) << width;
    const QRegion built = WindowShapeRegion(picture);
    EXPECT_EQ(built.boundingRect(), joined.boundingRect()) << width;
    // The comparison includes a one-pixel border outside the picture, so a region that spills past
    // the edges fails here.
    for (int y = -1; y <= picture.height(); ++y)
      for (int x = -1; x <= width; ++x)
        ASSERT_EQ(built.contains(QPoint(x, y)), joined.contains(QPoint(x, y)))
            << width << ": " << x << "," << y;
  }
}

// Per the checks below, the [English] section gives the position and FontName, and the [Default]
// section gives the rest. The le_Name font colour lands on the labeled edit's caption. The
// position line for the QTimer must not make ApplyUiDescription fail.
TEST_F(SkinQt, AdapterAppliesADescriptionToWidgets) {
  QFile file(PathOf("UI.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[English]\n"
      "formTest->lb_Text->Position=rectp,0,100,247,132\n"
      "FontName=DejaVu Serif\n"
      "[Default]\n"
      "lb_Text->Color=rgb,255,0,0\n"
      "lb_Text->Font->Size=14\n"
      "lb_Text->Font->Color=rgb,0,0,255\n"
      "lb_Text->FontStyle->Bold=1\n"
      "le_Name->Font->Color=rgb,0,128,0\n"
      "tm_Hide->Position=rectp,1,1,2,2\n");
  file.close();

  QWidget form;
  form.setObjectName("formTest");
  auto* label = new QLabel(&form);
  label->setObjectName("lb_Text");
  QFont italic = label->font();
  italic.setItalic(true);
  label->setFont(italic);
  auto* edit = new QLineEdit(&form);
  edit->setObjectName("le_Name");
  auto* caption = new QLabel(&form);
  auto* timer = new QTimer(&form);
  timer->setObjectName("tm_Hide");

  QtUiWindow window(&form);
  window.AddWidget("TLabel", label);
  window.AddLabeledEdit("TLabeledEdit", edit, caption);
  window.AddObject("TTimer", timer);

  // A single monitor at 96 dpi, so that positions apply at factor 1 whatever screen the test runs
  // on.
  SetDisplayStateSource([](WindowHandle) {
    DisplayState display;
    display.monitors = {{1, 96}};
    return display;
  });
  TlanguageElementsProperty record;
  ASSERT_TRUE(ApplyUiDescription(record, window, PathOf("UI.txt").toStdString(), 1033, u"", u""));

  // rectp gives left, top, right and bottom: 0,100,247,132 becomes a 247 x 32 rect at (0,100).
  EXPECT_EQ(label->geometry(), QRect(0, 100, 247, 32));
  EXPECT_TRUE(label->autoFillBackground());
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(label->font().family(), "DejaVu Serif");
  EXPECT_EQ(label->font().pointSize(), 14);
  EXPECT_TRUE(label->font().bold());
  // The italic set before the call is gone, so the applied font replaces the label's font rather
  // than adding to it.
  EXPECT_FALSE(label->font().italic());

  EXPECT_EQ(caption->font().family(), "DejaVu Serif");
  EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_NE(edit->font().family(), "DejaVu Serif");
}

// Darkness of the middle row of `picture` (255 - green) summed per line of
// a picture whose lines repeat every `period` source pixels.
std::vector<int> DarknessPerLine(const QImage& picture, int sourceWidth, int period) {
  // One bucket per thin line: 24 / 3 = 8. Each shown column is credited, through
  // NearestSourceIndex, to the line whose period holds its source column.
  std::vector<int> lines(static_cast<size_t>(sourceWidth / period), 0);
  const int y = picture.height() / 2;
  for (int x = 0; x < picture.width(); ++x) {
    const int source = NearestSourceIndex(x, picture.width(), sourceWidth);
    lines[static_cast<size_t>(source / period)] += 255 - picture.pixelColor(x, y).green();
  }
  return lines;
}

// Thin lines one pixel wide, one every three pixels: enlarged pixel by
// pixel at 150 %, they would come out one and two pixels wide in turn.
TEST_F(SkinQt, EnlargedBackgroundKeepsThinLinesEvenlyWide) {
  constexpr int kWidth = 24, kPeriod = 3;
  QImage picture(kWidth, 6, QImage::Format_ARGB32);
  picture.fill(QColor(255, 255, 255));
  for (int x = 1; x < kWidth; x += kPeriod)
    for (int y = 0; y < picture.height(); ++y) picture.setPixelColor(x, y, QColor(60, 60, 60));

  for (const float factor : {1.25f, 1.5f, 1.75f}) {
    SCOPED_TRACE(factor);
    const ScaledBackground scaled = ScalePngBackground(picture, factor);
    // The sizes truncate. For example, at 1.75 the size is 42 x 10, since 6 x 1.75 = 10.5.
    ASSERT_EQ(scaled.shown.size(),
              QSize(static_cast<int>(kWidth * factor), static_cast<int>(6 * factor)));
    const std::vector<int> lines = DarknessPerLine(scaled.shown, kWidth, kPeriod);
    // At 1.5 a line should carry 292.5, and the bounds are 263.25 to 321.75. Copying pixel by
    // pixel would give 195 and 390 in turn, both outside.
    const auto [least, most] = std::minmax_element(lines.begin(), lines.end());
    // Each line carries the ink of factor x one pixel, within a tenth.
    const double ink = factor * (255 - 60);
    EXPECT_GT(*least, ink * 0.9) << ::testing::PrintToString(lines);
    EXPECT_LT(*most, ink * 1.1) << ::testing::PrintToString(lines);
  }
}

// The outline is cut from the picture enlarged pixel-exactly: every window
// pixel belongs to the shape exactly when the source pixel under its centre
// does, whatever the smoothing spreads into the transparent pixels around.
TEST_F(SkinQt, EnlargedOutlineIsThePicturesOwnOutlineAtTheNewSize) {
  QImage picture = RoundedPicture(20, 12, 3);
  for (int y = 0; y < 12; ++y) picture.setPixelColor(9, y, Qt::transparent);  // a one-pixel slit
  picture.setPixelColor(14, 5, QColor(0, 0, 0));        // opaque black: cut out
  picture.setPixelColor(4, 6, QColor(255, 0, 0, 128));  // half transparent: kept
  // The shape rule on the source: an opaque pixel is kept unless it is black, and a pixel that is
  // not opaque is kept if its alpha is above zero.
  const auto keptAt = [&picture](int x, int y) {
    const QColor c = picture.pixelColor(x, y);
    return c.alpha() == 255 ? (c.rgb() & 0xFFFFFF) != 0 : c.alpha() > 0;
  };

  for (const float factor : {1.0f, 1.25f, 1.5f, 2.0f}) {
    SCOPED_TRACE(factor);
    const ScaledBackground scaled = ScalePngBackground(picture, factor);
    ASSERT_FALSE(scaled.outline.isNull());
    ASSERT_EQ(scaled.outline.size(), scaled.shown.size());
    const QRegion shape = WindowShapeRegion(scaled.outline);
    const int width = scaled.outline.width(), height = scaled.outline.height();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool kept =
            keptAt(NearestSourceIndex(x, width, 20), NearestSourceIndex(y, height, 12));
        ASSERT_EQ(shape.contains(QPoint(x, y)), kept) << x << "," << y;
      }
    }
  }
}

TEST_F(SkinQt, WindowTakesTheOutlineOfTheLoadedBackground) {
  QImage picture = RoundedPicture(20, 12, 3);
  picture.setPixelColor(10, 6, Qt::transparent);
  const QString path = Save(picture, "shape.png", "PNG");
  QWidget window;
  ImageElement image(&window);
  SetWindowShapeFromImage(&window, image, path);
  const float factor = GetWindowScaleFactor(&window);
  const ScaledBackground scaled = ScalePngBackground(picture, factor);
  // SetWindowShapeFromImage must agree with ScalePngBackground at the window's factor: the shown
  // picture goes to the element, and the mask comes from the outline.
  EXPECT_EQ(image.Picture(), scaled.shown);
  EXPECT_EQ(window.mask(), WindowShapeRegion(scaled.outline));
}

// Threads of the process named as the toolkit names its pool's workers.
int PoolThreads() {
  int count = 0;
  // Each entry of /proc/self/task is one thread of this process, and its comm file holds that
  // thread's name.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == "Thread (pooled)") ++count;
  }
  return count;
}

// Each test runs in a process of its own under ctest, so no other test
// started the toolkit's pool before this one.
TEST_F(SkinQt, APictureIsDrawnWholeByThePaintingThreadAlone) {
  // A picture with an alpha channel is blended, not copied.
  QImage picture(300, 250, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 random(5);
  for (int y = 0; y < picture.height(); ++y) {
    // OR-ing in 0xff000000 makes every pixel opaque, so premultiplied values equal plain ones and
    // the target can be compared with the picture pixel for pixel.
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, random() | 0xff000000u);
  }
  ImageElement image;
  image.SetPicture(picture);
  // Checked after SetPicture and before any rendering, so a pool thread found at the end was
  // started by the rendering.
  if (PoolThreads() != 0) GTEST_SKIP() << "the toolkit's pool ran already in this process";

  // Drawn through the outline of a skinned window, whole and in part from
  // a row inside a band.
  const QRegion outline(QRect(0, 0, 300, 250), QRegion::Ellipse);
  for (const QRect area : {picture.rect(), QRect(17, 33, 100, 150)}) {
    QImage target(picture.size(), QImage::Format_RGB32);
    target.fill(Qt::green);
    {
      QPainter painter(&target);
      painter.setClipRegion(outline);
      // Draws the part of the element that lies in area at that same place in the target, through
      // the elliptic clip.
      image.render(&painter, area.topLeft(), QRegion(area));
    }
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        // Only pixels inside the outline count. Outside it the clip leaves the target green.
        if (outline.contains(QPoint(x, y))) wrong += target.pixel(x, y) != picture.pixel(x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels unlike the picture in the area at " << area.x() << ","
                        << area.y();
  }
  // Neither render, the whole picture or the part, started a pool thread.
  EXPECT_EQ(PoolThreads(), 0);
}

}  // namespace
