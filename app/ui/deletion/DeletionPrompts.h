// The alerts the deletion schedule's windows share: the removal question and the empty-days alert.
#pragma once

namespace quova {

struct DeletionPrompts {
  // Whether the user chose "Yes, remove it from the deletion schedule".
  static bool confirmRemoval();
  // Shown later on the main thread; the window stays as it is.
  static void postEmptyDaysAlert();
};

}  // namespace quova
