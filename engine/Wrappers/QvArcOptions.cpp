// The property tables of the option containers and their application to the engine's option objects.
// Each row names the property's getter and setter, its kind and the engine setter it feeds; the rows
// are the single source of both the public tables and the application step.
#include "Wrappers/QvOptionApplier.h"

#include <filesystem>
#include <string>
#include <type_traits>

#include "Wrappers/QvConversion.h"

namespace {

// Carries options stored by name on the public option objects into the engine's typed option
// objects. A row pairs the published description of a property with a function that feeds one
// engine setter; dynamicTable() hands out only the descriptions, while QvOptionApplier::Apply
// looks up each stored value's row and calls its function. File lists are not properties, so the
// Apply overloads convert them entry by entry. Delete and rename options have no table here and go
// through those loops alone, plus a temporary folder for rename. The tables are function-local
// statics, built on first use and only read afterwards.
template <class Core>
struct Row {
  // The half that Properties() copies out; its getter and setter names are also the lookup keys in
  // ApplyProperties.
  QvOptionProperty property;
  // A plain function pointer is enough because the lambda in QV_ROW captures nothing: the engine
  // setter is fixed at compile time.
  void (*apply)(Core& core, const QvOptionValue& value);
};

// The engine value of a stored option, for the parameter type of the engine setter.
template <class T>
T EngineValue(const QvOptionValue& v) {
  // The branch is picked at compile time from the setter's parameter type, not from the row's
  // kind. std::get throws when the stored value holds another alternative, so the kind in a row
  // must agree with its setter; the compiler does not check that.
  if constexpr (std::is_same_v<T, bool>) {
    return std::get<bool>(v);
  } else if constexpr (std::is_same_v<T, QvLib::QvString>) {
    return QvWrappers::QvStringOf(std::get<std::string>(v));
  } else if constexpr (std::is_same_v<T, QvLib::FidString>) {
    return QvWrappers::FidStringOf(std::get<std::string>(v));
  } else if constexpr (std::is_same_v<T, QvLib::QvTimeStamp>) {
    // The stamp holds local wall-clock fields, and a date the C library cannot convert becomes an
    // unset stamp.
    return QvWrappers::QvTimeStampOf(std::get<QvDate>(v));
  } else {
    // Integer and enum parameters both land here, so a new enum setter needs no branch of its own.
    // The number is cast without a range check.
    return static_cast<T>(std::get<int>(v));
  }
}

// T is deduced from the setter's signature, which is how a row gets its conversion without naming
// a type. A setter must return void and take one const reference; one that takes its argument by
// value does not match and fails to compile.
template <class Core, class T>
void Call(Core& core, void (Core::*setter)(const T&), const QvOptionValue& v) {
  (core.*setter)(EngineValue<T>(v));
}

// Core is written without its namespace because the macro adds QvArcLib:: itself. The getter and
// setter strings are free text that the compiler cannot compare with Set, so a misspelt name
// builds and simply never matches a stored option.
#define QV_ROW(Core, getter, setter, kind, Set)                                   \
  Row<QvArcLib::Core> {                                                            \
    {getter, setter, QvOptionKind::kind}, [](QvArcLib::Core& c, const QvOptionValue& v) { \
      Call(c, &QvArcLib::Core::Set, v);                                            \
    }                                                                              \
  }

const std::vector<Row<QvArcLib::QvArcExtractOptions>>& ExtractRows() {
  // Built once, on the first call, and alive until the program ends, so references to the rows
  // stay valid. The order here is also the order of the public table.
  static const std::vector<Row<QvArcLib::QvArcExtractOptions>> rows = {
    QV_ROW(QvArcExtractOptions, "lowercaseNames", "setLowercaseNames", kBool, SetLowercaseNames),
    QV_ROW(QvArcExtractOptions, "noPath", "setNoPath", kBool, SetNoPath),
    QV_ROW(QvArcExtractOptions, "overwriteNone", "setOverwriteNone", kBool, SetOverwriteNone),
    QV_ROW(QvArcExtractOptions, "overwriteAll", "setOverwriteAll", kBool, SetOverwriteAll),
    QV_ROW(QvArcExtractOptions, "caseInsensitive", "setCaseInsensitive", kBool, SetCaseInsensitive),
    QV_ROW(QvArcExtractOptions, "onlyNewer", "setOnlyNewer", kBool, SetOnlyNewer),
    QV_ROW(QvArcExtractOptions, "convertSpaces", "setConvertSpaces", kBool, SetConvertSpaces),
    QV_ROW(QvArcExtractOptions, "volumeLabels", "setVolumeLabels", kBool, SetVolumeLabels),
    QV_ROW(QvArcExtractOptions, "update", "setUpdate", kBool, SetUpdate),
    QV_ROW(QvArcExtractOptions, "processAllFiles", "setProcessAllFiles", kBool, SetProcessAllFiles),
    QV_ROW(QvArcExtractOptions, "restoreHRSAttr", "setRestoreHRSAttr", kBool, SetRestoreHRSAttr),
    QV_ROW(QvArcExtractOptions, "cFlag", "setCFlag", kBool, SetCFlag),
    QV_ROW(QvArcExtractOptions, "matchEntireFilespec", "setMatchEntireFilespec", kBool, SetMatchEntireFilespec),
    QV_ROW(QvArcExtractOptions, "useExtendedTimes", "setUseExtendedTimes", kBool, SetUseExtendedTimes),
    QV_ROW(QvArcExtractOptions, "inMemoryExtraction", "setInMemoryExtraction", kBool, SetInMemoryExtraction),
    QV_ROW(QvArcExtractOptions, "translate", "setTranslate", kBool, SetTranslate),
    QV_ROW(QvArcExtractOptions, "crLfConversion", "setCrLfConversion", kBool, SetCrLfConversion),
    QV_ROW(QvArcExtractOptions, "encryptionPassword", "setEncryptionPassword", kString, SetEncryptionPassword),
    QV_ROW(QvArcExtractOptions, "extractTo", "setExtractTo", kString, SetExtractTo),
  };
  return rows;
}

const std::vector<Row<QvArcLib::QvArcAddOptions>>& AddRows() {
  // A getter and setter name need not correspond: "useDosNames" goes with "setDosNames", so
  // neither can be derived from the other and both are spelled out.
  static const std::vector<Row<QvArcLib::QvArcAddOptions>> rows = {
    QV_ROW(QvArcAddOptions, "compressionMethod", "setCompressionMethod", kInt, SetCompressionMethod),
    QV_ROW(QvArcAddOptions, "compressionLevel", "setCompressionLevel", kInt, SetCompressionLevel),
    QV_ROW(QvArcAddOptions, "useDosNames", "setDosNames", kBool, SetDosNames),
    QV_ROW(QvArcAddOptions, "spanning", "setSpanning", kBool, SetSpanning),
    QV_ROW(QvArcAddOptions, "includeHiddenSystem", "setIncludeHiddenSystem", kBool, SetIncludeHiddenSystem),
    QV_ROW(QvArcAddOptions, "clearHRSAttr", "setClearHRSAttr", kBool, SetClearHRSAttr),
    QV_ROW(QvArcAddOptions, "archiveAttrOnly", "setArchiveAttrOnly", kBool, SetArchiveAttrOnly),
    QV_ROW(QvArcAddOptions, "moveFilesToRecycleBin", "setMoveFilesToRecycleBin", kBool, SetMoveFilesToRecycleBin),
    QV_ROW(QvArcAddOptions, "resetArchiveAttr", "setResetArchiveAttr", kBool, SetResetArchiveAttr),
    QV_ROW(QvArcAddOptions, "storeExtendedTimes", "setStoreExtendedTimes", kBool, SetStoreExtendedTimes),
    QV_ROW(QvArcAddOptions, "storeUnicodeFilenames", "setStoreUnicodeFilenames", kBool, SetStoreUnicodeFilenames),
    QV_ROW(QvArcAddOptions, "timeBefore", "setTimeBefore", kDate, SetTimeBefore),
    QV_ROW(QvArcAddOptions, "timeAfter", "setTimeAfter", kDate, SetTimeAfter),
    QV_ROW(QvArcAddOptions, "encryptionMethodOption", "setEncryptionMethodOption", kInt, SetEncryptionMethodOption),
    QV_ROW(QvArcAddOptions, "encryptionPassword", "setEncryptionPassword", kString, SetEncryptionPassword),
    QV_ROW(QvArcAddOptions, "touchTime", "setTouchTime", kDate, SetTouchTime),
    QV_ROW(QvArcAddOptions, "duplicateReferences", "setDuplicateReferences", kBool, SetDuplicateReferences),
  };
  return rows;
}

const std::vector<Row<QvArcLib::QvArcTestOptions>>& TestRows() {
  // The getter "password" is paired with "setEncryptionPassword"; a value stored under either name
  // reaches SetEncryptionPassword.
  static const std::vector<Row<QvArcLib::QvArcTestOptions>> rows = {
    QV_ROW(QvArcTestOptions, "password", "setEncryptionPassword", kString, SetEncryptionPassword),
    QV_ROW(QvArcTestOptions, "testOption", "setTestOption", kInt, SetTestOption),
  };
  return rows;
}

const std::vector<Row<QvArcLib::QvArcEncryptOptions>>& EncryptRows() {
  static const std::vector<Row<QvArcLib::QvArcEncryptOptions>> rows = {
    QV_ROW(QvArcEncryptOptions, "tempPath", "setTempPath", kString, SetTempPath),
    QV_ROW(QvArcEncryptOptions, "password", "setPassword", kString, SetPassword),
    QV_ROW(QvArcEncryptOptions, "encryptionMethod", "setEncryptionMethod", kInt, SetEncryptionMethod),
  };
  return rows;
}

// Drops the function half of each row and keeps the row order, so the public table needs no
// knowledge of engine types.
template <class Core>
std::vector<QvOptionProperty> Properties(const std::vector<Row<Core>>& rows) {
  std::vector<QvOptionProperty> out;
  for (const Row<Core>& r : rows) out.push_back(r.property);
  return out;
}

// Every set value through its row's engine setter (rows found by getter, then setter name).
template <class Core>
void ApplyProperties(const QvDynamicContainer& from, const std::vector<Row<Core>>& rows, Core& to) {
  // Only stored options are visited, so an option nobody set leaves the engine object's own
  // default in place. Setters run in the order options() yields the values, not in table order.
  for (const auto& [name, value] : from.options()) {
    const Row<Core>* found = nullptr;
    // Getter names are tried across the whole table before any setter name. For test options,
    // "setEncryptionPassword" matches no getter, so the second pass finds the "password" row;
    // "testOption" is found in the first pass.
    for (const Row<Core>& r : rows)
      if (name == r.property.getter) found = &r;
    if (found == nullptr)
      for (const Row<Core>& r : rows)
        if (name == r.property.setter) found = &r;
    // A name that matches no row is skipped without an error.
    if (found != nullptr && found->apply != nullptr) found->apply(to, value);
  }
}

QvLib::FidString SystemTemporaryFolder() {
  // The error_code overload reports a missing or unusable folder through ec instead of throwing,
  // and the fallback below then takes over.
  std::error_code ec;
  std::string path = std::filesystem::temp_directory_path(ec).string();
  if (ec || path.empty()) path = "/tmp";
  // The result always ends in a slash: "/var/tmp" becomes "/var/tmp/", while "/tmp/" stays as it
  // is. back() needs a non-empty string, which the fallback above guarantees.
  if (path.back() != '/') path += '/';
  return QvWrappers::FidStringOf(path);
}

}  // namespace

