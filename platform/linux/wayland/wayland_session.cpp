/*
 * Connects to the Wayland display, binds the globals the popup uses and keeps one record per
 * output: its current mode, integer scale, xdg-output logical size and registry name. Connector
 * names from wl_output or xdg-output, and primary-output events from the KDE protocols, go to a
 * PopupOutputChoice, which picks the popup's output. Connect needs roundtrips in order: first the
 * globals, then the events of what was bound, then the xdg-output descriptions. A popup's scale is
 * derived from the mode and logical size of the chosen output, else the output the popup was last
 * shown on, else the first output.
 */
#include "platform/linux/wayland/wayland_session.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kde-output-order-client.h"
#include "kde-primary-output-client.h"
#include "layer-shell-client.h"
#include "viewporter-client.h"
#include "xdg-output-client.h"

namespace {

// The versions whose requests and events this program knows.
constexpr uint32_t kCompositorVersion = 4;  // wl_surface.set_buffer_scale needs 3
// The scale event from version 2, the connector's name from 4 (else from
// xdg-output).
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kPrimaryOutputVersion = 2;  // the destroy request from 2

// Before version 3 only the client-side proxy is destroyed, and nothing is sent to the compositor.
void ReleaseOutput(wl_output* output) {
  // From version 3 the compositor is told it can forget the binding.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output)) >=
      WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(output));
  }
}

// Binds at the lower of the offered and wanted versions, so the compositor never sends events
// newer than those this code handles.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // Every supported mode is announced; only the current one is kept.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<WaylandSession::Output*>(data);
  output->modeWidth = width;
  output->modeHeight = height;
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, int32_t factor) {
  // A factor of zero or less is taken as 1.
  static_cast<WaylandSession::Output*>(data)->scale = factor > 0 ? factor : 1;
}
// The wl_output name (version 4) and the xdg-output name both land here; the later one overwrites.
// `output->name` is the registry id.
void OutputName(void* data, const char* name) {
  auto* output = static_cast<WaylandSession::Output*>(data);
  output->choice->NameOutput(output->name, name);
}
void WlOutputName(void* data, wl_output*, const char* name) { OutputName(data, name); }
void WlOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,   OutputDone,
                                            OutputScale,    WlOutputName, WlOutputDescription};

void XdgOutputPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
// The logical size, in compositor coordinates, is compared with the mode in OutputScale.
void XdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* output = static_cast<WaylandSession::Output*>(data);
  output->logicalWidth = width;
  output->logicalHeight = height;
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void* data, zxdg_output_v1*, const char* name) { OutputName(data, name); }
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone,
                                                    XdgOutputName, XdgOutputDescription};

// The listener data is the choice itself, not the session, so primary and order events go straight
// to it.
void PrimaryOutputNamed(void* data, kde_primary_output_v1*, const char* name) {
  static_cast<PopupOutputChoice*>(data)->SetPrimary(name);
}
const kde_primary_output_v1_listener kPrimaryOutputListener = {PrimaryOutputNamed};

void OutputInOrder(void* data, kde_output_order_v1*, const char* name) {
  static_cast<PopupOutputChoice*>(data)->AddToOrder(name);
}
void OutputOrderDone(void* data, kde_output_order_v1*) {
  static_cast<PopupOutputChoice*>(data)->OrderDone();
}
const kde_output_order_v1_listener kOutputOrderListener = {OutputInOrder, OutputOrderDone};

}  // namespace

// Returns null without either environment variable, when connecting or a roundtrip fails, or when
// the compositor or shm global is missing; the unique_ptr then disconnects.
std::unique_ptr<WaylandSession> WaylandSession::Connect() {
  // libwayland falls back to "wayland-0" without WAYLAND_DISPLAY; an X11
  // session must not be taken for a Wayland one because such a socket exists.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if ((name == nullptr || *name == '\0') && (socket == nullptr || *socket == '\0')) return nullptr;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<WaylandSession> session(new WaylandSession(display));
  // Globals first, then the events of what was bound (output scales and
  // modes), then the logical sizes asked for once both were there.
  if (!session->Roundtrip() || !session->Roundtrip()) return nullptr;
  // Outputs bound before the manager was announced got no xdg output in OnGlobal; DescribeOutput
  // skips those that already have one.
  if (session->m_XdgOutputs != nullptr) {
    for (const auto& output : session->m_Outputs) session->DescribeOutput(*output);
    if (!session->Roundtrip()) return nullptr;
  }
  // Only these two are required; the layer shell, viewporter and the others may be absent and stay
  // null.
  if (session->m_Compositor == nullptr || session->m_Shm == nullptr) return nullptr;
  return session;
}

