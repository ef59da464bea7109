// Report to popup on screen on a wlroots compositor, as sway shows it, side
// by side with a Wayland notification daemon (mako) in the same session and
// the same run: the Wayland counterpart of popup_onscreen_bench.cpp, with
// the same three cases, sides and sampling (bench/popup_onscreen_turns.h).
//
// Ours: the simulator's LT-key popup, a layer surface the program makes
// itself, timed from the scenario line until a second Wayland connection
// reads back exactly the finished popup's pixels (wlr-screencopy).
// mako: from a Notify call on the session bus, on a connection opened
// beforehand, until its popup's finished pixels are read back the same way.
// Its popup sits at the top-right corner; its area is where a capture of
// that quarter of the screen differs from one taken before it showed.
//
// sway copies a frame for the reader only when it renders the output's next
// frame, and a headless output renders at 60 Hz unless told otherwise, which
// would round every figure of both sides up to the next 16.7 ms. The
// session (popup_onscreen_sway_bench.sh) gives the output a custom mode of
// 1000 Hz, the highest the headless backend paces (its frame timer counts
// whole milliseconds): a read-back then costs about 1 ms, and each figure
// is late by at most that.
//
// Run inside the session as its user, with WAYLAND_DISPLAY and
// DBUS_SESSION_BUS_ADDRESS of the session:
//   popup_onscreen_sway_bench.sh BUILD_DIR [--first N] [--hidden N] [--visible N] [--no-peer]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "bench/notification_daemon_side.h"
#include "bench/popup_onscreen_turns.h"
#include "bench/simulator_popup_side.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland/wayland_probe.h"

using namespace std::chrono_literals;

namespace {

// The box around every pixel where `now` differs from `before`; nothing
// where they are alike.
std::optional<ScreenRect> ChangedArea(const Screenshot& before, const Screenshot& now) {
  if (now.area != before.area || now.pixels.size() != before.pixels.size()) return std::nullopt;
  int left = now.area.width, top = now.area.height, right = -1, bottom = -1;
  for (int y = 0; y < now.area.height; ++y) {
    for (int x = 0; x < now.area.width; ++x) {
      if (now.At(x, y) == before.At(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return ScreenRect{now.area.x + left, now.area.y + top, right - left + 1, bottom - top + 1};
}

int Fail(const std::string& what) {
  std::printf("error: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const TurnCounts counts = ParseTurnCounts(argc, argv);
  // The bus connection to mako needs an application object.
  QCoreApplication application(argc, argv);
  const std::string loadBefore = LoadAverage();
  const char* busAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (busAddress == nullptr) return Fail("no session bus (DBUS_SESSION_BUS_ADDRESS)");
  WaylandProbe probe;
  if (!probe.Connected()) return Fail("no compositor that lets its outputs be copied");
  const PixelReader reader{[&](const ScreenRect& area) { return probe.Grab(area); }, 0us};

  SimulatorPopupSide ours(
      {[] {
         ChildOptions options;
         options.pipeStdin = true;
         options.captureStdout = true;
         return std::make_unique<ChildProcess>(
             std::vector<std::string>{std::string(CORVANE_BINARY_DIR) + "/bin/corvane-simulator"},
             options);
       },
       [](ChildProcess& program) {
         // The keyboard switched into its notification mode.
         return program
             .WaitForLine([](const std::string& l) { return l.rfind("feature kb1 ", 0) == 0; }, 20s)
             .has_value();
       }},
      reader);
  if (const std::string failure = ours.Prepare(); !failure.empty()) return Fail(failure);

  // mako with a configuration of its own: top-right corner (away from ours),
  // notifications that expire after two seconds as ours hide.
  ::TempDir temp{"corvane-bench-mako"};
  const std::string config = temp.Folder() + "/config";
  const ScreenRect output = probe.OutputSize();
  const ScreenRect topRight{output.width / 2, 0, output.width / 2, output.height / 2};
  const std::optional<Screenshot> withoutPopup = probe.Grab(topRight);
  if (!withoutPopup) return Fail("the screen cannot be read back");
  std::optional<NotificationDaemonSide> mako;
  if (counts.withPeer) {
    std::ofstream(config) << "anchor=top-right\n"
                             "margin=10\n"
                             "default-timeout=2000\n";
    mako.emplace(
        NotificationDaemonSide::Daemon{
            "mako",
            [&] {
              return std::make_unique<ChildProcess>(std::vector<std::string>{"mako", "-c", config});
            },
            [&]() -> std::optional<ScreenRect> {
              const std::optional<Screenshot> now = probe.Grab(topRight);
              return now ? ChangedArea(*withoutPopup, *now) : std::nullopt;
            }},
        reader);
    if (const std::string failure = mako->Prepare(busAddress); !failure.empty()) {
      return Fail("mako: " + failure);
    }
  }

  SideFigures our, peer;
  if (const std::string failure =
          TakeTurns(counts, ours, mako ? &*mako : nullptr, "mako", our, peer);
      !failure.empty()) {
    return Fail(failure);
  }
  ours.Stop();
  PrintTurns(counts, "mako", loadBefore, our, peer);
  return 0;
}
