#include "platform/linux/session/x11_popup_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "tests/support/x_session.h"

namespace {

TEST(PutImageRowsPerRequest, FillsARequestWithWholeRowsAndNeverSendsNone) {
  struct Case {
    int32_t stride;
    uint64_t maxRequestBytes;
    int32_t rows;
  };
  const Case cases[] = {
      {988, 262140, 265},          // a 247-pixel popup under the core limit
      {988, 24 + 988 * 3, 3},      // exactly three rows
      {988, 24 + 988 * 3 - 1, 2},  // one byte short of three
      {4000, 1000, 1},             // a row larger than a request still goes
      {0, 262140, 1},              // no picture
      {4, uint64_t{1} << 40, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PutImageRowsPerRequest(c.stride, c.maxRequestBytes), c.rows)
        << c.stride << " bytes a row, " << c.maxRequestBytes << " a request";
  }
}

TEST(ChangedRows, GivesTheBandFromTheFirstToTheLastRowThatDiffers) {
  constexpr int32_t kRowBytes = 8;
  constexpr int32_t kRows = 6;
  struct Case {
    const char* name;
    std::vector<int32_t> changedRows;
    int32_t padding;  // bytes after each row of the new picture
    std::optional<RowBand> band;
  };
  const Case cases[] = {
      {"alike", {}, 0, std::nullopt},
      {"alike but for the padding", {}, 4, std::nullopt},
      {"the first row", {0}, 0, RowBand{0, 1}},
      {"the last row", {5}, 0, RowBand{5, 1}},
      {"one row in the middle", {3}, 4, RowBand{3, 1}},
      {"two rows apart, with what lies between", {1, 4}, 0, RowBand{1, 4}},
      {"every row", {0, 1, 2, 3, 4, 5}, 0, RowBand{0, 6}},
  };
  for (const Case& c : cases) {
    const int32_t stride = kRowBytes + c.padding;
    std::vector<uint8_t> kept(static_cast<size_t>(kRowBytes * kRows));
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> picture(static_cast<size_t>(stride * kRows), 0xEE);
    for (int32_t row = 0; row < kRows; ++row) {
      std::memcpy(&picture[static_cast<size_t>(row * stride)],
                  &kept[static_cast<size_t>(row * kRowBytes)], kRowBytes);
    }
    // One byte is enough to make a row differ: the last of the row.
    for (const int32_t row : c.changedRows)
      picture[static_cast<size_t>(row * stride + kRowBytes - 1)] ^= 1;
    EXPECT_EQ(ChangedRows(kept.data(), picture.data(), kRowBytes, kRows, stride), c.band) << c.name;
  }
}

// A client that never reads an event, so nothing it shows is painted in
// answer to an expose.
class X11PopupWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string failure = m_Session.Start(640, 480, false);
    ASSERT_EQ(failure, "");
    m_Connection = xcb_connect(m_Session.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(m_Connection), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data;
    m_Window = xcb_generate_id(m_Connection);
    const uint32_t values[] = {1};
    xcb_create_window(m_Connection, XCB_COPY_FROM_PARENT, m_Window, screen->root, 0, 0, kWidth,
                      kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    m_Popup = X11PopupWindow::ForWindow(m_Connection, m_Window);
    ASSERT_NE(m_Popup, nullptr);
  }
  void TearDown() override {
    m_Popup.reset();
    if (m_Connection != nullptr) xcb_disconnect(m_Connection);
  }

  // A picture of `width` x `height` whose every pixel differs from its
  // neighbours, so a row or a strip out of place shows.
  static std::vector<uint32_t> Pattern(int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = 0xff000000u | ((static_cast<uint32_t>(i) * 2654435761u + seed) & 0xffffffu);
    }
    return pixels;
  }

  void SetPicture(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    m_Popup->SetPicture(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4);
  }

