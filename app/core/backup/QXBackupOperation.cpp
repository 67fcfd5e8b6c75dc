// The job's zip run. Its order: copy the sources, start the log, filter, the photo steps, the log's
// blank line, the list of what could not be copied (which fails the run), the no-files case, the
// duplicate answers, then the add, update or freshen. The archive is the job's document; whether its
// new file replaces the old archive is the runner's decision, made from runSucceeded().
#include "core/backup/QXBackupOperation.h"

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <future>
#include <thread>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupJobPaths.h"
#include "core/backup/JobOwnFiles.h"
#include "core/cloud/CloudItemLookup.h"
#include "core/cloud/SafeNames.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/PictureSteps.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/TreeRemoval.h"
#include "core/documents/WatermarkComposer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"

namespace quova {
namespace {

// Trailing slashes go first, so "/a/b/" gives "b" and not an empty name. A lone "/" is kept by the
// loop and then gives "". A path without a slash comes back whole.
QString lastComponent(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}

// A plain prefix test. An absolute path starts with "/" and so cannot match; the constructor
// relies on that to tell local sources from cloud display names.
bool isCloudDisplayPath(const QString& item) {
  for (const char* cloud : {"Dropbox", "Linkora", "OneDrive", "Google Drive"})
    if (item.startsWith(QLatin1String(cloud))) return true;
  return false;
}

// Whether any item is a file or a link, or a folder holding one at any depth: folders alone (an empty
// mount point, say) are no files.
bool holdsAFile(const QStringList& items) {
  for (const QString& item : items) {
    const QFileInfo info(item);
    // isDir() follows links, so the second test is what makes a link to a folder count as an item
    // of its own and keeps the walk below from entering it.
    if (!info.isDir() || info.isSymLink()) return true;
    // Hidden and System belong in the filter: without them a folder holding nothing but dot files,
    // or a broken link, would pass for empty. One hit is enough, so the walk stops early.
    QDirIterator it(item, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    if (it.hasNext()) return true;
  }
  return false;
}

// Whether a cloud's name for an item is a file name as it stands (not "", "." or "..").
bool isFileName(const QString& name) { return SafeNames::component(name) == name; }

// A null error gives an empty string. An error without a description still gives something to log,
// such as "error 29" for code 29.
QString errorText(const QvErrorRef& error) {
  if (!error) return {};
  return QString::fromStdString(error->localizedDescription().value_or("error " + std::to_string(error->code())));
}

// The engine's "No files were found for this operation - Nothing to do." message.
constexpr int64_t kNothingToDoMessage = 488;

}  // namespace

// Reads the job and prepares the source list; nothing is copied here. An early return leaves
// zipPath_, files_ and basePath_ empty, so later code has to look at invalid_ or invalidReason_
// before it relies on them.
QXBackupOperation::QXBackupOperation(QXZipArchive* archive, const QString& jobFile, bool editMode)
    : QXZipOperation(archive), jobFile_(jobFile), editMode_(editMode) {
  const BackupJobReadResult read = BackupJobFile::read(jobFile);
  invalid_ = read.isInvalid;
  invalidReason_ = read.problem;
  job_ = read.settings;
  if (invalid_) return;
  // A job file is outside input: a job whose archive would not lie inside its destination cannot run,
  // and no folder is made for it.
  invalidReason_ = BackupJobFile::destinationProblem(job_);
  if (!invalidReason_.isEmpty()) {
    // In edit mode a bad destination leaves just its reason behind, while a run is marked invalid,
    // which makes operateOnArchive() return before it does anything.
    invalid_ = !editMode_;
    return;
  }
  zipPath_ = BackupJobPaths::combineZipPath(job_, editMode_);
  QStringList local;
  for (const QString& f : job_.files)
    if (!isCloudDisplayPath(f)) local << f;
  // Cloud display names leave the list here; cloud items come in through job_.cloudFiles instead.
  // A job with cloud items alone therefore starts with an empty list and an empty base, and
  // dealWithCloudFiles() fills in both.
  job_.files = local;
  if (!local.isEmpty()) basePath_ = PathUtilities::commonPathForFilenames(local);
  files_ = local;
}

// The window keeps a plain pointer to this operation as its delegate, so it is cut before the
// object goes. The folders left by then are those removeCopies() did not take, above all the
// log's.
QXBackupOperation::~QXBackupOperation() {
  if (progress_) progress_->setDelegate(nullptr);
  // What is left of the run's folders goes with the run, not only at the next launch.
  TreeRemoval::remove(tempFolders_);
}

QStringList QXBackupOperation::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

QString QXBackupOperation::basePath() const {
  std::lock_guard lock(mutex_);
  return basePath_;
}

// The list and its base change under one lock because they belong together: the base is the
// leading part cut from each path to get its member name. Every step that makes a new set of
// copies ends by calling this with its own folder.
void QXBackupOperation::setFiles(const QStringList& files, const QString& basePath) {
  std::lock_guard lock(mutex_);
  files_ = files;
  basePath_ = basePath;
}

QList<TreeCopyFailure> QXBackupOperation::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void QXBackupOperation::setProgressWindow(std::shared_ptr<JobProgressWindow> window) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(window);
  if (progress_) progress_->setDelegate(this);
}

// Hands out a shared copy, so the window stays alive while a caller uses it after the lock is
// released.
std::shared_ptr<JobProgressWindow> QXBackupOperation::progressWindow() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void QXBackupOperation::setCustomCompletionBlock(std::function<void()> block) { setCompletionBlock(std::move(block)); }

// The verdict the runner acts on. Several flags are needed because no single one covers every end:
// a missing password leaves no last error, a user's cancel may come after the engine has finished,
// and ranZipStep_ tells a run that never began from one that did.
bool QXBackupOperation::runSucceeded() const {
  return ranZipStep_.load() && success() && !lastError() && !noFilesFound() && failures().isEmpty() &&
         !isCancelled() && !userCancelled() && !addFailed_.load();
}

void QXBackupOperation::dismissProgress() {
  if (auto p = progressWindow()) p->dismiss();
}

QString QXBackupOperation::caption() const { return localizedString("Zipping"); }

// The flag is set before cancel(), and runSucceeded() tests both. A cancel that comes too late to
// stop the engine thus still counts against the run if the runner has not asked yet.
void QXBackupOperation::jobProgressControllerCancelClicked() {
  userCancelled_.store(true);
  cancel();
  if (cancelClicked_) cancelClicked_();
}

// Maps the job's option to a suffix by position: 0 gives "bmp", 2 gives "jpg". Outside 0 to 5 the
// result is empty, and convertPhotos() then converts nothing.
QString QXBackupOperation::convertTargetExtension(int option) {
  static const char* const targets[] = {"bmp", "gif", "jpg", "png", "tif", "pdf"};
  return option >= 0 && option < 6 ? QString(targets[option]) : QString();
}

QString QXBackupOperation::actionLine() const {
  if (job_.jobType == BackupJobSettings::Freshen) return "Action: Freshen files\n";
  if (job_.jobType == BackupJobSettings::Update) return "Action: Update files\n";
  return "Action: Add (and replace) files\n";
}

// Each folder made here is recorded for removal by removeCopies() or the destructor. An empty
// result means no folder could be made, and callers must test for it before they build a path on
// it.
QString QXBackupOperation::makeFolder(const QString& templ) {
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate(templ);
  if (!folder.isEmpty()) {
    std::lock_guard lock(mutex_);
    tempFolders_ << folder;
  }
  return folder;
}

// Drops the run's working copies but spares the folder of the log, which is still finished and
// uploaded after the zip run. The destructor removes that one.
void QXBackupOperation::removeCopies() {
  const QString logFile = log_.tmpPath();
  const QString logFolder = logFile.isEmpty() ? QString() : QFileInfo(logFile).absolutePath();
  QStringList copies;
  {
    std::lock_guard lock(mutex_);
    for (const QString& f : std::as_const(tempFolders_))
      if (f != logFolder) copies << f;
    // What is handed to the removal worker leaves the list, so the destructor does not try to
    // remove the same folders again.
    for (const QString& f : std::as_const(copies)) tempFolders_.removeAll(f);
  }
  // The copies go on the removal worker, so the run ends without waiting for them; a quit waits.
  TreeRemoval::removeLater(copies);
}

// Called from both dealWithCloudFiles() and operateOnArchive(), as either may be the first to need
// the log. Once the log has content, a further call does nothing.
void QXBackupOperation::startLog() {
  if (!job_.needLogging || !log_.isEmpty()) return;
  if (log_.start(job_, jobFile_, zipPath_)) {
    std::lock_guard lock(mutex_);
    tempFolders_ << QFileInfo(log_.tmpPath()).absolutePath();
  }
}

// Runs the zip step between setting and clearing the engine's delegate, then reports, cleans up
// and shows the no-files note. The object must be owned by a shared pointer, since
// shared_from_this() is used below.
void QXBackupOperation::main() {
  QXZipArchive* archive = zipArchive();
  QvArchive* engine = archive ? archive->qvArchive() : nullptr;
  if (engine) engine->setDelegate(this);
  // Cleared so that the comparison with lastMessage() further down sees a message of this run and
  // not one from before it.
  setLastMessage(QString());
  SystemLog::shared().write(description() + " started");
  operateOnArchive(archive);
  if (engine) engine->setDelegate(nullptr);
  // The window stays for the uploads that follow; they close it.
  if (job_.showProgress && !job_.saveCopyToCloud && !job_.logGoesToCloud()) dismissProgress();
  if (const QvErrorRef error = lastError(); error && displayAlertOnError() && !errorWasDisplayed()) {
    if (job_.logOnly()) {
      // An engine message already went into the log.
      if (errorText(error) != lastMessage()) log_.append(errorText(error));
    }
    else showError(error, archive);
  }
  // The notice is posted, not waited for, so the lambda holds a shared pointer that keeps the
  // operation alive until it has been delivered.
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  hopLater([self] { self->performDelegateSelectorWithArguments({"archivingOperationFinished:"}); });
  afterOperateOnArchive(archive);
  // The engine reads the copies during operateOnArchive(), so they may go no earlier than this.
  removeCopies();
  SystemLog::shared().write(description() + " finished");
  // Comes last because the alert blocks this thread until it is answered; by then the copies are
  // already on their way out.
  if (needShowAlert()) {
    hopAndWait([] {
      Prompter::shared().runAlert({"Quova",
                                   "NOTE:The Quova job completed without error, but no files were found that matched "
                                   "the selection criteria. The requested Zip file was therefore not created.",
                                   {},
                                   AlertRequest::Style::Informational});
    });
  }
}

// The whole zip step, from sources to written archive. Each stage replaces files() with its own
// copies and the next one works on those. Success is set to false first, so that any early return
// leaves a failed run and the old archive in place.
void QXBackupOperation::operateOnArchive(QXZipArchive* archive) {
  ranZipStep_.store(true);
  setSuccess(false);
  if (archive == nullptr || invalid_) return;
  // Must be noted before anything is written: refreshTree() and afterOperateOnArchive() later
  // choose between updating a loaded tree and loading a new archive by it.
  existedBefore_.store(archive->alreadyExists());
  trackFeatureBackup();
  // Downloads come before the copying so that they join files() and pass through the same copying,
  // filter and photo steps as the local sources.
  if (!job_.cloudFiles.isEmpty()) dealWithCloudFiles();
  archive->creatFromJob.store(true);
  archive->includeHiddenFiles.store(true);
  archive->backupEncryptionMethod.store(job_.encryptionMethod);

  const bool copied = convertFilePath();
  startLog();
  // convertFilePath() can return true after a cancel that cut its loop short, hence the separate
  // test.
  if (!copied || isCancelled()) {
    logSkipped();
    reportFailures();
    return;
  }
  // The order matters: the filter runs first, so that pictures it leaves out are not worked on,
  // then resizing, then the watermark on the resized picture, and conversion last. The first step
  // that fails ends the chain.
  if (!filterFiles() || (job_.needResizePhotos && !resizePhotos()) || (job_.needAddWatermark && !addWatermark()) ||
      (job_.needConvertImage && !convertPhotos())) {
    reportFailures();
    return;
  }
  logSkipped();
  if (job_.needLogging) {
    log_.append("\n");
    if (log_.contains("\nSelected Conversion(s):\n")) log_.append("\n");
  }
  // Failed downloads are caught here. dealWithCloudFiles() records them and lets the run go on,
  // and the steps above return just their own result, so without this test an archive lacking
  // those items would be written.
  if (!failures().isEmpty()) {
    reportFailures();
    return;
  }
  QStringList list = files();
  if (!holdsAFile(list)) {
    noFiles();
    return;
  }

  // Names the target folder already holds (only a plain add asks).
  if (job_.jobType == BackupJobSettings::AddAndReplace || forceNormal_) {
    // Keys are lower case, so "Report.TXT" among the sources meets "report.txt" in the archive.
    QHash<QString, bool> taken;
    if (const auto& root = archive->rootFolder())
      for (const EntryPtr& e : root->children()) taken.insert(lastComponent(e->path()).toLower(), true);
    QStringList skip;
    for (const QString& f : list) {
      const QString name = lastComponent(f);
      if (!taken.contains(name.toLower())) continue;
      const QString message = formatString(localizedString("kAddingFilesDuplicateItemAlertInformativeTextFormat"), {name});
      const auto d = delegate();
      // Without a view controller (a run without a window) the member is replaced.
      const std::optional<int> answer =
          d ? d->replacePromptForOperation(this, localizedString("kAddingFilesDuplicateItemAlertMessageText"), message,
                                           QString(), true)
            : std::nullopt;
      // No answer counts as 0, replace. 1 leaves the item out of the run. Any other answer stops
      // the run with success still false, so the old archive stays.
      const int a = answer.value_or(0);
      if (a == 1) skip << f;
      else if (a != 0) return;
    }
    for (const QString& f : skip) list.removeAll(f);
    setFiles(list, basePath());
  }

  // Mode 0 means no encryption; mode 1 uses the password saved with the job, and other modes one
  // given for the run. The password must be on the archive before the add below writes any member.
  if (job_.encryptionMode != 0) {
    if (job_.backupPassword.isEmpty()) {
      // An encrypting job never writes its archive in the clear.
      const QString message = job_.encryptionMode == 1 ? "The password saved with this job could not be found."
                                                       : "No password was given for this job.";
      // This end has no engine error to report, so the flag records the failure for
      // runSucceeded().
      addFailed_.store(true);
      if (job_.logOnly()) log_.append(message + "\n");
      else hopAndWait([message] { Prompter::shared().runAlert({"Quova", message, {}, AlertRequest::Style::Critical}); });
      return;
    }
    archive->setPassword(job_.backupPassword);
  }
  // holdsAFile() has already passed, so the list can be empty here just because every item was
  // answered with "skip". That is the user's choice and counts as success.
  if (list.isEmpty()) {
    setSuccess(true);
    return;
  }
  QvErrorRef error;
  const QString base = basePath();
  // A forced normal run adds whatever the job type says, and it writes no action line to the log.
  if (forceNormal_) {
    error = archive->addFiles(list, base, folder_);
  } else {
    if (job_.needLogging) log_.append(actionLine());
    if (job_.jobType == BackupJobSettings::Freshen) error = archive->freshenFiles(list, base, folder_);
    else if (job_.jobType == BackupJobSettings::Update) error = updateAndAddNew(archive, list, base);
    else error = archive->addFiles(list, base, folder_);
  }
  // The returned error replaces one that responseForMessage() may have stored during the call. A
  // message of level 20 or more still fails the run, because addFailed_ stays set.
  setLastError(error);
  setSuccess(!error);
  refreshTree(archive);
}

// Sorts the copies into members and new files with a walk over the tree, runs the update, then
// deletes the members' copies and adds what is left. The deleting makes it essential that the
// items are the run's own copies, as convertFilePath() and the later steps leave them.
QvErrorRef QXBackupOperation::updateAndAddNew(QXZipArchive* archive, const QStringList& items, const QString& base) {
  // The engine's update replaces newer members only: the copies that are members go through it, and
  // those the archive does not hold yet are added after it.
  QvArchive* engine = archive->qvArchive();
  // The walk asks the engine for each name, so the member list has to be complete first; otherwise
  // an existing member could be taken for a new file.
  if (engine && !engine->fullyLoaded()) archive->loadAllFiles();
  QString prefix = folder_;
  while (prefix.startsWith('/')) prefix.remove(0, 1);
  // Brings the target folder into the form of member names: "/docs" becomes "docs/", while "" and
  // "/" become an empty prefix.
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  const auto isMember = [engine](const QString& name) {
    QvErrorRef ignored;
    return engine && engine->nameToIndex(name.toStdString(), &ignored) >= 0;
  };
  QStringList members;  // copies whose member is in the archive
  bool fresh = false;   // something the archive does not hold
  std::function<void(const QString&)> walk = [&](const QString& path) {
    // With base "/tmp/f", path "/tmp/f/a/b.txt" and prefix "docs/" the member name is
    // "docs/a/b.txt". The + 1 drops the slash after the base.
    const QString name = prefix + path.mid(base.size() + 1);
    struct stat st {};
    // lstat() looks at a link itself, so a link to a folder is treated as one member and not
    // walked into. A path that cannot be read is passed over.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
      if (isMember(name)) members << path;
      else fresh = true;
      return;
    }
    // A folder may be stored with or without its trailing slash, so both forms are tried. A new
    // folder counts as fresh even when it is empty, and then reaches the archive through the add.
    if (!isMember(name + "/") && !isMember(name)) fresh = true;
    for (const QString& child : PathUtilities::pathsFromFolder(path)) walk(child);
  };
  for (const QString& item : items) walk(item);

