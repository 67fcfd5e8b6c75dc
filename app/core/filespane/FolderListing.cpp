// One opendir/readdir pass; an entry's kind comes from d_type, and from lstat/stat only when the file
// system does not give it or the entry is a link. Files are stat-ed for their stamps only when asked.
#include "core/filespane/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "core/filespane/NodeSort.h"
#include "platform/LocalFileUrl.h"
#include "platform/RegularFileReader.h"

namespace quova {
namespace {
FileStamp stampOfStat(const struct stat& st) {
  return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec)};
}
}  // namespace

FileStamp FileStamp::of(const QByteArray& localPath) {
  struct stat st{};
  if (::stat(localPath.constData(), &st) != 0) return {};
  return stampOfStat(st);
}

namespace FolderListing {

QSet<QString> hiddenNames(const QByteArray& folder) {
  QSet<QString> names;
  // The reader takes text: the ".hidden" of a folder whose path is not text would be another's.
  if (!LocalFileUrl::isText(folder)) return names;
  // A listing file is small: anything but a regular file of at most 1 MiB hides nothing.
  const RegularFileRead read = readRegularFile(LocalFileUrl::text(folder) + "/.hidden", 1 << 20);
  for (const QByteArray& line : read.bytes.split('\n')) {
    const QString n = QString::fromUtf8(line).trimmed();
    if (!n.isEmpty()) names.insert(n);
  }
  return names;
}

bool isInvisible(const QString& name, const QSet<QString>& hidden) {
  return name.startsWith('.') || hidden.contains(name);
}

FolderListingResult list(const QByteArray& folder, const QSet<QByteArray>& stamped) {
  FolderListingResult result;
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return result;
  result.readable = true;
  const QSet<QString> hidden = hiddenNames(folder);
  const int dfd = ::dirfd(dir);
  const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
  const QString textPrefix = QString::fromUtf8(prefix);
  while (dirent* d = ::readdir(dir)) {
    const QString name = QString::fromUtf8(d->d_name);
    if (isInvisible(name, hidden)) continue;  // "." and ".." too
    ListedEntry e;
    e.name = name;
    e.path = textPrefix + name;
    e.localPath = prefix + d->d_name;
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st{};
      if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    e.isLink = type == DT_LNK;
    if (type == DT_DIR) {
      e.isDirectory = true;
    } else if (e.isLink) {
      struct stat st{};
      e.isDirectory = ::fstatat(dfd, d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!e.isDirectory && !stamped.isEmpty() && stamped.contains(e.localPath)) {
      struct stat st{};
      e.stamp = ::fstatat(dfd, d->d_name, &st, 0) == 0 ? stampOfStat(st) : FileStamp{};
    }
    result.entries.push_back(std::move(e));
  }
  ::closedir(dir);
  NodeSort::sortByName<ListedEntry>(result.entries, [](const ListedEntry& e) { return e.name; });
  return result;
}

}  // namespace FolderListing
}  // namespace quova
