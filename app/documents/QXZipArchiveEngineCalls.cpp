// The document's engine-facing calls: each turns the document's state and the caller's arguments into
// one option object and one engine call, keeps the tree and the password table in step, and answers
// the engine's error (null on success). They run on the queue's thread inside an operation. Without an
// engine object every call answers code 2 (not supported).
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

#include "documents/QXZipArchive.h"
#include "documents/MainHop.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "qvengine/QvArcOptions.h"

namespace quova {

namespace {
// Translates document operations into engine option objects and brings the entry tree back in line
// after changes. The add, update and freshen calls share writeFiles, which also handles moves;
// deletion, extraction, testing and encryption build their own options. The document password
// feeds the writing, extracting, testing and encrypting calls, and getEncryptionMethod picks the
// method where data gets encrypted. An engine failure that brings no error object becomes code 38,
// so a null answer can stand for success.
QvErrorRef engineError(int code) { return QvArchive::errorWithDomain(kQvEngineArchiveDomain, code); }

void logLine(const char* function, int line, const QString& text) {
  SystemLog::shared().write(QString("%1 (Line: %2) %3").arg(function).arg(line).arg(text));
}

// Puts exactly one slash between the parts when the folder has one or none at its end: "docs" and
// "docs/" with "a.txt" both give "docs/a.txt". An empty folder adds no leading slash.
QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
}  // namespace

// The document type wins for lha and zip; for other types the name's suffix decides, so
// "Photos.ZIPX" gives "zipx".
QString QXZipArchive::standardArchiveExtension() {
  const QString t = type();
  if (t == "lha") return "lha";
  if (t == "zip") return "zip";
  return QFileInfo(archiveName()).suffix().toLower();
}

// Answers the engine's method number, or 2 when none can be used; callers turn 2 into an error.
// The choice comes from the job, then from Save As, then from the user default.
int QXZipArchive::getEncryptionMethod() {
  int64_t choice;
  if (creatFromJob)
    choice = backupEncryptionMethod.load();
  else if (creatFromSaveAs)
    choice = int64_t(saveAsEncryptionMethod.load());
  else
    choice = UserDefaults::standard().integerForKey("prefsEncryptionMethod");
  const auto info = supportInfo();
  // Choice 0 asks for method 5 and choice 1 for method 3. If the format lacks it, the choice
  // becomes 2, which tries method 0. A choice of 1 without support for 3 thus ends as 0 or 2.
  if (choice == 0 || choice == 1) {
    const int candidate = choice == 0 ? 5 : 3;
    if (info && info->supportsAddEncryptionMethodOption(candidate)) return candidate;
    choice = 2;
  }
  if (choice == 2) return info && info->supportsAddEncryptionMethodOption(0) ? 0 : 2;
  return 2;
}

// Reads member details one by one until the first encrypted member; a null detail or an error
// marks the end and answers false.
bool QXZipArchive::hasEncryptFile() {
  if (!qvArchive_) return false;
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = qvArchive_->fileInArchive(i, &error);
    if (!d || error) return false;
    if (d->encrypted()) return true;
  }
}

// The member scan stands last, so it runs only after the cheaper tests have passed.
bool QXZipArchive::supportDuplicateReference() {
  return standardArchiveExtension() == "zipx" && UserDefaults::standard().boolForKey("prefsSupportDuplicateReference") &&
         password().isEmpty() && !hasEncryptFile();
}

// Has to run before the engine writes the archive; restorePermissionState follows once the engine
// has finished.
void QXZipArchive::getOriginalPermissionState() { recordPermissions(0644); }

void QXZipArchive::restorePermissionState() {
  ::chmod(QFile::encodeName(filePath()).constData(), mode_t(permissionState_.load()));
}

