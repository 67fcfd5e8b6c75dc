// Over the picker item's link and the cloud widgets' link actions.
#include "sharing/widgets/ShareLinkActions.h"

#include "cloud/widgets/PickerItemLinkActions.h"

namespace quova::ShareLinkActions {

void copyLink(const QXPickerItemRef& file) {
  file.getLinkOrRefusal([](QString link, QString refusal) { PickerItemLinkActions::copySelfAsLink(link, refusal); });
}

void mailLink(const QXPickerItemRef& file) {
  file.getLinkOrRefusal([](QString link, QString refusal) { PickerItemLinkActions::mailSelfAsLink(link, {}, refusal); });
}

}  // namespace quova::ShareLinkActions
