// The error object and the code-to-key table of the application's "EngineErrorMessages" strings. The
// lookup hook is swapped under a mutex and called outside it, so a slow table never blocks a setter.
#include "qvengine/QvErrorDescription.h"

#include <map>
#include <mutex>
#include <utility>

// Gives an error its domain, code and optional text. A code is turned into a string key by a fixed
// table, and the key into text by a lookup the application installs; if either step finds nothing,
// the description is nullopt. The table is built on first use and never changes, so it is read
// without a lock, while the lookup pointer is read and replaced under LookupLock.
const char kQvEngineArchiveDomain[] = "QvEngineArchiveDomain";

namespace {

const std::map<int, const char*>& KeyTable() {
  static const std::map<int, const char*> table = {
      {8, "QVAERR_USER_ABORT"},
      {26, "QVAERR_BAD_OPTION"},
      {7, "QVAERR_UNABLE_TO_OPEN_FOR_OUTPUT"},
      {2001, "QVAERR_LHA_ERROR_BAD_ARCHIVE"},
      {2033, "QVAERR_LHA_ERROR_LIB_CANT_UPDATE_ARCHIVE"},
      {2045, "QVAERR_LHA_ERROR_LIB_NOTHING_DONE"},
      {2020, "QVAERR_LHA_ERROR_HEADER_INVALID_LHARC_HEADER"},
      {2047, "QVAERR_LHA_CANT_MAKE_DIRECTORY"},
      {1015, "QVAERR_RAR_MISSING_PASSWORD"},
      {1006, "QVERR_RAR_CRC_ERROR"},
      {1011, "QVERR_RAR_ECREATE"},
      {34, "QVAERR_BAD_PASSWORD"},
      {5003, "QVAERR_7Z_EXTRACT_FAILURE"},
  };
  return table;
}

std::mutex& LookupLock() {
  static std::mutex m;
  return m;
}

std::shared_ptr<QvErrorDescription::Lookup>& CurrentLookup() {
  static std::shared_ptr<QvErrorDescription::Lookup> lookup;
  return lookup;
}

}  // namespace

QvErrorDescription::QvErrorDescription(int code, std::optional<std::string> localizedDescription)
    : domain_(kQvEngineArchiveDomain), code_(code), description_(std::move(localizedDescription)) {}

void QvErrorDescription::setLookup(Lookup lookup) {
  // An empty function is stored as a null pointer, so descriptionForErrorCode needs to test only
  // the pointer before calling.
  auto next = lookup ? std::make_shared<Lookup>(std::move(lookup)) : nullptr;
  std::lock_guard<std::mutex> guard(LookupLock());
  CurrentLookup() = std::move(next);
}

std::optional<std::string> QvErrorDescription::errorKeyForCode(int code) {
  auto it = KeyTable().find(code);
  if (it == KeyTable().end()) return std::nullopt;
  return std::string(it->second);
}

std::optional<std::string> QvErrorDescription::descriptionForErrorCode(int code) {
  std::optional<std::string> key = errorKeyForCode(code);
  if (!key) return std::nullopt;
  // This copy shares ownership, so the function stays alive during the call even if setLookup
  // replaces it meanwhile.
  std::shared_ptr<Lookup> lookup;
  {
    std::lock_guard<std::mutex> guard(LookupLock());
    lookup = CurrentLookup();
  }
  if (!lookup) return std::nullopt;
  std::optional<std::string> text;
  try {
    text = (*lookup)("EngineErrorMessages", *key);
  } catch (...) {
    return std::nullopt;  // a failing table counts as a missing entry
  }
  // Text equal to the key counts as no translation: code 34 answered with "QVAERR_BAD_PASSWORD"
  // gives nullopt.
  if (!text || *text == *key) return std::nullopt;
  return text;
}
