// A picked cloud item's name before it is downloaded: a name over 255 bytes is refused with an alert,
// and the characters "/\?%*|"<>" are dropped from it.
#pragma once

#include "core/cloud/QXPickerItem.h"

namespace quova {

// True when the item's name may be used (the handle then names a cleaned item); false after the too-long alert.
bool checkAndSanitizeIllegalFileNameWithItem(PickerItemRef& item);

}  // namespace quova
