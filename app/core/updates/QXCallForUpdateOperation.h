// One update check on the fetch queue: downloads the feed, cuts and parses it, merges its
// notifications into the stored ones, and then, on the main thread, picks the notification to show
// and hands it to the delegate. A failed download or parse merges nothing and is kept with its reason;
// the choice still runs over what is stored.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

#include "core/updates/UpdateFetch.h"
#include "platform/Operation.h"

namespace quova {

class QXCallForUpdateOperation final : public Operation {
 public:
  // Runs on the main thread with the chosen notification (none: nothing to show).
  using Finished = std::function<void(QXCallForUpdateOperation* operation, std::optional<QVariantMap> notification)>;

  explicit QXCallForUpdateOperation(QUrl url) : contentURL_(std::move(url)) {}
  QUrl contentURL() const { return contentURL_; }
  // The delegate's answer is dropped once `context` is gone.
  void setDelegate(QObject* context, Finished finished);
  void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  // Why the check failed ("" when the feed arrived and was read); for the delegate.
  QString failure() const { return failure_; }

 protected:
  void main() override;

 private:
  void parsingFinished();

  const QUrl contentURL_;
  std::chrono::milliseconds timeout_ = UpdateFetch::kTimeout;
  QPointer<QObject> context_;
  Finished finished_;
  QString failure_;
};

}  // namespace quova
