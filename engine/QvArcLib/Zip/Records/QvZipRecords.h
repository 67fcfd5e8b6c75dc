// The fixed Zip member records as read from or written to an archive: the central directory header, the
// local file header (both built on the fields they share) and the two data-descriptor forms. Each keeps
// its fields exactly as stored, its location, and its owned raw name, extra and comment bytes. The
// Process... parsers take the bytes that follow a record's signature and answer how many they consumed
// (0: too few, nothing changed).
#pragma once

#include <cstdint>
#include <string>

#include "QvArcLib/Zip/Records/QvZipFileLocation.h"

namespace QvArcLib {

constexpr int kZipCentralFixedSize = 42;  // after the 4-byte signature
constexpr int kZipLocalFixedSize = 26;
constexpr int kZipDescriptorSize = 12;
constexpr int kZipZip64DescriptorSize = 20;

// Drops trailing NUL bytes and replaces every other NUL with substitute, in place; answers the new length.
int SubstituteEmbeddedNuls(char* text, int length, int substitute);

class QvZipBytes;

// What the central and the local header share: the fields from the version needed to the extra length,
// stored in this order in both, and the raw name and extra area.
class QvZipHdrFields {
 public:
  QvZipFileLocation location;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  std::string name;   // raw bytes after the NUL treatment
  std::string extra;  // raw extra area

  int ProcessExtraDataFromBuffer(const char* bytes, int length);
  void SetFilename(const char* text);
  void SetExtraData(const char* bytes, int length);

 protected:
  void ReadSharedFields(QvZipBytes& r);
  // Keeps the name bytes with the NUL treatment; false when they are fewer than the name length.
  bool TakeName(const char* bytes, int length);
};

class QvCentralHdr : public QvZipHdrFields {
 public:
  uint16_t versionMadeBy = 0;
  uint16_t commentLength = 0;
  uint16_t diskNumberStart = 0;
  uint16_t internalAttributes = 0;
  uint32_t externalAttributes = 0;
  uint32_t localHeaderOffset = 0;
  std::string comment;  // raw bytes after the NUL treatment

  void Reset() { *this = QvCentralHdr(); }
  void Swap(QvCentralHdr& o) { std::swap(*this, o); }

  int ProcessFixedCentralHeaderFromBuffer(const uint8_t* bytes, int length);
  int ProcessFileidFromBuffer(const char* bytes, int length);
  int ProcessCommentFromBuffer(const char* bytes, int length);
  void SetComment(const char* text);
};

class QvLocalHdr : public QvZipHdrFields {
 public:
  void Reset() { *this = QvLocalHdr(); }
  void Swap(QvLocalHdr& o) { std::swap(*this, o); }

  int ProcessFixedLocalHeaderFromBuffer(const uint8_t* bytes, int length);
  int ProcessFileidFromBuffer(const char* bytes, int length);
};

class QvExtLocalHdr {
 public:
  QvZipFileLocation location;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  void Reset() { *this = QvExtLocalHdr(); }
  int ProcessExtLocalHeaderFromBuffer(const uint8_t* bytes, int length);
};

class QvZip64ExtLocalHdr {
 public:
  QvZipFileLocation location;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  void Reset() { *this = QvZip64ExtLocalHdr(); }
  int ProcessZip64ExtLocalHeaderFromBuffer(const uint8_t* bytes, int length);
};

}  // namespace QvArcLib
