// QvZipInfo: the record-by-record report of a Zip archive. Each record (end of central directory, the
// Zip64 locator and end record, a central directory record, a local header, a data descriptor) is
// reported with all its fields, decoded flags, attributes and extra fields, one text line at a time.
// Every line goes to a sink: the archive's status line 1 as message 587 "%1%" (ForArchive), or any
// function, which is how the tests and the fuzzer read it. The extra fields are decoded here from the
// record's raw extra area with a bounded walk, so a damaged field only ever shows as a hex dump.
//
// QvZipReportArchive walks a whole archive from its bytes: it finds the end record, reports it and the
// Zip64 records, then for each central record the record itself, the member's local header and, when
// the member has one, its data descriptor. Every offset and count it takes from the archive is checked
// against the bytes present; a record that does not fit ends the walk.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "QvArcLib/Zip/Load/QvZipEndRecords.h"
#include "QvArcLib/Zip/Records/QvZipRecords.h"

namespace QvArcLib {

class QvZipFile;
class QvZipScanSource;

class QvZipInfo {
 public:
  using Sink = std::function<void(const std::string& line)>;

  explicit QvZipInfo(Sink sink) : sink_(std::move(sink)) {}
  ~QvZipInfo();
  // Lines go to the archive's status line 1 as message 587.
  static Sink ArchiveSink(QvZipFile& archive);

  // One call is one line; one trailing line feed is removed.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void BufferedPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FlushBufferedPrint();

  void PrintHexDump(const void* data, size_t length, int indent = 4);
  void PrintGPFlags(uint16_t flags);
  void PrintCompressionMethod(uint16_t method, uint16_t flags, bool nested);
  void PrintExternalAttributes(unsigned host, uint32_t attributes);
  void PrintFilename(const std::string& name, const std::string& storedBytes, bool utf8Flag);
  void PrintVersionMadeBy(uint16_t word);
  void PrintVersionNeeded(uint16_t word);
  void PrintFilePointer(const QvZipFileLocation& location);
  void PrintCrcAndSizes(uint32_t crc, uint64_t compressed, uint64_t uncompressed);
  void PrintFileComment(const void* bytes, size_t length);
  // The reports of every field in a raw extra area; flags are the owning header's.
  void PrintExtraData(const std::string& extra, uint16_t flags);

  static std::string BitsToString(uint32_t value, int bits);
  static std::string TimeToString(uint16_t dosDate, uint16_t dosTime);
  static std::string HostMadeByToString(uint16_t word);
  static std::string CompressionMethodString(uint16_t method);
  // The table's text for a method or an extra field id; false (and "unknown ...") without a row.
  static bool CompMethodText(uint16_t method, std::string& text);
  static bool ExtraDataText(uint16_t id, std::string& text);
  // The name a member shows: a matching Unicode path field's text, else the stored bytes decoded.
  static std::string DisplayName(const std::string& storedBytes, const std::string& extra, bool utf8Flag);
  static std::string DecodeStoredName(const std::string& storedBytes, bool utf8Flag);

  // Record reports. fileTime is the archive file's modification time (seconds since 1970).
  void EndOfCDirDetails(const std::string& archiveName, unsigned long long fileSize, long long fileTime,
                        const QvEndOfCDir& end);
  void NewEndOfCDirLocatorDetails(const QvNewEndOfCDirLocator& locator);
  void NewEndOfCDirDetails(const QvNewEndOfCDir& end);
  void CentralHdrDetails(long long index, const QvCentralHdr& h, const std::string& referredBy = {},
                         const std::string& refersTo = {});
  void LocalHdrDetails(long long index, const QvLocalHdr& h, const std::string& sha1Hex = {});
  void ExtLocalHdrDetails(long long index, const QvExtLocalHdr& d);
  void Zip64ExtLocalHdrDetails(long long index, const QvZip64ExtLocalHdr& d);

 private:
  void Send(std::string text);
  static std::string Format(const char* format, va_list args);
  std::string PrintExtraField(uint16_t id, const uint8_t* data, uint16_t length, uint16_t flags);

  Sink sink_;
  std::string pending_;
};

// Reports the local header of the member of central record h (index counts from 0) and, when its flags
// say so, its data descriptor; shift is the size of any data before the archive. False when the header
// does not fit or is not there.
bool QvZipReportLocalRecords(QvZipScanSource& source, QvZipInfo& info, long long index, const QvCentralHdr& h,
                             long long shift = 0);

// Reports every record of the archive in source to sink; false when no end record was found.
bool QvZipReportArchive(QvZipScanSource& source, const std::string& archiveName, long long fileTime,
                        const QvZipInfo::Sink& sink);

}  // namespace QvArcLib
