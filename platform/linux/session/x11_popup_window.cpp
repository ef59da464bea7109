/*
 * Puts a client-drawn 32-bit picture on an X window as its background pixmap, so the server paints
 * it on mapping and on exposure without a client redraw. ForWindow accepts only depths whose
 * pixmaps use 32 bits per pixel. SetPicture keeps a copy of the rows last sent and uploads only
 * the band that changed, in PutImage requests sized to the server's limit. m_Shown, set by Show
 * and cleared by Hide, decides whether SetPicture must also clear the area to repaint it.
 */
#include "platform/linux/session/x11_popup_window.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The fixed part of a PutImage request.
constexpr uint64_t kPutImageHeaderBytes = 24;

// The bits a pixel the server gives pixmaps of `depth`; 0 when it has no
// such format.
uint8_t BitsPerPixel(const xcb_setup_t* setup, uint8_t depth) {
  xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup);
  // Scans the server's pixmap formats for the one of this depth.
  for (; format.rem > 0; xcb_format_next(&format)) {
    if (format.data->depth == depth) return format.data->bits_per_pixel;
  }
  return 0;
}

}  // namespace

// For example, a 1600-byte stride (400 pixels) and a 262144-byte limit give (262144 - 24) / 1600 =
// 163 rows. The result is always at least 1, even when one row exceeds the limit.
int32_t PutImageRowsPerRequest(int32_t stride, uint64_t maxRequestBytes) {
  if (stride <= 0 || maxRequestBytes <= kPutImageHeaderBytes) return 1;
  const uint64_t rows = (maxRequestBytes - kPutImageHeaderBytes) / static_cast<uint64_t>(stride);
  return static_cast<int32_t>(std::clamp<uint64_t>(rows, 1, INT32_MAX));
}

// `kept` is packed at rowBytes per row and `pixels` uses `stride`. The result runs from the first
// differing row to the last, with equal rows in between included. For example, if only rows 3 and
// 6 of 10 differ, the band is top 3, rows 4. Identical pictures give nothing.
std::optional<RowBand> ChangedRows(const uint8_t* kept, const uint8_t* pixels, int32_t rowBytes,
                                   int32_t height, int32_t stride) {
  const auto rowDiffers = [&](int32_t row) {
    return std::memcmp(kept + static_cast<size_t>(row) * static_cast<size_t>(rowBytes),
                       pixels + static_cast<size_t>(row) * static_cast<size_t>(stride),
                       static_cast<size_t>(rowBytes)) != 0;
  };
  int32_t top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return std::nullopt;
  int32_t bottom = height - 1;
  while (bottom > top && !rowDiffers(bottom)) --bottom;
  return RowBand{top, bottom - top + 1};
}

std::unique_ptr<X11PopupWindow> X11PopupWindow::ForWindow(xcb_connection_t* connection,
                                                          xcb_window_t window) {
  if (connection == nullptr || window == XCB_NONE) return nullptr;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return nullptr;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // Only 24- and 32-bit depths stored as 32 bits per pixel are accepted, which is the width*4 row
  // layout SetPicture sends.
  if ((depth != 24 && depth != 32) || BitsPerPixel(setup, depth) != 32) return nullptr;
  // On a most-significant-byte-first server, SetPicture reverses each pixel's four bytes before
  // sending.
  const bool swapBytes = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  return std::unique_ptr<X11PopupWindow>(new X11PopupWindow(connection, window, depth, swapBytes));
}

X11PopupWindow::X11PopupWindow(xcb_connection_t* connection, xcb_window_t window, uint8_t depth,
                               bool swapBytes)
    : m_Connection(connection), m_Window(window), m_Depth(depth), m_SwapBytes(swapBytes) {}

X11PopupWindow::~X11PopupWindow() {
  // The toolkit destroys the window itself, and the connection may be gone
  // with it at the end of the program; a pixmap dies with its connection.
  if (m_Pixmap == XCB_NONE || xcb_connection_has_error(m_Connection) != 0) return;
  xcb_free_gc(m_Connection, m_Gc);
  xcb_free_pixmap(m_Connection, m_Pixmap);
  xcb_flush(m_Connection);
}

