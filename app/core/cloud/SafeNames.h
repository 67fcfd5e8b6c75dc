// Names taken from a cloud account (file names, account names) become one safe path component each:
// "/" and NUL become "_", and an empty name, "." or ".." becomes "_". So a reported name or an account
// can neither leave the folder it is put in nor shift the "/"-split fields read back from a path.
#pragma once

#include <QString>

namespace quova::SafeNames {

inline QString component(QString name) {
  name.replace(QChar('/'), QChar('_')).replace(QChar(u'\0'), QChar('_'));
  if (name.isEmpty() || name == "." || name == "..") return "_";
  return name;
}

}  // namespace quova::SafeNames
