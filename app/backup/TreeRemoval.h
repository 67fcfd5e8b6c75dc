// Removes the run's own temporary folders with all they hold. Links are removed, never followed; a
// folder the copy made read-only is opened for its owner first. A large tree's files are unlinked over
// several threads. Only for folders the run made: nothing is checked against the user's files.
#pragma once

#include <QStringList>

namespace quova {

class TreeRemoval {
 public:
  // Removes each folder; false when anything was left.
  static bool remove(const QStringList& folders);
};

}  // namespace quova
