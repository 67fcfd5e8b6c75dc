// How an operation answers the engine's messages, password requests, disk requests and part requests.
// Each prompt is presented on the main thread and answered there; the engine's thread waits in
// presentAndWait until the end handler has stored the answer and cleared the pending mark.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"
#include "platform/FolderPanel.h"

namespace quova {

// Runs on the operation's thread and blocks it until giveAnswer is called. The mark is raised
// before present runs: a prompt answered inside present would otherwise clear it first, and the
// thread would then wait for an answer that had already come.
void QXZipOperation::presentAndWait(const std::function<void()>& present) {
  {
    std::lock_guard lock(waitMutex_);
    pending_ = true;
  }
  // The lock is not held here: a presenter whose prompt answers at once takes it to give the answer.
  hopAndWait(present);
  // The condition is tested before sleeping, so an answer given while present was still running
  // ends the wait at once, and a spurious wake-up goes back to sleep.
  std::unique_lock lock(waitMutex_);
  waitCondition_.wait(lock, [this] { return !pending_; });
}

// Called last by the end handlers. The waiting thread may read the answer as soon as pending_
// falls, so whatever it reads must be stored before this call.
void QXZipOperation::giveAnswer() {
  {
    std::lock_guard lock(waitMutex_);
    pending_ = false;
  }
  waitCondition_.notify_all();
}

// Sorts a message by its id into shown, gathered or dropped. It returns true on each path, so the
// engine's message never gets a refusal from here.
std::optional<bool> QXZipOperation::responseForMessage(QvArchive&, const std::string& stdText, int64_t level,
                                                       int64_t messageId) {
  if (level == 0) return true;
  // An empty file is how a new archive starts: the engine's note that it is empty is no news to an add.
  if (messageId == 368 && isAddFilesOperation()) return true;
  const QString text = QString::fromStdString(stdText);
  const bool fromJob = archive_ && archive_->creatFromJob;
  switch (messageId) {
    case 353:
      // A member skipped for climbing out: dotDotPromptForFileName has it, and the run's one warning
      // names it; an archive of many such members would otherwise raise an alert for each.
      if (level < 30 && skippedClimbingOutCount() > 0) break;
      showErrorMessage(text, level, std::nullopt, false);
      break;
    case 481:
    case 682:
      showErrorMessage(localizedString("Files cannot be added to, removed, or modified in this Zip file, because it "
                                       "has been split into a multi-part Zip file. Instead, you can Unzip this Zip "
                                       "file, and then create a new Zip file."),
                       level, localizedString("Multi-part Zip file cannot be modified"), false);
      break;
    // A job shows its own wording at level 10, under the head "Warning"; otherwise the engine's
    // text is raised to level 30, "Error", whatever level it came with.
    case 490:
      if (fromJob)
        showErrorMessage("The Quova job completed without error, but no files were found that matched the selection "
                         "criteria. The requested Zip file was therefore not changed.",
                         10, std::nullopt, false);
      else
        showErrorMessage(text, 30, std::nullopt, false);
      break;
    case 491:
      if (!fromJob && !isFilePreviewOperation()) showErrorMessage(text, level, std::nullopt, false);
      break;
    case 509:
    case 510:
    case 512:
    case 692:
    case 699:
    case 2200:
    case 2201:
      break;
    // 644, 645 and 646 carry one message in pieces: the first starts the text, the second appends,
    // the third appends and shows it. Pieces "a", "b" and "c" give a single alert "abc".
    case 644: {
      std::lock_guard lock(mutex_);
      tempMessage_ = text;
      break;
    }
    case 645: {
      std::lock_guard lock(mutex_);
      // A continuation with no start before it is dropped.
      if (tempMessage_) tempMessage_->append(text);
      break;
    }
    case 646: {
      QString all;
      {
        // The lock covers only the joining, because showErrorMessage takes mutex_ itself when it
        // holds a fatal alert. A 646 that had no start shows its own text alone.
        std::lock_guard lock(mutex_);
        all = tempMessage_ ? *tempMessage_ + text : text;
        tempMessage_.reset();
      }
      showErrorMessage(all, level, std::nullopt, false);
      break;
    }
    case 2202:
      showErrorMessage("Encryption and duplicate file references cannot be used in the same Zip file.", level,
                       QString(""), false);
      break;
    default:
      showErrorMessage(text, level, std::nullopt, false);
  }
  // The ids dropped without an alert come through here too, so during an add they also set
  // hideAddComplete. Only level 0 and the empty-file note return earlier.
  if (isAddFilesOperation() && archive_) archive_->hideAddComplete = true;
  return true;
}

// Records the message as the last error and marks an error as displayed even if the alert is only
// held, which keeps reportSkippedClimbingOut from adding a second alert. A level other than 10,
// 20, 30 or 40 keeps the plain head "Message".
void QXZipOperation::showErrorMessage(const QString& message, int64_t level, const std::optional<QString>& title,
                                      bool includeHead) {
  setLastError(std::make_shared<QvErrorDescription>(-1, std::nullopt));
  setLastMessage(message);
  errorWasDisplayed_.store(true);
  QString head = localizedString("Message");
  AlertRequest alert;
  alert.style = AlertRequest::Style::Informational;
  switch (level) {
    case 10: head = localizedString("Warning"); alert.style = AlertRequest::Style::Warning; break;
    case 20: head = localizedString("Correctable"); alert.style = AlertRequest::Style::Warning; break;
    case 30: head = localizedString("Error"); alert.style = AlertRequest::Style::Warning; break;
    case 40: head = localizedString("Fatal error"); alert.style = AlertRequest::Style::Critical; break;
    default: break;
  }
  // The head is used once at most. Level 10 with includeHead gives the text "Warning: ...";
  // without it, "Warning" becomes the headline, unless a title was passed to take that place.
  alert.informativeText = includeHead ? QString("%1: %2").arg(head, message) : message;
  if (title)
    alert.message = *title;
  else if (!includeHead)
    alert.message = head;
  // A fatal alert during a run is stored instead of shown, and a later one replaces it. Once
  // running_ is false it is shown directly.
  if (level == 40 && running_.load()) {
    std::lock_guard lock(mutex_);
    heldFatal_ = alert;
    return;
  }
  // Held while a panel is key and shown when it closes, so the run's one alert is never lost.
  showAlertSheet(alert, true, {});
}

// Answers for the user without a prompt, with 1 for each member. The names stop at kNamedSkips
// while the counter goes on.
std::optional<int> QXZipOperation::dotDotPromptForFileName(const std::string& target) {
  std::lock_guard lock(mutex_);
  // An archive may hold any number of such members: the warning names the first few and counts the rest.
  if (skippedClimbingOut_.size() < kNamedSkips) skippedClimbingOut_.append(QString::fromStdString(target));
  ++skippedClimbingOutCount_;
  return 1;
}

qint64 QXZipOperation::skippedClimbingOutCount() {
  std::lock_guard lock(mutex_);
  return skippedClimbingOutCount_;
}

// Gives the figure stored by the last reportSkippedClimbingOut; skips noted since then are not in
// it.
qint64 QXZipOperation::membersLeftOutCount() const {
  std::lock_guard lock(mutex_);
  return leftOutCount_;
}

QStringList QXZipOperation::membersLeftOut() const {
  std::lock_guard lock(mutex_);
  return leftOut_;
}

void QXZipOperation::reportSkippedClimbingOut() {
  QStringList skipped;
  qint64 count = 0;
  {
    std::lock_guard lock(mutex_);
    // Swapping with empty locals takes the names and the count together and resets both, so the
    // next run starts from nothing. The copies in leftOut_ are kept even when no alert follows.
    skipped.swap(skippedClimbingOut_);
    std::swap(count, skippedClimbingOutCount_);
    leftOut_ = skipped;
    leftOutCount_ = count;
  }
  if (skipped.isEmpty() || !displayAlertOnError() || errorWasDisplayed_.load()) return;
  QStringList lines;
  for (const QString& target : skipped)
    lines << localizedString("\"%@\" was skipped: its path leads outside the destination folder.").replace("%@", target);
  // The list may be shorter than the count: 12 skips with 5 names kept leave 7 to report as a
  // number.
  if (const qint64 more = count - skipped.size(); more == 1)
    lines << localizedString("1 more member was skipped for the same reason.");
  else if (more > 1)
    lines << localizedString("%@ more members were skipped for the same reason.").replace("%@", QString::number(more));
  showErrorMessage(lines.join('\n'), 10, std::nullopt, false);
}

// Must run on the main thread. The delegate is set before the sheet begins, because
// passwordSheetDismissed is what releases the waiting thread.
void QXZipOperation::presentPasswordSheet(const QString&) {
  QXPasswordSheet* sheet = passwordSheet();
  sheet->setDelegate([this](QXPasswordSheet*, int code) { passwordSheetDismissed(code); });
  sheet->beginSheetModalForArchive(archive_);
}

std::optional<int> QXZipOperation::passwordForFilename(std::optional<std::string>& out, const std::string& stdName,
                                                       int) {
  const QString fileName = QString::fromStdString(stdName);
  {
    std::lock_guard lock(mutex_);
    // A password already held is offered once without asking. The flag makes the next request go
    // to the sheet; otherwise a password that does not fit would be offered again and again.
    if (!password_.isEmpty() && !haveTriedPreviousPassword_) {
      haveTriedPreviousPassword_ = true;
      out = password_.toStdString();
      return 1;
    }
  }
  // exchange returns the earlier value, so the first request leaves the sheet's labels alone and
  // later ones name the file that needs another password.
  const bool relabel = archive_ && archive_->showCurrentFileName.exchange(true);
  presentAndWait([&] {
    QXPasswordSheet* sheet = passwordSheet();
    if (relabel) {
      sheet->setFileName(fileName);
      sheet->titleLabel()->setText(localizedString("A file cannot be accessed using the current password"));
      sheet->messagelabel()->setText(localizedString("This file is encrypted with a different password."));
    }
    presentPasswordSheet(fileName);
  });
  // The sheet's handler stored both values before waking this thread: 1 with the typed password,
  // or 2 with an empty one after a cancel.
  std::lock_guard lock(mutex_);
  out = password_.toStdString();
  return int(response_);
}

void QXZipOperation::passwordSheetDismissed(int returnCode) {
  const bool ok = returnCode == QDialog::Accepted;
  const QString typed = ok ? passwordSheet()->password() : QString();
  {
    std::lock_guard lock(mutex_);
    password_ = typed;
    response_ = ok ? 1 : 2;
  }
  if (archive_) archive_->setPassword(typed);
  // cancel() has returned before the waiting thread is released, so that thread does not go on
  // ahead of the cancellation.
  if (!ok) cancel();
  giveAnswer();
}

// Works as passwordSheetDismissed does, and also copies an accepted password into the password
// sheet, so that both sheets agree.
void QXZipOperation::passwordConfirmationSheetDismissed(int returnCode) {
  const bool ok = returnCode == QDialog::Accepted;
  const QString typed = ok ? passwordConfirmationSheet()->password() : QString();
  {
    std::lock_guard lock(mutex_);
    password_ = typed;
    response_ = ok ? 1 : 2;
  }
  if (archive_) archive_->setPassword(typed);
  if (ok)
    passwordSheet()->setPassword(typed);
  else
    cancel();
  giveAnswer();
}

// Returns 0 to go on and 2 when the user declines. For disk 3 the alert asks "Please insert disk
// 3".
std::optional<int> QXZipOperation::promptsForDiskId(QvArchive&, int64_t diskId, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    nextPart_ = diskId;
  }
  const QString text = QString::fromStdString(message);
  presentAndWait([&] {
    AlertRequest alert;
    alert.message = text;
    alert.buttons = {localizedString("OK"), localizedString("Cancel")};
    alert.informativeText = localizedString("Please insert disk %d").replace("%d", QString::number(diskId));
    QWidget* window = archive_ ? archive_->windowForSheet() : nullptr;
    Prompter::shared().beginAlertSheet(window, alert, [this](int code) { diskAlertDidEnd(code); });
  });
  std::lock_guard lock(mutex_);
  return diskChanged_ ? 0 : 2;
}

