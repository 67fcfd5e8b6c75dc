// Puts the real picture operations behind the add's and the backup runs' pre-steps: resizing,
// watermarking and converting the copies in place on the caller's thread. The user's watermark
// settings, installed by the preferences, are kept.
#pragma once

namespace quova {

void installPictureSteps();

}  // namespace quova
