// Notify answers the server's id, which maps back to our identifier for withdrawals and actions. Our
// bodies are plain text and may hold names (of tasks, files); a server that reads markup in bodies gets
// them escaped, so a name never becomes markup or a link there.
#include "platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <atomic>

namespace quova {
namespace {

std::atomic<DesktopNotifications*> g_notifications{nullptr};
const char* kService = "org.freedesktop.Notifications";
const char* kPath = "/org/freedesktop/Notifications";

}  // namespace

DesktopNotifications& DesktopNotifications::shared() {
  // The bus is reached only when no other sender is set: a test's fake never connects to it.
  if (DesktopNotifications* n = g_notifications.load()) return *n;
  static BusDesktopNotifications bus;
  return bus;
}

void DesktopNotifications::setShared(DesktopNotifications* notifications) { g_notifications.store(notifications); }

BusDesktopNotifications::BusDesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {
  bus_.connect(kService, kPath, kService, "ActionInvoked", this, SLOT(onActionInvoked(uint, QString)));
}

bool BusDesktopNotifications::post(const DesktopNotification& n) {
  uint replaces = 0;
  {
    std::lock_guard lock(mutex_);
    replaces = ids_.value(n.identifier, 0);
  }
  const QString body = serverReadsMarkup() ? n.body.toHtmlEscaped() : n.body;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  call << QString("Quova") << replaces << QString("quova") << n.title << body << n.actions << QVariantMap()
       << static_cast<int>(-1);
  const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 5000);
  if (!reply.isValid()) return false;
  std::lock_guard lock(mutex_);
  ids_[n.identifier] = reply.value();
  return true;
}

bool BusDesktopNotifications::serverReadsMarkup() {
  {
    std::lock_guard lock(mutex_);
    if (readsMarkup_) return *readsMarkup_;
  }
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "GetCapabilities");
  const QDBusReply<QStringList> reply = bus_.call(call, QDBus::Block, 5000);
  std::lock_guard lock(mutex_);
  // A server that gives no answer is asked again next time; one that answers, only once.
  if (reply.isValid()) readsMarkup_ = reply.value().contains("body-markup");
  return reply.isValid() && *readsMarkup_;
}

void BusDesktopNotifications::withdraw(const QString& identifier) {
  uint id;
  {
    std::lock_guard lock(mutex_);
    id = ids_.take(identifier);
  }
  if (id == 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "CloseNotification");
  call << id;
  bus_.call(call, QDBus::NoBlock);
}

void BusDesktopNotifications::onActionInvoked(uint id, const QString& action) {
  QString identifier;
  {
    std::lock_guard lock(mutex_);
    identifier = ids_.key(id);
  }
  if (!identifier.isEmpty()) emit actionInvoked(identifier, action);
}

}  // namespace quova
