// Reads back what a wlroots compositor (sway) shows, as a screenshot tool
// does, over a connection of its own (wlr-screencopy). A grab is a copy of
// the next frame the compositor renders, so it waits up to one refresh of
// the output; an output without a change still renders for a grab.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "tests/support/screenshot.h"

struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

class WaylandProbe {
 public:
  // The compositor WAYLAND_DISPLAY names; its first output.
  WaylandProbe();
  ~WaylandProbe();
  WaylandProbe(const WaylandProbe&) = delete;
  WaylandProbe& operator=(const WaylandProbe&) = delete;

  // Connected, with an output that can be copied.
  bool Connected() const;
  // The output's current mode (pixels).
  ScreenRect OutputSize() const { return m_OutputSize; }

  // `area` in the output's logical coordinates; nothing if the compositor
  // refused, sent a pixel format other than 32-bit RGB or gave no frame
  // within two seconds.
  std::optional<Screenshot> Grab(const ScreenRect& area);
  // When the compositor showed the frame of the last successful grab, on
  // the steady clock (both are CLOCK_MONOTONIC).
  std::chrono::steady_clock::time_point LastFrameShown() const { return m_LastFrameShown; }

 private:
  struct Buffer;
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
  // Dispatches the compositor's events until `done` holds; false on a
  // broken connection or after the deadline.
  template <typename Done>
  bool DispatchUntil(Done done, std::chrono::steady_clock::time_point deadline);
  Buffer* BufferFor(uint32_t format, int width, int height, int stride);

  wl_display* m_Display = nullptr;
  wl_registry* m_Registry = nullptr;
  wl_shm* m_Shm = nullptr;
  wl_output* m_Output = nullptr;
  zwlr_screencopy_manager_v1* m_Screencopy = nullptr;
  ScreenRect m_OutputSize;
  std::unique_ptr<Buffer> m_Buffer;  // reused while grabs keep their size
  std::chrono::steady_clock::time_point m_LastFrameShown;
};
