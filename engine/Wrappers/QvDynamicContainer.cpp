// The dictionary of set options and its lookup by getter or setter name through the class's table.
#include "qvengine/QvDynamicContainer.h"

// Keeps option values in a map keyed by getter name, with dynamicTable giving the names and kinds
// that are accepted. The generic setOption and option calls resolve a getter or setter name
// through find, so both spellings reach the same entry. The typed accessors go straight to the map
// with a getter name and consult no table. An unset option has no entry, which keeps it apart from
// a stored false, 0 or empty string in option().
QvDynamicContainer::QvDynamicContainer() = default;
QvDynamicContainer::QvDynamicContainer(const QvDynamicContainer&) = default;
QvDynamicContainer& QvDynamicContainer::operator=(const QvDynamicContainer&) = default;
QvDynamicContainer::~QvDynamicContainer() = default;

// With this empty table find returns null for any name, so setOption refuses it. The static keeps
// the returned reference valid.
const std::vector<QvOptionProperty>& QvDynamicContainer::dynamicTable() const {
  static const std::vector<QvOptionProperty> empty;
  return empty;
}

const QvOptionProperty* QvDynamicContainer::find(const std::string& name) const {
  for (const QvOptionProperty& row : dynamicTable())
    if (name == row.getter) return &row;
  // Setters are searched only after all getters, so a getter match in a later row beats a setter
  // match in an earlier one.
  for (const QvOptionProperty& row : dynamicTable())
    if (name == row.setter) return &row;
  return nullptr;
}

bool QvDynamicContainer::setOption(const std::string& name, const std::optional<QvOptionValue>& value) {
  const QvOptionProperty* row = find(name);
  if (row == nullptr) return false;
  if (!value) {
    options_.erase(row->getter);
    return true;
  }
  // The kind's numeric value must equal the position of its type in the QvOptionValue variant;
  // reordering either one breaks this check.
  if (value->index() != static_cast<size_t>(row->kind)) return false;
  options_[row->getter] = *value;
  return true;
}

std::optional<QvOptionValue> QvDynamicContainer::option(const std::string& name) const {
  const QvOptionProperty* row = find(name);
  if (row == nullptr) return std::nullopt;
  auto it = options_.find(row->getter);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

bool QvDynamicContainer::boolOption(const char* getter) const {
  auto it = options_.find(getter);
  return it != options_.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

// A missing entry and one of another type both read as 0.
int QvDynamicContainer::intOption(const char* getter) const {
  auto it = options_.find(getter);
  return it != options_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : 0;
}

std::optional<std::string> QvDynamicContainer::stringOption(const char* getter) const {
  auto it = options_.find(getter);
  if (it == options_.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
  return std::get<std::string>(it->second);
}

std::optional<QvDate> QvDynamicContainer::dateOption(const char* getter) const {
  auto it = options_.find(getter);
  if (it == options_.end() || !std::holds_alternative<QvDate>(it->second)) return std::nullopt;
  return std::get<QvDate>(it->second);
}

void QvDynamicContainer::setStringOption(const char* getter, const std::optional<std::string>& value) {
  if (value) options_[getter] = *value;
  else options_.erase(getter);
}

void QvDynamicContainer::setDateOption(const char* getter, const std::optional<QvDate>& value) {
  if (value) options_[getter] = *value;
  else options_.erase(getter);
}
