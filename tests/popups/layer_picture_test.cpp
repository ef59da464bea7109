// A popup on a layer surface whose output's scale is not the one the popup
// was laid out for is drawn again at that output's density: the picture
// has the size a layout at that scale would have, its background comes
// from the file at that scale, its outline too, and its texts are drawn
// with their fonts at that density, not the start-up picture enlarged.
// Run at 96 dpi, and at 192 dpi for the reductions.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "popups/qt/FORM_LTKeyHintDialog.h"
#include "skin/Skin_windowshape.h"
#include "skin/qt/qt_display.h"
#include "skin/qt/qt_window_shape.h"
#include "tests/popups/popup_fixture.h"

namespace {

constexpr int kWidth = 247;
constexpr int kHeight = 136;
constexpr int kCorner = 6;
// Rows of the background that no label covers: stripes one pixel wide,
// which an enlargement of the start-up picture would blur or double.
constexpr int kStripesTop = 10;
constexpr int kStripesBottom = 60;

int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The mean distance of the two pictures' pixels inside `area`.
double MeanDistance(const QImage& a, const QImage& b, const QRect& area) {
  long sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x)
      sum += ChannelDistance(a.pixel(x, y), b.pixel(x, y));
  }
  return static_cast<double>(sum) / (area.width() * area.height());
}

QRect Scaled(const QRect& rect, double ratio) {
  return QRect(QPoint(static_cast<int>(std::lround(rect.left() * ratio)),
                      static_cast<int>(std::lround(rect.top() * ratio))),
               QPoint(static_cast<int>(std::lround((rect.right() + 1) * ratio)) - 1,
                      static_cast<int>(std::lround((rect.bottom() + 1) * ratio)) - 1));
}

class LayerPicture : public PopupTest, public testing::WithParamInterface<double> {
 protected:
  static QImage StripedBackground() {
    QImage picture = RoundedPicture(kWidth, kHeight, kCorner);
    // Light under the labels, so their dark text stands out.
    for (int y = kStripesBottom; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (qAlpha(picture.pixel(x, y)) != 0) picture.setPixelColor(x, y, QColor(235, 235, 225));
      }
    }
    for (int y = kStripesTop; y < kStripesBottom; ++y) {
      for (int x = kCorner; x < kWidth - kCorner; ++x)
        picture.setPixelColor(x, y, x % 2 == 0 ? QColor(230, 80, 40) : QColor(20, 60, 200));
    }
    return picture;
  }

  void SetUp() override {
    PopupTest::SetUp();
    m_Folder = Folder("LTKeyHint");
    WritePicture(m_Folder, "English", "LTKeyHint_Background.png", StripedBackground());
  }
  std::string m_Folder;
};

TEST_P(LayerPicture, IsTheLayoutDrawnAtTheOutputsDensity) {
  TformLTKeyHintDialog popup(m_Folder);
  popup.ShowHintText(QStringLiteral("LT Key"), QStringLiteral("LT 1"));
  const double start = GetWindowScaleFactor(&popup);
  const double scale = GetParam();
  if (scale == start) GTEST_SKIP() << "the start-up density";

  const QImage picture = popup.PictureForLayer(scale).convertToFormat(QImage::Format_ARGB32);
  const PixelSize size = ScaledPictureSize({kWidth, kHeight}, static_cast<float>(scale));
  ASSERT_EQ(picture.size(), QSize(size.width, size.height));

  // The stripes as the file enlarged for that scale shows them.
  const QImage background = ScalePngBackground(StripedBackground(), static_cast<float>(scale))
                                .shown.convertToFormat(QImage::Format_ARGB32);
  const QRect stripes = Scaled(QRect(kCorner, kStripesTop + 1, kWidth - 2 * kCorner, 40), scale);
  EXPECT_LT(MeanDistance(picture, background, stripes), 1.0);

  // The outline at that scale: transparent corners, an opaque middle.
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
  EXPECT_EQ(qAlpha(picture.pixel(static_cast<int>((kCorner + 1) * scale) + 1, 0)), 255);
}

