// One pass over the text; nothing else of the name changes.
#include "core/viewrules/TypedNames.h"

namespace quova::views {

QString sanitizedTypedName(const QString& typed) {
  QString out = typed;
  for (QChar& c : out)
    if (c == '/' || c == '\\') c = '-';
  return out;
}

}  // namespace quova::views
