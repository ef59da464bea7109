// Report to popup on screen, as the X server sees it, side by side with a
// notification daemon (dunst) in the same private X session and the same run.
//
// Ours: from the scenario line that makes a simulated keyboard report an LT
// key state until a second connection reads back, in the popup's corner of
// the screen, exactly the pixels of the finished popup (so the window is
// mapped and its first paint is done). The time includes the simulator's own
// step from its standard input to the report, one turn of the user-interface
// thread.
//
// dunst: from an org.freedesktop.Notifications.Notify call sent on a bus
// connection opened beforehand (a private dbus-daemon of the bench) until its
// popup's finished pixels are read back the same way. No process start is
// timed on either side.
//
// Three cases, each p50/p99/max:
// - first show after start-up: a new program (a new dunst) per sample, its
//   first popup, a second after it started;
// - shown after it had hidden: one program, each sample after the popup hid
//   (ours by its 2 s timer, dunst's when its notification expired after 2 s);
// - shown again while visible: the text changes while the popup is on screen
//   (dunst: the notification replaced by id).
// For ours, in brackets, the moment the program's trace line of the show
// arrived, which splits the time into the program's own steps and the window
// system's (map, paint).
//
// The sides (simulator_popup_side.h, notification_daemon_side.h) and the
// turns and table (popup_onscreen_turns.h) are shared with the Wayland
// counterpart, popup_onscreen_sway_bench.cpp.
//
//   corvane_popup_onscreen_bench [--first N] [--hidden N] [--visible N] [--no-peer]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench/desktop_session.h"
#include "bench/notification_daemon_side.h"
#include "bench/popup_onscreen_turns.h"
#include "bench/simulator_popup_side.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// dunst's popup: its viewable window.
std::optional<ScreenRect> DunstPopupArea(XProbe& probe) {
  for (const xcb_window_t window : probe.WindowsOfClass("Dunst")) {
    if (probe.IsViewable(window)) return probe.RootGeometry(window);
  }
  return std::nullopt;
}

int Fail(const std::string& what) {
  std::printf("error: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const TurnCounts counts = ParseTurnCounts(argc, argv);
  // The bus connection to dunst needs an application object.
  QCoreApplication application(argc, argv);
  const std::string loadBefore = LoadAverage();
  BenchDesktop desktop;
  if (const std::string failure = desktop.Start(); !failure.empty()) return Fail(failure);
  const PixelReader reader{[&](const ScreenRect& area) { return desktop.Probe().Grab(area); },
                           100us};

  SimulatorPopupSide ours(
      {[&] { return desktop.StartSimulator(); },
       [&](ChildProcess& program) { return desktop.WaitForTrayIcon(program, 20ms); }},
      reader);
  if (const std::string failure = ours.Prepare(); !failure.empty()) return Fail(failure);

  // dunst on a private session bus, with a configuration of its own:
  // top-right corner (away from ours).
  ::TempDir temp{"corvane-bench-dunst"};
  const std::string config = temp.Folder() + "/dunstrc";
  std::unique_ptr<ChildProcess> bus;
  std::optional<NotificationDaemonSide> dunst;
  if (counts.withPeer) {
    ChildOptions busOptions;
    busOptions.captureStdout = true;
    bus = desktop.Launch({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, busOptions);
    const auto address = bus->WaitForLine([](const std::string& l) { return !l.empty(); }, 10s);
    if (!address) return Fail("dunst: dbus-daemon did not start");
    std::ofstream(config) << "[global]\n"
                             "    origin = top-right\n"
                             "    offset = 10x10\n"
                             "    follow = none\n";
    ChildOptions options;
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = address->text;
    dunst.emplace(NotificationDaemonSide::Daemon{
                      "dunst",
                      [&, options] {
                        return desktop.Launch({"dunst", "-config", config}, options);
                      },
                      [&] { return DunstPopupArea(desktop.Probe()); }},
                  reader);
    if (const std::string failure = dunst->Prepare(address->text); !failure.empty()) {
      return Fail("dunst: " + failure);
    }
  }

  SideFigures our, peer;
  if (const std::string failure =
          TakeTurns(counts, ours, dunst ? &*dunst : nullptr, "dunst", our, peer);
      !failure.empty()) {
    return Fail(failure);
  }
  ours.Stop();
  PrintTurns(counts, "dunst", loadBefore, our, peer);
  return 0;
}
