// The application's palette where Qt's platform theme does not follow the desktop's colour scheme:
// a desktop whose settings ask for dark (DesktopColourScheme) while the palette is light gets a dark
// palette, KDE's own colours where kdeglobals gives them; a KDE scheme not followed gets its colours,
// light or dark. A palette that already follows the scheme is left as it is, so Qt's GTK, KDE and
// portal themes keep theirs.
#pragma once

#include <QPalette>
#include <optional>

#include "platform/DesktopColourScheme.h"

namespace quova::DesktopPalette {

// The palette the scheme asks for instead of `current`; none when `current` follows it already.
std::optional<QPalette> toFollow(const DesktopColourScheme& scheme, const QPalette& current);
// Gives the application the palette the desktop's settings ask for, if it lacks it.
void follow();

}  // namespace quova::DesktopPalette