// The paths of one call go into one option object, so the engine is called once however many there
// are.
QvErrorRef QXZipArchive::writeFiles(WriteKind kind, const QStringList& paths, const QString& basePath,
                                    const QString& targetPath) {
  if (!qvArchive_) return engineError(2);
  getOriginalPermissionState();
  for (const QString& p : paths)
    logLine(Q_FUNC_INFO, __LINE__, (kind == WriteKind::Update ? "Update file: " : "Add file: ") + p);

  QvArcAddOptions options;
  for (const QString& f : paths) {
    // With a base path shorter than the file's path, the last name is appended to the target. For
    // base "/a", file "/a/c.txt" and target "docs/", folder becomes "docs/c.txt".
    QString folder = targetPath;
    while (folder.endsWith('/')) folder.chop(1);
    const QFileInfo info(f);
    if (!basePath.isEmpty() && basePath.size() < f.size()) folder = joinPath(folder, info.fileName());
    // A folder is added through a pattern for its contents, with its own name kept in the target.
    // A link to a folder takes the other branch and is passed as a single path.
    if (info.isDir() && !info.isSymLink()) {
      options.includeFile((f + "/*").toStdString(), folder.toStdString(), true);
    } else {
      // A single file needs only its parent, so "docs/c.txt" is cut to "docs", and a name without
      // a slash gives an empty folder.
      const auto slash = folder.lastIndexOf('/');
      options.includeFile(f.toStdString(), (slash < 0 ? QString() : folder.left(slash)).toStdString(), false);
    }
  }
  if (UserDefaults::standard().boolForKey("AppleShowAllFiles")) options.setIncludeHiddenSystem(true);
  const QString ext = standardArchiveExtension();
  if (ext == "zip") {
    options.setCompressionMethod(4);
    options.setCompressionLevel(9);
  } else if (ext == "zipx") {
    options.setCompressionMethod(1);
    options.setCompressionLevel(9);
  }
  const QString pw = password();
  if (!pw.isEmpty()) {
    const int method = getEncryptionMethod();
    // A password the format cannot encrypt with is refused rather than ignored.
    if (method == 2) return engineError(1);
    options.setEncryptionMethodOption(method);
    options.setEncryptionPassword(pw.toStdString());
  }
  if (supportDuplicateReference()) options.setDuplicateReferences(true);

  QvErrorRef error;
  bool ok = false;
  switch (kind) {
    case WriteKind::Add: ok = qvArchive_->addFiles(options, &error); break;
    case WriteKind::Update: ok = qvArchive_->updateFiles(options, &error); break;
    case WriteKind::Freshen: ok = qvArchive_->freshenFiles(options, &error); break;
    case WriteKind::Move: ok = qvArchive_->moveFiles(options, &error); break;
  }
  // Drops the loaded directory whether or not the call succeeded, so the reload below cannot work
  // from the old member list.
  qvArchive_->unload();
  // Update and Freshen can change members the tree already shows, so their details are read again
  // here. Add and Move leave that to the caller.
  if ((kind == WriteKind::Update || kind == WriteKind::Freshen) && qvArchive_->alreadyExists()) update();
  restorePermissionState();
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

QvErrorRef QXZipArchive::addFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Add, paths, basePath, targetPath);
}
QvErrorRef QXZipArchive::updateFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Update, paths, basePath, targetPath);
}
QvErrorRef QXZipArchive::freshenFiles(const QStringList& paths, const QString& basePath, const QString& targetPath) {
  return writeFiles(WriteKind::Freshen, paths, basePath, targetPath);
}

