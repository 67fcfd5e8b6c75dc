// The document's own state and its engine queries; tree loading lives in QXZipArchiveTreeLoading.cpp
// and the window framing in QXZipArchiveWindow.cpp.
#include "core/documents/QXZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/EngineHost.h"
#include "core/documents/MainHop.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipOperation.h"
#include "platform/DocumentController.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"

namespace quova {

namespace {
std::atomic<int> g_windowCount{0};

QString newZipTempFolder() { return TemporaryFolders::newArchivesFolder(); }

// A leading-integer parse: no digits give 0.
long long leadingNumber(const QString& s) {
  long long n = 0;
  for (QChar c : s) {
    if (!c.isDigit()) break;
    n = n * 10 + c.digitValue();
    if (n > (1LL << 40)) break;
  }
  return n;
}
}  // namespace

namespace {
// Held while a document's engine is replaced, and while a thread beside the document's queue (a
// preview) reads the engine's name, support or message texts. One for all documents: each hold is short.
std::mutex& engineSwap() {
  static std::mutex swap;
  return swap;
}
}  // namespace

QXZipArchive::QXZipArchive(QObject* parent) : Document(parent), root_(std::make_shared<QXZipRootFolder>(this)) {}

QXZipArchive::~QXZipArchive() {
  // Previews run on the shared preview queue and read the document. The wait for them runs the main
  // thread's posted work, which may ask for new previews of this archive: the queue refuses them.
  going_.store(true);
  PreviewQueue::cancelPreviewsOfArchive(this);
  queue_.cancelAllOperations();
  if (qvArchive_) qvArchive_->abort();
  // A running operation may be waiting for the main thread (its progress, a change of the tree), so
  // the main thread waits for the queue with its posted work running.
  if (MainThread::isCurrent()) MainThread::runPostedWorkWhile([this] { return queue_.isBusy(); });
  queue_.waitUntilAllOperationsAreFinished();
  if (qvArchive_) qvArchive_->setDelegate(nullptr);
}

void QXZipArchive::replaceEngine(const QString& path, const std::optional<std::string>& type) {
  auto made = EngineHost::archiveWithName(path.toStdString(), type);
  std::unique_ptr<QvArchive> old;
  {
    std::lock_guard swap(engineSwap());
    old = std::move(qvArchive_);
    qvArchive_ = std::move(made);
  }
}

void QXZipArchive::recordPermissions(int64_t fallback) {
  struct stat st {};
  const QByteArray p = QFile::encodeName(filePath());
  permissionState_.store(::stat(p.constData(), &st) == 0 ? int64_t(st.st_mode & 07777) : fallback);
}

void QXZipArchive::initWithPath(const QString& path) {
  setFilePath(path);
  replaceEngine(path, std::nullopt);
  recordPermissions(0644);
}

void QXZipArchive::createWithName(const QString& path, const QString& type) {
  QXLog_(QString("QXZipArchive createWithName:%1 andType:%2").arg(path, type));
  {
    std::lock_guard lock(mutex_);
    type_ = type;
  }
  setFilePath(path);
  replaceEngine(path, type.toStdString());
  isNew_ = true;
  recordPermissions(0644);
}

QvErrorRef QXZipArchive::writeEmptyArchive() {
  const QString kind = type();
  QByteArray bytes;
  int cannotOpen = 7;
  if (kind == "zip" || kind == "zipx") {
    bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
  } else if (kind == "lha") {
    bytes = QByteArray(1, '\0');
    cannotOpen = 1131;
  } else {
    return describedError(QvArchive::errorWithDomain(kQvEngineArchiveDomain, 2));
  }
  const QByteArray p = QFile::encodeName(filePath());
  struct stat st {};
  if (::lstat(p.constData(), &st) == 0) return nullptr;
  const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    logAt(Q_FUNC_INFO, __LINE__, QString("Could not write the empty archive %1: %2").arg(filePath(), std::strerror(errno)));
    if (fd >= 0) ::unlink(p.constData());
    return describedError(QvArchive::errorWithDomain(kQvEngineArchiveDomain, cannotOpen));
  }
  recordPermissions(0644);
  return nullptr;
}

bool QXZipArchive::readFromFile(const QString& path, const QString& type, QString*) {
  setFilePath(path);
  setFileType(type);
  replaceEngine(path, std::nullopt);
  recordPermissions(0644);
  return true;
}

