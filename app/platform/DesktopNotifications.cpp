// Notify answers the server's id, which maps back to our identifier for withdrawals and actions.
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
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  call << QString("Quova") << replaces << QString("quova") << n.title << n.body << n.actions << QVariantMap()
       << static_cast<int>(-1);
  const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 5000);
  if (!reply.isValid()) return false;
  std::lock_guard lock(mutex_);
  ids_[n.identifier] = reply.value();
  return true;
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
