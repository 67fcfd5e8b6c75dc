// QvDynamicContainer: the base of the option containers. A container holds only the caller's settings,
// each in a dictionary keyed by the property's getter name; nothing is checked or applied until an
// operation of the archive object runs, which then copies every set value into the engine's own option
// object for the archive's format. A property never set is not applied (the format keeps its default);
// setting a string or date to nullopt removes it. Each subclass names its properties in a table.
// Not locked: fill and use a container on one thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qvengine/QvDate.h"
#include "qvengine/QvExport.h"

// The kind of a property; the index of the matching alternative of QvOptionValue.
enum class QvOptionKind { kBool = 0, kString = 1, kDate = 2, kInt = 3 };
using QvOptionValue = std::variant<bool, std::string, QvDate, int>;

// One row of a class's property table.
struct QvOptionProperty {
  const char* getter;
  const char* setter;
  QvOptionKind kind;
};

class QV_EXPORT QvDynamicContainer {
 public:
  QvDynamicContainer();
  QvDynamicContainer(const QvDynamicContainer&);
  QvDynamicContainer& operator=(const QvDynamicContainer&);
  virtual ~QvDynamicContainer();

  // The class's properties in table order (empty for this class and the delete and rename options).
  virtual const std::vector<QvOptionProperty>& dynamicTable() const;

  // Stores value under the property named by its getter or setter; nullopt removes it. False, and
  // nothing changed, when the class has no such property or the value is of another kind.
  bool setOption(const std::string& name, const std::optional<QvOptionValue>& value);
  // The value stored for the property (getter or setter name), or nullopt when unset or unknown.
  std::optional<QvOptionValue> option(const std::string& name) const;
  // Every set value, keyed by getter name.
  const std::map<std::string, QvOptionValue>& options() const { return options_; }

 protected:
  // Typed reads of a property: false, 0 and nullopt when unset.
  bool boolOption(const char* getter) const;
  int intOption(const char* getter) const;
  std::optional<std::string> stringOption(const char* getter) const;
  std::optional<QvDate> dateOption(const char* getter) const;
  void setBoolOption(const char* getter, bool value) { options_[getter] = value; }
  void setIntOption(const char* getter, int value) { options_[getter] = value; }
  void setStringOption(const char* getter, const std::optional<std::string>& value);
  void setDateOption(const char* getter, const std::optional<QvDate>& value);

 private:
  const QvOptionProperty* find(const std::string& name) const;
  std::map<std::string, QvOptionValue> options_;
};
