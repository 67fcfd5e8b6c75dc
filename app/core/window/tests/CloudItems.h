// The picker item at a path of a cloud account ("docs/a.zip"), found by listing each folder on the way.
#pragma once

#include <QStringList>

#include "core/cloud/QXPickerItem.h"
#include "core/cloud/tests/CloudTestSupport.h"

namespace qvwin {

inline quova::PickerItemRef PickerItemAt(const std::shared_ptr<Stratoline::CloudService>& service, const QString& relative) {
  quova::PickerItemRef at = quova::PickerItemRef::initWithCloudService(service);
  for (const QString& part : relative.split('/')) at = qvcloud::ChildNamed(at, part);
  return at;
}

}  // namespace qvwin
