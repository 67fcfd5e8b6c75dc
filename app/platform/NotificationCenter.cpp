// A post copies the matching entries under the lock and calls them outside it; each entry carries a
// shared "alive" flag that removal clears, so an observer removed during a post is skipped.
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace quova {

// Keeps observers in one list, in order of registration, and delivers each post to the entries
// whose name is equal to the posted one. The mutex guards the list and the alive flags but is not
// held while a handler runs, so handlers may add, remove or post themselves.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

// Registering the same owner and name twice makes two entries, and both are called. Tokens count
// up from 1, and removal does not free them for reuse.
NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Handler handler, const void* owner) {
  std::lock_guard lock(mutex_);
  const Token t = next_++;
  entries_.push_back(Entry{t, name, owner, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true)});
  return t;
}

void NotificationCenter::removeObservation(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [token](Entry& e) {
    if (e.token != token) return false;
    *e.alive = false;
    return true;
  });
}

// A null owner matches the observations registered without one and ends them all.
void NotificationCenter::removeObserver(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [owner](Entry& e) {
    if (e.owner != owner) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [owner, &name](Entry& e) {
    if (e.owner != owner || e.name != name) return false;
    *e.alive = false;
    return true;
  });
}

bool NotificationCenter::isObserving(const void* owner, const QString& name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo,
                              const void* sender) {
  // An observer added by a handler during this post is not among these copies and first hears the
  // next one. The copies share the handler, which keeps it alive even if its entry is erased
  // meanwhile.
  std::vector<Entry> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
      if (e.name == name) targets.push_back(e);
  }
  const Notification n{name, object, userInfo, sender};
  for (const auto& e : targets) {
    bool alive;
    {
      // Read anew before each call, so a handler can still stop a later one.
      std::lock_guard lock(mutex_);
      alive = *e.alive;
    }
    if (alive) (*e.handler)(n);
  }
}

}  // namespace quova