  if (!members.isEmpty()) {
    // With new files to follow, nothing newer to replace is no failure.
    holdNothingNewer_.store(fresh);
    QvErrorRef error = archive->updateFiles(items, base, folder_);
    holdNothingNewer_.store(false);
    // Code 228 is let through just when new files follow. Any other error returns here, before the
    // members' copies are deleted.
    if (error && !(fresh && error->code() == 228)) return error;
  }
  if (!fresh) return nullptr;
  // The members' copies go (they are this run's own), so the add takes in the new files alone.
  for (const QString& m : std::as_const(members)) ::unlink(QFile::encodeName(m).constData());
  // Top-level files that were members are gone by now and must not be passed on. exists() follows
  // links, so the second test keeps a link whose target is missing.
  QStringList left;
  for (const QString& item : items)
    if (QFileInfo::exists(item) || QFileInfo(item).isSymLink()) left << item;
  return archive->addFiles(left, base, folder_);
}

// A run without a source sends no event. Any job type other than update or freshen is reported as
// "Normal".
void QXBackupOperation::trackFeatureBackup() const {
  if (source_.isEmpty()) return;
  const char* kind = job_.jobType == BackupJobSettings::Update    ? "Update"
                     : job_.jobType == BackupJobSettings::Freshen ? "Freshen"
                                                                  : "Normal";
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(
      "feature.backup", {{"backup.job", kind}, {"backup.job-source", source_}, {"backup.job-type", "simple"}});
}

