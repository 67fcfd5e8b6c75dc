// The three commands that only take a path apart (get-file-name, get-file-extension,
// get-file-folder). They need no archive, document or instance, so the client answers them itself
// before anything else starts, and the instance answers them the same way.
#pragma once

#include <QString>
#include <optional>

namespace quova {

struct ScriptRequest;

// The answer line of a path command; nothing for any other command.
std::optional<QString> answerPathCommand(const ScriptRequest& request);

}  // namespace quova
