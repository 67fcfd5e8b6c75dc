// The one place where documents get their engine objects: the factory's two calls, replaceable so that
// tests hand documents a scripted double (ScriptedArchive) instead of a real archive object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qvengine/QvArchive.h"

namespace quova {

struct EngineHost {
  using Make = std::function<std::unique_ptr<QvArchive>(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& type)>;
  using Detect = std::function<std::optional<std::string>(const std::string& path)>;

  static std::unique_ptr<QvArchive> archiveWithName(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& type);
  static std::optional<std::string> detectArchiveTypeAtPath(const std::string& path);
  // Replaces the factory (empty functions restore the engine's own).
  static void set(Make make, Detect detect = {});
};

}  // namespace quova
