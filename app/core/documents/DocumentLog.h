// The documents' log lines: every one goes through the application log (its file and the system log).
// logAt prefixes the text with the calling function and source line, "%s (Line: %d) TEXT".
#pragma once

#include <QString>

#include "base/shell/QXLogger.h"

namespace quova {

inline void logAt(const char* function, int line, const QString& text) {
  QXLog_(QString("%1 (Line: %2) %3").arg(QString::fromUtf8(function)).arg(line).arg(text));
}

}  // namespace quova
