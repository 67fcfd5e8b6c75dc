// A desktop notification server to register on a test's bus at /org/freedesktop/Notifications: each
// Notify and CloseNotification recorded as a line, ids counting up from `next` (a replacement keeps its
// id), the capabilities a test sets, and the action signal a test emits as a click.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quova {

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList calls;
  uint next = 41;
  QStringList capabilities{"actions", "body"};

 public slots:
  QStringList GetCapabilities();
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout);
  void CloseNotification(uint id);

 signals:
  void ActionInvoked(uint id, const QString& action);
};

}  // namespace quova
