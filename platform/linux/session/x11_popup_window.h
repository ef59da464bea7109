// A popup's X11 window mapped and painted by the program itself, not by the
// toolkit. Its picture is the window's background pixmap, uploaded before
// the window is mapped: the X server paints the finished popup as part of
// the map request, so a show is one batch of requests with no reply and no
// expose-and-paint exchange to wait for.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// How many rows of `stride` bytes fit into one PutImage request under the
// server's limit of `maxRequestBytes`; at least one (a row that does not
// fit cannot be sent any other way either).
int32_t PutImageRowsPerRequest(int32_t stride, uint64_t maxRequestBytes);

// The band of rows, from the first to the last that differs, where
// `pixels` (`stride` bytes a row) differs from `kept` (rows of `rowBytes`,
// no padding); nothing when the two are alike.
struct RowBand {
  int32_t top = 0;
  int32_t rows = 0;
  bool operator==(const RowBand&) const = default;
};
std::optional<RowBand> ChangedRows(const uint8_t* kept, const uint8_t* pixels, int32_t rowBytes,
                                   int32_t height, int32_t stride);

class X11PopupWindow {
 public:
  // For the existing override-redirect `window`; nothing when the server
  // keeps its pixels otherwise than 32 bits a pixel (then the toolkit keeps
  // painting it).
  static std::unique_ptr<X11PopupWindow> ForWindow(xcb_connection_t* connection,
                                                   xcb_window_t window);
  ~X11PopupWindow();
  X11PopupWindow(const X11PopupWindow&) = delete;
  X11PopupWindow& operator=(const X11PopupWindow&) = delete;

  // Makes `pixels` (32-bit premultiplied ARGB in native byte order, `stride`
  // bytes a row; a window of depth 24 ignores the alpha) the window's
  // picture. A shown window shows it at once. Only the rows that differ
  // from the picture the window already has are sent: from one notification
  // to the next only the texts change, and the X server reads every byte
  // sent through its socket before it can map the window.
  void SetPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
  // Gives the window a size and an outline (`shape`, rectangles in window
  // coordinates; none: a plain rectangle) of the program's own, kept from
  // the next Show on, whatever size the toolkit configures when it moves
  // the window: for a picture drawn at another density than the toolkit's.
  void SetGeometry(int32_t width, int32_t height,
                   const std::optional<std::vector<xcb_rectangle_t>>& shape);
  // Maps the window at `x`, `y` of the root, above its siblings.
  void Show(int32_t x, int32_t y);
  void Hide();
  bool IsShown() const { return m_Shown; }

 private:
  X11PopupWindow(xcb_connection_t* connection, xcb_window_t window, uint8_t depth, bool swapBytes);

  xcb_connection_t* const m_Connection;
  const xcb_window_t m_Window;
  const uint8_t m_Depth;
  // The server reads pixels most significant byte first.
  const bool m_SwapBytes;
  xcb_pixmap_t m_Pixmap = XCB_NONE;
  xcb_gcontext_t m_Gc = XCB_NONE;
  int32_t m_PixmapWidth = 0;
  int32_t m_PixmapHeight = 0;
  // The pixmap's pixels as they were sent, rows without padding.
  std::vector<uint8_t> m_Sent;
  bool m_Shown = false;
  // The size set by SetGeometry, configured at every show; 0: the
  // toolkit's.
  uint16_t m_Width = 0;
  uint16_t m_Height = 0;
};