void QXZipArchive::rebuildArchiveWithFileUrl(const QString& path) {
  if (qvArchive_) qvArchive_->setDelegate(nullptr);
  {
    std::unique_ptr<QvArchive> old;
    std::lock_guard swap(engineSwap());
    old = std::move(qvArchive_);
  }
  replaceEngine(path, std::nullopt);
  const auto detected = EngineHost::detectArchiveTypeAtPath(path.toStdString());
  {
    std::lock_guard lock(mutex_);
    type_ = detected ? std::optional<QString>(QString::fromStdString(*detected)) : std::nullopt;
    password_.clear();
  }
  isCloudFile = false;
  setFilePath(path);
  setArchiveName(path);
  recordPermissions(0644);
}

void QXZipArchive::rebuildArchiveWithRecentFileUrl(const QString& path, bool keepShownOnFailure) {
  std::optional<ShownArchive> shown;
  if (keepShownOnFailure) shown = ShownArchive{filePath(), password(), isCloudFile.load()};
  rebuildArchiveWithFileUrl(path);
  queueLoad(shown);
}

void QXZipArchive::restoreShownArchive(const ShownArchive& shown) {
  rebuildArchiveWithFileUrl(shown.path);
  setPassword(shown.password);
  isCloudFile = shown.cloudFile;
}

void QXZipArchive::rebuildArchiveWithURL(const QString& path) {
  if (qvArchive_ && QString::fromStdString(qvArchive_->archiveName()) == path) return;
  replaceEngine(path, std::nullopt);
  setArchiveName(path);
  refreshFileEntries();
}

void QXZipArchive::performOperation(const std::shared_ptr<QXZipOperation>& operation,
                                    QvArchiveDelegate* engineDelegate) {
  operation->setEngineDelegate(engineDelegate ? engineDelegate : operation.get());
  // The queue of a document that is going runs nothing more: the operation finishes unrun.
  if (isGoing()) operation->Operation::cancel();
  // The facts the main thread reads until the operation has done with the engine.
  if (mayReadEngineNow()) refreshEngineFacts();
  queue_.addOperation(operation);
}

void QXZipArchive::abortRunningOperation() {
  if (qvArchive_) qvArchive_->abort();
}

bool QXZipArchive::isBusy() const { return queue_.isBusy(); }

bool QXZipArchive::windowShouldClose() {
  const auto d = delegate();
  return d ? d->windowShouldClose() : true;
}

void QXZipArchive::queueLoad(const std::optional<ShownArchive>& restoreOnFailure) {
  auto load = std::make_shared<QXLoadOperation>(this);
  load->setDelegate(delegate());
  if (restoreOnFailure) load->setRestoreOnFailure(*restoreOnFailure);
  if (!autoOpenNextLoad_) {
    load->setNeedDoAutoOpenOperation(false);
    autoOpenNextLoad_ = true;
  }
  performOperation(load);
}

void QXZipArchive::awakeFromNib() {
  if (!isNew_) queueLoad();
}

void QXZipArchive::updateDownloadFileStatusAction() {
  if (isNew_ || isBusy()) return;
  const QString temp = TemporaryFolders::directory();
  const QString path = filePath();
  if (!isCloudFile.load() && !temp.isEmpty() && path.contains(temp) && path.contains("PickerDownloadAndUploadSubFolder")) return;
  queueLoad();
}

void QXZipArchive::increaseNumberOfWindow() { g_windowCount.fetch_add(1); }
void QXZipArchive::decreaseNumberOfWindow() { g_windowCount.fetch_sub(1); }
int QXZipArchive::getNumberOfWindow() { return g_windowCount.load(); }

QString QXZipArchive::password() const {
  std::lock_guard lock(mutex_);
  return password_;
}
void QXZipArchive::setPassword(const QString& password) {
  std::lock_guard lock(mutex_);
  password_ = password;
}
void QXZipArchive::setMemberPassword(const QString& path, const QString& password) {
  std::lock_guard lock(mutex_);
  memberPasswords_.insert(path, password);
}
std::optional<QString> QXZipArchive::takeMemberPassword(const QString& path) {
  std::lock_guard lock(mutex_);
  const auto it = memberPasswords_.find(path);
  if (it == memberPasswords_.end()) return std::nullopt;
  QString p = *it;
  memberPasswords_.erase(it);
  return p;
}

QString QXZipArchive::type() {
  std::lock_guard lock(mutex_);
  if (!type_) {
    const auto detected = EngineHost::detectArchiveTypeAtPath(archiveName().toStdString());
    if (detected) type_ = QString::fromStdString(*detected);
  }
  return type_.value_or(QString());
}