QvErrorRef QXZipArchive::deleteFiles(const EntryList& entries) {
  if (!qvArchive_) return engineError(2);
  getOriginalPermissionState();
  QvArcDeleteOptions options;
  for (const auto& e : entries) {
    logLine(Q_FUNC_INFO, __LINE__, "Deleting file: " + e->path());
    // Entries are marked before the engine runs, and the marks are taken back if it fails.
    e->setDeleted(true);
    if (e->isFolder())
      options.includeFile((e->path() + "*").toStdString(), true);
    else
      options.includeFile(e->path().toStdString(), false);
  }
  QvErrorRef error;
  if (!qvArchive_->deleteFiles(options, &error)) {
    for (const auto& e : entries) e->setDeleted(false);
    return error ? error : engineError(38);
  }
  // The tree changes only after the engine has succeeded. Each hop waits for the main thread, so
  // the references captured by the lambdas stay valid while it runs.
  for (const auto& e : entries) {
    takeMemberPassword(e->path());
    if (QXZipFolder* parent = e->parent()) hopAndWait([&] { parent->removeChildrenObject(e); });
  }
  hopAndWait([&] { root_->removeSubFilesOfChildrenObjects(entries); });
  // Where the format cannot store empty folders, the tree must not go on showing those the
  // deletion emptied.
  const auto info = supportInfo();
  if (info && !info->supportsStoringEmptyFolders()) pruneEmptyFoldersOnFolder(root_.get());
  qvArchive_->unload();
  restorePermissionState();
  return nullptr;
}

QvErrorRef QXZipArchive::extractFiles(const EntryList& entries, const QString& directory) {
  if (!qvArchive_) return engineError(2);
  if (entries.isEmpty()) logLine(Q_FUNC_INFO, __LINE__, "Extracting ALL files");
  QvArcExtractOptions options;
  options.setNoPath(false);
  const auto info = supportInfo();
  if (info && info->supportsExtractMatchEntireFilespec()) options.setMatchEntireFilespec(true);
  options.setExtractTo(directory.toStdString());
  for (const auto& e : entries) {
    logLine(Q_FUNC_INFO, __LINE__, "Extracting file: " + e->path());
    // Trailing slashes go first, or the last slash found would be the folder's own. For
    // "a/b/pics/" the slash before "pics" is at 3, so strip is 3, the length of "a/b"; a top-level
    // entry gives 0.
    QString parent = e->path();
    while (parent.endsWith('/')) parent.chop(1);
    const auto slash = parent.lastIndexOf('/');
    const int strip = slash < 0 ? 0 : int(slash);
    options.includeFile((e->isFolder() ? e->path() + "*" : e->path()).toStdString(), strip);
  }
  // An empty list means the whole archive, not nothing.
  if (entries.isEmpty()) options.includeFile("*");
  options.setProcessAllFiles(entries.isEmpty());
  const QString pw = password();
  if (!pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());
  QvErrorRef error;
  const bool ok = qvArchive_->extractFilesWithOptions(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

QvErrorRef QXZipArchive::testFiles(int option) {
  if (!qvArchive_) return engineError(2);
  logLine(Q_FUNC_INFO, __LINE__,
          option == 1 ? "Diagnostic" : option == 2 ? "Detailed Diagnostic" : "Testing no files");
  QvArcTestOptions options;
  // Option 0 leaves the engine's own default test option in place.
  if (option != 0) options.setTestOption(option);
  if (const QString pw = password(); !pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());
  QvErrorRef error;
  const bool ok = qvArchive_->testFilesWithOptions(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

// The method is looked up only when there is a password, and an unusable method ends the call
// before the engine is asked to change the archive.
QvErrorRef QXZipArchive::encryptArchive() {
  if (!qvArchive_) return engineError(2);
  logLine(Q_FUNC_INFO, __LINE__, "Encrypt arcvhive");
  QvArcEncryptOptions options;
  const QString pw = password();
  if (!pw.isEmpty()) {
    const int method = getEncryptionMethod();
    if (method == 2) return engineError(1);
    options.setEncryptionMethod(method);
    options.setPassword(pw.toStdString());
  }
  QvErrorRef error;
  const bool ok = qvArchive_->encryptArchive(options, &error);
  if (!ok && !error) error = engineError(38);
  return ok ? nullptr : error;
}

}  // namespace quova