// Also reached after an early return in operateOnArchive(), which is why a new archive is loaded
// only if the run succeeded.
void QXBackupOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (archive == nullptr) return;
  if (existedBefore_.load()) refreshTree(archive);
  // A new archive is loaded once written, so its totals (the log's savings line) are known and a view
  // shows it; a run with neither (no log, no view controller) has no reader for them.
  else if (runSucceeded() && (job_.needLogging || delegate())) archive->update();
}

void QXBackupOperation::refreshTree(QXZipArchive* archive) {
  // Only an archive that was there before the run has a tree to bring up to date; a new one is loaded
  // whole once written.
  if (!existedBefore_.load()) return;
  QString prefix = folder_;
  while (prefix.startsWith('/')) prefix.remove(0, 1);
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  QStringList paths;
  // The top-level names in the target folder are enough here: with folder "docs" a copy
  // "/tmp/x/a.txt" gives "docs/a.txt".
  for (const QString& f : files()) paths << prefix + lastComponent(f);
  archive->updateChildrenOf(paths, false);
}

AlertRequest QXBackupOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  if (error.code() == 29) return nameTakenWarning();
  return QXZipOperation::createErrorAlertWithError(error);
}

// Finds and downloads each cloud item into one shared folder, then appends that folder's top level
// to the sources. A failed item is noted and the loop goes on, so one run reports every failure;
// operateOnArchive() stops later because of them.
void QXBackupOperation::dealWithCloudFiles() {
  startLog();
  if (job_.needLogging) log_.append("\n");
  QString downloads;
  QList<TreeCopyFailure> failed;
  for (const CloudFileRecord& c : job_.cloudFiles) {
    if (isCancelled()) break;
    // The account registry lives on the main thread.
    std::shared_ptr<Stratoline::CloudService> service;
    // hopAndWait() returns after the lambda has run, so capturing by reference is fine. Without a
    // resolver the service stays null and the item is treated as not signed in.
    if (resolver_) hopAndWait([&] { service = resolver_(c); });
    if (!service || !service->isLogin()) {
      if (!job_.logOnly())
        hopAndWait([c] { Prompter::shared().runAlert({QString("Please sign in %1 first").arg(c.cloud), {}, {}}); });
      if (job_.needLogging) log_.append(QString("Download from %1 failed - Cloud is not logged in").arg(c.cloud));
      failed.append({c.displayName, "Cloud is not logged in"});
      continue;
    }
    // A promise cannot be copied, but a std::function needs a copyable callable, so the callback
    // holds it through a shared pointer. The worker then waits for the answer.
    auto found = std::make_shared<std::promise<CloudLookupAnswer>>();
    std::future<CloudLookupAnswer> answer = found->get_future();
    CloudItemLookup::find(service, c, [found](CloudLookupAnswer a) { found->set_value(std::move(a)); });
    const CloudLookupAnswer a = answer.get();
    std::this_thread::sleep_for(cloudPause_);
    if (!a.entry) {
      if (!job_.logOnly())
        hopAndWait([c] {
          Prompter::shared().runAlert({QString("Download failed - Can not find %1").arg(c.displayName), {}, {}});
        });
      if (job_.needLogging) log_.append(QString("Download %1 failed - File not found").arg(c.displayName));
      failed.append({c.displayName, a.error});
      continue;
    }
    const QString itemPath = CloudItemLookup::relativePath(c.displayName);
    // A cloud name may contain a slash: "a/b" becomes "a-b", so it stays a single path component
    // inside the download folder.
    const QString name = QString::fromStdString(a.entry->name()).replace('/', '-');
    // A name that is no file name ("", "." or "..") is refused as it stands, before anything is made.
    const bool named = isFileName(name);
    if (named && downloads.isEmpty()) downloads = makeFolder("qvAO.XXXXXX");
    const QString local = downloads + "/" + name;
    if (named) {
      std::lock_guard lock(mutex_);
      origins_.insert(name, c.displayName);
    }
    // The tests run from left to right and guard the download. If no folder could be made, local
    // would be "/name", and the second test stops that. The third makes a second item of the same
    // name fail instead of overwriting the first.
    const bool ok = named && !downloads.isEmpty() && !QFileInfo::exists(local) && downloadEntry(a.entry, local);
    if (job_.needLogging)
      log_.append(QString(ok ? "Downloaded: [%1] %2\n" : "Download failed: [%1] %2\n").arg(c.cloud, itemPath));
    if (!ok) failed.append({c.displayName, named ? "the download failed" : "its name cannot be a file name"});
  }
  QStringList all = files();
  // Without local sources the download folder becomes the base, so its items end up at the top
  // level of the archive.
  const QString base = all.isEmpty() ? downloads : basePath();
  // Only the download folder's top level joins the sources: a downloaded folder comes once, whole.
  // The local items keep their layout below their common folder; the downloads (outside it) become
  // top-level members under their names.
  if (!downloads.isEmpty()) all += PathUtilities::pathsFromFolder(downloads);
  setFiles(all, base);
  std::lock_guard lock(mutex_);
  failures_ += failed;
}

