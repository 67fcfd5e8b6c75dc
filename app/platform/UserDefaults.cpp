// The user layer lives in a map by stored key; QSettings reads the file, IniText makes its text. A change
// posts one update request to the store; its handler makes the text (cheap) and hands it to the writing
// thread, which writes a temporary file beside the settings file, flushes it and renames it over the file
// with plain system calls only: no Qt file code, which reads the time zone and so the environment, that
// other threads may be setting. Keys are encoded only when they hold one of the three special characters,
// so ordinary keys stay readable. Before QSettings reads the file, the bounded reader makes sure that it
// is a regular file that can be read; a format error QSettings finds, or another writer's lock file held
// by a live process, counts as unreadable too. A store that met an unreadable file stops reading and
// writing for good: its changes stay in memory, and the file stays as the user left it.
#include "platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSysInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QMultiHash>
#include <QSettings>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <utility>

#include "platform/DescriptorWrite.h"
#include "platform/IniText.h"
#include "platform/RegularFileReader.h"

namespace quova {
namespace {

// Far more than any settings file holds.
constexpr qint64 kLargestSettingsFile = 32 << 20;

std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;

// The stores alive, by file: a new store over a file first has the others' changes written, so that it
// reads them (as QSettings objects of one process over one file see each other's changes).
// Never destroyed: the application's store may go at the process's end, after this file's statics.
std::mutex& liveMutex() {
  static auto* m = new std::mutex;
  return *m;
}
QMultiHash<QString, UserDefaults*>& liveStores() {
  static auto* live = new QMultiHash<QString, UserDefaults*>;
  return *live;
}

// Makes each missing folder of the file's path (system calls only).
void makeParentFolders(const QByteArray& file) {
  for (qsizetype slash = file.indexOf('/', 1); slash > 0; slash = file.indexOf('/', slash + 1)) {
    const QByteArray folder = file.left(slash);
    ::mkdir(folder.constData(), 0777);
  }
}

enum class Replaced { Done, Failed, FileChanged };

// The text goes to a new file beside the settings file, which then takes the settings file's place, so a
// reader sees the old file or the new one, whole. Keeps the old file's permissions. The new file's time is
// at least a millisecond past lastMtimeNs: QSettings readers of this process take a file of the same size
// and the same time, to the millisecond, for the one they read before. When the file is no longer the one
// the text was made over (stillCurrent says no, just before the rename), nothing is replaced.
Replaced replaceFile(const QByteArray& path, const QByteArray& text, int64_t lastMtimeNs,
                     const std::function<bool()>& stillCurrent) {
  static std::atomic<unsigned> serial{0};
  makeParentFolders(path);
  const QByteArray temp = path + ".save-" + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(serial++);
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Replaced::Failed;
  struct stat old {};
  if (::stat(path.constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  bool ok = writeAllToDescriptor(fd, text);
  struct stat written {};
  if (ok && ::fstat(fd, &written) == 0 &&
      int64_t(written.st_mtim.tv_sec) * 1000000000 + written.st_mtim.tv_nsec < lastMtimeNs + 1000000) {
    const int64_t at = lastMtimeNs + 1000000;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000000000), long(at % 1000000000)}};
    ::futimens(fd, times);
  }
  ok = ok && ::fdatasync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && !stillCurrent()) {
    ::unlink(temp.constData());
    return Replaced::FileChanged;
  }
  ok = ok && ::rename(temp.constData(), path.constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok ? Replaced::Done : Replaced::Failed;
}

}  // namespace

UserDefaults::UserDefaults(const QString& iniPath) : path_(iniPath), filePath_(QFile::encodeName(iniPath)) {
  // Update requests go to the application's event loop, also for a store first wanted on a worker thread.
  if (auto* app = QCoreApplication::instance(); app && app->thread() != thread()) moveToThread(app->thread());
  if (path_.isEmpty()) return;
  std::lock_guard live(liveMutex());
  for (UserDefaults* other : liveStores().values(path_)) other->synchronize();
  {
    std::lock_guard lock(mutex_);
    load();
    made_ = true;
  }
  liveStores().insert(path_, this);
}