  // Whether the screen comes to show `expected` at `area` (alpha aside).
  bool ShowsWithin(const ScreenRect& area, const std::vector<uint32_t>& expected) {
    return WaitUntil(
        [&] {
          const auto grab = m_Session.Probe().Grab(area);
          if (!grab || grab->pixels.size() != expected.size()) return false;
          for (size_t i = 0; i < expected.size(); ++i) {
            if (grab->pixels[i] != (expected[i] & 0xffffffu)) return false;
          }
          return true;
        },
        std::chrono::seconds(10));
  }

  static constexpr uint16_t kWidth = 200;
  static constexpr uint16_t kHeight = 150;
  PrivateXSession m_Session;
  xcb_connection_t* m_Connection = nullptr;
  xcb_window_t m_Window = XCB_NONE;
  std::unique_ptr<X11PopupWindow> m_Popup;
};

TEST_F(X11PopupWindowTest, AShowPutsThePictureOnScreenWithoutThePaintingOfItsClient) {
  const auto first = Pattern(kWidth, kHeight, 1);
  SetPicture(first, kWidth, kHeight);
  m_Popup->Show(300, 200);
  EXPECT_TRUE(m_Popup->IsShown());
  EXPECT_TRUE(ShowsWithin(ScreenRect{300, 200, kWidth, kHeight}, first));

  // A new picture while shown replaces the old one in place.
  const auto second = Pattern(kWidth, kHeight, 7);
  SetPicture(second, kWidth, kHeight);
  EXPECT_TRUE(ShowsWithin(ScreenRect{300, 200, kWidth, kHeight}, second));

  m_Popup->Hide();
  EXPECT_FALSE(m_Popup->IsShown());
  EXPECT_TRUE(
      WaitUntil([&] { return !m_Session.Probe().IsViewable(m_Window); }, std::chrono::seconds(10)));

  // Shown again somewhere else, with the picture it kept.
  m_Popup->Show(10, 20);
  EXPECT_TRUE(ShowsWithin(ScreenRect{10, 20, kWidth, kHeight}, second));
}

TEST_F(X11PopupWindowTest, APictureThatDiffersInSomeRowsShowsWholeInPlaceOfTheOld) {
  const auto first = Pattern(kWidth, kHeight, 1);
  SetPicture(first, kWidth, kHeight);
  m_Popup->Show(100, 50);
  ASSERT_TRUE(ShowsWithin(ScreenRect{100, 50, kWidth, kHeight}, first));

  // A new text in the middle, and the last row, while shown; then the first
  // row while hidden, which the next show must bring.
  auto second = first;
  for (int32_t row : {70, 71, 72, 90, kHeight - 1}) {
    for (int32_t x = 0; x < kWidth; x += 3) second[static_cast<size_t>(row * kWidth + x)] ^= 0xff;
  }
  SetPicture(second, kWidth, kHeight);
  EXPECT_TRUE(ShowsWithin(ScreenRect{100, 50, kWidth, kHeight}, second));

  m_Popup->Hide();
  auto third = second;
  third[7] ^= 0xff00;
  SetPicture(third, kWidth, kHeight);
  SetPicture(third, kWidth, kHeight);  // alike: nothing to send
  m_Popup->Show(100, 50);
  EXPECT_TRUE(ShowsWithin(ScreenRect{100, 50, kWidth, kHeight}, third));
}

TEST_F(X11PopupWindowTest, APictureWithPaddedRowsShowsWithoutThePadding) {
  const int32_t stride = kWidth * 4 + 64;
  std::vector<uint8_t> padded(static_cast<size_t>(stride) * kHeight, 0x55);
  const auto pattern = Pattern(kWidth, kHeight, 3);
  for (int32_t row = 0; row < kHeight; ++row) {
    std::memcpy(padded.data() + static_cast<size_t>(row) * stride,
                pattern.data() + static_cast<size_t>(row) * kWidth, kWidth * 4);
  }
  m_Popup->SetPicture(padded.data(), kWidth, kHeight, stride);
  m_Popup->Show(0, 0);
  EXPECT_TRUE(ShowsWithin(ScreenRect{0, 0, kWidth, kHeight}, pattern));
}

}  // namespace
