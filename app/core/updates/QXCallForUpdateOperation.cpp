// The delegate is set before the operation is queued and read only on the main thread; so is the
// failure, written before the hop to the main thread.
#include "core/updates/QXCallForUpdateOperation.h"

#include "core/updates/UpdateFeed.h"
#include "core/updates/UpdateNotificationStore.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"

namespace quova {

void QXCallForUpdateOperation::setDelegate(QObject* context, Finished finished) {
  context_ = context;
  finished_ = std::move(finished);
}

void QXCallForUpdateOperation::main() {
  QString why;
  const auto reply = UpdateFetch::get(contentURL_, timeout_, [this] { return isCancelled(); }, UpdateFetch::kReplyCap, &why);
  std::optional<QList<QVariantMap>> records;
  if (reply) {
    if (const auto xml = UpdateFeed::xmlText(*reply)) records = UpdateFeed::parse(*xml, Clock::shared().now());
    if (!records) why = QStringLiteral("The update server's answer could not be read.");
  }
  if (records) UpdateNotificationStore::pushNotifications(*records);
  else failure_ = why;
  auto self = std::static_pointer_cast<QXCallForUpdateOperation>(shared_from_this());
  MainThread::post([self] { self->parsingFinished(); });
}

void QXCallForUpdateOperation::parsingFinished() {
  if (!context_ || !finished_) return;
  finished_(this, UpdateNotificationStore::nextNotification(Clock::shared().now()));
}

}  // namespace quova