WaylandSession::WaylandSession(wl_display* display) : m_Display(display) {
  static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
  m_Registry = wl_display_get_registry(m_Display);
  wl_registry_add_listener(m_Registry, &listener, this);
}

// Per-output objects go before the managers, and the registry last before disconnecting.
WaylandSession::~WaylandSession() {
  for (const auto& output : m_Outputs) {
    if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
    ReleaseOutput(output->output);
  }
  if (m_XdgOutputs != nullptr) zxdg_output_manager_v1_destroy(m_XdgOutputs);
  if (m_PrimaryOutput != nullptr) {
    // Older versions have no destroy request, so only the proxy is dropped.
    if (kde_primary_output_v1_get_version(m_PrimaryOutput) >=
        KDE_PRIMARY_OUTPUT_V1_DESTROY_SINCE_VERSION) {
      kde_primary_output_v1_destroy(m_PrimaryOutput);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_PrimaryOutput));
    }
  }
  if (m_OutputOrder != nullptr) kde_output_order_v1_destroy(m_OutputOrder);
  if (m_Viewporter != nullptr) wp_viewporter_destroy(m_Viewporter);
  if (m_LayerShell != nullptr) zwlr_layer_shell_v1_destroy(m_LayerShell);
  if (m_Shm != nullptr) wl_shm_destroy(m_Shm);
  if (m_Compositor != nullptr) wl_compositor_destroy(m_Compositor);
  if (m_Registry != nullptr) wl_registry_destroy(m_Registry);
  wl_display_disconnect(m_Display);
}

void WaylandSession::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                              const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandSession*>(data);
  // A compositor below version 3 is not bound, which leaves m_Compositor null and makes Connect
  // fail.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 3) {
    self->m_Compositor =
        Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    self->m_Shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    // The record gets its registry id and the choice, so its name events reach the choice; the
    // choice hears of the id before any name arrives.
    auto output = std::make_unique<Output>();
    output->name = name;
    output->choice = &self->m_OutputChoice;
    self->m_OutputChoice.AddOutput(name);
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    // Described at once if the manager is already bound; otherwise Connect describes it.
    if (self->m_XdgOutputs != nullptr) self->DescribeOutput(*output);
    self->m_Outputs.push_back(std::move(output));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    self->m_LayerShell =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
    self->m_Viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
    // Version 2 and later: logical sizes that account for fractional scales.
    self->m_XdgOutputs =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
  } else if (std::strcmp(interface, kde_primary_output_v1_interface.name) == 0 &&
             self->m_PrimaryOutput == nullptr) {
    self->m_PrimaryOutput = Bind<kde_primary_output_v1>(
        registry, name, &kde_primary_output_v1_interface, version, kPrimaryOutputVersion);
    kde_primary_output_v1_add_listener(self->m_PrimaryOutput, &kPrimaryOutputListener,
                                       &self->m_OutputChoice);
  } else if (std::strcmp(interface, kde_output_order_v1_interface.name) == 0 &&
             self->m_OutputOrder == nullptr) {
    self->m_OutputOrder =
        Bind<kde_output_order_v1>(registry, name, &kde_output_order_v1_interface, version, 1);
    kde_output_order_v1_add_listener(self->m_OutputOrder, &kOutputOrderListener,
                                     &self->m_OutputChoice);
  } else if (std::strcmp(interface, "zwlr_foreign_toplevel_manager_v1") == 0) {
    // These two are only recorded by name and version, not bound.
    self->m_ForeignToplevels = Global{name, version};
  } else if (std::strcmp(interface, "org_kde_plasma_window_management") == 0) {
    self->m_PlasmaWindows = Global{name, version};
  }
}