void QXZipArchive::setTotals(uint64_t compressed, uint64_t uncompressed) {
  compressedBytes_.store(compressed);
  uncompressedBytes_.store(uncompressed);
}

void QXZipArchive::refreshEngineFacts() const {
  EngineFacts f;
  if (qvArchive_) {
    f.empty = qvArchive_->empty();
    f.exists = qvArchive_->alreadyExists();
    f.readOnly = qvArchive_->readOnly();
    f.encrypted = qvArchive_->encryptedFilesAreLoaded();
    f.duplicates = qvArchive_->duplicateReferenceExists();
    f.items = qvArchive_->numberOfFiles();
    f.parts = qvArchive_->numberOfParts();
    f.loaded = qvArchive_->loaded();
    f.fullyLoaded = qvArchive_->fullyLoaded();
  }
  std::lock_guard lock(factsMutex_);
  facts_ = f;
}

bool QXZipArchive::mayReadEngineNow() const { return !MainThread::isCurrent() || !isBusy(); }

// One fact: read live when this thread may touch the engine, else taken from the snapshot. Only the
// asked fact is read: some of them stat the archive's file, and the window's checks ask many times.
template <typename T>
T QXZipArchive::engineFact(T EngineFacts::*fact, T (QvArchive::*read)() const) const {
  if (!qvArchive_) return T{};
  if (mayReadEngineNow()) return (qvArchive_.get()->*read)();
  std::lock_guard lock(factsMutex_);
  return facts_.*fact;
}

bool QXZipArchive::isLoaded() const { return engineFact(&EngineFacts::loaded, &QvArchive::loaded); }
bool QXZipArchive::isFullyLoaded() const { return engineFact(&EngineFacts::fullyLoaded, &QvArchive::fullyLoaded); }
bool QXZipArchive::isEmpty() const { return engineFact(&EngineFacts::empty, &QvArchive::empty); }
bool QXZipArchive::alreadyExists() const { return engineFact(&EngineFacts::exists, &QvArchive::alreadyExists); }
bool QXZipArchive::isReadOnly() const { return engineFact(&EngineFacts::readOnly, &QvArchive::readOnly); }
bool QXZipArchive::encryptedFilesAreLoaded() const {
  return engineFact(&EngineFacts::encrypted, &QvArchive::encryptedFilesAreLoaded);
}
bool QXZipArchive::hasDuplicateReferences() const {
  return engineFact(&EngineFacts::duplicates, &QvArchive::duplicateReferenceExists);
}
int64_t QXZipArchive::itemCount() const { return engineFact(&EngineFacts::items, &QvArchive::numberOfFiles); }
bool QXZipArchive::spansMultipleFiles() const { return engineFact(&EngineFacts::parts, &QvArchive::numberOfParts) >= 2; }

int64_t QXZipArchive::filesCount() const { return itemCount() - getNumberOfFoldersInZipFolder(root_.get()); }

QString QXZipArchive::archiveName() const {
  std::lock_guard swap(engineSwap());
  return qvArchive_ ? QString::fromStdString(qvArchive_->archiveName()) : QString();
}

void QXZipArchive::setArchiveName(const QString& name) {
  emit keysAboutToChange({"archiveName"});
  if (qvArchive_) qvArchive_->setArchiveName(name.toStdString());
  emit keysChanged({"archiveName"});
}

std::shared_ptr<QvArcSupportInfo> QXZipArchive::supportInfo() const {
  std::lock_guard swap(engineSwap());
  return qvArchive_ ? qvArchive_->supportInfo() : nullptr;
}

QString QXZipArchive::getArcLibErrorString(const QvErrorDescription& error, int64_t level) const {
  std::lock_guard swap(engineSwap());
  return qvArchive_ ? QString::fromStdString(qvArchive_->getArcLibErrorString(error, level)) : QString();
}

QvErrorRef QXZipArchive::describedError(const QvErrorRef& error) const {
  std::lock_guard swap(engineSwap());
  return withEngineText(error, qvArchive_.get());
}

bool QXZipArchive::isUnsavedTmpArchive() const { return isNew_ && filePath().contains(newZipTempFolder()); }

