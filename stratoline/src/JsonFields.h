// Fields of rclone's JSON answers read without trusting their types: a field that is missing or of
// another type gives the fallback (nlohmann's value() would throw).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace Stratoline {

inline std::string StringField(const nlohmann::json& j, const char* key, std::string fallback = {}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

inline bool BoolField(const nlohmann::json& j, const char* key, bool fallback = false) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

inline int64_t IntField(const nlohmann::json& j, const char* key, int64_t fallback = -1) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_unsigned()) return int64_t(std::min<uint64_t>(it->get<uint64_t>(), uint64_t(INT64_MAX)));
  return fallback;
}

}  // namespace Stratoline
