// Local chunks are read with pread on a descriptor opened without following a link; a cloud chunk is
// one range request whose answer the reading thread waits for on a condition variable. Both give data
// only when every byte of the range came.
#include "core/dff/QXDFFItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <condition_variable>
#include <mutex>


namespace quova {

std::shared_ptr<QXDFFItem> QXDFFItem::localFile(const QString& path, qint64 size) {
  auto item = std::make_shared<QXDFFItem>();
  item->filePath = path;
  // A negative size asks the file system. stat follows a link, so a link gets its target's size,
  // although readRange will not open it.
  if (size < 0) {
    struct stat st{};
    size = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
  }
  item->fileSize = size;
  return item;
}

std::shared_ptr<QXDFFItem> QXDFFItem::cloudFile(std::shared_ptr<Stratoline::CloudFile> file,
                                                std::shared_ptr<Stratoline::CloudService> service,
                                                const QString& cloudName, const QString& displayName) {
  auto item = std::make_shared<QXDFFItem>();
  item->isCloudFile = true;
  // The size has to be taken before the next line moves the pointer away.
  item->fileSize = file ? file->fileSize().value_or(0) : 0;
  item->cloudEntry = std::move(file);
  item->cloudService = std::move(service);
  item->cloudName = cloudName;
  item->cloudDisplayName = displayName;
  return item;
}

// A cloud item made here has no cloudEntry, so readRange gives none for it; its fields stay in
// cloudFileInfo, where recordValue finds them.
std::shared_ptr<QXDFFItem> QXDFFItem::fromRecord(const QJsonObject& record) {
  auto item = std::make_shared<QXDFFItem>();
  item->isCloudFile = record.value("isCloudFile").toBool();
  item->fileSize = record.value("fileSize").toInteger();
  if (item->isCloudFile) item->cloudFileInfo = record.toVariantMap();
  else item->filePath = record.value("filePath").toString();
  return item;
}

DffChunkRange QXDFFItem::chunkRange(qint64 index) const {
  // For a file of 3,000,000 bytes, chunk 1 is a full 1,310,720 bytes, chunk 2 starts at 2,621,440
  // with the last 378,560, and chunk 3 is empty.
  const qint64 location = index * kDffChunkSize;
  if (index < 0 || location >= fileSize) return {qMax<qint64>(location, 0), 0};
  return {location, qMin(kDffChunkSize, fileSize - location)};
}

// Replaces the previous chunk, so an item holds one at a time. A failed read leaves none, which
// differs from the empty data of a range past the end.
void QXDFFItem::readChunk(qint64 index) {
  const DffChunkRange r = chunkRange(index);
  partialData = readRange(r.location, r.length);
}

std::optional<QByteArray> QXDFFItem::readRange(qint64 location, qint64 length) const {
  if (location < 0 || length < 0) return std::nullopt;
  if (!isCloudFile) {
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    // Checks the opened descriptor and not the path, so the file tested is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    QByteArray data(length, Qt::Uninitialized);
    qint64 done = 0;
    // pread may return less than asked, so each round continues at location + done. Zero means the
    // file ends early, for instance because it shrank after its size was taken; the count check
    // below then rejects the buffer, whose tail is still uninitialized.
    while (done < length) {
      const ssize_t n = ::pread(fd, data.data() + done, size_t(length - done), off_t(location + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    ::close(fd);
    if (done != length) return std::nullopt;
    return data;
  }
  if (!cloudEntry) return std::nullopt;
  // An empty chunk needs no request.
  if (length == 0) return QByteArray();
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::optional<QByteArray> data;
  };
  // Shared with the callback because the reader may wake and return while the callback is still
  // releasing the mutex; on the reader's stack it would be gone by then.
  auto wait = std::make_shared<Wait>();
  cloudEntry->downloadFileWithRange(location, length, [wait](std::vector<uint8_t> bytes, Stratoline::CloudErrorPtr error) {
    std::lock_guard lock(wait->m);
    if (!error) wait->data = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    wait->done = true;
    wait->cv.notify_all();
  });
  // Locked only after the request is made, so a callback that runs inside the call cannot
  // deadlock; done is then already true and the wait ends at once. There is no timeout, so the
  // callback must not depend on this thread.
  std::unique_lock lock(wait->m);
  wait->cv.wait(lock, [&] { return wait->done; });
  // A longer answer is refused as well, for example a whole file sent in place of the range.
  if (!wait->data || wait->data->size() != length) return std::nullopt;
  return wait->data;
}

QJsonObject QXDFFItem::record() const {
  QJsonObject o;
  if (!isCloudFile && !filePath.isEmpty()) o["filePath"] = filePath;
  o["isCloudFile"] = isCloudFile;
  o["fileSize"] = fileSize;
  if (isCloudFile && cloudEntry) {
    o["cloudFileId"] = QString::fromStdString(cloudEntry->entryId());
    if (auto p = cloudEntry->parent()) o["cloudFilePID"] = QString::fromStdString(p->entryId());
    o["cloudFileCloud"] = cloudName;
    if (cloudName != "Linkora" && cloudService) o["cloudIdentifier"] = QString::fromStdString(cloudService->getAccountIdentifier());
    o["cloudFileDisplayName"] = cloudDisplayName;
  } else if (isCloudFile) {
    // A stored cloud file keeps its record as read.
    for (auto it = cloudFileInfo.cbegin(); it != cloudFileInfo.cend(); ++it) o[it.key()] = QJsonValue::fromVariant(it.value());
    // Written after the copy, so the item's own values replace those of the stored record.
    o["isCloudFile"] = true;
    o["fileSize"] = fileSize;
  }
  return o;
}

QString QXDFFItem::encode() const { return QString::fromUtf8(QJsonDocument(record()).toJson(QJsonDocument::Indented)); }

QString QXDFFItem::displayName() const {
  if (!isCloudFile) return filePath;
  if (cloudEntry) return cloudDisplayName;
  return recordValue("cloudFileDisplayName");
}

QDateTime QXDFFItem::modificationDate() const {
  if (!isCloudFile) {
    // An invalid date, as for a missing file, is kept too and not asked for again.
    if (!modified_) modified_ = QFileInfo(filePath).lastModified();
    return *modified_;
  }
  if (cloudEntry) {
    // The entry gives seconds with a fraction: 1.5 becomes 1500 milliseconds.
    if (auto d = cloudEntry->modifiedDate()) return QDateTime::fromMSecsSinceEpoch(qint64(*d * 1000));
    return {};
  }
  // Taken anew at each call, so two calls for the same item can differ.
  return QDateTime::currentDateTime();  // a stored cloud file counts as the newest
}

QString QXDFFItem::lastModified() const { return modificationDate().toString("d/MM/yyyy H:mm:ss"); }

// SI units count in thousands: 1,310,720 bytes show as 1.3 MB in an English locale.
QString QXDFFItem::formattedFileSize() const { return QLocale().formattedDataSize(fileSize, 1, QLocale::DataSizeSIFormat); }

// record() stores a live file's display name under the key displayName() reads for a stored one,
// so an ignore entry still matches after the results are read back.
QString QXDFFItem::ignoreKey() const { return isCloudFile ? displayName() : filePath; }

}  // namespace quova
