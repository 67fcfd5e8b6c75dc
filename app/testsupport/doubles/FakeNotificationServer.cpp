// The fake notification server's answers.
#include "testsupport/doubles/FakeNotificationServer.h"

namespace quova {

// Turns notification calls into lines of text and hands out ids a test can foresee: with `next` at
// its default of 41, the first new notification gets 42.
QStringList FakeNotificationServer::GetCapabilities() { return capabilities; }

uint FakeNotificationServer::Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap&, int) {
  // The last four texts are filled in by one arg call, so a "%5" inside a summary stays as it is.
  calls << QString("Notify %1 %2 %3 %4 %5 [%6]").arg(app).arg(replaces).arg(icon, summary, body, actions.join(","));
  return replaces ? replaces : ++next;
}

void FakeNotificationServer::CloseNotification(uint id) { calls << QString("Close %1").arg(id); }

}  // namespace quova