void QXZipArchive::duplicateDocument() {
  if (filePath().startsWith(newZipTempFolder() + '/') && isEmpty() && !isCloudFile) {
    emit newUntitledArchiveRequested();
    return;
  }
  const QString folder =
      QDir(newZipTempFolder()).filePath(QString::number(QDateTime::currentMSecsSinceEpoch()));
  if (!QDir().mkpath(folder)) {
    AlertRequest alert;
    alert.message = QString("The folder \"%1\" couldn't be created.").arg(QFileInfo(folder).fileName());
    alert.style = AlertRequest::Style::Critical;
    Prompter::shared().runAlert(alert);
    return;
  }
  const QFileInfo self(filePath());
  QString name = self.completeBaseName() + " copy";
  if (!self.suffix().isEmpty()) name += "." + self.suffix();
  const QString copy = QDir(folder).filePath(name);
  if (!QFile::copy(filePath(), copy)) return;
  auto* controller = qobject_cast<DocumentController*>(parent());
  if (!controller) return;
  const QString type = fileType().isEmpty() ? controller->typeForContentsOfFile(copy) : fileType();
  Document* d = controller->makeDocument(type);
  if (!d) return;
  QString error;
  if (!d->readFromFile(copy, type, &error)) {
    delete d;
    return;
  }
  controller->addDocument(d);
  d->makeWindowControllers();
  d->showWindows();
}

bool QXZipArchive::isSplit() {
  const int state = splitState_.load();
  if (state) return state == 2;
  const int64_t parts = engineFact(&EngineFacts::parts, &QvArchive::numberOfParts);
  if (parts < 2) return false;
  const QFileInfo self(filePath());
  const QString ext = self.suffix().toLower();
  QString marker;
  if (ext == "zip")
    marker = "z";
  else if (ext == "zipx")
    marker = "zx";
  if (marker.isEmpty()) {
    splitState_.store(2);
    return true;
  }
  const QString stem = self.completeBaseName();
  const QString full = self.fileName();
  bool split = false;
  const auto items = QDir(self.absolutePath()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& item : items) {
    const QString itemExt = item.suffix().toLower();
    if (itemExt.isEmpty()) continue;
    const QString itemStem = item.completeBaseName();
    if (itemStem != stem && itemStem != full) continue;
    long long n = -1;
    if (itemExt.startsWith(marker))
      n = leadingNumber(itemExt.mid(marker.size()));
    else if (marker == "z" && parts > 100)
      n = leadingNumber(itemExt);
    if (n > 0 && n < parts) {
      split = true;
      break;
    }
  }
  splitState_.store(split ? 2 : 1);
  return split;
}

QvErrorRef QXZipArchive::loadAllFiles() {
  if (!qvArchive_) return QvArchive::errorWithDomain(kQvEngineArchiveDomain, 2);
  QvErrorRef error;
  if (!qvArchive_->loadWithPassword(password().toStdString(), &error) && !error)
    error = QvArchive::errorWithDomain(kQvEngineArchiveDomain, 38);
  return error;
}

void QXZipArchive::moveToPath(const QString& newPath, std::function<void(const QString&)> completion) {
  const QFileInfo target(newPath);
  const QDir folder = target.absoluteDir();
  struct stat own {};
  const bool haveOwn = ::stat(QFile::encodeName(filePath()).constData(), &own) == 0;
  if (folder.exists()) {
    for (const QFileInfo& item : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (item.absoluteFilePath().compare(target.absoluteFilePath(), Qt::CaseInsensitive) != 0) continue;
      struct stat st {};
      const bool same = haveOwn && ::stat(QFile::encodeName(item.absoluteFilePath()).constData(), &st) == 0 &&
                        st.st_dev == own.st_dev && st.st_ino == own.st_ino;
      if (same) continue;
      AlertRequest alert;
      alert.message = localizedString("kRenameFileRepetitiveNameAlertMessageText");
      alert.informativeText =
          localizedString("kRenameFileRepetitiveNameAlertInformativeTextFormat").replace("%@", target.absoluteFilePath());
      Prompter::shared().runAlert(alert);
      logAt(Q_FUNC_INFO, __LINE__, "rename failed");
      if (auto d = delegate()) hopAndWait([&] { d->reDoPresentPanelToRenameZipArchive(); });
      return;
    }
  }
  QString error;
  // Never replaces what appeared at the target since the check.
  if (::renameat2(AT_FDCWD, QFile::encodeName(filePath()).constData(), AT_FDCWD,
                  QFile::encodeName(target.absoluteFilePath()).constData(), RENAME_NOREPLACE) != 0)
    error = QString::fromLocal8Bit(strerror(errno));
  else
    setFilePath(target.absoluteFilePath());
  rebuildArchiveWithURL(filePath());
  auto d = delegate();
  if (d) d->refreshExpandedViewActiveNode();
  if (completion) completion(error);
  if (d) d->updatePathBar();
}

}  // namespace quova
