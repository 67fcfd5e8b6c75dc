// The error object of the object interface and the lookup of its user-facing text.
//
// Every failed engine call hands back a QvErrorDescription: the domain "QvEngineArchiveDomain", the
// engine error code unchanged, and a localized description when the application's strings table
// "EngineErrorMessages" has one for the code. The table belongs to the application: it installs a
// lookup hook, and the engine asks the hook with one of 13 keys ("QVAERR_..." or "QVERR_..."). A code
// without a key, or a key the table does not answer, gives an error with only domain and code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qvengine/QvExport.h"

// "QvEngineArchiveDomain".
QV_EXPORT extern const char kQvEngineArchiveDomain[];

class QV_EXPORT QvErrorDescription {
 public:
  // Answers the table's text for key, or nullopt (or the key itself) when the table has no entry.
  using Lookup = std::function<std::optional<std::string>(const std::string& table, const std::string& key)>;

  // An error in the engine's domain with the given code and, when present, its description.
  QvErrorDescription(int code, std::optional<std::string> localizedDescription);

  // Always kQvEngineArchiveDomain.
  const std::string& domain() const { return domain_; }
  // The engine error code (generic codes below 100, format codes such as the Zip codes 200 to 272).
  int code() const { return code_; }
  // The description from the application's table, or nullopt.
  const std::optional<std::string>& localizedDescription() const { return description_; }

  // Installs the application's strings-table lookup (empty function: none). Thread-safe.
  static void setLookup(Lookup lookup);
  // The table key of a code, or nullopt for a code outside the 13 keyed codes.
  static std::optional<std::string> errorKeyForCode(int code);
  // The localized text of a code: nullopt without a key, a lookup, or an entry for the key.
  static std::optional<std::string> descriptionForErrorCode(int code);

 private:
  std::string domain_;
  int code_;
  std::optional<std::string> description_;
};

// Where an operation reports its error: a pointer to a shared reference, which may be null.
using QvErrorRef = std::shared_ptr<QvErrorDescription>;