void X11PopupWindow::SetPicture(const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t stride) {
  // Invalid input is ignored without a message; each row must hold at least width*4 bytes.
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return;
  const int32_t rowBytes = width * 4;
  RowBand band{0, height};
  // A new size needs a new pixmap and graphics context and a full upload, so the band stays all
  // rows.
  if (width != m_PixmapWidth || height != m_PixmapHeight) {
    if (m_Pixmap != XCB_NONE) {
      xcb_free_gc(m_Connection, m_Gc);
      xcb_free_pixmap(m_Connection, m_Pixmap);
    }
    m_Pixmap = xcb_generate_id(m_Connection);
    xcb_create_pixmap(m_Connection, m_Depth, m_Pixmap, m_Window, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    m_Gc = xcb_generate_id(m_Connection);
    xcb_create_gc(m_Connection, m_Gc, m_Pixmap, 0, nullptr);
    m_PixmapWidth = width;
    m_PixmapHeight = height;
    // The server paints this pixmap wherever the window is exposed, the
    // moment it is mapped included; it keeps it until the window is gone.
    const uint32_t background = m_Pixmap;
    xcb_change_window_attributes(m_Connection, m_Window, XCB_CW_BACK_PIXMAP, &background);
    // Only resized here; the row copy below fills every row because the band covers the whole
    // height.
    m_Sent.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  } else if (const auto changed = ChangedRows(m_Sent.data(), pixels, rowBytes, height, stride)) {
    band = *changed;
  } else {
    // An identical picture sends nothing.
    return;
  }
  // The copy is updated first, and the upload then reads from it.
  for (int32_t row = band.top; row < band.top + band.rows; ++row) {
    std::memcpy(m_Sent.data() + static_cast<size_t>(row) * static_cast<size_t>(rowBytes),
                pixels + static_cast<size_t>(row) * static_cast<size_t>(stride),
                static_cast<size_t>(rowBytes));
  }

  // The server states its limit in 4-byte units.
  const uint64_t maxBytes = uint64_t{xcb_get_maximum_request_length(m_Connection)} * 4;
  const int32_t rowsPerRequest = PutImageRowsPerRequest(rowBytes, maxBytes);
  // Sent from the kept copy, whose rows have no padding; swapped where the
  // server reads pixels most significant byte first.
  std::vector<uint8_t> strip;
  const int32_t end = band.top + band.rows;
  // For example, a 300-row band at 163 rows per request goes out as 163 rows, then 137.
  for (int32_t top = band.top; top < end; top += rowsPerRequest) {
    const int32_t rows = std::min(rowsPerRequest, end - top);
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
    const uint8_t* data = m_Sent.data() + static_cast<size_t>(top) * static_cast<size_t>(rowBytes);
    if (m_SwapBytes) {
      strip.assign(data, data + bytes);
      // Bytes 0 and 3 trade places, as do 1 and 2, so B G R A becomes A R G B.
      for (size_t at = 0; at + 3 < bytes; at += 4) {
        std::swap(strip[at], strip[at + 3]);
        std::swap(strip[at + 1], strip[at + 2]);
      }
      data = strip.data();
    }
    xcb_put_image(m_Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_Pixmap, m_Gc,
                  static_cast<uint16_t>(width), static_cast<uint16_t>(rows), 0,
                  static_cast<int16_t>(top), 0, m_Depth, static_cast<uint32_t>(bytes), data);
  }
  // A mapped window repaints its background only when told to.
  if (m_Shown) {
    // Exposures are off, so only the band is repainted from the new background.
    xcb_clear_area(m_Connection, 0, m_Window, 0, static_cast<int16_t>(band.top),
                   static_cast<uint16_t>(width), static_cast<uint16_t>(band.rows));
  }
  xcb_flush(m_Connection);
}

void X11PopupWindow::SetGeometry(int32_t width, int32_t height,
                                 const std::optional<std::vector<xcb_rectangle_t>>& shape) {
  // X sizes are 16-bit and must be nonzero, hence the range 1 to 65535.
  m_Width = static_cast<uint16_t>(std::clamp<int32_t>(width, 1, UINT16_MAX));
  m_Height = static_cast<uint16_t>(std::clamp<int32_t>(height, 1, UINT16_MAX));
  if (shape) {
    xcb_shape_rectangles(m_Connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_UNSORTED, m_Window, 0, 0,
                         static_cast<uint32_t>(shape->size()), shape->data());
  } else {
    // With no rectangles, a mask of none removes the shaping and leaves the full rectangle.
    xcb_shape_mask(m_Connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, m_Window, 0, 0, XCB_NONE);
  }
  xcb_flush(m_Connection);
}

void X11PopupWindow::Show(int32_t x, int32_t y) {
  // The values in the order of their mask bits.
  uint32_t values[5] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  size_t count = 2;
  uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE;
  // Before any SetGeometry call the width is 0, and the window keeps its current size.
  if (m_Width > 0) {
    values[count++] = m_Width;
    values[count++] = m_Height;
    mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  }
  // The stack mode's bit is the highest of these, so its value goes last.
  values[count] = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(m_Connection, m_Window, mask, values);
  // Only the first Show maps the window; later calls move and raise it.
  if (!m_Shown) xcb_map_window(m_Connection, m_Window);
  m_Shown = true;
  xcb_flush(m_Connection);
}

void X11PopupWindow::Hide() {
  // A repeated Hide sends nothing.
  if (!m_Shown) return;
  m_Shown = false;
  xcb_unmap_window(m_Connection, m_Window);
  xcb_flush(m_Connection);
}
