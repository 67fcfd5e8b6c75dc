// The desktop's beep, counted: tests read how many beeps a refusal gave, since an offscreen
// application makes no sound.
#pragma once

namespace quova::Beep {

void beep();
// Beeps since the process started (or since resetCount).
int count();
void resetCount();

}  // namespace quova::Beep