const std::vector<QvOptionProperty>& QvArcExtractOptions::dynamicTable() const {
  // Copied once from the rows and shared by all instances, so the returned reference outlives the
  // object it was asked from.
  static const std::vector<QvOptionProperty> table = Properties(ExtractRows());
  return table;
}
const std::vector<QvOptionProperty>& QvArcAddOptions::dynamicTable() const {
  static const std::vector<QvOptionProperty> table = Properties(AddRows());
  return table;
}
const std::vector<QvOptionProperty>& QvArcTestOptions::dynamicTable() const {
  static const std::vector<QvOptionProperty> table = Properties(TestRows());
  return table;
}
const std::vector<QvOptionProperty>& QvArcEncryptOptions::dynamicTable() const {
  static const std::vector<QvOptionProperty> table = Properties(EncryptRows());
  return table;
}

void QvOptionApplier::Apply(const QvArcExtractOptions& from, QvArcLib::QvArcExtractOptions& to) {
  ApplyProperties(from, ExtractRows(), to);
  // An include without a strip path is passed with 0. Excludes are bare paths and carry no such
  // value.
  for (const QvArcExtractOptions::Include& f : from.includeFiles())
    to.AddIncludeFile(QvArcLib::QvExtractFile(QvWrappers::FidStringOf(f.path), f.stripPath.value_or(0)));
  for (const std::string& path : from.excludeFiles()) to.AddExcludeFile(QvWrappers::FidStringOf(path));
}

