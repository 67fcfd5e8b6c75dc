// The delegate's defaults: every question answers "no answer", every notice does nothing.
#include "qvengine/QvArchiveDelegate.h"

// Supplies fallback bodies for the callbacks, so a derived delegate can define just those it cares
// about. Questions return an optional and notices return nothing; no state is kept, so the
// callbacks may arrive in any order as far as this class is concerned.
QvArchiveDelegate::~QvArchiveDelegate() = default;

std::optional<int> QvArchiveDelegate::msgBox(QvArchive&, const std::string&, const std::string&, int) {
  return std::nullopt;
}
// An empty optional is not the same as false: the caller can tell "not answered" from a refusal.
std::optional<bool> QvArchiveDelegate::responseForMessage(QvArchive&, const std::string&, int64_t, int64_t) {
  return std::nullopt;
}
std::optional<int> QvArchiveDelegate::promptsForDiskId(QvArchive&, int64_t, const std::string&) {
  return std::nullopt;
}
std::optional<int> QvArchiveDelegate::promptsForDiskOne(QvArchive&, const std::string&) { return std::nullopt; }
void QvArchiveDelegate::loadingStarted(QvArchive&) {}
void QvArchiveDelegate::loadingFinished(QvArchive&) {}
void QvArchiveDelegate::operationStarted(QvArchive&) {}
void QvArchiveDelegate::operationPercentComplete(QvArchive&, int64_t) {}
void QvArchiveDelegate::operationFinished(QvArchive&) {}
void QvArchiveDelegate::statusText(QvArchive&, const std::string&, int) {}
// This and the two prompts below receive only a file name, with no archive to tell the sources
// apart.
std::optional<int> QvArchiveDelegate::attributePromptForFileName(const std::string&) { return std::nullopt; }
std::optional<int> QvArchiveDelegate::dotDotPromptForFileName(const std::string&) { return std::nullopt; }
std::optional<int> QvArchiveDelegate::replacePromptForFileName(const std::string&) { return std::nullopt; }
std::optional<int> QvArchiveDelegate::passwordForFilename(std::optional<std::string>&, const std::string&, int) {
  // The password argument is a mutable reference and is left as it came in.
  return std::nullopt;
}
void QvArchiveDelegate::passwordVerified(const std::string&, const std::string&) {}
std::optional<std::string> QvArchiveDelegate::extractLocationOfPartId(QvArchive&, int64_t,
                                                                      const std::vector<std::string>&) {
  return std::nullopt;
}
