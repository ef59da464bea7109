// The peer side of the on-screen benchmarks: a notification daemon (dunst
// on X11, mako on sway) on a session bus, timed from an
// org.freedesktop.Notifications.Notify call sent on a connection opened
// beforehand until its popup's finished pixels are read back. No process
// start is timed. Notifications expire after two seconds, as our popups
// hide.
#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/popup_onscreen_turns.h"
#include "tests/support/child_process.h"

class NotificationDaemonSide : public PopupSide {
 public:
  struct Daemon {
    std::string name;  // in the table: "dunst", "mako"
    // Starts the daemon on the bus with a configuration that puts its
    // popups away from ours.
    std::function<std::unique_ptr<ChildProcess>()> launch;
    // Where its popup is on screen; nothing while none shows.
    std::function<std::optional<ScreenRect>()> popupArea;
  };

  NotificationDaemonSide(Daemon daemon, PixelReader reader)
      : m_Daemon(std::move(daemon)), m_Reader(std::move(reader)) {}
  ~NotificationDaemonSide() override;

  // Connects to the bus at `busAddress`, starts the daemon and takes the
  // finished pixels of the two texts the samples alternate between. Empty
  // on success, otherwise what failed.
  std::string Prepare(const std::string& busAddress);

  // Each sample after the previous popup expired, as a user sees it.
  bool ShownAfterHidden(Samples& samples) override;
  // The notification replaced by id while its popup is on screen.
  bool ShownWhileVisible(int count, Samples& samples) override;
  // A new daemon, a second after it took the bus name.
  bool FirstShow(Samples& samples) override;

 private:
  struct Look {
    const char* body;
    Screenshot finished;
  };

  bool Start();
  bool NameOwned();
  QDBusPendingCall SendNotify(const char* body, uint32_t replaces);
  std::optional<uint32_t> Notify(const char* body, uint32_t replaces);
  // The notification's id; the time to its finished pixels goes to
  // `samples`, or the show counts as missed there.
  std::optional<uint32_t> Show(const Look& look, uint32_t replaces, Samples& samples);
  bool CloseAndWaitUntilHidden(uint32_t id);

  Daemon m_Daemon;
  PixelReader m_Reader;
  std::unique_ptr<ChildProcess> m_Process;
  std::optional<QDBusConnection> m_Connection;
  std::vector<Look> m_Looks;
  size_t m_HiddenShows = 0;
};
