// The type identifier of a file, our stand-in for the platform's content-type attribute: taken from
// the name's extension, or, for a name without a known one, from the engine's content classifier.
#pragma once

#include <optional>
#include <string>

namespace QvWrappers {

// Nullopt when the file does not exist or is of no known type.
std::optional<std::string> QvTypeIdentifierOfFile(const std::string& path);

}  // namespace QvWrappers