UserDefaults::~UserDefaults() {
  uint64_t last = 0;
  {
    std::lock_guard lock(mutex_);
    // At the process's end (no application object) the file is not read again: QSettings may be gone.
    if (!changedKeys_.isEmpty()) last = queueWrite(QCoreApplication::instance() != nullptr);
  }
  if (last) waitForWrite(last);
  if (!path_.isEmpty()) {
    std::lock_guard live(liveMutex());
    liveStores().remove(path_, this);
  }
  {
    std::lock_guard lock(writeMutex_);
    stopping_ = true;
  }
  writeWake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

UserDefaults::FileStamp UserDefaults::stampOf(const QByteArray& path) {
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QString UserDefaults::unreadableBecause() const {
  const RegularFileRead read = readRegularFile(path_, kLargestSettingsFile);
  if (read.status == RegularFileRead::Status::Missing) {
    // Nothing there: a first start. A link to nothing is the user's, and is not replaced.
    struct stat link {};
    return ::lstat(filePath_.constData(), &link) == 0 ? "is a link to a file that doesn't exist" : QString();
  }
  if (!read.ok()) return read.reason;
  // A QSettings writer of another program holds this lock while it replaces the file.
  qint64 pid = 0;
  QString host, application;
  if (QLockFile(path_ + ".lock").getLockInfo(&pid, &host, &application) && pid > 0 && pid != ::getpid() &&
      (host.isEmpty() || host == QSysInfo::machineHostName()) && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
    return "is being written by another program (process " + QString::number(pid) + " holds its lock)";
  return {};
}

void UserDefaults::load() {
  if (!readFailure_.isEmpty()) return;
  const FileStamp stamp = stampOf(filePath_);
  QString why = unreadableBecause();
  QVariantMap onFile;
  if (why.isEmpty()) {
    QSettings file(path_, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) onFile.insert(key, file.value(key));
    if (file.status() == QSettings::FormatError) why = "is not in the settings format";
    else if (file.status() != QSettings::NoError) why = "couldn't be read";
  }
  if (!why.isEmpty()) {
    // What was read before, and the changes since, stay in memory; nothing goes to the file any more.
    readFailure_ = "The settings file \"" + path_ + "\" " + why + ".";
    changedKeys_.clear();
    if (made_) QMetaObject::invokeMethod(this, [this] { emit readFailed(); }, Qt::QueuedConnection);
    return;
  }
  // Keys changed here and not yet handed to the writer keep their values; the rest is what the file says.
  for (auto it = values_.begin(); it != values_.end();) {
    if (!changedKeys_.contains(it.key()) && !onFile.contains(it.key())) it = values_.erase(it);
    else ++it;
  }
  for (auto it = onFile.begin(); it != onFile.end(); ++it)
    if (!changedKeys_.contains(it.key())) values_.insert(it.key(), it.value());
  std::lock_guard lock(writeMutex_);
  stamp_ = stamp;
}

QString UserDefaults::readFailure() const {
  std::lock_guard lock(mutex_);
  return readFailure_;
}

void UserDefaults::noteChange(const QString& stored) {
  if (path_.isEmpty() || !readFailure_.isEmpty()) return;
  changedKeys_.insert(stored);
  if (updatePosted_) return;
  updatePosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

bool UserDefaults::event(QEvent* e) {
  // The writing thread posts under this lock; Qt's own lock on its event list is one ThreadSanitizer
  // cannot see, so passing this one orders the event's making before its reading here.
  { std::lock_guard edge(writeMutex_); }
  if (e->type() != QEvent::UpdateRequest) return QObject::event(e);
  std::lock_guard lock(mutex_);
  updatePosted_ = false;
  if (!redoWrite() && !changedKeys_.isEmpty()) queueWrite();
  return true;
}

uint64_t UserDefaults::redoWrite() {
  {
    std::lock_guard wlock(writeMutex_);
    if (!redo_) return 0;
    redo_ = false;
    // The dropped texts' changes are this store's again, and the other program's write is read first.
    for (const QString& k : droppedKeys_) changedKeys_.insert(k);
    droppedKeys_.clear();
  }
  return queueWrite(QCoreApplication::instance() != nullptr);
}

void UserDefaults::takeInOtherWrites() {
  // Only while no write of this store's is on its way: until it lands, the file is older than the map.
  std::unique_lock wlock(writeMutex_);
  const bool idle = queued_ == written_;
  const FileStamp known = stamp_;
  wlock.unlock();
  if (idle && stampOf(filePath_) != known) load();
}

uint64_t UserDefaults::queueWrite(bool takeInOthers) {
  if (takeInOthers) takeInOtherWrites();
  if (!readFailure_.isEmpty()) {
    changedKeys_.clear();
    std::lock_guard wlock(writeMutex_);
    return queued_;  // only what was on its way before
  }
  const QSet<QString> keys = std::exchange(changedKeys_, {});
  const QByteArray text = iniFileText(values_);
  std::lock_guard wlock(writeMutex_);
  pendingText_ = text;
  pendingKeys_.unite(keys);
  pendingChecked_ = takeInOthers;
  const uint64_t number = ++queued_;
  if (!writer_.joinable()) writer_ = std::thread([this] { writeLoop(); });
  writeWake_.notify_all();
  return number;
}

void UserDefaults::waitForWrite(uint64_t number) {
  for (;;) {
    {
      std::unique_lock wlock(writeMutex_);
      writeDone_.wait(wlock, [&] { return written_ >= number; });
      if (!redo_) return;
    }
    // The text was dropped as another program had written the file meanwhile: made again here.
    std::lock_guard lock(mutex_);
    number = redoWrite();
    if (!number) {
      std::lock_guard wlock(writeMutex_);
      number = queued_;  // made again by another caller already
    }
  }
}

void UserDefaults::setBeforeReplace(std::function<void()> hook) {
  std::lock_guard wlock(writeMutex_);
  beforeReplace_ = std::move(hook);
}

uint64_t UserDefaults::writesCompleted() const {
  std::lock_guard wlock(writeMutex_);
  return writesCompleted_;
}

void UserDefaults::writeLoop() {
  std::unique_lock wlock(writeMutex_);
  for (;;) {
    writeWake_.wait(wlock, [this] { return queued_ > written_ || stopping_; });
    if (queued_ == written_) return;  // stopping, nothing left
    const uint64_t number = queued_;
    const QByteArray text = std::exchange(pendingText_, {});
    const QSet<QString> keys = std::exchange(pendingKeys_, {});
    const bool checked = pendingChecked_;
    const FileStamp madeOver = stamp_;  // no other write of this store's, nor a reading, meanwhile
    const std::function<void()> hook = beforeReplace_;
    wlock.unlock();
    const std::function<bool()> stillCurrent = [&] {
      if (hook) hook();
      return !checked || stampOf(filePath_) == madeOver;
    };
    const Replaced result = replaceFile(filePath_, text, madeOver.mtimeNs, stillCurrent);
    const FileStamp stamp = stampOf(filePath_);
    wlock.lock();
    if (result == Replaced::FileChanged) {
      // Another program wrote the file after the text was made: the store makes it again over theirs.
      droppedKeys_.unite(keys);
      droppedKeys_.unite(std::exchange(pendingKeys_, {}));
      pendingText_.clear();
      redo_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
      written_ = queued_;
    } else {
      stamp_ = stamp;
      ++writesCompleted_;
      written_ = number;
    }
    writeDone_.notify_all();
  }
}

QString UserDefaults::standardPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quova/Quova.ini";
}

UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(g_standardMutex);
  if (!g_standard) g_standard = std::make_unique<UserDefaults>(standardPath());
  return *g_standard;
}

void UserDefaults::setStandard(std::unique_ptr<UserDefaults> store) {
  std::lock_guard lock(g_standardMutex);
  g_standard = std::move(store);
}

QString UserDefaults::encodeKey(const QString& key) {
  if (!key.contains('/') && !key.contains('\\') && !key.contains('%')) return key;
  QString out;
  for (QChar c : key) {
    if (c == '%') out += "%25";
    else if (c == '/') out += "%2F";
    else if (c == '\\') out += "%5C";
    else out += c;
  }
  return out;
}

QString UserDefaults::decodeKey(const QString& stored) {
  if (!stored.contains('%')) return stored;
  QString out;
  for (qsizetype i = 0; i < stored.size(); ++i) {
    if (stored[i] == '%' && i + 2 < stored.size()) {
      const QString code = stored.mid(i + 1, 2).toUpper();
      if (code == "25") { out += '%'; i += 2; continue; }
      if (code == "2F") { out += '/'; i += 2; continue; }
      if (code == "5C") { out += '\\'; i += 2; continue; }
    }
    out += stored[i];
  }
  return out;
}

void UserDefaults::registerDefaults(const QVariantMap& values) {
  std::lock_guard lock(mutex_);
  for (auto it = values.begin(); it != values.end(); ++it) registered_[it.key()] = it.value();
}

QVariant UserDefaults::userValue(const QString& key) const {
  return values_.value(encodeKey(key));
}

bool UserDefaults::hasUserValue(const QString& key) const {
  std::lock_guard lock(mutex_);
  return userValue(key).isValid();
}

QVariant UserDefaults::object(const QString& key) const {
  std::lock_guard lock(mutex_);
  QVariant v = userValue(key);
  return v.isValid() ? v : registered_.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().toLower();
    return s == "true" || s == "yes" || s.toLongLong() != 0;
  }
  return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QString && (v.toString() == "true" || v.toString() == "false"))
    return v.toString() == "true" ? 1 : 0;
  return v.toLongLong();
}

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant v = object(key);
  return v.canConvert<QString>() ? v.toString() : QString();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QStringList) {
    QVariantList l;
    for (const auto& s : v.toStringList()) l << s;
    return l;
  }
  if (v.typeId() == QMetaType::QString) return v.toString().isEmpty() ? QVariantList() : QVariantList{v};
  return v.toList();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const {
  QStringList out;
  for (const auto& v : arrayForKey(key)) out << v.toString();
  return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const { return object(key).toMap(); }

QUrl UserDefaults::urlForKey(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() == QMetaType::QUrl) return v.toUrl();
  const QString s = v.toString();
  if (s.isEmpty()) return QUrl();
  return s.startsWith('/') ? QUrl::fromLocalFile(s) : QUrl(s);
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    removeObject(key);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    const QString stored = encodeKey(key);
    values_.insert(stored, value);
    noteChange(stored);
  }
  emit changed(key);
}

void UserDefaults::removeObject(const QString& key) {
  {
    std::lock_guard lock(mutex_);
    const QString stored = encodeKey(key);
    values_.remove(stored);
    noteChange(stored);
  }
  emit changed(key);
}

void UserDefaults::update(const QString& key, const std::function<QVariant(const QVariant&)>& change) {
  {
    std::lock_guard lock(mutex_);
    QVariant current = userValue(key);
    if (!current.isValid()) current = registered_.value(key);
    const QVariant next = change(current);
    const QString stored = encodeKey(key);
    if (next.isValid()) values_.insert(stored, next);
    else values_.remove(stored);
    noteChange(stored);
  }
  emit changed(key);
}

void UserDefaults::synchronize() {
  if (path_.isEmpty()) return;
  uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    if (!changedKeys_.isEmpty()) {
      number = queueWrite();
    } else {
      takeInOtherWrites();
      std::lock_guard wlock(writeMutex_);
      number = queued_;  // a write still on its way
    }
  }
  waitForWrite(number);
}

}  // namespace quova
