// The one lookup that finds a stored cloud item again: from the account's top folder down the folders
// that the item's display path names, until the folder whose entry id is the stored parent id, where
// the child with the stored entry id is the item. Entry ids and names compare exactly. Folders with
// the same name are tried one after another; the lookup answers exactly once: the first item found,
// else not found. A listing that stays silent for the time-out (120 s) counts as not found, with the
// time-out text. Answers come on the cloud's completion threads (or the main thread on a time-out).
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/cloud/CloudFileRecord.h"
#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace quova {

struct CloudLookupAnswer {
  std::shared_ptr<Stratoline::CloudEntry> entry;  // null: not found
  QString error;                                   // why, when not found
};

class CloudItemLookup {
 public:
  static constexpr std::chrono::milliseconds kSilence{120000};
  static QString timeOutText();
  // The display name without its first component ("Dropbox (a@b.c)/A/f.txt" -> "A/f.txt").
  static QString relativePath(const QString& displayName);
  // Looks the record up in the service's account.
  static void find(const std::shared_ptr<Stratoline::CloudService>& service, const CloudFileRecord& record,
                   std::function<void(CloudLookupAnswer)> answer, std::chrono::milliseconds silence = kSilence);
};

}  // namespace quova
