// The cloud file an archive document was downloaded from and the folder it lies in.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "core/cloud/QXPickerItem.h"

namespace Stratoline {
class CloudService;
}

namespace quova {

struct CloudFileLink {
  std::shared_ptr<Stratoline::CloudService> service;
  QString cloudName;  // "Linkora", "Dropbox", "Google Drive" or "OneDrive"
  QString entryId;
  QString name;
  QString parentId;
  QDateTime modificationDateWhenOpen;
  PickerItemRef file;  // the cloud file itself (its link, its folder)
};

}  // namespace quova