std::optional<int> QXZipOperation::promptsForDiskOne(QvArchive&, const std::string& message) {
  const QString text = QString::fromStdString(message);
  presentAndWait([&] {
    AlertRequest alert;
    alert.message = text;
    alert.buttons = {localizedString("OK"), localizedString("Cancel")};
    QWidget* window = archive_ ? archive_->windowForSheet() : nullptr;
    Prompter::shared().beginAlertSheet(window, alert, [this](int code) { diskAlertDidEnd(code); });
  });
  std::lock_guard lock(mutex_);
  return diskChanged_ ? 0 : 2;
}

void QXZipOperation::diskAlertDidEnd(int returnCode) {
  {
    std::lock_guard lock(mutex_);
    // Any code but the first button's counts as declining, so closing the alert in another way
    // cannot pass for a changed disk.
    diskChanged_ = returnCode == kAlertFirstButton;
  }
  giveAnswer();
}

std::optional<std::string> QXZipOperation::extractLocationOfPartId(QvArchive&, int64_t partId,
                                                                   const std::vector<std::string>& files) {
  {
    // Stored before the panel is presented, since presentPartPanel reads the part number from
    // nextPart_.
    std::lock_guard lock(mutex_);
    nextPart_ = partId;
  }
  presentAndWait([&] { presentPartPanel(files); });
  const QString path = partPath();
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

void QXZipOperation::presentPartPanel(const std::vector<std::string>& files) {
  QStringList candidates;
  for (const auto& f : files) candidates << QString::fromStdString(f);
  // value(0) gives an empty string for an empty list, where indexing would be out of range.
  const QString first = candidates.value(0);
  bool zipCandidate = false;
  for (const QString& c : candidates) {
    const QString ext = QFileInfo(c).suffix().toLower();
    if (ext == "zip" || ext == "zipx") zipCandidate = true;
  }
  int64_t part;
  {
    std::lock_guard lock(mutex_);
    part = nextPart_;
  }
  QString text;
  QStringList search;
  // Here any of the engine's names will do. Otherwise only the first of them and the archive's own
  // file name are accepted.
  if ((archive_ && archive_->isSplit()) || zipCandidate) {
    search = candidates;
    text = localizedString("To continue, Quova needs you to locate part %d of this Zip file,which should be named %@.")
               .replace("%d", QString::number(part))
               .replace("%@", first);
  } else {
    const QString own = archive_ ? QFileInfo(archive_->archiveName()).fileName() : QString();
    search = {first, own};
    text = localizedString(
               "To continue, Quova needs you to locate part %d of this Zip file,which should be named %@ or %@.")
               .replace("%d", QString::number(part));
    // The two placeholders are filled one at a time by position, because a plain replace would put
    // the first name into both.
    text.replace(text.indexOf("%@"), 2, first);
    text.replace(text.indexOf("%@"), 2, own);
  }
  {
    // Set before the panel opens, as its validation reads the list. Clearing the path keeps an
    // earlier part's location from being returned for this one.
    std::lock_guard lock(mutex_);
    searchFileList_ = search;
    partPath_.clear();
  }
  FolderPanelRequest request;
  request.accessoryText = text;
  request.objectName = "MultiPartSearchPanel";
  request.validate = [this](const QString& folder) { return validatePartFolder(folder); };
  QWidget* window = archive_ ? archive_->windowForSheet() : nullptr;
  FolderPanel::shared().beginSheet(window, request, [this](bool ok, const QString&) { partPanelDidEnd(ok); });
}

bool QXZipOperation::validatePartFolder(const QString& folder) {
  const QStringList names = searchFileList();
  for (const QString& name : names) {
    const QString candidate = QDir(folder).filePath(name);
    // An empty name would resolve to the folder itself, which exists, and so be taken for the
    // part. The first name found wins.
    if (!name.isEmpty() && QFileInfo::exists(candidate)) {
      std::lock_guard lock(mutex_);
      partPath_ = candidate;
      return true;
    }
  }
  return false;
}

void QXZipOperation::partPanelDidEnd(bool ok) {
  {
    std::lock_guard lock(mutex_);
    // Validation may already have stored a path; dropping it on cancel makes
    // extractLocationOfPartId return nothing.
    if (!ok) partPath_.clear();
    searchFileList_.clear();
  }
  giveAnswer();
}

}  // namespace quova
