// Over the picker item's link and the cloud widgets' link actions.
#include "sharing/widgets/ShareLinkActions.h"

#include "cloud/widgets/PickerItemLinkActions.h"

namespace quova::ShareLinkActions {

void copyLink(const QXPickerItemRef& file) {
  file.getLink([](QString link) { PickerItemLinkActions::copySelfAsLink(link); });
}

void mailLink(const QXPickerItemRef& file) {
  file.getLink([](QString link) { PickerItemLinkActions::mailSelfAsLink(link); });
}

}  // namespace quova::ShareLinkActions
