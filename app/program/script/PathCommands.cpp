// The parts come from QFileInfo on the resolved direct parameter, without touching the file.
#include "program/script/PathCommands.h"

#include <QFileInfo>

#include "program/script/ScriptRequest.h"

namespace quova {

std::optional<QString> answerPathCommand(const ScriptRequest& r) {
  const QFileInfo direct(r.direct);
  if (r.command == "get-file-extension") return direct.suffix();
  if (r.command == "get-file-folder") return direct.path();
  if (r.command == "get-file-name") return direct.completeBaseName();
  return std::nullopt;
}

}  // namespace quova
