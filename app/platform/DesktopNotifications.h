// Desktop notifications of the application's user notifications: org.freedesktop.Notifications over
// the session bus (Notify, CloseNotification, and the ActionInvoked signal back).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace quova {

struct DesktopNotification {
  QString identifier;  // the application's own identifier of the notification
  QString title;
  QString body;
  QStringList actions;  // pairs of action key and label
};

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  virtual bool post(const DesktopNotification& notification) = 0;
  virtual void withdraw(const QString& identifier) = 0;

  static DesktopNotifications& shared();
  static void setShared(DesktopNotifications* notifications);  // nullptr restores the bus one

 signals:
  // The user chose an action (the default action's key is "default").
  void actionInvoked(const QString& identifier, const QString& action);
};

class BusDesktopNotifications final : public DesktopNotifications {
  Q_OBJECT

 public:
  explicit BusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
  bool post(const DesktopNotification& notification) override;
  void withdraw(const QString& identifier) override;

 private slots:
  void onActionInvoked(uint id, const QString& action);

 private:
  // Whether the server shows markup in bodies ("body-markup" among its capabilities).
  bool serverReadsMarkup();

  QDBusConnection bus_;
  std::mutex mutex_;
  QMap<QString, uint> ids_;
  std::optional<bool> readsMarkup_;
};

}  // namespace quova
