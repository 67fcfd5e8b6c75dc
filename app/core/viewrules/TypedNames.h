// Names typed into the views' editors: "/" and "\" become "-" as the user types, so a rename never
// moves an entry into a new folder; an empty name abandons the edit.
#pragma once

#include <QString>

namespace quova::views {

QString sanitizedTypedName(const QString& typed);

}  // namespace quova::views
