// The files pane's worker queues: folder listings, images (thumbnails and previews), the gathering
// of flat lists and the Kind column's file types, each apart so that a slow one never holds up the others. They run on our operation
// queues (standard threads and locks), never on the main thread.
#pragma once

#include <functional>

namespace quova::Workers {

void listing(std::function<void()> work);
void image(std::function<void()> work);
void gathering(std::function<void()> work);
void kinds(std::function<void()> work);

// Blocks until every queued job has run (what they posted to the main thread may still be waiting):
// for ends and tests, never for the main thread's ordinary work.
void waitUntilIdle();

}  // namespace quova::Workers
