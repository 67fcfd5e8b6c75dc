// The answer is posted to the main thread like a real sheet's.
#include "testsupport/doubles/ScriptedFolderPanel.h"

#include "platform/MainThread.h"

namespace quova {

// Each call scripts one panel, and panels take their lists in the order they are opened.
void ScriptedFolderPanel::expectTries(const QStringList& folders) {
  std::lock_guard lock(mutex_);
  tries_.push_back(folders);
}

void ScriptedFolderPanel::beginSheet(QWidget*, const FolderPanelRequest& request,
                                     std::function<void(bool, const QString&)> done) {
  QStringList tries;
  {
    std::lock_guard lock(mutex_);
    texts_ << request.accessoryText;
    directories_ << request.directory;
    // A panel without a scripted list keeps tries empty, so it ends as cancelled with no beep.
    if (!tries_.empty()) {
      tries = tries_.front();
      tries_.pop_front();
    }
  }
  // The request is copied because the task runs after beginSheet has returned; this object must
  // live until then.
  MainThread::post([this, tries, request, done = std::move(done)] {
    for (const QString& folder : tries) {
      if (!request.validate || request.validate(folder)) {
        if (done) done(true, folder);
        return;
      }
      // Held for the count only, so validate and done run unlocked. With tries A and B and only B
      // accepted, beeps rises by one and done gets B.
      std::lock_guard lock(mutex_);
      ++beeps_;
    }
    if (done) done(false, QString());
  });
}

QStringList ScriptedFolderPanel::directories() const {
  std::lock_guard lock(mutex_);
  return directories_;
}

int ScriptedFolderPanel::beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

QStringList ScriptedFolderPanel::texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

}  // namespace quova