// Only outputs are handled; the removal of any other global is ignored.
void WaylandSession::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandSession*>(data);
  auto& outputs = self->m_Outputs;
  const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                 [name](const auto& output) { return output->name == name; });
  if (gone == outputs.end()) return;
  // From here on Chosen never returns this id.
  self->m_OutputChoice.RemoveOutput(name);
  if ((*gone)->xdgOutput != nullptr) zxdg_output_v1_destroy((*gone)->xdgOutput);
  ReleaseOutput((*gone)->output);
  outputs.erase(gone);
}

int WaylandSession::Fd() const { return wl_display_get_fd(m_Display); }

// A nonzero result from prepare_read means events are already queued; they are dispatched without
// reading. EAGAIN (nothing to read) is not a failure.
bool WaylandSession::Dispatch() {
  // The descriptor was readable: read without blocking, then handle.
  if (wl_display_prepare_read(m_Display) == 0) {
    if (wl_display_read_events(m_Display) < 0 && errno != EAGAIN) return false;
  }
  if (wl_display_dispatch_pending(m_Display) < 0) return false;
  // Sends the requests that the handlers made.
  Flush();
  // A protocol error on the display ends the session with false.
  return wl_display_get_error(m_Display) == 0;
}

void WaylandSession::Flush() { wl_display_flush(m_Display); }

bool WaylandSession::Roundtrip() { return wl_display_roundtrip(m_Display) >= 0; }

// Example: mode 3840×2160 with logical 2560×1440 gives 1.5; logical 1921 gives 1.999, which is
// within 0.01 of 2 and becomes 2. Without a mode or logical size (no xdg-output) it falls back to
// the integer scale, or 1.
double OutputScale(int32_t modeWidth, int32_t modeHeight, int32_t logicalWidth,
                   int32_t logicalHeight, int32_t integerScale) {
  // The longer sides, so a rotated output compares like with like.
  const int32_t mode = std::max(modeWidth, modeHeight);
  const int32_t logical = std::max(logicalWidth, logicalHeight);
  if (mode <= 0 || logical <= 0) return integerScale > 0 ? integerScale : 1;
  const double scale = static_cast<double>(mode) / logical;
  // A logical size rounded to whole pixels leaves a trace of a fraction.
  const double nearest = std::round(scale);
  return std::abs(scale - nearest) < 0.01 ? nearest : scale;
}

void WaylandSession::DescribeOutput(Output& output) {
  if (output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_XdgOutputs, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

wl_output* WaylandSession::OutputOfGlobal(uint32_t global) const {
  const auto output = std::find_if(m_Outputs.begin(), m_Outputs.end(),
                                   [global](const auto& o) { return o->name == global; });
  // Global 0 always gives null, and so does an id that is no longer present.
  return global != 0 && output != m_Outputs.end() ? (*output)->output : nullptr;
}

uint32_t WaylandSession::GlobalOfOutput(const wl_output* output) const {
  const auto found = std::find_if(m_Outputs.begin(), m_Outputs.end(),
                                  [output](const auto& o) { return o->output == output; });
  return output != nullptr && found != m_Outputs.end() ? (*found)->name : 0;
}

// Tries the output the choice names, then `shownOn`, skipping 0 and ids no longer present; else
// the first output announced; null without outputs.
const WaylandSession::Output* WaylandSession::PopupOrFirstOutput(uint32_t shownOn) const {
  const uint32_t named = PopupOutputGlobal();
  for (const uint32_t global : {named, shownOn}) {
    if (global == 0) continue;
    for (const auto& output : m_Outputs) {
      if (output->name == global) return output.get();
    }
  }
  return m_Outputs.empty() ? nullptr : m_Outputs.front().get();
}

std::pair<int32_t, int32_t> WaylandSession::PrimaryOutputMode() const {
  const Output* output = PopupOrFirstOutput();
  // {0, 0} without outputs; the mode is also still 0 before a current-mode event.
  if (output == nullptr) return {0, 0};
  return {output->modeWidth, output->modeHeight};
}

// With `shownOn` 0, only the chosen output or the first one counts.
double WaylandSession::PrimaryOutputScale() const { return PopupOutputScale(0); }

double WaylandSession::PopupOutputScale(uint32_t shownOn) const {
  const Output* found = PopupOrFirstOutput(shownOn);
  if (found == nullptr) return 1.0;
  const Output& output = *found;
  return OutputScale(output.modeWidth, output.modeHeight, output.logicalWidth, output.logicalHeight,
                     output.scale);
}
