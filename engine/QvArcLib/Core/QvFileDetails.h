// QvFileDetails: what a format knows about one member (name, times, sizes, attributes, methods, CRC,
// comment, host and version codes, duplicate-file references). Every field carries a presence flag:
// setters set it, and reading a field that was never set throws QvLib::QvFatalError with code 3
// ("Attempt to access a file detail that isn't specified."), so callers test Has... first.
#pragma once

#include <cstdint>

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

// Carries the details of one archive member from the code that fills it to the code that reads it,
// such as the overwrite prompt of ShrFileOSI. The has_ array records which fields were set, and
// the getters consult it through Need, so the initial values of the private members don't reach a
// caller. A reader therefore tests the Has method first and picks its own substitute when the
// field is absent.
class QvFileDetails {
 public:
  QvFileDetails();
  QvFileDetails(const QvFileDetails& other);
  QvFileDetails& operator=(const QvFileDetails& other);
  ~QvFileDetails();
  // Exchanges everything, including the presence flags and volumeLabel.
  void Swap(QvFileDetails& other);
  // Returns the object to its newly constructed state, so one object can be reused for the next
  // member without details left over from the last.
  void Reset();

  // The getters return by value: changing the result does not change the record, and a change has
  // to go back through the setter.
  QvLib::FidString Filename() const;
  void SetFilename(const QvLib::FidString& v);
  bool HasFilename() const { return has_[kName]; }

  QvLib::QvTimeStamp TimeStamp() const;
  void SetTimeStamp(const QvLib::QvTimeStamp& v);
  bool HasTimeStamp() const { return has_[kTime]; }

  QvLib::QvTimeStamp CreationTimeStamp() const;
  void SetCreationTimeStamp(const QvLib::QvTimeStamp& v);
  bool HasCreationTimeStamp() const { return has_[kCreation]; }

  unsigned long long Offset() const;
  void SetOffset(unsigned long long v);
  bool HasOffset() const { return has_[kOffset]; }

  long long Overhead() const;
  void SetOverhead(long long v);
  bool HasOverhead() const { return has_[kOverhead]; }

  long long UncompressedSize() const;
  void SetUncompressedSize(long long v);
  bool HasUncompressedSize() const { return has_[kUncompressed]; }

  long long CompressedSize() const;
  void SetCompressedSize(long long v);
  bool HasCompressedSize() const { return has_[kCompressed]; }

  long long ReferenceCount() const;
  void SetReferenceCount(long long v);
  bool HasReferenceCount() const { return has_[kRefCount]; }
  // Only the flag is dropped; the number stays in ref_count_ but can't be read. After
  // SetReferenceCount(3) and this call, HasReferenceCount answers false and ReferenceCount throws.
  void UnsetReferenceCount() { has_[kRefCount] = false; }

  long long ReferentIndex() const;
  void SetReferentIndex(long long v);
  bool HasReferentIndex() const { return has_[kReferent]; }
  // Works like UnsetReferenceCount, and independently of it: clearing one leaves the other as it
  // was.
  void UnsetReferentIndex() { has_[kReferent] = false; }

  QvLib::QvFileAttributes FileAttributes() const;
  void SetFileAttributes(const QvLib::QvFileAttributes& v);
  bool HasFileAttributes() const { return has_[kAttributes]; }

  QvCompressionMethod CompressionMethod() const;
  void SetCompressionMethod(QvCompressionMethod v);
  bool HasCompressionMethod() const { return has_[kCompMethod]; }

  QvEncryptionMethod EncryptionMethod() const;
  void SetEncryptionMethod(QvEncryptionMethod v);
  bool HasEncryptionMethod() const { return has_[kEncMethod]; }

  // Zero is a valid checksum (the CRC-32 of empty data is 0), so only HasCrc32 can tell whether
  // one is known.
  uint32_t Crc32() const;
  void SetCrc32(uint32_t v);
  bool HasCrc32() const { return has_[kCrc]; }

  QvLib::QvString Comment() const;
  void SetComment(const QvLib::QvString& v);
  bool HasComment() const { return has_[kComment]; }

  QvInternalAttributes InternalAttributes() const;
  void SetInternalAttributes(QvInternalAttributes v);
  bool HasInternalAttributes() const { return has_[kInternal]; }

  uint8_t VersionMadeBy() const;
  void SetVersionMadeBy(uint8_t v);
  bool HasVersionMadeBy() const { return has_[kVersionMade]; }

  QvHostMadeBy HostMadeBy() const;
  void SetHostMadeBy(QvHostMadeBy v);
  bool HasHostMadeBy() const { return has_[kHostMade]; }

  uint8_t VersionNeeded() const;
  void SetVersionNeeded(uint8_t v);
  bool HasVersionNeeded() const { return has_[kVersionNeeded]; }

  QvHostMadeBy HostNeeded() const;
  void SetHostNeeded(QvHostMadeBy v);
  bool HasHostNeeded() const { return has_[kHostNeeded]; }

  // Set directly by formats that know volume labels; no presence flag.
  bool volumeLabel = false;

 private:
  // Presence flags, in the order of the fields they guard.
  enum Field {
    // The enumerators index has_, so their order may change freely as long as kFieldCount stays
    // last. It is 19 here, sizes the array and bounds the flag loop in Swap; a flag placed after
    // it would index past the end.
    kName, kTime, kCreation, kOffset, kOverhead, kUncompressed, kCompressed, kAttributes, kCompMethod,
    kEncMethod, kCrc, kComment, kHostMade, kVersionMade, kHostNeeded, kVersionNeeded, kInternal,
    kRefCount, kReferent, kFieldCount
  };
  // Throws when the flag is down and otherwise does nothing; it changes no state.
  void Need(Field f) const;

  QvLib::FidString filename_;
  QvLib::QvTimeStamp time_;
  QvLib::QvTimeStamp creation_;
  unsigned long long offset_ = 0;
  // The -1 is only an initial value, not a marker for "absent": SetOverhead(-1) makes the field
  // present, and Overhead then answers -1.
  long long overhead_ = -1;
  long long uncompressed_ = -1;
  long long compressed_ = -1;
  long long ref_count_ = -1;
  long long referent_ = -1;
  QvLib::QvFileAttributes attributes_;
  QvCompressionMethod comp_method_ = kQvMethodNone;
  QvEncryptionMethod enc_method_ = kQvEncryptionNotSet;
  uint32_t crc_ = 0;
  QvLib::QvString comment_;
  QvInternalAttributes internal_ = kQvInternalUnknown;
  uint8_t version_made_ = 0;
  QvHostMadeBy host_made_ = kQvHostUnknown;
  uint8_t version_needed_ = 0;
  QvHostMadeBy host_needed_ = kQvHostUnknown;
  // The empty braces set every flag to false, so a new object has no details.
  bool has_[kFieldCount] = {};
};

}  // namespace QvArcLib
