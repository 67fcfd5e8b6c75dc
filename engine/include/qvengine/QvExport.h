// Marks the engine's exported symbols. The engine builds with hidden visibility, so only what carries
// QV_EXPORT is seen by the application and tools.
#pragma once

#define QV_EXPORT __attribute__((visibility("default")))
