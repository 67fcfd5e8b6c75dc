/*
 * Works from a list of cloud names copied when the counts are raised, so each raise is matched by
 * name even if the table changes.
 */
#include "core/picker/PickerBusyCounts.h"

#include "core/cloud/QXSingletonCloudServiceDictionary.h"

namespace quova::picker {

void PickerBusyCounts::raise() {
  // Otherwise replacing held_ would forget counts still raised.
  lower();
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  held_ = registry.cloudServiceDictionary().keys();
  for (const QString& name : held_) registry.addUsingCount(name, 1);
}

void PickerBusyCounts::lower() {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  for (const QString& name : held_)
    if (registry.usingCount(name) > 0) registry.addUsingCount(name, -1);
  held_.clear();
}

}  // namespace quova::picker
