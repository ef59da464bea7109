/*
 * Captures a region of the first Wayland output through wlr-screencopy into a Screenshot of
 * 0xRRGGBB pixels. The constructor binds shared memory, the first output and the screencopy
 * manager, then learns the output's current mode. Grab asks for a frame, waits for the compositor
 * to announce its buffer layout, has it copied into a shared-memory buffer from BufferFor (kept
 * between grabs of the same layout), waits for ready and converts the rows. DispatchUntil runs the
 * event queue against a deadline so a silent compositor only costs the timeout. The destructor
 * drops the buffer before the objects it depends on.
 */
#include "tests/support/wayland/wayland_probe.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <string_view>

#include "screencopy-client.h"

using namespace std::chrono_literals;

// One shared-memory buffer the compositor copies frames into.
struct WaylandProbe::Buffer {
  uint32_t format = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  // MAP_FAILED stands for no mapping, so the destructor unmaps only what mmap returned.
  void* memory = MAP_FAILED;
  size_t size = 0;
  wl_buffer* buffer = nullptr;

  // The wl_buffer goes first, then the memory the compositor writes into.
  ~Buffer() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (memory != MAP_FAILED) munmap(memory, size);
  }
};

namespace {

// What one capture hears from the compositor.
struct FrameState {
  // Copy may only be requested once this is set, since the buffer must match the announced layout.
  bool announced = false;  // the buffer event
  uint32_t format = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  // When set, the compositor's rows run bottom-up.
  bool yInverted = false;
  bool ready = false;
  bool failed = false;
  std::chrono::steady_clock::time_point shown;
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
  auto* state = static_cast<FrameState*>(data);
  state->announced = true;
  state->format = format;
  state->width = static_cast<int>(width);
  state->height = static_cast<int>(height);
  state->stride = static_cast<int>(stride);
}

void OnFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<FrameState*>(data)->yInverted =
      (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t secondsHigh, uint32_t secondsLow,
             uint32_t nanoseconds) {
  auto* state = static_cast<FrameState*>(data);
  const uint64_t seconds = (static_cast<uint64_t>(secondsHigh) << 32) | secondsLow;
  state->shown = std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
  state->ready = true;
}

void OnFailed(void* data, zwlr_screencopy_frame_v1*) {
  static_cast<FrameState*>(data)->failed = true;
}

// Only the current mode counts; a later current mode overwrites the earlier one.
void OnOutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* size = static_cast<ScreenRect*>(data);
  size->width = width;
  size->height = height;
}

// Version 1 sends geometry, so a handler is needed even though it ignores everything.
void OnOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {}

// Where red and blue lie in a 32-bit pixel of the formats compositors
// offer for shared memory (little-endian words).
enum class ChannelOrder { kRedHigh, kBlueHigh };

// Any other format gives nullopt, which makes Grab return nothing.
std::optional<ChannelOrder> ChannelOrderOf(uint32_t format) {
  switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
      return ChannelOrder::kRedHigh;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
      return ChannelOrder::kBlueHigh;
    default:
      return std::nullopt;
  }
}

// Drops the top byte in both orders. kBlueHigh example: 0x00112233 holds blue 0x11, green 0x22,
// red 0x33 and becomes 0x332211.
uint32_t RedGreenBlue(uint32_t pixel, ChannelOrder order) {
  if (order == ChannelOrder::kRedHigh) return pixel & 0xFFFFFF;
  return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

}  // namespace

// Without a display every member stays null and Connected is false.
WaylandProbe::WaylandProbe() {
  m_Display = wl_display_connect(nullptr);
  if (m_Display == nullptr) return;
  static const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};
  m_Registry = wl_display_get_registry(m_Display);
  wl_registry_add_listener(m_Registry, &registryListener, this);
  // This round trip delivers the globals, so m_Output is known only afterwards.
  wl_display_roundtrip(m_Display);
  if (m_Output != nullptr) {
    // Version 1 sends only these two.
    static const wl_output_listener outputListener = [] {
      wl_output_listener listener{};
      listener.geometry = OnOutputGeometry;
      listener.mode = OnOutputMode;
      return listener;
    }();
    // The user data is m_OutputSize itself, so the mode handler fills its width and height while x
    // and y stay 0.
    wl_output_add_listener(m_Output, &outputListener, &m_OutputSize);
  }
  // Second round trip to receive the output's geometry and mode events.
  wl_display_roundtrip(m_Display);
}

WaylandProbe::~WaylandProbe() {
  // The buffer's wl_buffer belongs to this connection, so it is released before the display is
  // disconnected last.
  m_Buffer.reset();
  if (m_Screencopy != nullptr) zwlr_screencopy_manager_v1_destroy(m_Screencopy);
  if (m_Output != nullptr) wl_output_destroy(m_Output);
  if (m_Shm != nullptr) wl_shm_destroy(m_Shm);
  if (m_Registry != nullptr) wl_registry_destroy(m_Registry);
  if (m_Display != nullptr) wl_display_disconnect(m_Display);
}

bool WaylandProbe::Connected() const {
  return m_Display != nullptr && m_Shm != nullptr && m_Output != nullptr && m_Screencopy != nullptr;
}

