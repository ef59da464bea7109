/*
 * Reads Xft.dpi from the first screen's root window's RESOURCE_MANAGER property and caches it,
 * asking the server again only after a property notification for it. The constructor adds
 * property-change events to the mask the connection already selected on the root. NoteEvent marks
 * the cache stale when an event names the root and that property, and Dpi then fetches the text
 * and parses it with XftDpiFromResources. NoteEvent has to be given every event of the connection,
 * or a changed resource keeps its old value.
 */
#include "platform/linux/session/x11_resource_dpi.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The colon belongs to the name, so a line must start with exactly "Xft.dpi:"; a line with leading
// blanks or a longer name such as "Xft.dpix:" is skipped.
constexpr std::string_view kName = "Xft.dpi:";
constexpr double kLargestDpi = 9600.0;
// RESOURCE_MANAGER holds a few kilobytes; read in one request up to this.
constexpr uint32_t kLongestResources = 1u << 18;  // 32-bit units

// Strips spaces and tabs at both ends, and also a trailing carriage return left by CRLF line ends;
// for example "\t96\r" becomes "96".
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

// Each matching line overwrites `dpi`, so the last entry wins, and a last entry that is invalid
// gives 0 even after a valid one.
uint32_t XftDpiFromResources(std::string_view resources) {
  uint32_t dpi = 0;
  while (!resources.empty()) {
    const size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    // A last line without '\n' is still read, and the loop then ends.
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    if (!line.starts_with(kName)) continue;
    const std::string_view value = Trimmed(line.substr(kName.size()));
    double number = 0.0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: "96x" or an empty value fails here and gives 0.
    const bool whole = error == std::errc() && rest == value.data() + value.size();
    // For example "Xft.dpi:\t144.6" rounds to 145, while "0.5" or "12000" gives 0.
    dpi = whole && number >= 1.0 && number <= kLargestDpi
              ? static_cast<uint32_t>(std::lround(number))
              : 0;
  }
  return dpi;
}

X11ResourceDpi::X11ResourceDpi(xcb_connection_t* connection) : m_Connection(connection) {
  // Without a connection, screen or attributes reply, m_Root stays XCB_NONE and Dpi returns 0
  // without asking the server.
  if (m_Connection == nullptr) return;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_Connection));
  if (screens.rem == 0) return;
  m_Root = screens.data->root;
  // The event mask is the connection's own on that window: the toolkit's
  // selection there is kept and property changes added to it.
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      m_Connection, xcb_get_window_attributes(m_Connection, m_Root), nullptr);
  if (attributes == nullptr) return;
  const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
  std::free(attributes);
  xcb_change_window_attributes(m_Connection, m_Root, XCB_CW_EVENT_MASK, &mask);
  // Sent now, so the server reports changes made from here on.
  xcb_flush(m_Connection);
}

uint32_t X11ResourceDpi::Dpi() {
  // m_Stale starts true, so the first call always fetches.
  if (!m_Stale || m_Root == XCB_NONE) return m_Dpi;
  m_Stale = false;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(m_Connection,
                             xcb_get_property(m_Connection, 0, m_Root, XCB_ATOM_RESOURCE_MANAGER,
                                              XCB_ATOM_STRING, 0, kLongestResources),
                             nullptr);
  // Reset first: a failed request (null reply) or a property that is not 8-bit text reads as
  // unset.
  m_Dpi = 0;
  if (reply != nullptr && reply->format == 8) {
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
    const auto length = static_cast<size_t>(xcb_get_property_value_length(reply));
    m_Dpi = XftDpiFromResources(std::string_view(text, length));
  }
  std::free(reply);
  return m_Dpi;
}

void X11ResourceDpi::NoteEvent(const xcb_generic_event_t* event) {
  // Masking 0x7f drops the bit that marks events sent with SendEvent, so those count as well.
  if (event == nullptr || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
  const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  if (change->window == m_Root && change->atom == XCB_ATOM_RESOURCE_MANAGER) m_Stale = true;
}
