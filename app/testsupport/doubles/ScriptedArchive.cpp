// One mutex guards the script; it is never held while a handler or the delegate runs.
#include "testsupport/doubles/ScriptedArchive.h"

#include <chrono>

namespace quova {

ScriptedArchive::ScriptedArchive(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}

void ScriptedArchive::setMembers(std::vector<Member> members) {
  // Replaces the whole list, so indexes handed out by nameToIndex before this may point to other
  // members afterwards.
  std::lock_guard lock(mutex_);
  members_ = std::move(members);
}
void ScriptedArchive::setParts(int64_t parts) {
  std::lock_guard lock(mutex_);
  parts_ = parts;
}
void ScriptedArchive::setReadOnly(bool readOnly) {
  std::lock_guard lock(mutex_);
  readOnly_ = readOnly;
}
void ScriptedArchive::onCall(const std::string& call, Handler handler) {
  std::lock_guard lock(mutex_);
  // A second handler for the same name replaces the first, and an empty one makes the call succeed
  // as if unscripted.
  handlers_[call] = std::move(handler);
}
void ScriptedArchive::holdCall(const std::string& call) {
  std::lock_guard lock(mutex_);
  held_.insert(call);
}
// The name leaves held_ under the mutex before the notify, so a runHandler woken by it finds its
// condition true. Releasing a name that is not held changes nothing.
void ScriptedArchive::release(const std::string& call) {
  {
    std::lock_guard lock(mutex_);
    held_.erase(call);
  }
  changed_.notify_all();
}
// Searches the whole record, so a call that started before this wait, or has long finished, also
// counts. To wait for a second call of the same name, compare calls() instead.
bool ScriptedArchive::waitUntilEntered(const std::string& call, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const auto& c : calls_)
      if (c == call) return true;
    return false;
  });
}
std::vector<std::string> ScriptedArchive::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
int ScriptedArchive::abortCount() const {
  std::lock_guard lock(mutex_);
  return aborts_;
}

bool ScriptedArchive::loaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}
// Takes no lock here because loaded() takes it, and the mutex is not recursive.
bool ScriptedArchive::fullyLoaded() const { return loaded(); }
bool ScriptedArchive::empty() const {
  std::lock_guard lock(mutex_);
  return members_.empty();
}
int64_t ScriptedArchive::numberOfFiles() const {
  std::lock_guard lock(mutex_);
  return int64_t(members_.size());
}
int64_t ScriptedArchive::numberOfParts() const {
  std::lock_guard lock(mutex_);
  return parts_;
}
bool ScriptedArchive::readOnly() const {
  std::lock_guard lock(mutex_);
  return readOnly_;
}
bool ScriptedArchive::unload() {
  std::lock_guard lock(mutex_);
  // Only the flag changes; the members stay and can still be looked up.
  loaded_ = false;
  return true;
}
std::string ScriptedArchive::archiveName() const {
  std::lock_guard lock(mutex_);
  return name_;
}
void ScriptedArchive::setArchiveName(const std::optional<std::string>& name) {
  std::lock_guard lock(mutex_);
  name_ = name.value_or("");
}
QvArchiveDelegate* ScriptedArchive::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}
void ScriptedArchive::setDelegate(QvArchiveDelegate* delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

// Runs on the thread of the caller and gives the code that load and operation turn into their
// result.
int ScriptedArchive::runHandler(const std::string& call) {
  Handler handler;
  {
    std::unique_lock lock(mutex_);
    // Recorded before the wait, so waitUntilEntered can see a call that is still held.
    calls_.push_back(call);
    changed_.notify_all();
    // The wait gives up the mutex, which lets release and abort in from other threads.
    changed_.wait(lock, [&] { return !held_.count(call) || abort_; });
    // Applies to calls that are not held too: an abort made from the delegate's started message
    // ends the call here, and its handler never runs.
    if (abort_) return 8;
    const auto it = handlers_.find(call);
    // Copied out so that it can run without the mutex; a handler may then call this archive's
    // locking methods or even replace itself through onCall.
    if (it != handlers_.end()) handler = it->second;
  }
  return handler ? handler(*this) : 0;
}

// The password is ignored; a handler for "load" decides the outcome. The loaded flag is set after
// the finished message, so during that message loaded() still gives its earlier value.
bool ScriptedArchive::loadWithPassword(const std::optional<std::string>&, QvErrorRef* error) {
  {
    std::lock_guard lock(mutex_);
    // Clears an abort left from an earlier call, which would otherwise end this one with code 8.
    abort_ = false;
  }
  if (QvArchiveDelegate* d = delegate()) d->loadingStarted(*this);
  const int code = runHandler("load");
  if (QvArchiveDelegate* d = delegate()) d->loadingFinished(*this);
  if (code) {
    if (error) *error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, code);
    return false;
  }
  std::lock_guard lock(mutex_);
  loaded_ = true;
  return true;
}

// The shared path of the file operations. If a handler returns 3, the delegate still gets its
// finished message, then error receives code 3 and the result is false; without an error pointer
// only the result tells.
bool ScriptedArchive::operation(const std::string& call, QvErrorRef* error, bool messages) {
  if (error) error->reset();
  {
    std::lock_guard lock(mutex_);
    abort_ = false;
  }
  if (messages)
    if (QvArchiveDelegate* d = delegate()) d->operationStarted(*this);
  const int code = runHandler(call);
  if (messages)
    if (QvArchiveDelegate* d = delegate()) d->operationFinished(*this);
  if (code && error) *error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, code);
  return code == 0;
}

int64_t ScriptedArchive::nameToIndex(const std::string& name, QvErrorRef* error) {
  std::lock_guard lock(mutex_);
  // With duplicate names the first member wins. The error is written only when nothing matches.
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i].name == name) return int64_t(i);
  if (error) *error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 11);
  return -1;
}

std::unique_ptr<QvFileDetails> ScriptedArchive::fileInArchive(int64_t index, QvErrorRef* error) {
  std::lock_guard lock(mutex_);
  // Checked while still signed, before the cast to size_t: with three members, 0 to 2 pass while
  // -1 and 3 give null and an error.
  if (index < 0 || index >= int64_t(members_.size())) {
    if (error) *error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 11);
    return nullptr;
  }
  const Member& m = members_[size_t(index)];
  auto details = QvFileDetails::fileDetails();
  details->setFilename(m.name);
  details->setUncompressedSize(m.uncompressedSize);
  details->setCompressedSize(m.compressedSize);
  details->setEncryptionMethod(m.encryptionMethod);
  if (m.directory) details->setIsDirectory(true);
  return details;
}

void ScriptedArchive::abort() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set until the next load or operation clears it, so an abort between calls is
    // counted but does not stop the next one.
    abort_ = true;
    ++aborts_;
  }
  changed_.notify_all();
}

std::string ScriptedArchive::getArcLibErrorString(const QvErrorDescription& error, int64_t level) {
  return "engine message " + std::to_string(error.code()) + " at level " + std::to_string(level);
}

}  // namespace quova
