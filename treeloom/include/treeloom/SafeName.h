// Names that come from a cloud become local path components only through these checks: a safe name is
// not empty, not "." or "..", and holds no "/" and no NUL; a joined path must lie directly inside its
// folder.
#pragma once

#include <optional>
#include <string>

namespace Treeloom {

bool IsSafeName(const std::string& name);

// folder + "/" + name when name is safe and the result stays inside folder; empty otherwise. An empty
// folder stands for "/".
std::optional<std::string> JoinSafe(const std::string& folder, const std::string& name);

}  // namespace Treeloom
