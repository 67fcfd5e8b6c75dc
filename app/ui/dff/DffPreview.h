// Making a found file previewable: a local file is its own preview; a cloud file is downloaded first,
// through the cloud file download window, into a fresh temporary folder ("qvDFFP.XXXXXX", removed at
// the next launch), and its preview is the downloaded file. The download window stays with the owner
// window after the preview is ready.
#pragma once

#include <functional>

#include "core/dff/QXDFFItem.h"

class QWidget;

namespace quova::DffPreview {

// Sets the item's previewPath and then calls `ready` (at once for a local file or one prepared before).
// A cloud file's download window runs modally on `owner`; its previewPath is the file the download
// left in its folder, and a later preview downloads again when that file is not there. A download that
// fails tells its reason; then, and when the window closes before the download has ended (it could not
// start: the account is signed out, the file is gone), `ready` is not called and `gaveUp` is.
void prepare(const DffItemPtr& item, QWidget* owner, std::function<void()> ready, std::function<void()> gaveUp);

}  // namespace quova::DffPreview