void QvOptionApplier::Apply(const QvArcAddOptions& from, QvArcLib::QvArcAddOptions& to) {
  ApplyProperties(from, AddRows(), to);
  // The add table has no row for a temporary path, so the system folder is used whatever options
  // are stored.
  to.SetTempPath(SystemTemporaryFolder());
  const QvLib::FidString empty("");
  for (const QvArcAddOptions::Filespec& f : from.includeFiles())
    to.AddIncludeFilespec(QvArcLib::QvArcFilespec(QvWrappers::FidStringOf(f.fullpath), empty,
                                                  QvWrappers::FidStringOf(f.basepath),
                                                  QvArcLib::QvStorePathOption(7), f.recurse));
  // Unlike an include, an exclude does not pass on its basepath; only the full path and the
  // recurse flag come from the entry.
  for (const QvArcAddOptions::Filespec& f : from.excludeFiles())
    to.AddExcludeFilespec(QvArcLib::QvArcFilespec(QvWrappers::FidStringOf(f.fullpath), empty, empty,
                                                  QvArcLib::QvStorePathOption(7), f.recurse));
}

void QvOptionApplier::Apply(const QvArcDeleteOptions& from, QvArcLib::QvArcDeleteOptions& to) {
  const QvLib::FidString empty("");
  // Delete entries have no base path to hand over, so path and recurse are all that is taken from
  // each one.
  for (const QvArcDeleteOptions::Filespec& f : from.includeFiles())
    to.AddIncludeFilespec(QvArcLib::QvArcFilespec(QvWrappers::FidStringOf(f.path), empty, empty,
                                                  QvArcLib::QvStorePathOption(0), f.recurse));
  for (const QvArcDeleteOptions::Filespec& f : from.excludeFiles())
    to.AddExcludeFilespec(QvArcLib::QvArcFilespec(QvWrappers::FidStringOf(f.path), empty, empty,
                                                  QvArcLib::QvStorePathOption(0), f.recurse));
}

void QvOptionApplier::Apply(const QvArcRenameOptions& from, QvArcLib::QvArcRenameOptions& to) {
  to.SetTempPath(SystemTemporaryFolder());
  // Each pair is converted separately and added in list order, old path first and new path second.
  for (const QvArcRenameOptions::Rename& r : from.renameFiles())
    to.AddRenameItem(QvArcLib::QvRenameItem(QvWrappers::FidStringOf(r.path), QvWrappers::FidStringOf(r.newPath)));
}

void QvOptionApplier::Apply(const QvArcTestOptions& from, QvArcLib::QvArcTestOptions& to) {
  ApplyProperties(from, TestRows(), to);
}

void QvOptionApplier::Apply(const QvArcEncryptOptions& from, QvArcLib::QvArcEncryptOptions& to) {
  ApplyProperties(from, EncryptRows(), to);
  to.SetTempPath(SystemTemporaryFolder());
}
