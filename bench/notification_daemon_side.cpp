/*
 * Runs a notification daemon on a D-Bus session bus as the peer side of the popup benchmark,
 * timing each Notify call until its popup's recorded pixels are read back. Prepare opens a named
 * bus connection, starts the daemon through the injected launch function and records the finished
 * screenshot of two bodies. The three sampling methods then send Notify calls and measure with
 * WaitForPixels. Every later call uses m_Connection and indexes m_Looks[0] and m_Looks[1], so
 * Prepare must succeed before any of them runs.
 */
#include "bench/notification_daemon_side.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <thread>

#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
// The connection is named so the destructor can close exactly this connection with
// disconnectFromBus.
const QString kConnectionName = QStringLiteral("corvane-bench");

// The service name doubles as the interface name; only the method differs between Notify and
// CloseNotification.
QDBusMessage NotificationsCall(const QString& method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(kNotifications),
                                        QString::fromLatin1(kNotificationsPath),
                                        QString::fromLatin1(kNotifications), method);
}

}  // namespace

// The process goes first and then the local connection object, so disconnectFromBus closes a
// connection nothing here still holds.
NotificationDaemonSide::~NotificationDaemonSide() {
  m_Process.reset();
  m_Connection.reset();
  QDBusConnection::disconnectFromBus(kConnectionName);
}

std::string NotificationDaemonSide::Prepare(const std::string& busAddress) {
  m_Connection.emplace(
      QDBusConnection::connectToBus(QString::fromStdString(busAddress), kConnectionName));
  if (!m_Connection->isConnected()) return "no connection to the session bus";
  if (!Start()) return "it did not take the notifications' bus name";
  // Each body is shown fresh (replaces 0), grabbed after 500 ms so its popup has finished
  // painting, then closed so the next body also starts from no popup.
  for (const char* body : {"LT 3", "LT 2"}) {
    const auto id = Notify(body, 0);
    if (!id) return "it did not answer Notify";
    std::this_thread::sleep_for(500ms);
    const auto area = m_Daemon.popupArea();
    if (!area) return "no popup of it on screen";
    const auto grab = m_Reader.grab(*area);
    if (!grab) return "the screen cannot be read back";
    m_Looks.push_back({body, *grab});
    if (!CloseAndWaitUntilHidden(*id)) return "its popup did not hide";
  }
  // With equal pixels WaitForPixels could not tell the alternated texts apart, and a replacement
  // would count as on screen at once.
  if (m_Looks[0].finished.pixels == m_Looks[1].finished.pixels) return "two texts look alike";
  return {};
}

// There is no explicit close: the popup hides when its 2000 ms expiry from SendNotify passes, and
// the next call starts only after that. The counter alternates the looks 0, 1, 0, 1 across calls.
bool NotificationDaemonSide::ShownAfterHidden(Samples& samples) {
  return Show(m_Looks[m_HiddenShows++ % 2], 0, samples) &&
         WaitUntil([&] { return !m_Daemon.popupArea(); }, 5000ms);
}

// The first show is untimed and gets a fresh id; each later one replaces that id. For count 3 the
// looks are 0 (untimed), 1, 0, 1. A failed Notify ends the loop and makes the result false.
bool NotificationDaemonSide::ShownWhileVisible(int count, Samples& samples) {
  Samples untimed;
  std::optional<uint32_t> id = Show(m_Looks[0], 0, untimed);
  for (int n = 0; id && n < count; ++n) {
    std::this_thread::sleep_for(50ms);
    id = Show(m_Looks[(n + 1) % 2], *id, samples);
  }
  return id && CloseAndWaitUntilHidden(*id);
}

// Resetting the process stops the old daemon before a new one is started.
bool NotificationDaemonSide::FirstShow(Samples& samples) {
  m_Process.reset();
  // The bus frees the name once it sees the old daemon's connection close.
  if (!WaitUntil([&] { return !NameOwned(); }, 10000ms) || !Start()) return false;
  const std::optional<uint32_t> id = Show(m_Looks[0], 0, samples);
  return id && CloseAndWaitUntilHidden(*id);
}

bool NotificationDaemonSide::Start() {
  m_Process = m_Daemon.launch();
  const auto deadline = Clock::now() + 20s;
  // Polls every 5 ms, for at most 20 s, until some connection owns the notifications name.
  while (!NameOwned()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  std::this_thread::sleep_for(1s);  // as ours: a second after it started
  return true;
}

bool NotificationDaemonSide::NameOwned() {
  return m_Connection->interface()->isServiceRegistered(QString::fromLatin1(kNotifications));
}

// Arguments follow the Notify signature: app name, replaces id, icon, summary, body, actions,
// hints and an expiry of 2000 ms. The call is asynchronous so the caller can start reading the
// screen before the reply arrives.
QDBusPendingCall NotificationDaemonSide::SendNotify(const char* body, uint32_t replaces) {
  QDBusMessage call = NotificationsCall(QStringLiteral("Notify"));
  call << QStringLiteral("corvane-bench") << replaces << QString() << QStringLiteral("LT Key")
       << QString::fromLatin1(body) << QStringList() << QVariantMap() << 2000;
  return m_Connection->asyncCall(call);
}

// The blocking form, used by Prepare where nothing is timed.
std::optional<uint32_t> NotificationDaemonSide::Notify(const char* body, uint32_t replaces) {
  QDBusPendingReply<uint32_t> reply = SendNotify(body, replaces);
  reply.waitForFinished();
  if (reply.isError()) return std::nullopt;
  return reply.value();
}

std::optional<uint32_t> NotificationDaemonSide::Show(const Look& look, uint32_t replaces,
                                                     Samples& samples) {
  // The clock starts before the call is sent, so the figure includes the bus round trip and the
  // daemon's work.
  const auto begin = Clock::now();
  QDBusPendingReply<uint32_t> reply = SendNotify(look.body, replaces);
  const std::optional<double> onScreen = WaitForPixels(m_Reader, look.finished, begin);
  reply.waitForFinished();
  // A D-Bus error discards the show even if its pixels were seen. A show whose pixels never
  // appeared still returns its id, so the run continues and the show counts as missed.
  if (reply.isError()) return std::nullopt;
  if (onScreen) {
    samples.onScreenMs.push_back(*onScreen);
  } else {
    ++samples.missed;
  }
  return reply.value();
}

bool NotificationDaemonSide::CloseAndWaitUntilHidden(uint32_t id) {
  // The reply is not inspected; success is judged only by the popup area vanishing within 5 s.
  m_Connection->call(NotificationsCall(QStringLiteral("CloseNotification")) << id);
  return WaitUntil([&] { return !m_Daemon.popupArea(); }, 5000ms);
}
