// How the task editor chooses cloud folders: the cloud picker in its folder mode, on the account the
// editor's menu chose, answers a code (7: folders chosen) and the folders with their accounts. The
// assembled program installs the cloud picker; without it the answer is that the picker is not in this
// build.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace quova {

struct DffPickedFolder {
  std::shared_ptr<Stratoline::CloudFolder> folder;
  std::shared_ptr<Stratoline::CloudService> service;
  QString accountEmail;  // "" for the branded service
  QString path;          // inside the account, "/"-separated, without a leading "/"
};

class DffFolderPicker {
 public:
  static constexpr int kChosen = 7;
  virtual ~DffFolderPicker() = default;
  // An empty account identifier leaves the picker on its account (Linkora has none).
  virtual void show(const QString& cloudName, const QString& accountIdentifier,
                    std::function<void(int code, QList<DffPickedFolder> folders)> done) = 0;

  static DffFolderPicker& shared();
  static void setShared(DffFolderPicker* picker);  // nullptr restores the program's own
};

}  // namespace quova
