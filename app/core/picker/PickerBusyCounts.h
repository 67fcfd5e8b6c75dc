// The busy counts one showing of a picker holds in the account registry: a showing raises the count of
// every cloud the registry knows, and its end lowers exactly the clouds it raised, never below 0, so a
// cloud that joined the registry meanwhile, or another picker's showing, is not lowered by this one.
#pragma once

#include <QStringList>

namespace quova::picker {

class PickerBusyCounts {
 public:
  ~PickerBusyCounts() { lower(); }
  // Raises every cloud of the registry's service table; a showing still held is lowered first.
  void raise();
  // Lowers what raise() raised; nothing when nothing is held.
  void lower();
  QStringList held() const { return held_; }

 private:
  QStringList held_;
};

}  // namespace quova::picker
