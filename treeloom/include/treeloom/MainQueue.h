// The main queue: where a successful cloud folder listing delivers its callback. The application installs
// its own poster (its event loop); until then a serial thread of Treeloom's own stands in.
#pragma once

#include <functional>

namespace Treeloom {

using MainQueuePoster = std::function<void(std::function<void()>)>;

// An empty poster restores Treeloom's own serial thread.
void SetMainQueuePoster(MainQueuePoster poster);
void PostToMainQueue(std::function<void()> job);

}  // namespace Treeloom
