// Building the entries (bundle helpers first), opening each extracted copy on the main thread, and
// forgetting the document's password after a password failure so the next attempt asks again.
#include "core/documents/QXOpenOperation.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

#include "core/documents/ApplicationChooserDialog.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "platform/DesktopApplications.h"
#include "platform/MimeRegistry.h"
#include "platform/Workspace.h"

namespace quova {

namespace {
// Turns chosen archive entries into extraction records and sends each extracted copy to whatever
// should open it. The constructor builds the list that filesToExtract hands out;
// didExtractFileFromEntry then moves to the main thread and calls openFileURL. That method checks
// the content first, then tries the chosen application, the job runner and the default
// application, and ends in offerOpenWith. The hooks are one set for the whole process under
// hooksMutex, while application_ and requiredType_ belong to the operation and are guarded by its
// mutex_.
std::mutex hooksMutex;
// Hands out a reference to the shared set, so the caller must hold hooksMutex for as long as it
// uses it.
QXOpenOperation::Hooks& hooks() {
  static QXOpenOperation::Hooks h;
  return h;
}
// Returns a copy so that hooks are called with the lock released; a hook may then call setHooks
// itself.
QXOpenOperation::Hooks currentHooks() {
  std::lock_guard lock(hooksMutex);
  return hooks();
}
// Whether the desktop has an application for the file's type or for one it derives from (a log file's
// from plain text's).
bool anApplicationOpens(const QString& path) {
  static const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(path);
  QStringList names{type.name()};
  // Aliases are included because a desktop entry may list the type under another of its names.
  names << type.aliases() << type.allAncestors();
  const QList<DesktopEntry> all = DesktopApplications::entries();
  for (const QString& name : names)
    if (DesktopApplications::defaultApplicationForMimeType(name, all)) return true;
  return false;
}
// A bundle member the bundle's icon and type need, by its path below the bundle.
bool isRequiredBundleFile(const QString& inside) {
  // The prefixes have no leading slash, so the bundle's path must end with one: below "Note.app/",
  // the member "Note.app/Contents/Info.plist" gives "Contents/Info.plist" and matches.
  return inside.startsWith("Contents/Info.plist") || inside.startsWith("Contents/MacOS/") ||
         inside.startsWith("QuickLook/") || inside.startsWith("thumbs/") || inside.endsWith(".icns");
}
}  // namespace

void QXOpenOperation::setHooks(Hooks h) {
  std::lock_guard lock(hooksMutex);
  hooks() = std::move(h);
}

QXOpenOperation::QXOpenOperation(QXZipArchive* archive, const EntryList& fileEntries)
    : QXBackgroundExtractOperation(archive) {
  setDisplayAlertOnError(true);
  fileEntries_ = entryArrayForFileEntries(fileEntries);
}

QString QXOpenOperation::openWithApplication() const {
  std::lock_guard lock(mutex_);
  return application_;
}
void QXOpenOperation::setOpenWithApplication(const QString& application) {
  std::lock_guard lock(mutex_);
  application_ = application;
}

void QXOpenOperation::setRequiredContentType(const QString& mimeType) {
  std::lock_guard lock(mutex_);
  requiredType_ = mimeType;
}

QString QXOpenOperation::caption() const { return localizedString("Opening"); }

// Looks at the first entry alone; the result is empty unless that entry is a bundle stored as a
// folder.
ExtractEntryList QXOpenOperation::entryArrayForBundleChildrenFileEntries(const EntryList& entries) {
  ExtractEntryList out;
  if (entries.isEmpty() || !entries.first()->isBundle() || !entries.first()->isFolder()) return out;
  // The cast relies on the isFolder test above.
  const auto* bundle = static_cast<const QXZipFolder*>(entries.first().get());
  const QString root = bundle->path();
  for (const EntryPtr& member : bundle->subFilesOfChildren()) {
    const QString inside = member->path().mid(root.size());
    // The root test is needed because mid cuts by length and would give a meaningless remainder
    // for a path outside the bundle.
    if (!member->path().startsWith(root) || !isRequiredBundleFile(inside)) continue;
    auto e = std::make_shared<QXExtractEntry>();
    e->archiveEntry = member;
    e->path = member->path();
    e->isFolder = member->isFolder();
    // Makes didExtractFileFromEntry return before it opens this copy.
    e->isBundleChild = true;
    out << e;
  }
  return out;
}

ExtractEntryList QXOpenOperation::entryArrayForFileEntries(const EntryList& entries) {
  // Helpers go first, so they come ahead of the bundle in the list. A bundle with three helpers,
  // chosen together with one plain file, gives five records: three helpers, the bundle, the file.
  ExtractEntryList out = entryArrayForBundleChildrenFileEntries(entries);
  for (const EntryPtr& entry : entries) {
    auto e = std::make_shared<QXExtractEntry>();
    e->archiveEntry = entry;
    e->path = entry->path();
    e->isFolder = entry->isFolder();
    out << e;
  }
  return out;
}

void QXOpenOperation::didExtractFileFromEntry(const ExtractEntryPtr& entry) {
  // Comes before the helper test, so bundle helpers are marked as decrypted too.
  if (entry->archiveEntry) entry->archiveEntry->setIsDecrypted(true);
  if (entry->isBundleChild) return;
  const QUrl url = entry->extractedToURL;
  // The lambda holds a reference to a local, so the call has to finish before this method returns.
  hopAndWait([&] { openFileURL(url); });
}

void QXOpenOperation::openFileURL(const QUrl& url) {
  const Hooks h = currentHooks();
  const QString path = url.toLocalFile();
  const QString application = openWithApplication();
  QString required;
  {
    std::lock_guard lock(mutex_);
    required = requiredType_;
  }
  if (!required.isEmpty()) {
    const QMimeDatabase types;
    // Matches by content alone, since the file's name would only repeat the type it claims.
    const QMimeType content = types.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QMimeType wanted = types.mimeTypeForName(required);
    // Content that runs (a script, a program, a launcher) in a file named like a package would go to
    // what runs it, as the desktop chooses by content; anything else goes to the package's tool.
    bool runs = false;
    for (const char* kind : {"application/x-executable", "application/x-sharedlib", "application/x-desktop",
                             "application/x-ms-dos-executable"})
      runs = runs || content.inherits(QString::fromLatin1(kind));
    // A script named like a package runs and does not inherit the wanted type, so it is refused.
    // When the wanted type is itself one that runs, content of that type passes.
    if (runs && !content.inherits(wanted.name())) {
      Prompter::shared().runAlert({formatString(localizedString("\u201C%@\u201D is not installed"), {QFileInfo(path).fileName()}),
                                   formatString(localizedString("Its content is of the kind \u201C%@\u201D, not \u201C%@\u201D."),
                                                {content.comment(), wanted.comment()}),
                                   {localizedString("OK")}, AlertRequest::Style::Warning});
      return;
    }
  }
  // Tested before the job-file case, so a job file with a chosen application opens there and is
  // not run. The string may be a desktop entry's id or a path; the id is tried first.
  if (!application.isEmpty()) {
    if (h.openFileWithApplication) {
      h.openFileWithApplication(path, application);
    } else if (const auto desktop = DesktopApplications::entryForId(application)) {
      DesktopApplications::launch(*desktop, {path});
    } else if (const auto byPath = DesktopApplications::entryForPath(application)) {
      DesktopApplications::launch(*byPath, {path});
    }
    return;
  }
  if (MimeRegistry::conformsTo(MimeRegistry::typeForFile(path), MimeRegistry::jobFileType())) {
    // The runner passed to this operation wins over the process-wide hook.
    if (jobRunner_)
      jobRunner_(path);
    else if (h.runBackup)
      h.runBackup(path, true, "QvContextMenu");
    else
      QXLog_("No backup-job runner for " + path);
    return;
  }
  if (h.openUrl)
    h.openUrl(url);
  else if (!url.isLocalFile() || anApplicationOpens(path))
    QDesktopServices::openUrl(url);
  else
    offerOpenWith(path);
}

void QXOpenOperation::offerOpenWith(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  AlertRequest alert{QObject::tr("No application is set up to open \u201C%1\u201D.").arg(name),
                     QObject::tr("Choose an application to open it with."),
                     {QObject::tr("Open With..."), QObject::tr("Cancel")},
                     AlertRequest::Style::Informational};
  // The answer may come after the document has closed; the pointer is then null and the chooser
  // gets no parent window. The callbacks capture no operation, so they do not depend on its
  // lifetime.
  QPointer<QXZipArchive> doc(zipArchive());
  Prompter::shared().beginAlertSheet(doc ? doc->windowForSheet() : nullptr, alert, [doc, path, name](int answer) {
    if (answer != kAlertFirstButton) return;
    auto* chooser = new ApplicationChooserDialog(name);
    Prompter::shared().beginDialogSheet(doc ? doc->windowForSheet() : nullptr, chooser, [chooser, path](int code) {
      const auto application = chooser->chosen();
      if (code == QDialog::Accepted && application) DesktopApplications::launch(*application, {path});
      // Runs for either answer, after the choice has been read, and leaves the deletion to the
      // event loop because the dialog's own callback is still running.
      chooser->deleteLater();
    });
  });
}

void QXOpenOperation::extractionFailedForEntry(const ExtractEntryPtr& entry, const QvErrorRef& error) {
  QXBackgroundExtractOperation::extractionFailedForEntry(entry, error);
  // A missing error counts as 0, which matches none of the codes below, so the password is kept.
  const int code = error ? error->code() : 0;
  if (code == 34 || code == 5003 || code == 1011) zipArchive()->setPassword(QString());
}

}  // namespace quova