// Fetches a file, or a folder with everything below it by recursion, and returns true only when
// the whole of it arrived. An entry that is neither file nor folder fails, and so does a folder
// whose local path already exists, since mkdir() refuses it.
bool QXBackupOperation::downloadEntry(const std::shared_ptr<Stratoline::CloudEntry>& entry, const QString& localPath) {
  using namespace std::chrono;
  if (auto file = Stratoline::AsCloudFile(entry)) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    file->downloadFileIntoPath(
        QFile::encodeName(localPath).toStdString(), [done](Stratoline::CloudErrorPtr e) { done->set_value(!e); },
        [](double) {});
    return result.get();
  }
  auto folder = std::dynamic_pointer_cast<Stratoline::CloudFolder>(entry);
  if (!folder || !QDir().mkdir(localPath)) return false;
  auto listed = std::make_shared<std::promise<std::vector<std::shared_ptr<Stratoline::CloudEntry>>>>();
  auto children = listed->get_future();
  // Shared, like the promise, because the listing's callback may still come after the wait below
  // has given up and this function has returned.
  auto ok = std::make_shared<std::atomic<bool>>(true);
  folder->listWithCompletionBlock([listed, ok](std::vector<std::shared_ptr<Stratoline::CloudEntry>> list,
                                               Stratoline::CloudErrorPtr e) {
    if (e) ok->store(false);
    listed->set_value(std::move(list));
  });
  if (children.wait_for(CloudItemLookup::kSilence) != std::future_status::ready) return false;
  // An error with a partial listing does not stop the work: the listed children are still fetched,
  // but the result is already false.
  bool all = ok->load();
  for (const auto& c : children.get()) {
    const QString name = QString::fromStdString(c->name()).replace('/', '-');
    if (!isFileName(name)) {
      all = false;
      continue;
    }
    // The call stands left of &&, so each child is downloaded even after an earlier one failed.
    all = downloadEntry(c, localPath + "/" + name) && all;
  }
  return all;
}

