// QDesktopServices does the opening; the reveal is one asynchronous D-Bus call with file URLs. The trash
// is ours, on descriptors: its folders are made when missing (QFile::moveToTrash put the item into the
// working folder when the data folder was not there), the info file is made first with O_EXCL and the
// item renamed in without replacing anything, and the item is looked for where it went.
#include "platform/Workspace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/DescriptorWrite.h"
#include "platform/ScopedFd.h"

namespace quova::Workspace {

bool openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool revealInFileManager(const QStringList& paths, QDBusConnection bus) {
  if (paths.isEmpty()) return false;
  QStringList uris;
  for (const QString& p : paths) uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << uris << QString();
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
    if (w->isError()) QDesktopServices::openUrl(folder);
    w->deleteLater();
  });
  return true;
}

QIcon iconForFile(const QString& path) {
  static QFileIconProvider provider;
  return provider.icon(QFileInfo(path));
}

namespace {
std::mutex g_trashMutex;
TrashCheck& trashCheck() {
  static TrashCheck check;
  return check;
}
}  // namespace

void setTrashCheckForTests(TrashCheck check) {
  std::lock_guard lock(g_trashMutex);
  trashCheck() = std::move(check);
}

namespace {
bool failed(QString* error, int code, const QString& why = {}) {
  if (error) *error = why.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : why;
  errno = code;
  return false;
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray dataHome() {
  const QByteArray set = qgetenv("XDG_DATA_HOME");
  if (set.startsWith('/')) return set;
  return QFile::encodeName(QDir::homePath()) + "/.local/share";
}

// Makes the folder with every missing parent, each new one 0700.
bool makeFolders(const QByteArray& path) {
  struct stat st {};
  if (::stat(path.constData(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
  if (errno != ENOENT) return false;
  const QByteArray up = folderOf(path);
  if (up != path && !makeFolders(up)) return false;
  return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// A folder of a trash below `at`, made 0700 when missing; no link, and ours when `mine` is asked.
int trashFolder(int at, const QByteArray& name, bool followLink, bool mine) {
  if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (mine && st.st_uid != ::geteuid())) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// The top folder of the file system the folder lies on.
QByteArray topFolderOf(const QByteArray& folder, dev_t device) {
  QByteArray top = folder;
  while (top != "/") {
    const QByteArray up = folderOf(top);
    struct stat st {};
    if (::stat(up.constData(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

// A trash: its folder's path, the path of an item as its info files give it, and its two folders.
struct Trash {
  QByteArray path;
  QByteArray top;  // empty for the user's trash: info paths are absolute
  int files = -1, info = -1;
  ~Trash() {
    if (files >= 0) ::close(files);
    if (info >= 0) ::close(info);
  }
  bool open(int trashFd) {
    files = trashFolder(trashFd, "files", false, false);
    info = files < 0 ? -1 : trashFolder(trashFd, "info", false, false);
    return info >= 0;
  }
};

bool userTrash(Trash& trash, QString* error) {
  const QByteArray data = dataHome();
  if (!makeFolders(data)) return failed(error, errno, QStringLiteral("The data folder %1 could not be made: %2")
                                                          .arg(QFile::decodeName(data), QString::fromLocal8Bit(std::strerror(errno))));
  ScopedFd home(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The user's own trash folder may be a link the user made.
  ScopedFd folder(home.fd < 0 ? -1 : trashFolder(home.fd, "Trash", true, true));
  if (folder.fd < 0 || !trash.open(folder.fd)) return failed(error, errno);
  trash.path = data + "/Trash";
  return true;
}

// The trash at the top of the item's file system: its shared ".Trash" (a sticky folder, no link) with
// a folder of the user's id, else ".Trash-UID".
bool volumeTrash(Trash& trash, const QByteArray& item, dev_t device, QString* error) {
  char* real = ::realpath(folderOf(item).constData(), nullptr);
  if (!real) return failed(error, errno);
  const QByteArray folder(real);
  std::free(real);
  const QByteArray top = topFolderOf(folder, device);
  ScopedFd topFd(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (topFd.fd < 0) return failed(error, errno);
  const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
  const QByteArray base = top == "/" ? QByteArray() : top;
  struct stat shared {};
  if (::fstatat(topFd.fd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX)) {
    ScopedFd sharedFd(::openat(topFd.fd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ScopedFd mine(sharedFd.fd < 0 ? -1 : trashFolder(sharedFd.fd, uid, false, true));
    if (mine.fd >= 0 && trash.open(mine.fd)) {
      trash.path = base + "/.Trash/" + uid;
      trash.top = top;
      return true;
    }
  }
  ScopedFd own(trashFolder(topFd.fd, ".Trash-" + uid, false, true));
  if (own.fd < 0 || !trash.open(own.fd))
    return failed(error, EXDEV, QStringLiteral("There is no Trash on the volume of \"%1\".").arg(QFile::decodeName(item)));
  trash.path = base + "/.Trash-" + uid;
  trash.top = top;
  return true;
}

// A name no longer than NAME_MAX with `suffix`, cut at a character's start.
QByteArray fitting(const QByteArray& name, const QByteArray& suffix) {
  qsizetype keep = std::min<qsizetype>(name.size(), NAME_MAX - suffix.size());
  while (keep > 0 && keep < name.size() && (uchar(name[keep]) & 0xC0) == 0x80) --keep;
  return name.left(keep) + suffix;
}

bool trashItem(const QByteArray& given, QByteArray* trashedPath, QString* error) {
  QByteArray item = given;
  while (item.size() > 1 && item.endsWith('/')) item.chop(1);
  if (!item.startsWith('/')) item = QFile::encodeName(QDir::currentPath()) + '/' + item;
  struct stat before {};
  if (::lstat(item.constData(), &before) != 0) return failed(error, errno);
  const QByteArray name = item.mid(item.lastIndexOf('/') + 1);
  if (name.isEmpty() || name == "." || name == "..") return failed(error, EINVAL);
  Trash trash;
  if (!userTrash(trash, error)) return false;
  struct stat files {};
  if (::fstat(trash.files, &files) != 0) return failed(error, errno);
  if (files.st_dev != before.st_dev) {
    Trash other;
    if (!volumeTrash(other, item, before.st_dev, error)) return false;
    std::swap(trash.path, other.path);
    std::swap(trash.top, other.top);
    std::swap(trash.files, other.files);
    std::swap(trash.info, other.info);
  }
  const QByteArray recorded = trash.top.isEmpty() ? item : item.mid(trash.top == "/" ? 1 : trash.top.size() + 1);
  const QByteArray infoText = "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" +
                              QDateTime::currentDateTime().toString("yyyy-MM-ddThh:mm:ss").toLatin1() + "\n";
  for (int n = 1; n <= 10000; ++n) {
    const QByteArray suffix = n == 1 ? QByteArray() : "." + QByteArray::number(n);
    const QByteArray trashed = fitting(name, suffix + ".trashinfo").chopped(10);
    const QByteArray infoName = trashed + ".trashinfo";
    const int info = ::openat(trash.info, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (info < 0) {
      if (errno == EEXIST) continue;
      return failed(error, errno);
    }
    const bool written = writeAllToDescriptor(info, infoText);
    const int closeFailure = ::close(info) != 0 ? errno : 0;
    if (!written || closeFailure) {
      const int e = closeFailure ? closeFailure : errno;
      ::unlinkat(trash.info, infoName.constData(), 0);
      return failed(error, e);
    }
    int moved = ::renameat2(AT_FDCWD, item.constData(), trash.files, trashed.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      struct stat there {};
      if (::fstatat(trash.files, trashed.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
      else moved = ::renameat(AT_FDCWD, item.constData(), trash.files, trashed.constData());
    }
    if (moved != 0) {
      const int e = errno;
      ::unlinkat(trash.info, infoName.constData(), 0);
      if (e == EEXIST) continue;
      return failed(error, e);
    }
    // Where it went: the same item, in the trash's files folder.
    struct stat after {};
    if (::fstatat(trash.files, trashed.constData(), &after, AT_SYMLINK_NOFOLLOW) != 0 || after.st_dev != before.st_dev ||
        after.st_ino != before.st_ino)
      return failed(error, EIO, QStringLiteral("\"%1\" is not in the Trash after the move.").arg(QFile::decodeName(name)));
    if (trashedPath) *trashedPath = trash.path + "/files/" + trashed;
    return true;
  }
  return failed(error, EEXIST);
}

bool passesCheck(const QString& path, QString* error) {
  TrashCheck check;
  {
    std::lock_guard lock(g_trashMutex);
    check = trashCheck();
  }
  QString why;
  if (check && !check(path, &why)) {
    if (error) *error = why;
    errno = EPERM;
    return false;
  }
  return true;
}
}  // namespace

bool moveToTrash(const QByteArray& localPath, QByteArray* trashedPath, QString* error) {
  if (!passesCheck(QFile::decodeName(localPath), error)) return false;
  return trashItem(localPath, trashedPath, error);
}

bool moveToTrash(const QString& path, QString* trashedPath, QString* error) {
  if (!passesCheck(path, error)) return false;
  QByteArray where;
  if (!trashItem(QFile::encodeName(path), &where, error)) return false;
  if (trashedPath) *trashedPath = QFile::decodeName(where);
  return true;
}

}  // namespace quova::Workspace
