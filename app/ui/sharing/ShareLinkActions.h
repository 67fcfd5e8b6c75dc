// What a link share does with the chosen cloud file on the main thread: its share link fetched, then
// copied to the clipboard (with the "copied" alert) or put in a new e-mail message. The actions that
// the copy-link and link-mail operations take.
#pragma once

#include "core/cloud/QXPickerItem.h"

namespace quova::ShareLinkActions {

void copyLink(const PickerItemRef& file);
void mailLink(const PickerItemRef& file);

}  // namespace quova::ShareLinkActions