// Copies all sources into a private folder and makes that the new file list, so later steps work
// on copies and not on the user's files. Items of the job itself are left out and noted as
// skipped, which is no failure; a copy that goes wrong is one.
bool QXBackupOperation::convertFilePath() {
  const QString folder = makeFolder("qvAO.XXXXXX");
  if (folder.isEmpty()) {
    std::lock_guard lock(mutex_);
    failures_.append({TemporaryFolders::directory(), "no temporary folder could be made"});
    return false;
  }
  const QString base = basePath();
  // The job's own archive, work folders and log stay out, wherever the sources reach them.
  const JobOwnFiles own(job_, jobFile_, zipPath_);
  const TreeCopy::Leave leave = [&own](const struct stat& in, const QString& name) { return own.why(in, name); };
  QList<TreeCopyFailure> failed, left;
  QHash<QString, QString> origins;
  for (const QString& entry : files()) {
    QString to;
    // Only the leading folder is replaced, so the layout below the common folder is kept.
    if (!base.isEmpty() && base != "/" && entry.startsWith(base + "/")) to = folder + entry.mid(base.size());
    else to = folder + "/" + lastComponent(entry);
    const QString top = to.mid(folder.size() + 1).section('/', 0, 0);
    // Remembers where each top-level name came from, for originOf(). For the copy "a/b.txt" above
    // the top is "a" and its origin "/home/u/a"; for a source that is itself at the top, the
    // origin is the source.
    origins.insert(top, to == folder + "/" + top ? entry : base + "/" + top);
    // Checks the source itself; the leave callback passed to TreeCopy::copy() covers what is met
    // while copying it.
    if (const QString why = own.whyPath(entry); !why.isEmpty()) {
      left.append({entry, why});
      continue;
    }
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Two sources can meet on one target, for instance two of the same name outside the base. The
    // second is reported and not written over the first. The link test catches a broken link, for
    // which exists() is false.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink()) {
      failed.append({entry, "another source has the same name"});
      continue;
    }
    TreeCopy::copy(entry, to, false, &failed, leave, &left);
    if (isCancelled()) break;
  }
  {
    std::lock_guard lock(mutex_);
    failures_ += failed;
    skipped_ += left;
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) origins_.insert(it.key(), it.value());
  }
  setFiles(PathUtilities::pathsFromFolder(folder), folder);
  return failed.isEmpty();
}

