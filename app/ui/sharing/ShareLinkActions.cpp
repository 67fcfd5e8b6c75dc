// Over the picker item's link and the cloud widgets' link actions.
#include "ui/sharing/ShareLinkActions.h"

#include "core/cloud/PickerItemLinkActions.h"

namespace quova::ShareLinkActions {

void copyLink(const PickerItemRef& file) {
  file.getLinkOrRefusal([](QString link, QString refusal) { PickerItemLinkActions::copySelfAsLink(link, refusal); });
}

void mailLink(const PickerItemRef& file) {
  file.getLinkOrRefusal([](QString link, QString refusal) { PickerItemLinkActions::mailSelfAsLink(link, {}, refusal); });
}

}  // namespace quova::ShareLinkActions
