// The in-process notification centre: observers register for a name (the names the application's parts
// share, such as "FilterNeedsUpdateNotification"), and a post calls every observer of that name at once,
// on the posting thread, in the order they registered. An observer may remove itself or others while a
// post runs; a removed observer is not called again.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quova {

struct Notification {
  QString name;
  QVariant object;       // what the notification is about (may be empty)
  QVariantMap userInfo;
  const void* sender = nullptr;
};

class NotificationCenter {
 public:
  using Token = std::uint64_t;
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // `owner` groups observations so that removeObserver(owner) ends them all.
  Token addObserver(const QString& name, Handler handler, const void* owner = nullptr);
  void removeObservation(Token token);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const QString& name);
  bool isObserving(const void* owner, const QString& name) const;

  void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {},
            const void* sender = nullptr);

 private:
  struct Entry {
    Token token;
    QString name;
    const void* owner;
    std::shared_ptr<Handler> handler;
    std::shared_ptr<bool> alive;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace quova