// Turns a copy's path back into the one the user knows, for the log: folder "/tmp/x", copy
// "/tmp/x/a/b.txt" and an origin "/home/u/a" for "a" give "/home/u/a/b.txt". A top-level name
// without an origin stands for itself.
QString QXBackupOperation::originOf(const QString& folder, const QString& copy) const {
  const QString relative = copy.mid(folder.size() + 1);
  const QString top = relative.section('/', 0, 0);
  std::lock_guard lock(mutex_);
  return origins_.value(top, top) + relative.mid(top.size());
}

// The system log gets the lines even when the job keeps no log. The list is not cleared, so a
// second call in the same run would write them again.
void QXBackupOperation::logSkipped() {
  const QList<TreeCopyFailure> left = [this] {
    std::lock_guard lock(mutex_);
    return skipped_;
  }();
  if (left.isEmpty()) return;
  QString lines;
  for (const TreeCopyFailure& s : left) lines += QString("Skipped %1: %2\n").arg(s.path, s.reason);
  SystemLog::shared().write("Job " + jobFile_ + ":\n" + lines.trimmed());
  if (job_.needLogging) log_.append(lines);
}

// Copies just by last component, which is enough because files() holds the top level of an earlier
// folder by now. An empty result means no folder was made; single failures go to `failed` and
// their items are missing from `copies`.
QString QXBackupOperation::copyIntoNewFolder(const QString& templ, bool linkFiles, QStringList* copies,
                                             QList<TreeCopyFailure>* failed) {
  const QString folder = makeFolder(templ);
  if (folder.isEmpty()) return {};
  for (const QString& f : files()) {
    const QString to = folder + "/" + lastComponent(f);
    if (TreeCopy::copy(f, to, linkFiles, failed)) *copies << to;
  }
  return folder;
}

// Lets the filter delete from a fresh set of links, then keeps what is left and notes a reason for
// each removal. Deleting a link leaves the first copy's file in place.
bool QXBackupOperation::filterFiles() {
  QList<TreeCopyFailure> failed;
  QStringList copies;
  // Hard links into the run's own first copy, never to the user's files.
  const QString folder = copyIntoNewFolder("qvFO.XXXXXX", true, &copies, &failed);
  // No item is listed as failed in this case; reportFailures() sees the empty list and marks the
  // run as failed itself.
  if (folder.isEmpty()) return false;
  // A filter that takes every file ("*.*") and leaves none out (an empty pattern matches no name)
  // removes nothing: its walk over the copies is skipped.
  const QStringList exclude = QXFilterOperation::clearFilters(job_.excludeArray);
  if (QXFilterOperation::clearFilters(job_.includeArray).contains("*.*") &&
      std::all_of(exclude.begin(), exclude.end(), [](const QString& p) { return p.isEmpty(); })) {
    setFiles(copies, folder);
  } else {
    QXFilterOperation filter;
    filter.setFilter(job_.filter());
    filter.filterFiles(copies);
    QList<TreeCopyFailure> skipped;
    const QString include = QXFilterOperation::clearFilters(job_.includeArray).join(';');
    for (const QXFilterOperation::Removal& r : filter.removed()) {
      // An exclusion is named first, as it is the more exact reason. A path ending in "/" is a
      // folder that went because nothing in it was taken; the rest did not match the include
      // filter.
      const QString why = !r.excludedBy.isEmpty() ? QString("excluded by the filter \"%1\"").arg(r.excludedBy)
                          : r.path.endsWith('/')  ? QString("it holds no file the filter takes")
                                                  : QString("not included by the filter \"%1\"").arg(include);
      skipped.append({originOf(folder, r.path), why});
    }
    {
      std::lock_guard lock(mutex_);
      skipped_ += skipped;
    }
    QStringList left;
    for (const QString& c : copies)
      if (QFileInfo::exists(c) || QFileInfo(c).isSymLink()) left << c;
    setFiles(left, folder);
  }
  std::lock_guard lock(mutex_);
  failures_ += failed;
  return failed.isEmpty();
}

// Frame for the photo steps. It makes full copies, not links, so a step that rewrites a picture in
// place cannot change the previous stage's file. `work` is not called if any copy failed. The file
// list is read back from the folder afterwards, so files the step made or removed are taken into
// account.
bool QXBackupOperation::copyStep(const std::function<void(const QString& folder, const QStringList& copies)>& work) {
  QList<TreeCopyFailure> failed;
  QStringList copies;
  const QString folder = copyIntoNewFolder("qvAO.XXXXXX", false, &copies, &failed);
  if (folder.isEmpty()) return false;
  if (!failed.isEmpty()) {
    std::lock_guard lock(mutex_);
    failures_ += failed;
    return false;
  }
  work(folder, copies);
  setFiles(PathUtilities::pathsFromFolder(folder), folder);
  return true;
}

