// The end records of a Zip archive: the end of central directory record (found by searching the last
// 70,096 bytes of the last part backwards for its signature), the Zip64 end of central directory
// locator just before it, and the Zip64 end record the locator points to (or, when bytes in front of
// the Zip data leave the locator's offset short, the one that ends at the locator). Each keeps the values as
// stored and, for the end record, the working 64-bit values after Zip64 values replaced the saturated
// ones. The Parse... functions work on bytes already read, for tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "QvArcLib/Zip/Records/QvZipFileLocation.h"
#include "QvLib/QvString.h"

namespace QvArcLib {

class QvSpanInput;
class QvZipHost;
class QvNewEndOfCDir;
class QvNewEndOfCDirLocator;

constexpr int kZipEndRecordSize = 22;
constexpr int kZipEndSearchWindow = 70096;  // 65,535-byte comment + record + slack
constexpr int kZipLocatorSize = 20;
constexpr int kZipZip64EndFixed = 56;

// The position in the window of the end record nearest the window's end, or -1.
long ZipFindEndRecordSignature(const uint8_t* window, size_t n);

class QvEndOfCDir {
 public:
  explicit QvEndOfCDir(QvZipHost* owner);
  void Reset();

  bool ProcessEndCDir(QvSpanInput& input);
  bool FindAndProcessECDir(QvSpanInput& input, long long window);
  // Steps 2 to 9 of the search on a window read at file offset readPos; may post messages and throw 200.
  bool ParseWindow(const uint8_t* window, size_t n, long long readPos, QvSpanInput* input);
  QvLib::QvString ProcessCommentFromBuffer(const char* bytes, int length);
  void SetPsuedoEndCDir();
  void UpdateWithZip64Values(const QvNewEndOfCDirLocator& locator, const QvNewEndOfCDir& zip64);
  void SaveCurrentValuesAsOriginals();
  void SaveAsOriginalComment(const char* bytes, int length);
  bool AnySaturated() const;

  QvZipHost* owner;
  QvZipFileLocation location;
  bool found = false;
  bool zip64Applied = false;
  std::string rawComment;
  long long offset = 0;
  // As stored.
  uint16_t storedThisDisk = 0, storedStartDisk = 0, storedEntriesThisDisk = 0, storedTotalEntries = 0;
  uint32_t storedSize = 0, storedOffset = 0;
  // Working values.
  uint32_t thisDisk = 0, startDisk = 0;
  uint64_t entriesThisDisk = 0, totalEntries = 0, size = 0, cdOffset = 0;
  uint16_t commentLength = 0;
  QvLib::QvString comment;
};

class QvNewEndOfCDirLocator {
 public:
  explicit QvNewEndOfCDirLocator(QvZipHost* owner) : owner(owner) {}
  void Reset() { *this = QvNewEndOfCDirLocator(owner); }
  bool ProcessNewEndCDirLocator(QvEndOfCDir& end, QvSpanInput& input);
  // The 16 bytes after the signature.
  void Parse(const uint8_t* bytes16);

  QvZipHost* owner;
  QvZipFileLocation location;
  long long offset = 0;
  bool found = false;
  uint32_t zip64EndPart = 0;
  uint64_t zip64EndOffset = 0;
  uint32_t totalParts = 0;
};

class QvNewEndOfCDir {
 public:
  explicit QvNewEndOfCDir(QvZipHost* owner) : owner(owner) {}
  void Reset() { *this = QvNewEndOfCDir(owner); }
  bool ProcessNewEndCDir(const QvNewEndOfCDirLocator& locator, QvEndOfCDir& end, QvSpanInput& input);
  // The 44 bytes after signature and size; posts 476/477 and throws 201/202 for unsupported versions.
  void Parse(const uint8_t* bytes44);

  QvZipHost* owner;
  QvZipFileLocation location;  // where the record was found
  long long writtenAt = 0;
  bool found = false;
  long long shift = 0;  // how far past the locator's offset the record was found (bytes in front)
  uint64_t recordSize = 0;
  uint16_t versionMadeBy = 0, versionNeeded = 0;
  uint32_t thisDisk = 0, startDisk = 0;
  uint64_t entriesThisDisk = 0, totalEntries = 0, size = 0, cdOffset = 0;
};

}  // namespace QvArcLib
