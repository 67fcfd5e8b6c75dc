// One file a duplicate scan found: a local file, a live cloud file (found by a scan, with its entry) or
// a stored cloud file (read back from a results file, with its record only). Its groups read it in
// chunks of 1,310,720 bytes; a read that fails or comes up short gives no chunk data, so an unreadable
// file never equals another. The item record is the JSON object of the results file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace quova {

class QXDFFGroupItem;

constexpr qint64 kDffChunkSize = 1310720;

struct DffChunkRange {
  qint64 location = 0;
  qint64 length = 0;
  bool operator==(const DffChunkRange&) const = default;
};

class QXDFFItem {
 public:
  // A local file; its size from the file system (0 when it cannot be read) unless given.
  static std::shared_ptr<QXDFFItem> localFile(const QString& path, qint64 size = -1);
  // A cloud file found by a scan: its entry, its account and its display name ("Label/path").
  static std::shared_ptr<QXDFFItem> cloudFile(std::shared_ptr<Stratoline::CloudFile> file,
                                              std::shared_ptr<Stratoline::CloudService> service,
                                              const QString& cloudName, const QString& displayName);
  // An item record of the results file.
  static std::shared_ptr<QXDFFItem> fromRecord(const QJsonObject& record);

  bool isCloudFile = false;
  QString filePath;  // local files
  qint64 fileSize = 0;
  std::shared_ptr<Stratoline::CloudFile> cloudEntry;  // live cloud files
  std::shared_ptr<Stratoline::CloudService> cloudService;
  QString cloudName;
  QString cloudDisplayName;  // live cloud files
  QVariantMap cloudFileInfo;  // stored cloud files: the whole record
  std::optional<QByteArray> partialData;  // the chunk read last; none after a failed read
  QString previewPath;
  bool selected = false;
  QXDFFGroupItem* parent = nullptr;  // the group that lists the item (it owns the item)

  // The bytes of chunk i (the same for local and cloud files; empty past the end).
  DffChunkRange chunkRange(qint64 index) const;
  // Reads chunk i into partialData; blocks (a cloud read waits for its download).
  void readChunk(qint64 index);
  // The bytes of a range, or none when they cannot all be read (local: the file; cloud: a range request).
  std::optional<QByteArray> readRange(qint64 location, qint64 length) const;

  // The record as indented JSON text ("" when it cannot be made).
  QString encode() const;
  QJsonObject record() const;

  // What the results window shows.
  QString displayName() const;
  // A local file's date is read once (the results window draws it often); a stored cloud file's is now.
  QDateTime modificationDate() const;
  QString lastModified() const;  // "d/MM/yyyy H:mm:ss"
  // Whether modificationDate() answers without reading the file system; a date read elsewhere (on a
  // pool thread for the results window) is handed over on the main thread.
  bool modificationDateKnown() const { return isCloudFile || modified_.has_value(); }
  void setModificationDate(const QDateTime& date) { modified_ = date; }
  QString formattedFileSize() const;
  // The key an ignore entry matches: the stored display name of a cloud file, else the path.
  QString ignoreKey() const;
  // The stored record of a cloud file as the cloud lookup takes it.
  QString recordValue(const char* key) const { return cloudFileInfo.value(key).toString(); }

 private:
  mutable std::optional<QDateTime> modified_;
};

using DffItemPtr = std::shared_ptr<QXDFFItem>;

}  // namespace quova