// One heading serves all photo steps, so it is written by whichever logs first. operateOnArchive()
// looks for the same text to add a blank line; the strings must stay equal.
void QXBackupOperation::logConversion() {
  if (!log_.contains("\nSelected Conversion(s):\n")) log_.append("\nSelected Conversion(s):\n");
}

bool QXBackupOperation::resizePhotos() {
  const PictureSteps steps = PictureSteps::current();
  if (!steps.resize) {
    SystemLog::shared().write("No photo resizing here: the pictures are added as they are");
    return true;
  }
  static const int sizes[][2] = {{2880, 2304}, {1920, 1536}, {1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};
  // Carries the step's result out of the lambda. copyStep() stands left of && and has run by the
  // time `done` is read.
  bool done = true;
  const bool ok = copyStep([&](const QString& folder, const QStringList& copies) {
    const QStringList images = steps.resizeImageFiles ? steps.resizeImageFiles(copies) : copies;
    // The step counts its sizes from 1 while the job's option counts from 0, so option 1, logged
    // as 1920 * 1536, is passed as 2.
    done = steps.resize(zipArchive(), images, job_.resizeOption + 1, folder);
  }) && done;
  if (ok && job_.needLogging) {
    logConversion();
    // Guards the table lookup: an option outside 0 to 5 is logged as 0 * 0.
    const bool known = job_.resizeOption >= 0 && job_.resizeOption < 6;
    log_.append(QString("Reduce Photos: %1 * %2\n")
                    .arg(known ? sizes[job_.resizeOption][0] : 0)
                    .arg(known ? sizes[job_.resizeOption][1] : 0));
  }
  return ok;
}

bool QXBackupOperation::addWatermark() {
  const PictureSteps steps = PictureSteps::current();
  WatermarkSettings settings;
  settings.watermarkString = job_.watermarkText;
  settings.useDateStamp = job_.includeDate;
  settings.useTimeStamp = job_.includeTime;
  settings.transparency = steps.watermarkSettings ? steps.watermarkSettings().transparency : 0.5;
  QColor color;
  const QStringList parts = job_.fontColor.split(',');
  // Four comma-separated parts are required, but the fourth is not read: opacity comes from
  // job_.transparency. "1,0,0,1" with a transparency of 0.3 gives red at alpha 0.3. With another
  // number of parts the colour stays invalid and the settings keep their default.
  if (parts.size() == 4) color = QColor::fromRgbF(parts[0].toFloat(), parts[1].toFloat(), parts[2].toFloat(), 1.0f);
  if (color.isValid()) {
    color.setAlphaF(job_.transparency);
    settings.fontColor = color;
  }
  bool sizeOk = false;
  const double size = job_.fontSize.toDouble(&sizeOk);
  // A font is set only with both a name and a size that parses above zero; otherwise the composer
  // works with the settings' default.
  if (!job_.fontName.isEmpty() && sizeOk && size > 0) {
    QFont font(job_.fontName);
    font.setPointSizeF(size);
    settings.choosedFont = font;
  }
  // Composed once for the run, so every picture and the log line carry the same text, date and
  // time.
  const ComposedWatermark mark = WatermarkComposer::compose(settings, Clock::shared().now());
  if (!steps.watermark) {
    SystemLog::shared().write("No watermarking here: the pictures are added as they are");
    return true;
  }
  bool done = true;
  const bool ok = copyStep([&](const QString& folder, const QStringList& copies) {
    const QStringList picked = steps.watermarkFiles ? steps.watermarkFiles(copies) : copies;
    done = steps.watermark(zipArchive(), picked, job_.watermarkPlacement, job_.watermarkDirection, mark.text,
                           mark.color, mark.font, folder);
  }) && done;
  if (ok && job_.needLogging) {
    logConversion();
    log_.append(QString("Add watermark: %1\n").arg(mark.text));
  }
  return ok;
}

bool QXBackupOperation::convertPhotos() {
  if (job_.needLogging) {
    logConversion();
    log_.append("Convert Photos\n");
  }
  const PictureSteps steps = PictureSteps::current();
  const QString target = convertTargetExtension(job_.convertOption);
  // Suffixes that already mean the target format, so a ".jpeg" is not converted when the target is
  // "jpg".
  QStringList keep = {target};
  if (target == "tif") keep << "tiff";
  if (target == "jpg") keep << "jpeg";
  QStringList converted;
  bool done = true;
  const bool ok = copyStep([&](const QString& folder, const QStringList& copies) {
    // Without a converter or a known target the copies pass through unchanged, and the step counts
    // as done.
    if (!steps.convert || target.isEmpty()) return;
    const QStringList images =
        steps.convertImageFiles ? steps.convertImageFiles(copies) : PathUtilities::pathsRecurseList(copies);
    // Only images whose converted name is still free are converted: a converted file never lands on
    // another source's file.
    QStringList toConvert;
    for (const QString& image : images) {
      const QFileInfo info(image);
      if (keep.contains(info.suffix().toLower())) continue;
      // completeBaseName() drops the last suffix alone: "a.b.png" becomes "a.b.jpg". If that file
      // is already among the copies, the picture keeps its own format.
      const QString made = info.absolutePath() + "/" + info.completeBaseName() + "." + target;
      if (!QFileInfo::exists(made)) toConvert << image;
    }
    if (toConvert.isEmpty()) return;
    if (!steps.convert(zipArchive(), toConvert, job_.needConvertImage, job_.convertOption, folder)) {
      done = false;
      return;
    }
    for (const QString& image : toConvert) {
      const QFileInfo info(image);
      const QString made = info.absolutePath() + "/" + info.completeBaseName() + "." + target;
      const QFileInfo madeInfo(made);
      // An image is dropped only when this step made its converted file (and it is not empty).
      if (madeInfo.isFile() && madeInfo.size() > 0) {
        converted << info.fileName();
        QFile::remove(image);
      }
    }
  }) && done;
  if (ok && job_.needLogging && !converted.isEmpty()) {
    log_.append("\n");
    for (const QString& name : converted) log_.append(QString("Document Converted to %1: %2\n").arg(target, name));
  }
  return ok;
}

// Sets the flag that keeps runSucceeded() false although nothing went wrong. For a job that
// reports to more than its log, the alert is just requested here and shown by main() after the
// clean-up.
void QXBackupOperation::noFiles() {
  noFilesFound_.store(true);
  const QString line = QString("No files were found for this operation - Nothing to do.(%1)\n").arg(QFileInfo(zipPath_).fileName());
  if (job_.logOnly()) {
    log_.append(actionLine() + line);
  } else {
    log_.append(line);
    needShowAlert_.store(true);
  }
  // The old archive stays: the runner replaces it only after a run with files.
}

void QXBackupOperation::reportFailures() {
  const QList<TreeCopyFailure> failed = failures();
  if (failed.isEmpty()) {
    // A step can fail without naming an item, for example when it could not make its folder. The
    // flag then stands in for the missing entry, except after a cancel, which runSucceeded()
    // already sees.
    if (!isCancelled()) addFailed_.store(true);
    return;
  }
  QStringList lines;
  for (const TreeCopyFailure& f : failed) lines << QString("Could not copy %1: %2").arg(f.path, f.reason);
  SystemLog::shared().write(lines.join("\n"));
  if (job_.logOnly()) {
    log_.append(lines.join("\n") + "\n");
  } else {
    if (job_.needLogging) log_.append(lines.join("\n") + "\n");
    const QString text = lines.join("\n");
    hopAndWait([text] {
      Prompter::shared().runAlert({"Quova", "The job could not read all of its items:\n\n" + text, {}, AlertRequest::Style::Critical});
    });
  }
}

void QXBackupOperation::operationStarted(QvArchive& archive) {
  const QStringList list = files();
  const QString name = list.isEmpty() ? QString() : lastComponent(list.first());
  // An update that adds new files after it is two engine runs: the first names the source.
  if (job_.needLogging && !job_.useSummaryLog && !startedLogged_.exchange(true)) log_.append(QString("Adding %1\n").arg(name));
  if (job_.showProgress) {
    // Once loadingFinished() has been called, a further engine run no longer changes the window's
    // state from here.
    if (auto p = progressWindow(); p && !addFilesFinished_.load()) p->showWithState("Adding " + name);
  } else {
    QXZipOperation::operationStarted(archive);
  }
}

void QXBackupOperation::statusText(QvArchive&, const std::string& text, int) {
  const QString t = QString::fromStdString(text);
  // Other status texts are dropped, for the log as well as for the window.
  if (!t.contains("Adding")) return;
  if (job_.needLogging && !job_.useSummaryLog && !log_.contains(t)) log_.append(t + "\n");
  if (job_.showProgress)
    if (auto p = progressWindow()) p->setCurrentState(t);
}

void QXBackupOperation::operationPercentComplete(QvArchive& archive, int64_t percent) {
  if (auto p = progressWindow()) p->setCurrentPercent(percent);
  else QXZipOperation::operationPercentComplete(archive, percent);
}

// Fails the run on level 20 and above, then decides who answers. Level 0 and jobs that may show
// alerts go to the base class; a job that reports to its log alone gets the message logged and
// answered with true, so no dialog holds it up.
std::optional<bool> QXBackupOperation::responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                                          int64_t messageId) {
  // Must come before the level test, or this message could set addFailed_ and fail an update whose
  // new files are still to be added.
  if (holdNothingNewer_.load() && messageId == kNothingToDoMessage) return true;
  if (level >= 20) addFailed_.store(true);
  if (level == 0 || !job_.logOnly()) return QXZipOperation::responseForMessage(archive, text, level, messageId);
  const QString message = QString::fromStdString(text);
  log_.append(message + "\n");
  SystemLog::shared().write("Job message: " + message);
  if (level >= 20) {
    setLastMessage(message);
    // Built from the same text as the last message, so main() finds the two equal and does not log
    // the message twice.
    setLastError(std::make_shared<QvErrorDescription>(-1, text));
  }
  return true;
}

// Marks the end of the engine's work for the window. The backup counts as finished here only if a
// window is shown and neither a copy, a log nor an upload target still has to go to a cloud.
void QXBackupOperation::loadingFinished(QvArchive& archive) {
  addFilesFinished_.store(true);
  if (job_.showProgress && !job_.saveCopyToCloud && !(job_.needLogging && !job_.logCloudName.isEmpty()) &&
      !job_.hasUploadTarget())
    backUpFinished_.store(true);
  if (job_.saveCopyToCloud || (job_.needLogging && !job_.logCloudName.isEmpty())) {
    if (auto p = progressWindow()) {
      // The same window goes on to show the uploads, so its bar starts again from zero.
      p->setCurrentPercent(0);
      p->setCurrentState("Start uploading file(s) to cloud");
    }
  }
  QXZipOperation::loadingFinished(archive);
}

}  // namespace quova