// Keeps the first global of each kind and binds it at version 1 whatever version is offered.
void WaylandProbe::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t) {
  auto* self = static_cast<WaylandProbe*>(data);
  const std::string_view kind(interface);
  if (kind == wl_shm_interface.name && self->m_Shm == nullptr) {
    self->m_Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (kind == wl_output_interface.name && self->m_Output == nullptr) {
    self->m_Output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
  } else if (kind == zwlr_screencopy_manager_v1_interface.name && self->m_Screencopy == nullptr) {
    self->m_Screencopy = static_cast<zwlr_screencopy_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
  }
}

// Uses libwayland's prepare_read, flush, poll, read_events sequence; every exit that does not read
// must call cancel_read, or the pending read intent stays claimed.
template <typename Done>
bool WaylandProbe::DispatchUntil(Done done, std::chrono::steady_clock::time_point deadline) {
  while (!done()) {
    // prepare_read fails while events are already queued, so those are dispatched first.
    while (wl_display_prepare_read(m_Display) != 0) {
      if (wl_display_dispatch_pending(m_Display) < 0) return false;
    }
    // The events just dispatched may have satisfied the condition, so it is checked again before
    // blocking.
    if (done()) {
      wl_display_cancel_read(m_Display);
      break;
    }
    wl_display_flush(m_Display);
    // Truncated to milliseconds: 3.9 ms left becomes 3, and under 1 ms left becomes 0, which ends
    // the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) {
      wl_display_cancel_read(m_Display);
      return false;
    }
    pollfd readable{wl_display_get_fd(m_Display), POLLIN, 0};
    // The extra millisecond makes poll reach the deadline instead of waking just before it; a
    // timeout or interrupted poll cancels and loops, where the deadline check decides.
    if (poll(&readable, 1, static_cast<int>(left.count()) + 1) <= 0) {
      wl_display_cancel_read(m_Display);
      continue;
    }
    if (wl_display_read_events(m_Display) < 0) return false;
    if (wl_display_dispatch_pending(m_Display) < 0) return false;
  }
  return true;
}

// Reuses the buffer when format, width, height and stride all match; otherwise the old one is
// released before allocating, so a failure leaves none.
WaylandProbe::Buffer* WaylandProbe::BufferFor(uint32_t format, int width, int height, int stride) {
  if (m_Buffer && m_Buffer->format == format && m_Buffer->width == width &&
      m_Buffer->height == height && m_Buffer->stride == stride) {
    return m_Buffer.get();
  }
  m_Buffer.reset();
  auto buffer = std::make_unique<Buffer>();
  buffer->format = format;
  buffer->width = width;
  buffer->height = height;
  buffer->stride = stride;
  // For example stride 7680 and height 1080 give 8294400 bytes.
  buffer->size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("corvane-wayland-probe", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(buffer->size)) == 0) {
    buffer->memory = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (buffer->memory != MAP_FAILED) {
    wl_shm_pool* pool = wl_shm_create_pool(m_Shm, fd, static_cast<int32_t>(buffer->size));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
  }
  // The fd can close here: the mapping and the fd sent with the pool keep the memory alive, and
  // destroying the pool early leaves the buffer usable.
  close(fd);
  if (buffer->buffer == nullptr) return nullptr;
  m_Buffer = std::move(buffer);
  return m_Buffer.get();
}

// Both waits share one two-second deadline.
std::optional<Screenshot> WaylandProbe::Grab(const ScreenRect& area) {
  if (!Connected()) return std::nullopt;
  static const zwlr_screencopy_frame_v1_listener listener = {OnBuffer, OnFlags, OnReady, OnFailed};
  FrameState state;
  zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
      m_Screencopy, 0, m_Output, area.x, area.y, area.width, area.height);
  zwlr_screencopy_frame_v1_add_listener(frame, &listener, &state);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  const auto announced = [&] { return state.announced || state.failed; };
  Buffer* buffer = nullptr;
  if (DispatchUntil(announced, deadline) && !state.failed && ChannelOrderOf(state.format) &&
      state.stride >= state.width * 4) {
    buffer = BufferFor(state.format, state.width, state.height, state.stride);
  }
  if (buffer != nullptr) {
    zwlr_screencopy_frame_v1_copy(frame, buffer->buffer);
    if (!DispatchUntil([&] { return state.ready || state.failed; }, deadline)) state.failed = true;
  }
  // The frame is destroyed on every path; the flush sends that now, since nothing else may flush
  // until the next grab.
  zwlr_screencopy_frame_v1_destroy(frame);
  wl_display_flush(m_Display);
  if (buffer == nullptr || !state.ready) return std::nullopt;

  const ChannelOrder order = *ChannelOrderOf(state.format);
  // Width and height come from the announced buffer, which can differ from the requested area.
  Screenshot shot{
      {area.x, area.y, state.width, state.height},
      std::vector<uint32_t>(static_cast<size_t>(state.width) * static_cast<size_t>(state.height))};
  const auto* bytes = static_cast<const uint8_t*>(buffer->memory);
  for (int y = 0; y < state.height; ++y) {
    // Inverted rows are read from the far end: with height 100, output row 0 comes from buffer row
    // 99.
    const int row = state.yInverted ? state.height - 1 - y : y;
    const uint8_t* source = bytes + static_cast<size_t>(row) * static_cast<size_t>(state.stride);
    uint32_t* target =
        shot.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(state.width);
    std::memcpy(target, source, static_cast<size_t>(state.width) * 4);
    // Copied as native words and converted in place, relying on the little-endian layout
    // ChannelOrder describes.
    for (int x = 0; x < state.width; ++x) target[x] = RedGreenBlue(target[x], order);
  }
  // Updated only on a successful grab.
  m_LastFrameShown = state.shown;
  return shot;
}
