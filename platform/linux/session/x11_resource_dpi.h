// The density X11 programs are told to draw at: the Xft.dpi resource in the
// RESOURCE_MANAGER property of the first screen's root window, which xrdb
// and the desktops' settings daemons set (GNOME's X11 scaling changes it
// while programs run; the toolkit reads it once, at start-up).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

// The Xft.dpi value in X resources text ("name:\tvalue" lines; the last
// entry counts, as with xrdb), rounded to whole dots per inch; 0 where
// there is none or it is no density from 1 to 9600.
uint32_t XftDpiFromResources(std::string_view resources);

class X11ResourceDpi {
 public:
  // Watches the first screen's root window for changed resources, beside
  // the events the connection selected there already.
  explicit X11ResourceDpi(xcb_connection_t* connection);

  // Xft.dpi as the server has it now (0: unset); asked of the server only
  // the first time and after a change was seen.
  uint32_t Dpi();
  // To be told every event of the connection.
  void NoteEvent(const xcb_generic_event_t* event);

 private:
  xcb_connection_t* const m_Connection;
  xcb_window_t m_Root = XCB_NONE;
  bool m_Stale = true;
  uint32_t m_Dpi = 0;
};
