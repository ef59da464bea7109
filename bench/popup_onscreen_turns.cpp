/*
 * Shared sampling and reporting for the on-screen benchmarks. TakeTurns alternates one sample of
 * ours with one of the optional peer, in the order hidden, visible, first. Each side times its
 * shows with WaitForPixels. PrintTurns then turns the collected Samples into percentile rows and
 * ours-to-peer ratios.
 */
#include "bench/popup_onscreen_turns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bench/percentiles.h"

using namespace std::chrono_literals;

// A fractional millisecond count, so sub-millisecond differences survive.
double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::optional<double> WaitForPixels(const PixelReader& reader, const Screenshot& expected,
                                    Clock::time_point begin) {
  // The two-second limit counts from `begin`, which the caller takes before sending its request. A
  // failed grab counts as "not yet", and only an exact pixel match ends the wait.
  while (Clock::now() - begin < 2s) {
    const std::optional<Screenshot> shot = reader.grab(expected.area);
    if (shot && shot->pixels == expected.pixels) return MsBetween(begin, Clock::now());
    // With a zero pause the loop grabs back to back.
    if (reader.pause > 0us) std::this_thread::sleep_for(reader.pause);
  }
  return std::nullopt;
}

// Unknown arguments are ignored. A value flag reads the next argument without skipping it, and
// that value then matches no flag. A non-numeric value gives 0 through atoi, and a value flag in
// last place is ignored.
TurnCounts ParseTurnCounts(int argc, char** argv) {
  TurnCounts counts;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--no-peer") == 0) counts.withPeer = false;
    if (hasValue && std::strcmp(argv[i], "--first") == 0)
      counts.firstShows = std::atoi(argv[i + 1]);
    if (hasValue && std::strcmp(argv[i], "--hidden") == 0)
      counts.hiddenShows = std::atoi(argv[i + 1]);
    if (hasValue && std::strcmp(argv[i], "--visible") == 0)
      counts.visibleShows = std::atoi(argv[i + 1]);
  }
  return counts;
}

std::string TakeTurns(const TurnCounts& counts, PopupSide& ours, PopupSide* peer,
                      const std::string& peerName, SideFigures& our, SideFigures& their) {
  // Hidden shows come first, while both programs are still the ones Prepare started.
  for (int n = 0; n < counts.hiddenShows; ++n) {
    if (!ours.ShownAfterHidden(our.hidden)) return "a popup shown again never showed";
    if (peer && !peer->ShownAfterHidden(their.hidden)) return peerName + "'s popup never showed";
  }
  // In four runs, each after the popup hid.
  for (int n = 0; n < 4; ++n) {
    // Spreads the visible shows over four runs: 40 gives 10 each, and 42 gives 11, 11, 10, 10.
    const int count = counts.visibleShows / 4 + (n < counts.visibleShows % 4 ? 1 : 0);
    if (!ours.ShownWhileVisible(count, our.visible)) return "a visible popup never changed";
    if (peer && !peer->ShownWhileVisible(count, their.visible))
      return peerName + "'s visible popup never changed";
  }
  // First shows come last because each one replaces the running program.
  for (int n = 0; n < counts.firstShows; ++n) {
    if (!ours.FirstShow(our.first)) return "a first popup never showed";
    if (peer && !peer->FirstShow(their.first)) return peerName + "'s first popup never showed";
  }
  return {};
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  // Reads only the first three fields; if the file cannot be read, the three strings stay empty.
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

namespace {

// A dash when the case has no samples; a missed count is appended only when nonzero.
std::string Cell(const std::vector<double>& samples, int missed = 0) {
  std::string cell = samples.empty() ? "-" : PercentileFigures(samples, "");
  if (missed > 0) cell += " missed=" + std::to_string(missed);
  return cell;
}

// Ours divided by the peer at p50 and p99, so a figure above 1 means ours took longer.
std::string Ratio(const std::vector<double>& ours, const std::vector<double>& peer) {
  if (ours.empty() || peer.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "p50 %.2f p99 %.2f",
                Percentile(ours, 0.5) / Percentile(peer, 0.5),
                Percentile(ours, 0.99) / Percentile(peer, 0.99));
  return text;
}

void PrintRow(const char* name, int count, const std::string& peerName, const Samples& ours,
              const Samples& peer) {
  // The count printed is the one requested, not the number of samples kept. Ours never records
  // missed shows, and the peer has no traced column.
  std::printf("%-27s (%3zu)  ours %s [show traced %s]  %s %s  ours/%s %s\n", name,
              static_cast<size_t>(count), Cell(ours.onScreenMs).c_str(),
              Cell(ours.tracedMs).c_str(), peerName.c_str(),
              Cell(peer.onScreenMs, peer.missed).c_str(), peerName.c_str(),
              Ratio(ours.onScreenMs, peer.onScreenMs).c_str());
}

}  // namespace

void PrintTurns(const TurnCounts& counts, const std::string& peerName,
                const std::string& loadBefore, const SideFigures& our, const SideFigures& their) {
  std::printf("report to popup on screen, ms (load average before %s, after %s)\n",
              loadBefore.c_str(), LoadAverage().c_str());
  PrintRow("first show after start-up", counts.firstShows, peerName, our.first, their.first);
  PrintRow("shown after it had hidden", counts.hiddenShows, peerName, our.hidden, their.hidden);
  PrintRow("shown again while visible", counts.visibleShows, peerName, our.visible, their.visible);
}
