// Keyed by the document; the record goes with the document's destroyed signal.
#include "core/sharing/SharedCloudFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>

#include "core/documents/QXZipArchive.h"

namespace quova::SharedCloudFiles {
namespace {

// Keeps one upload record per open document in a single map shared by the functions below.
// remember() writes or replaces it, reusable() hands it out after checking service and stamp, and
// recorded() skips both checks.
struct Record {
  PickerItemRef file;
  FileStamp stamp;
};

QHash<const QXZipArchive*, Record>& records() {
  static QHash<const QXZipArchive*, Record> map;
  return map;
}

}  // namespace

FileStamp FileStamp::of(const QString& path) {
  FileStamp s;
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s.valid = true;
  s.size = st.st_size;
  // Whole nanoseconds, so two edits within one second can still differ.
  s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  return s;
}

void remember(QXZipArchive* archive, const PickerItemRef& file, const FileStamp& stamp) {
  if (!archive) return;
  // Connected at the first record alone; a later share replaces the record without adding another
  // connection.
  if (!records().contains(archive))
    QObject::connect(archive, &QObject::destroyed, [archive] { records().remove(archive); });
  records().insert(archive, {file, stamp});
}

std::optional<PickerItemRef> reusable(QXZipArchive* archive, const Stratoline::CloudService* service) {
  const auto it = records().constFind(archive);
  // A null archive ends here too, since remember() stores none, so filePath() below has a real
  // document.
  if (it == records().constEnd() || !service || it->file.cloudService().get() != service) return std::nullopt;
  // An invalid stamp equals nothing, not even another invalid one, so an unreadable file is not
  // reused.
  if (!(FileStamp::of(archive->filePath()) == it->stamp)) return std::nullopt;
  return it->file;
}

std::optional<PickerItemRef> recorded(QXZipArchive* archive) {
  const auto it = records().constFind(archive);
  if (it == records().constEnd()) return std::nullopt;
  return it->file;
}

}  // namespace quova::SharedCloudFiles
