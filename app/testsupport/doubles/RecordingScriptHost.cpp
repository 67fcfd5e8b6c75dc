// Calls are noted under one mutex, before the wrapped host or the set answer answers them.
#include "testsupport/doubles/RecordingScriptHost.h"

#include "core/documents/QXZipArchive.h"

namespace quova {

// Most overrides write their line through note() and then either forward to wrapped_ or answer
// from the settable fields. The lock covers the append alone, so the wrapped host runs unlocked
// and may call back into this object. The three scripted-archive methods forward without leaving a
// line. wrapped_ is a plain pointer that is not owned, so it must outlive this host.
QStringList RecordingScriptHost::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingScriptHost::note(const QString& call) {
  std::lock_guard lock(mutex_);
  calls_ << call;
}

void RecordingScriptHost::trackEvent(const QString& event, const QVariantMap& data) {
  QStringList pairs;
  // QVariantMap iterates in key order, so the line does not depend on insertion order: b=2 put in
  // before a=1 still gives "a=1|b=2".
  for (auto it = data.begin(); it != data.end(); ++it) pairs << it.key() + "=" + it.value().toString();
  note("trackEvent " + event + " " + pairs.join('|'));
  if (wrapped_) wrapped_->trackEvent(event, data);
}

void RecordingScriptHost::runBackup(const QString& path, bool showWindow, const QString& source) {
  note(QString("runBackup %1 %2 %3").arg(path, showWindow ? "YES" : "NO", source));
  if (wrapped_) wrapped_->runBackup(path, showWindow, source);
}

void RecordingScriptHost::runDuplicateFileFinder(const QString& path, std::function<void(const QString&)> ended) {
  note("runDuplicateFileFinder " + path);
  // With no wrapped host, ended runs before this method returns and gets a default-constructed
  // string.
  if (wrapped_) wrapped_->runDuplicateFileFinder(path, std::move(ended));
  else if (ended) ended({});
}

void RecordingScriptHost::runScheduleForDeletion() {
  note("runScheduleForDeletion");
  if (wrapped_) wrapped_->runScheduleForDeletion();
}

void RecordingScriptHost::startVaultsendFromScriptWithFiles(const QStringList& files) {
  note("startVaultsendFromScriptWithFiles " + files.join(" "));
  if (wrapped_) wrapped_->startVaultsendFromScriptWithFiles(files);
}

bool RecordingScriptHost::editJob(const QString& path, const QString& source) {
  note("initwithBackupFile " + path);
  note("setSource " + source);
  const bool valid = wrapped_ ? wrapped_->editJob(path, source) : !jobIsInvalid;
  // The outcome line can only be written once the answer is known, so one call leaves three lines,
  // the last being "showModal" or "close".
  note(valid ? "showModal" : "close");
  return valid;
}

std::optional<bool> RecordingScriptHost::toggleWelcome() {
  std::optional<bool> enabled;
  if (wrapped_) {
    enabled = wrapped_->toggleWelcome();
  } else if (welcomeEnabled) {
    welcomeEnabled = !*welcomeEnabled;
    enabled = welcomeEnabled;
  }
  if (enabled) note(*enabled ? "welcome enabled" : "welcome closeWindow");
  return enabled;
}

void RecordingScriptHost::runAddComplete(QXZipArchive* archive) {
  note("runAddComplete " + archive->archiveName());
  if (wrapped_) wrapped_->runAddComplete(archive);
}

std::optional<QString> RecordingScriptHost::chooseRecentArchive(QString* password) {
  note("chooseRecentArchive");
  if (wrapped_) return wrapped_->chooseRecentArchive(password);
  // The password is filled in even when recentChoice is unset, so the returned optional alone
  // tells whether an archive was chosen. A null pointer means that the caller wants no password.
  if (password) *password = recentPassword;
  return recentChoice;
}

std::optional<QStringList> RecordingScriptHost::chooseFilesForAdd(QXZipArchive* archive, QString* password) {
  note("chooseFilesToAddForArchive " + archive->archiveName());
  if (wrapped_) return wrapped_->chooseFilesForAdd(archive, password);
  if (password) *password = filesPassword;
  return filesChoice;
}

std::optional<int> RecordingScriptHost::chooseImageResize() {
  note("chooseOptionsForImageResize");
  if (wrapped_) return wrapped_->chooseImageResize();
  return imageResizeChoice;
}

std::shared_ptr<QXZipOperation> RecordingScriptHost::makeEmailOperation(QXZipArchive* archive, int sizeCode) {
  note(QString("email %1 %2").arg(archive->archiveName()).arg(sizeCode));
  // Alone, this host makes no operation and returns null after the line is noted.
  return wrapped_ ? wrapped_->makeEmailOperation(archive, sizeCode) : nullptr;
}

// Adding, removing and listing must all go to the same host, either the wrapped one or the base
// class, or the list would not show what was added.
void RecordingScriptHost::addScriptedArchive(Document* d) {
  if (wrapped_) wrapped_->addScriptedArchive(d);
  else ScriptHost::addScriptedArchive(d);
}

void RecordingScriptHost::removeScriptedArchive(Document* d) {
  if (wrapped_) wrapped_->removeScriptedArchive(d);
  else ScriptHost::removeScriptedArchive(d);
}

QList<Document*> RecordingScriptHost::scriptedArchives() const {
  return wrapped_ ? wrapped_->scriptedArchives() : ScriptHost::scriptedArchives();
}

}  // namespace quova
