// QvFileDetails: what the engine knows about one member of an archive. An object holds its own copy of
// the member's record, so it stays valid after the archive object is gone. Each field may be absent:
// the getters then answer the documented "absent" value and never fail. Not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "qvengine/QvDate.h"
#include "qvengine/QvExport.h"

namespace QvArcLib {
class QvFileDetails;
}
struct QvFileDetailsAccess;

class QV_EXPORT QvFileDetails {
 public:
  QvFileDetails();
  QvFileDetails(const QvFileDetails& other);
  QvFileDetails& operator=(const QvFileDetails& other);
  ~QvFileDetails();

  // A new, empty details object.
  static std::unique_ptr<QvFileDetails> fileDetails();

  // The member name (UTF-8); empty when no name was ever set.
  std::string filename() const;
  // Sets the name; nullopt stores a null name.
  void setFilename(const std::optional<std::string>& name);

  // The modification time, or nullopt when none is present (or it is not a valid date).
  std::optional<QvDate> dateModified() const;
  // Sets the time; nullopt stores an unset time, which still counts as present.
  void setDateModified(const std::optional<QvDate>& date);

  // Sizes in bytes, -1 when not present.
  int64_t uncompressedSize() const;
  void setUncompressedSize(int64_t size);
  int64_t compressedSize() const;
  void setCompressedSize(int64_t size);

  // The member comment, nullopt when not present; setting nullopt keeps an earlier comment.
  std::optional<std::string> comment() const;
  void setComment(const std::optional<std::string>& comment);

  // True when an encryption method is present and is neither 0 (not set) nor 2 (not encrypted).
  bool encrypted() const;
  // The encryption method (2 none, 3 AES-128, 4 AES-192, 5 AES-256, 6 Zip 2.0, 7 strong ...); 2 when absent.
  int encryptionMethod() const;
  void setEncryptionMethod(int method);

  // False when no file attributes are present.
  bool symlink() const;
  bool isDirectory() const;
  // Sets the folder flag, adding default attributes when none are present.
  void setIsDirectory(bool directory);

  // The compression method as the engine numbers it (2 stored, 3 bzip2, 4 Deflate, 5 Deflate64,
  // 7 LZMA, 8 PPMd, 47 xz, 49 Zstandard ...); 0 when not present.
  int compressionMethod() const;
  // The member's CRC-32, nullopt when not present.
  std::optional<uint32_t> crc32() const;

  // A multi-line text with the address, name, time, sizes and comment.
  std::string description() const;

 private:
  friend struct QvFileDetailsAccess;
  std::unique_ptr<QvArcLib::QvFileDetails> core_;
  mutable std::optional<std::string> cached_name_;
};

// A new, empty details object (the same as QvFileDetails::fileDetails()).
QV_EXPORT std::unique_ptr<QvFileDetails> QvEmptyFileDetails();
