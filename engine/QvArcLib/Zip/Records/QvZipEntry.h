// QvZipEntry: one member of a Zip archive as the engine knows it: its central header (the authority for
// versions, flags, method, time, CRC-32 and attributes), its local header and data descriptor once
// read, its decoded name and comment, its central and local extra lists, its 64-bit sizes and position
// after Zip64 processing, its encryption records, extended times and duplicate-file reference data.
// The reading operations take the bytes of one record part at a time, in record order; the loader
// reads them through the archive's buffered reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Records/QvZipFileLocation.h"
#include "QvArcLib/Zip/Records/QvZipRecords.h"
#include "QvLib/FidString.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvUUID.h"

namespace QvArcLib {

class QvZipHost;

enum ZipHdrID : int { kZipHdrCentral = 0, kZipHdrLocal = 1 };

enum ZipHostMadeBy : int {
  kZipHostMsDos = 0,
  kZipHostAmiga = 1,
  kZipHostOpenVms = 2,
  kZipHostUnix = 3,
  kZipHostAtari = 5,
  kZipHostOs2Hpfs = 6,
  kZipHostMacintosh = 7,
  kZipHostNtfs = 11,
  kZipHostVfat = 14,
};

// General-purpose flag bits.
constexpr uint16_t kZipFlagEncrypted = 0x0001;
constexpr uint16_t kZipFlagLzmaEos = 0x0002;
constexpr uint16_t kZipFlagDescriptor = 0x0008;
constexpr uint16_t kZipFlagPatch = 0x0020;
constexpr uint16_t kZipFlagStrong = 0x0040;
constexpr uint16_t kZipFlagUtf8 = 0x0800;

constexpr uint16_t kZipMethodAes = 99;
constexpr uint16_t kZipMethodReference = 92;

struct QvUnknownEncryption {
  uint8_t c1 = 0, c2 = 0;
  uint16_t version = 0;
};
struct QvAesEncryption {
  uint16_t keyBits = 0;
  bool ae2 = false;
  uint32_t method = 256;
};
struct QvPkwareEncryption {
  uint16_t algorithm = 0, bitLength = 0, flags = 0;
};
struct QvExtTimeStamps {
  QvLib::QvTimeStamp modification, creation, access;
};

// Version words: version in the low byte, host in the high byte; each setter leaves the other byte.
inline uint8_t ZipVersionOf(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline int ZipHostOf(uint16_t word) { return word >> 8; }
inline void SetHostMadeBy(uint16_t& field, ZipHostMadeBy host) { field = static_cast<uint16_t>((field & 0xFF) | (host << 8)); }
inline int HostMadeBy(uint16_t field) { return ZipHostOf(field); }
inline void SetVersionMadeBy(uint16_t& field, uint8_t version) { field = static_cast<uint16_t>((field & 0xFF00) | version); }
inline uint8_t VersionMadeBy(uint16_t field) { return ZipVersionOf(field); }
inline void SetHostNeeded(uint16_t& field, ZipHostMadeBy host) { SetHostMadeBy(field, host); }
inline int HostNeeded(uint16_t field) { return ZipHostOf(field); }
inline void SetVersionNeeded(uint16_t& field, uint8_t version) { SetVersionMadeBy(field, version); }
inline uint8_t VersionNeeded(uint16_t field) { return ZipVersionOf(field); }

class QvZipEntry {
 public:
  QvZipEntry() = default;
  QvZipEntry(const QvZipEntry& other);
  QvZipEntry& operator=(const QvZipEntry& other);
  void Reset() { *this = QvZipEntry(); }

  // Reading, in record order. Each answers the bytes it consumed, 0 on a mismatch.
  int ProcessCentralHeaderFromBuffer(const uint8_t* bytes, int length);
  int ProcessLocalHeaderFromBuffer(const uint8_t* bytes, int length);
  int ProcessExtLocalHeaderFromBuffer(const uint8_t* bytes, int length);
  int ProcessFileidFromBuffer(const char* bytes, int length, ZipHdrID header, QvZipHost* host);
  int ProcessExtraDataFromBuffer(const char* bytes, int length, ZipHdrID header);
  int ProcessCommentFromBuffer(const char* bytes, int length, QvZipHost* host);
  // Applies every central extra field, in list order.
  void ApplyCentralExtraFields();
  bool SaveZipFileLocation(QvZipLocSave which, uint32_t part, int64_t offset);

  // Version words and flag bits (the central header, and the local header when there is one).
  void SetHostMadeBy(ZipHostMadeBy host) { QvArcLib::SetHostMadeBy(central.versionMadeBy, host), versionChanged = true; }
  void SetVersionMadeBy(uint8_t v) { QvArcLib::SetVersionMadeBy(central.versionMadeBy, v), versionChanged = true; }
  void SetHostNeeded(ZipHostMadeBy host) { QvArcLib::SetHostNeeded(central.versionNeeded, host), versionChanged = true; }
  void SetVersionNeeded(uint8_t v) { QvArcLib::SetVersionNeeded(central.versionNeeded, v), versionChanged = true; }
  void SetGpfEncrypted(bool on) { SetFlag(kZipFlagEncrypted, on, true); }
  void SetGpfLzmaEosMarker(bool on) { SetFlag(kZipFlagLzmaEos, on, true); }
  void SetGpfExtendedLocalHeader(bool on) { SetFlag(kZipFlagDescriptor, on, true); }
  void SetGpfPkwareStrongEncryption(bool on) { SetFlag(kZipFlagStrong, on, true); }
  void SetGpfUtf8Name(bool on) { SetFlag(kZipFlagUtf8, on, true); }
  void SetGpfLocalUtf8Name(bool on) { SetFlag(kZipFlagUtf8, on, false); }
  void SetGpfPatchData(bool on) { SetFlag(kZipFlagPatch, on, false); }

  // Extra fields: replace drops the first field of the same id after appending the new one.
  void AddCentralExtraField(std::unique_ptr<QvExtraType> field, bool replace);
  void AddLocalExtraField(std::unique_ptr<QvExtraType> field, bool replace);
  void RemoveCentralExtraField(const QvExtraType* field);
  void RemoveLocalExtraField(const QvExtraType* field);
  void SetExtendedTimeStamps(const QvExtTimeStamps& times) { extTimes = std::make_shared<QvExtTimeStamps>(times); }
  void UnsetExtendedTimeStamps();
  void AddUuidExtraData(const QvLib::QvUUID& id);
  void ReplaceUuidExtraData(const QvLib::QvUUID& id);
  // Stores the stamp as DOS date and time. Outside the DOS range: with a host, clamped (message 496);
  // without, QvLib::TimeStampOutOfBounds passes to the caller.
  void SetFileTime(const QvLib::QvTimeStamp& stamp, QvZipHost* host);

  // Member facts.
  bool IsEncrypted() const { return (central.flags & kZipFlagEncrypted) != 0; }
  uint32_t EffectiveMethod() const;
  uint8_t VersionMadeBy() const { return ZipVersionOf(central.versionMadeBy); }
  int HostMadeBy() const { return ZipHostOf(central.versionMadeBy); }
  uint8_t VersionNeeded() const { return ZipVersionOf(central.versionNeeded); }
  int HostNeeded() const { return ZipHostOf(central.versionNeeded); }
  bool IsReadOnly() const { return (central.externalAttributes & 0x01) != 0; }
  bool IsHidden() const { return (central.externalAttributes & 0x02) != 0; }
  bool IsSystem() const { return (central.externalAttributes & 0x04) != 0; }
  bool IsArchive() const { return (central.externalAttributes & 0x20) != 0; }
  bool IsVolumeLabel() const;
  bool IsSymlink() const { return (central.externalAttributes & 0xA0000000u) == 0xA0000000u; }
  bool IsDirectory() const;
  QvLib::QvTimeStamp FileTime() const;
  bool IsTimeStampValid() const;
  uint32_t DosDateTime() const { return (static_cast<uint32_t>(central.dosDate) << 16) | central.dosTime; }

  uint32_t Crc32ForName(ZipHdrID header) const;
  uint32_t Crc32ForComment() const;
  uint32_t GetUUIDCrc(const QvLib::QvUUID& id) const;
  void RemoveUuidExtraData();

  // Compares the local header just read with the central one; posts the message at level 30 to the
  // host and throws QvSevereError (207 to 211, or the field's error such as 243) on a mismatch.
  void CheckLocalHeaderForInconsistencies(QvZipHost* host, bool skipCompressedSize);
  // The local-header check, then versions (224) and times (225), then the notes on odd values.
  void CheckFileHeadersForInconsistencies(QvZipHost* host);
  // Posts level-0 notes (396 to 403) on unusual versions, flags, methods, parts and attributes.
  void NoteZipFileOddities(QvZipHost* host) const;
  void PurgeLocalHeaderInfo();

  QvCentralHdr central;
  std::unique_ptr<QvLocalHdr> local;
  std::unique_ptr<QvExtLocalHdr> descriptor;
  std::unique_ptr<QvZip64ExtLocalHdr> descriptor64;
  QvLib::FidString name;
  bool nameChanged = false;
  // The decoded comment; members without one hold no string.
  const QvLib::QvString& Comment() const;
  void SetComment(const QvLib::QvString& text);
  bool commentChanged = false;
  std::unique_ptr<QvExtraList> centralExtra;
  std::unique_ptr<QvExtraList> localExtra;
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
  uint32_t partNumber = 0;
  int64_t localHeaderOffset = 0;
  QvLib::QvUUID uuid;
  QvLib::QvDigestValue digest;
  bool uuidMismatch = false;
  std::string localName;  // UTF-8 name of the local header
  std::shared_ptr<QvUnknownEncryption> unsupportedEncryption;
  std::shared_ptr<QvExtTimeStamps> extTimes;
  std::shared_ptr<QvAesEncryption> aes;
  std::shared_ptr<QvPkwareEncryption> pkware;
  bool zip64 = false;
  bool versionChanged = false;
  bool deleteMark = false;
  bool complete = false;
  // Marks of a running change: the member is replaced or removed (process), a move removes its source
  // although it stays unchanged, it is registered as a possible referent; the file on disk that
  // replaces it and that file's size.
  bool processMark = false;
  bool sourceRemovalMark = false;
  bool dupFinderMark = false;
  QvLib::FidString externalPath;
  int64_t newSize = 0;

 private:
  void SetFlag(uint16_t bit, bool on, bool central);
  std::unique_ptr<QvLib::QvString> comment_;
};

}  // namespace QvArcLib
