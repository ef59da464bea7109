// Our side of the on-screen benchmarks: corvane-simulator (the whole
// program on a simulated keyboard) fed scenario lines, its LT-key popup
// timed from the line that makes the keyboard report until the finished
// popup's pixels are read back. In brackets the moment its trace line of
// the show arrived, which splits the time into the program's own steps and
// the window system's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/popup_onscreen_turns.h"
#include "tests/support/child_process.h"

class SimulatorPopupSide : public PopupSide {
 public:
  struct Program {
    // The simulator in the window system's session, reading its scenario
    // from a pipe and tracing on a captured standard output.
    std::function<std::unique_ptr<ChildProcess>()> launch;
    // Waits until the program, a keyboard plugged in, has found it.
    std::function<bool(ChildProcess&)> ready;
  };

  SimulatorPopupSide(Program program, PixelReader reader)
      : m_Starter(std::move(program)), m_Reader(std::move(reader)) {}

  // Starts the program and takes the finished pixels of the two texts the
  // samples alternate between. Empty on success, otherwise what failed.
  std::string Prepare();

  bool ShownAfterHidden(Samples& samples) override;
  // Shows the first look (not timed) and then alternates while visible.
  bool ShownWhileVisible(int count, Samples& samples) override;
  bool FirstShow(Samples& samples) override;

  void Stop();

 private:
  struct Look {
    std::string command;
    Screenshot finished;
  };

  bool Start();
  bool WaitForHide(size_t from);
  bool Show(const Look& look, Samples& samples);

  Program m_Starter;
  PixelReader m_Reader;
  std::unique_ptr<ChildProcess> m_Program;
  std::vector<Look> m_Looks;
  size_t m_LastShow = 0;
  size_t m_HiddenShows = 0;
};
