/*
 * Runs the simulator as our side of the benchmark: it sends scenario lines on the program's input
 * and follows its trace lines on the captured output. Each show is timed until WaitForPixels sees
 * the pixels recorded in Prepare, and the show trace line gives a second, earlier time. m_LastShow
 * holds the index of the latest show trace line, so each wait for a hide line only considers lines
 * after it.
 */
#include "bench/simulator_popup_side.h"

#include <thread>

#include "tests/support/popup_trace_line.h"

using namespace std::chrono_literals;

std::string SimulatorPopupSide::Prepare() {
  if (!Start()) return "the simulator's program did not start";
  for (const char* command : {"lt kb1 3", "lt kb1 2"}) {
    // Only lines after this count are accepted, so an earlier show or hide line cannot satisfy the
    // wait.
    const size_t from = m_Program->LineCount();
    m_Program->Send(command);
    const auto shown = m_Program->WaitForLine(IsPopupShow, 5s, from);
    const auto place = shown ? ParsePopupShow(shown->text) : std::nullopt;
    if (!place) return "no popup was shown";
    // The show trace gives the popup's place; the grab waits 500 ms for the finished paint.
    std::this_thread::sleep_for(500ms);
    const auto grab = m_Reader.grab(ScreenRect{place->x, place->y, place->width, place->height});
    if (!grab) return "the screen cannot be read back";
    m_Looks.push_back({command, *grab});
    if (!WaitForHide(from)) return "the popup did not hide";
  }
  if (m_Looks[0].finished.pixels == m_Looks[1].finished.pixels) return "two texts look alike";
  return {};
}

bool SimulatorPopupSide::ShownAfterHidden(Samples& samples) {
  // Waits for the previous show's hide line before sending the next command, alternating the two
  // looks.
  return WaitForHide(m_LastShow) && Show(m_Looks[m_HiddenShows++ % 2], samples);
}

bool SimulatorPopupSide::ShownWhileVisible(int count, Samples& samples) {
  Samples untimed;
  // Any failed show ends the whole run with false.
  if (!WaitForHide(m_LastShow) || !Show(m_Looks[0], untimed)) return false;
  for (int n = 0; n < count; ++n) {
    std::this_thread::sleep_for(50ms);  // well inside the two seconds
    if (!Show(m_Looks[(n + 1) % 2], samples)) return false;
  }
  return true;
}

bool SimulatorPopupSide::FirstShow(Samples& samples) {
  // Start includes its one-second settle, so the timed show begins with the same delay after
  // start-up as the peer's.
  Stop();
  return Start() && Show(m_Looks[0], samples);
}

void SimulatorPopupSide::Stop() {
  if (!m_Program) return;
  // Asks the program to exit and waits up to 10 s, then drops it either way.
  m_Program->Send("close");
  m_Program->WaitForExit(10s);
  m_Program.reset();
}

bool SimulatorPopupSide::Start() {
  m_Program = m_Starter.launch();
  // The keyboard is plugged in right after launch, before the start and readiness checks.
  m_Program->Send("plug kb1 keyboard");
  if (!m_Program->Started() || !m_Starter.ready(*m_Program)) return false;
  std::this_thread::sleep_for(1s);  // discovery and the monitor are done
  // A later hide wait looks only at lines after start-up.
  m_LastShow = m_Program->LineCount();
  return true;
}

// Accepts only a hide of the LTKeyHint popup, within 5 s.
bool SimulatorPopupSide::WaitForHide(size_t from) {
  return m_Program
      ->WaitForLine([](const std::string& l) { return IsPopupHide(l, "LTKeyHint"); }, 5s, from)
      .has_value();
}

bool SimulatorPopupSide::Show(const Look& look, Samples& samples) {
  const size_t from = m_Program->LineCount();
  const auto begin = Clock::now();
  m_Program->Send(look.command);
  const std::optional<double> onScreen = WaitForPixels(m_Reader, look.finished, begin);
  // The trace wait scans from `from`, so a show line that arrived during the pixel wait is still
  // found. m_LastShow moves even when the show fails.
  const auto traced = m_Program->WaitForLine(IsPopupShow, 2s, from);
  m_LastShow = traced ? traced->index : from;
  if (!onScreen || !traced) return false;
  samples.onScreenMs.push_back(*onScreen);
  // The traced time is the moment the show line arrived, measured from the same `begin`.
  samples.tracedMs.push_back(MsBetween(begin, traced->time));
  return true;
}
