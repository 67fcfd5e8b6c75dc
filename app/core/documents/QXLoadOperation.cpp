// The load loop: each pass loads, looks at the code and either asks for the password (34, 5002),
// accepts an empty archive (19), or ends the load (any other code: when the very first load failed,
// one "Cannot open file" alert, after which the document closes, unless the load replaced an archive a
// window showed: then the document goes back to that archive and loads it in one more pass). A
// successful pass may rename a RAR document to its first volume, which makes one more pass under the
// new name.
#include "core/documents/QXLoadOperation.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
bool asksPassword(int code) { return code == 34 || code == 5002; }
}  // namespace

QXLoadOperation::QXLoadOperation(QXZipArchive* archive) : QXZipOperation(archive) {}

QString QXLoadOperation::caption() const { return localizedString("Loading"); }

const QStringList& QXLoadOperation::autoOpenExtensions() {
  static const QStringList list{"pages", "key",  "numbers", "doc",  "docx", "docm", "dotx", "dotm", "xls",
                                "xlsx",  "xlsm", "xltx",    "xltm", "xlsb", "xlam", "xll",  "ppt",  "pptx",
                                "pot",   "potx", "potm",    "ppam", "pps",  "ppsx", "ppsm"};
  return list;
}

std::optional<bool> QXLoadOperation::responseForMessage(QvArchive&, const std::string&, int64_t, int64_t) {
  return true;
}

QString QXLoadOperation::firstVolumeName(const QString& fileName) {
  const auto dot = fileName.lastIndexOf('.');
  const QString stem = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  static const QRegularExpression later(R"(\.part(\d+)$)", QRegularExpression::CaseInsensitiveOption);
  const auto match = later.match(stem);
  if (!match.hasMatch()) return fileName;
  const auto digits = match.capturedLength(1);
  const QString marker = ".part" + QString(digits - 1, '0') + "1";
  const QString ending = stem.mid(match.capturedStart(0));
  if (ending == marker) return fileName;
  return stem.left(match.capturedStart(0)) + marker + extension;
}

QvErrorRef QXLoadOperation::updateTheNameForMultiPartsArchives(QXZipArchive* archive) {
  if (!archive || archive->type() != "rar" || !archive->isLoaded()) return nullptr;
  const QString path = archive->archiveName();
  const auto slash = path.lastIndexOf('/');
  const QString folder = path.left(slash + 1), name = path.mid(slash + 1);
  const QString first = firstVolumeName(name);
  if (first == name) return nullptr;
  archive->setArchiveName(folder + first);
  return std::make_shared<QvErrorDescription>(-1, std::string("Invalid multi archive part index."));
}

void QXLoadOperation::operateOnArchive(QXZipArchive* archive) {
  UserDefaults::standard().removeObject("CorrectPasswordForRarFile");
  UserDefaults::standard().synchronize();
  setSuccess(true);
  bool firstFailure = false;
  bool again = false;
  do {
    again = false;
    QvErrorRef result = archive->loadAllFiles();
    if (result && !lastError()) firstFailure = true;
    if (isCancelled()) {
      setSuccess(false);
      return;
    }
    setLastError(result);
    const int code = result ? result->code() : 0;
    if (code == 0) {
      setLastError(nullptr);
    } else if (code == 19) {
      logAt(Q_FUNC_INFO, __LINE__, "Warning: Empty archive.");
      setLastError(nullptr);
    } else if (asksPassword(code)) {
      if (askPasswordSheet() == 1) {
        archive->setPassword(password());
        archive->refreshFileEntries();
        setLastError(archive->loadAllFiles());
      } else {
        setLoadError(result);
        setLastError(nullptr);
        setSuccess(false);
      }
    } else {
      setLoadError(result);
      logAt(Q_FUNC_INFO, __LINE__, QString("Load failed with code: %1.").arg(code));
      // The archive shown before failing to load again gets no second alert.
      if (firstFailure && !restored_.load()) {
        QPointer<QXZipArchive> doc(archive);
        const QString name = archive->displayName();
        const bool closes = !restore_;
        hopLater([doc, name, closes] {
          AlertRequest alert;
          alert.message = "Quova";
          alert.informativeText =
              formatString(localizedString("Cannot open file '%@'. It does not appear to be a valid archive."), {name});
          Prompter::shared().beginAlertSheet(doc ? doc->windowForSheet() : nullptr, alert, [doc, closes](int) {
            if (doc && closes) doc->close();
          });
        });
      }
      setLastError(nullptr);
      setSuccess(false);
    }
    // A load into a window that showed another archive goes back to it.
    if (!success() && restore_ && !restored_.load()) {
      restoreShown(archive);
      setSuccess(true);
      again = true;
    }
    if (success() && !lastError()) setLastError(updateTheNameForMultiPartsArchives(archive));
  } while (again || lastError());

  if (!success()) return;
  archive->refreshFileEntries();
  if (archive->spansMultipleFiles()) reloadSpannedArchive(archive);
  if (success()) autoOpen(archive);
}

void QXLoadOperation::restoreShown(QXZipArchive* archive) {
  restored_.store(true);
  const QXZipArchive::ShownArchive shown = *restore_;
  // The document's file and engine belong to the main thread; this run holds no engine call meanwhile.
  hopAndWait([&] { archive->restoreShownArchive(shown); });
  attachToEngine();
  setNeedDoAutoOpenOperation(false);
}

QvErrorRef QXLoadOperation::loadError() const {
  std::lock_guard lock(loadErrorMutex_);
  return loadError_;
}

void QXLoadOperation::setLoadError(const QvErrorRef& error) {
  const QXZipArchive* archive = zipArchive();
  const QvErrorRef described = archive ? archive->describedError(error) : error;
  std::lock_guard lock(loadErrorMutex_);
  loadError_ = described;
}

void QXLoadOperation::reloadSpannedArchive(QXZipArchive* archive) {
  QvErrorRef error = archive->loadAllFiles();
  while (error) {
    // Only a password failure asks; any other failure ends the load with its error.
    if (!asksPassword(error->code())) {
      setLoadError(error);
      setLastError(error);
      setSuccess(false);
      return;
    }
    if (askPasswordSheet() != 1) {
      setLoadError(error);
      setLastError(nullptr);
      setSuccess(false);
      return;
    }
    archive->setPassword(password());
    if (success()) setLastError(updateTheNameForMultiPartsArchives(archive));
    archive->refreshFileEntries();
    error = archive->loadAllFiles();
  }
  setLastError(nullptr);
}

void QXLoadOperation::autoOpen(QXZipArchive* archive) {
  if (!needDoAutoOpenOperation() || !UserDefaults::standard().boolForKey("prefsAutoOpenSingleZipContent")) return;
  EntryList children;
  hopAndWait([&] { children = archive->rootFolder()->children(); });
  if (children.size() != 1) return;
  const QString extension = QFileInfo(children.first()->filename()).suffix();
  if (!autoOpenExtensions().contains(extension, Qt::CaseInsensitive)) return;
  // The entries are read from the tree, which belongs to the main thread.
  std::shared_ptr<QXOpenOperation> open;
  hopAndWait([&] { open = std::make_shared<QXOpenOperation>(archive, children); });
  open->setOpenWithApplication(QString());
  open->setDelegate(delegate());
  archive->performOperation(open);
}

}  // namespace quova
