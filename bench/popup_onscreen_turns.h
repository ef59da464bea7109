// The sampling and the table of the report-to-popup-on-screen benchmarks:
// ours and a peer notification daemon, each behind PopupSide, take turns
// sample by sample in three cases, and the figures are printed side by
// side. The window system (how a side starts, how the screen is read back)
// is each benchmark's own.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/screenshot.h"

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to);

struct Samples {
  std::vector<double> onScreenMs;
  std::vector<double> tracedMs;  // ours only: the show's trace line
  // A peer's shows whose popup never came to look as it did before (seen
  // once in about 250 of mako's replaced notifications); counted, not
  // timed, so one does not end the run.
  int missed = 0;
};

// The three cases of one side.
struct SideFigures {
  Samples first;
  Samples hidden;
  Samples visible;
};

// A second connection to the window system reading back an area of the
// screen; nothing when it cannot.
using GrabScreen = std::function<std::optional<Screenshot>(const ScreenRect&)>;

struct PixelReader {
  GrabScreen grab;
  // Between two grabs: none where a grab itself waits for the next frame.
  std::chrono::microseconds pause{0};
};

// Reads the area until it shows `expected`; the milliseconds from `begin`,
// or nothing within two seconds.
std::optional<double> WaitForPixels(const PixelReader& reader, const Screenshot& expected,
                                    Clock::time_point begin);

// One side of the comparison. Each call adds its samples to `samples` and
// is false when a popup never showed.
class PopupSide {
 public:
  virtual ~PopupSide() = default;
  // One show after the popup hid by itself, with the other text than the
  // show before, as the next key press brings.
  virtual bool ShownAfterHidden(Samples& samples) = 0;
  // `count` shows, each while the popup is on screen, with another text.
  virtual bool ShownWhileVisible(int count, Samples& samples) = 0;
  // The first show of a new process.
  virtual bool FirstShow(Samples& samples) = 0;
};

struct TurnCounts {
  int firstShows = 20;
  int hiddenShows = 40;
  int visibleShows = 40;
  bool withPeer = true;
};

// [--first N] [--hidden N] [--visible N] [--no-peer]
TurnCounts ParseTurnCounts(int argc, char** argv);

// The sides take turns sample by sample, so a busy moment of the machine
// falls on both alike. Empty on success, otherwise what failed; `peer` may
// be null.
std::string TakeTurns(const TurnCounts& counts, PopupSide& ours, PopupSide* peer,
                      const std::string& peerName, SideFigures& our, SideFigures& their);

std::string LoadAverage();

// The three rows, ours with the show-traced figure, the peer's and the
// ratio of the two.
void PrintTurns(const TurnCounts& counts, const std::string& peerName,
                const std::string& loadBefore, const SideFigures& our, const SideFigures& their);
