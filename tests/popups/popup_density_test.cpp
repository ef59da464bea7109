/*
 * Table tests of three density functions. PopupDrawingScale picks the scale a popup is drawn at,
 * from its output's scale and the start-up scale. PopupSizeAtScale gives the size a layout at a
 * new scale would have. X11DesktopScale follows a changed Xft.dpi. Each suite takes its cases from
 * a struct whose PrintTo prints only the case's name, and each instantiation names its tests after
 * those names. The cases share no state.
 */
#include "popups/popup_density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// A scale that is not known. The Unknown case expects the start-up scale back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct DrawingScaleCase {
  const char* name;
  double outputScale;
  double startScale;
  double expected;
  friend void PrintTo(const DrawingScaleCase& c, std::ostream* os) { *os << c.name; }
};

class DrawingScale : public testing::TestWithParam<DrawingScaleCase> {};

TEST_P(DrawingScale, IsTheOutputsWhereABufferCanShowIt) {
  const DrawingScaleCase& c = GetParam();
  // EXPECT_EQ compares the doubles exactly. The rounding-trace case with 1.49971 therefore expects
  // exactly 1.5, the start scale, not a rounded output scale.
  EXPECT_EQ(PopupDrawingScale(c.outputScale, c.startScale), c.expected);
}

// The cases require the following. Scales of zero, below one (0.5) and beyond 16 (17) give back
// the start scale. A scale of 16 is still taken. An output within a rounding trace of the start
// keeps the start-up picture.
INSTANTIATE_TEST_SUITE_P(Outputs, DrawingScale,
                         testing::Values(DrawingScaleCase{"Unchanged", 1.25, 1.25, 1.25},
                                         DrawingScaleCase{"Enlarged", 2.0, 1.25, 2.0},
                                         DrawingScaleCase{"Reduced", 1.0, 2.0, 1.0},
                                         DrawingScaleCase{"Fractional", 1.5, 1.0, 1.5},
                                         // 2560 / 1707 from a logical size rounded to whole pixels.
                                         DrawingScaleCase{"RoundingTraceKeepsTheStartUpPicture",
                                                          1.49971, 1.5, 1.5},
                                         DrawingScaleCase{"Unknown", kNaN, 1.25, 1.25},
                                         DrawingScaleCase{"Zero", 0.0, 2.0, 2.0},
                                         DrawingScaleCase{"BelowOne", 0.5, 1.0, 1.0},
                                         DrawingScaleCase{"BeyondAnyOutput", 17.0, 1.0, 1.0},
                                         DrawingScaleCase{"Largest", 16.0, 1.0, 16.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A popup's size at the start scale, the stored size of its background picture (empty when it has
// none), and the size expected at the new scale.
struct SizeCase {
  const char* name;
  PixelSize size;
  double startScale;
  double scale;
  PixelSize picture;
  PixelSize expected;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SizeAtScale : public testing::TestWithParam<SizeCase> {};

// Without a picture, or with one that did not size the popup, the cases scale the size by the
// ratio of the scales and round. For example, 308 x 170 times 2 / 1.25 is 492.8 x 272, which gives
// 493 x 272. With no start scale (0.0), the size is returned unchanged.
TEST_P(SizeAtScale, IsWhatALayoutAtThatScaleWouldGive) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(PopupSizeAtScale(c.size, c.startScale, c.scale, c.picture), c.expected);
}

// The shipped background is 247 x 136: trunc(308.75) x 170 at 1.25, and
// 494 x 272 at 2, which 308 x 170 times 1.6 (492.8 x 272) would miss.
INSTANTIATE_TEST_SUITE_P(
    Popups, SizeAtScale,
    testing::Values(
        SizeCase{"PictureSizedEnlarged", {308, 170}, 1.25, 2.0, {247, 136}, {494, 272}},
        SizeCase{"PictureSizedReduced", {494, 272}, 2.0, 1.0, {247, 136}, {247, 136}},
        SizeCase{"PictureSizedFractional", {247, 136}, 1.0, 1.5, {247, 136}, {370, 204}},
        SizeCase{"NoPicture", {308, 170}, 1.25, 2.0, {}, {493, 272}},
        // A picture smaller than the popup did not size it.
        SizeCase{"PictureSmallerThanThePopup", {247, 136}, 1.0, 2.0, {100, 50}, {494, 272}},
        SizeCase{"SameScale", {308, 170}, 1.25, 1.25, {247, 136}, {308, 170}},
        SizeCase{"NoStartScale", {247, 136}, 0.0, 2.0, {}, {247, 136}}),
    [](const auto& info) { return std::string(info.param.name); });

struct X11ScaleCase {
  const char* name;
  uint32_t dpiNow;
  uint32_t dpiAtStart;
  double startScale;
  double expected;
  friend void PrintTo(const X11ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class X11Scale : public testing::TestWithParam<X11ScaleCase> {};

// Every case fits this rule: the scale follows dpiNow / dpiAtStart only when startScale equals
// dpiAtStart / 96, and an unset dpi (0) counts as 96. For example, 144 after 0 at 1.0 gives 1.5.
// When 1.5 came from elsewhere over a dpi of 96, it stays 1.5.
TEST_P(X11Scale, FollowsTheResourceTheStartUpDensityCameFrom) {
  const X11ScaleCase& c = GetParam();
  EXPECT_EQ(X11DesktopScale(c.dpiNow, c.dpiAtStart, c.startScale), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, X11Scale,
    testing::Values(X11ScaleCase{"Unchanged", 120, 120, 1.25, 1.25},
                    X11ScaleCase{"Doubled", 192, 96, 1.0, 2.0},
                    X11ScaleCase{"Halved", 96, 192, 2.0, 1.0},
                    X11ScaleCase{"SetAfterStartingUnset", 144, 0, 1.0, 1.5},
                    X11ScaleCase{"UnsetAfterStart", 0, 144, 1.5, 1.0},
                    // QT_FONT_DPI=144 over an Xft.dpi of 96: the user's choice stands.
                    X11ScaleCase{"StartUpDensityFromElsewhere", 192, 96, 1.5, 1.5},
                    X11ScaleCase{"UnsetAndFromElsewhere", 144, 0, 2.0, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