// The title drawn at the output's density looks like a label laid out
// there (its font at that many more pixels), and unlike the start-up
// picture enlarged.
TEST_P(LayerPicture, TextIsDrawnAtTheDensityNotEnlarged) {
  TformLTKeyHintDialog popup(m_Folder);
  popup.ShowHintText(QStringLiteral("LT Key"), QStringLiteral("LT 1"));
  const double start = GetWindowScaleFactor(&popup);
  const double scale = GetParam();
  if (scale <= start) GTEST_SKIP() << "enlargements only";
  const double ratio = scale / start;
  const QImage picture = popup.PictureForLayer(scale).convertToFormat(QImage::Format_ARGB32);

  const QLabel& title = *popup.lb_LTKey;
  const QRect area = Scaled(title.geometry(), ratio);
  const QRect whole(QPoint(), area.size());
  const QImage shown = picture.copy(area);

  // The title laid out at that density over the background under it (one
  // colour there).
  QImage expected(area.size(), QImage::Format_ARGB32);
  expected.fill(picture.pixel(area.left() + 1, area.top() + 1));
  QLabel reference(title.text());
  QFont font = title.font();
  font.setPointSizeF(font.pointSizeF() * ratio);
  reference.setFont(font);
  reference.setAlignment(title.alignment());
  reference.setPalette(title.palette());
  reference.resize(area.size());
  reference.render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);

  const QImage enlarged =
      popup.PictureForLayer(start)
          .convertToFormat(QImage::Format_ARGB32)
          .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .copy(area);
  const double drawn = MeanDistance(shown, expected, whole);
  const double blurred = MeanDistance(enlarged, expected, whole);
  EXPECT_LT(drawn, blurred / 2) << "drawn " << drawn << ", enlarged " << blurred;
}

// The columns of `area` that hold dark ink, as runs from left to right.
std::vector<std::pair<int, int>> InkRuns(const QImage& picture, const QRect& area) {
  std::vector<std::pair<int, int>> runs;
  for (int x = area.left(); x <= area.right(); ++x) {
    bool ink = false;
    for (int y = area.top(); y <= area.bottom() && !ink; ++y) {
      const QRgb pixel = picture.pixel(x, y);
      ink = qAlpha(pixel) == 255 && qGray(pixel) < 128;
    }
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.emplace_back(x, x);
    }
  }
  return runs;
}

// A text too long for its label, shortened at the output's density: it ends
// in three whole dots inside the label, measured in the font it is drawn
// with there (measured at the start-up density, the text grows past the
// label at most scales and its dots are cut off).
TEST_P(LayerPicture, ShortenedTextEndsInWholeDotsAtTheDensity) {
  WriteUiFile(m_Folder,
              "[Default]\nformLTKeyHintDialog->lb_Text->Position=rectp,0,102,247,132\n"
              "lb_Text->Font->Size=14\n");
  TformLTKeyHintDialog popup(m_Folder);
  const double start = GetWindowScaleFactor(&popup);
  const double scale = GetParam();
  if (scale == start) GTEST_SKIP() << "the start-up density";
  const double ratio = scale / start;
  for (const QString& text : {QStringLiteral("Lighting Trigger Mode for the Mouse CPI"),
                              QStringLiteral("鼠标 CPI 灯光触发模式 LT 键 RT 模式"),
                              QStringLiteral("滑鼠 CPI 燈光觸發模式 LT 鍵 RT 模式")}) {
    popup.ShowHintText(QStringLiteral("LT"), text);
    const QImage picture = popup.PictureForLayer(scale).convertToFormat(QImage::Format_ARGB32);
    const QRect area = Scaled(popup.TextLabel()->geometry(), ratio) & picture.rect();
    const auto runs = InkRuns(picture, area);
    ASSERT_GE(runs.size(), 4u) << text.toStdString() << " at scale " << scale;
    // A dot is much narrower than the line is high.
    const int dotWidth = area.height() / 5;
    for (size_t i = runs.size() - 3; i < runs.size(); ++i) {
      EXPECT_LE(runs[i].second - runs[i].first + 1, dotWidth)
          << "ink run " << i << " of " << text.toStdString() << " at scale " << scale;
    }
    EXPECT_LT(runs.back().second, area.right())
        << text.toStdString() << " is cut at the label's edge at scale " << scale;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, LayerPicture, testing::Values(1.0, 1.5, 2.0, 3.0),
                         [](const auto& info) {
                           return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
