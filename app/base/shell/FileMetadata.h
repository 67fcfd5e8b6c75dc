// Where a file came from, read from the desktop's extended attributes: a download's source URL
// ("user.xdg.origin.url") gives "Downloaded from HOST" linked to that URL; a mail attachment's sender
// ("user.xdg.origin.email.from") gives "Emailed from ADDRESS" linked to a mailto URL.
#pragma once

#include <optional>

#include "base/shell/TextUtilities.h"

namespace quova::FileMetadata {

// Nothing for a file that does not exist or carries neither attribute.
std::optional<AttributedText> metadataAttributedStringForPath(const QString& path);
// One extended attribute of a file as text (nothing when absent).
std::optional<QString> attribute(const QString& path, const char* name);

}  // namespace quova::FileMetadata
