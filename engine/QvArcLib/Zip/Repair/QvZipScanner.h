// QvZipScanner: finds the members of a damaged Zip archive without its central directory. It walks the
// bytes for local-header signatures, scores each header's fields for plausibility, makes a safe (or a
// made-up) member name, reads the local extra fields, finds the sizes of a member that keeps them in a
// data descriptor, and tests the member's data before keeping it: a kept member's header holds its real
// sizes and CRC-32 and no descriptor flag, ready to be copied raw into a new archive. The notes of the
// scan (bytes before the first member, gaps, made-up names, skipped candidates) are message rows of the
// archive table with their parameters, handed out in order and kept in the result.
//
// Hostile input: every read goes through the source's bounded ReadAt, every length read from a header is
// checked against the bytes present, and the work spent on candidates that fail is budgeted: once the
// budget (a few times the input size) is spent, a candidate's data may reach no further than the next
// signature, so a file packed with "PK\x03\x04" costs linear time. Memory is the kept headers plus one
// window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Records/QvZipRecords.h"

namespace QvPipeLib {
class QvInflateCore;
}

namespace QvArcLib {

// Random access to the bytes being scanned. ReadAt answers the bytes read (fewer only at the end) and
// throws QvFatalError 12 on a read error.
class QvZipScanSource {
 public:
  virtual ~QvZipScanSource() = default;
  virtual long long Size() const = 0;
  virtual size_t ReadAt(long long offset, void* buffer, size_t length) = 0;
  // True when ReadAt may be called from several threads at once.
  virtual bool ConcurrentReads() const { return false; }
};

class QvZipMemoryScanSource : public QvZipScanSource {
 public:
  QvZipMemoryScanSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  long long Size() const override { return static_cast<long long>(size_); }
  size_t ReadAt(long long offset, void* buffer, size_t length) override;
  bool ConcurrentReads() const override { return true; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// A regular file read with pread; Open answers false when the file cannot be opened.
class QvZipFileScanSource : public QvZipScanSource {
 public:
  QvZipFileScanSource() = default;
  ~QvZipFileScanSource() override;
  QvZipFileScanSource(const QvZipFileScanSource&) = delete;
  QvZipFileScanSource& operator=(const QvZipFileScanSource&) = delete;
  bool Open(const std::string& path);
  long long Size() const override { return size_; }
  size_t ReadAt(long long offset, void* buffer, size_t length) override;
  bool ConcurrentReads() const override { return true; }

 private:
  int fd_ = -1;
  long long size_ = 0;
};

// One note of the scan: a message row of the archive table (677-699), its level and its parameters.
struct QvZipScanNote {
  int message = 0;
  int level = 10;
  std::vector<std::string> params;
};

enum class QvZipDataCheck {
  kPassed,       // data decoded and its CRC-32 and size agree
  kUntested,     // method or encryption not tested here; kept with the stored size
  kFailed,       // candidate given up
};

// A member found by the scan.
struct QvZipScanMember {
  QvLocalHdr local;           // as repaired: made-safe name bytes, real sizes and CRC, flag bit 3 clear
  std::string fixedName;      // the member's name in UTF-8
  bool unicodeName = false;   // the name came from a Unicode path extra field
  bool zip64 = false;         // the header had a Zip64 extra field (removed from local.extra)
  long long headerOffset = 0; // of the local header's signature
  long long oldHeaderLength = 0;  // 30 + stored name length + stored extra length
  long long dataStart = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint32_t crc32 = 0;
  bool hadDescriptor = false;     // flag bit 3 was set in the stored header
  bool descriptorFound = false;   // a data descriptor follows the data
  bool descriptorZip64 = false;
  long long descriptorSize = 0;   // its bytes (0, 12, 16, 20 or 24)
  QvZipDataCheck check = QvZipDataCheck::kUntested;
};

struct QvZipScanResult {
  std::vector<QvZipScanMember> members;
  std::vector<QvZipScanNote> notes;
  long long candidates = 0;  // local-header signatures examined
  // Notes kept here stop at a memory bound (16 MiB plus the input size); the note sink sees them all.
  long long notesDropped = 0;
};

class QvZipScanner {
 public:
  // A data test the caller supplies (for methods or passwords beyond the built-in ones). It gets the
  // member as built so far and the largest number of bytes its data may occupy; it answers the outcome
  // and, when it knows it, the number of compressed bytes the data used (0: unknown).
  using DataTester = std::function<QvZipDataCheck(const QvZipScanMember&, QvZipScanSource&, long long limit,
                                                  uint64_t& bytesUsed)>;

  explicit QvZipScanner(QvZipScanSource& source);
  ~QvZipScanner();

  void SetDataTester(DataTester tester) { tester_ = std::move(tester); }
  // A data test for encrypted members only (a password the caller knows); unlike SetDataTester it
  // keeps the threaded tests of the plain members. kUntested falls back to the built-in rule.
  void SetEncryptedDataTester(DataTester tester) { encryptedTester_ = std::move(tester); }
  // Called with each note as it is made; may throw to end the scan (an abort).
  void SetNoteSink(std::function<void(const QvZipScanNote&)> sink) { sink_ = std::move(sink); }
  // Called with each member as soon as it is kept, in file order; may throw to end the scan.
  void SetMemberSink(std::function<void(const QvZipScanMember&)> sink) { memberSink_ = std::move(sink); }
  // Called with the scan position after each candidate; may throw to end the scan.
  void SetProgress(std::function<void(long long done, long long total)> progress) { progress_ = std::move(progress); }
  // Bytes that failing candidates may read before their data is limited to the next signature.
  void SetFailedWorkBudget(long long bytes) { budget_ = bytes; }
  // Threads that test the data of the members the walk expects next while it goes on (only without a
  // caller's data test and over a source with concurrent reads). The members and notes are the same as
  // with one thread.
  void SetThreads(int threads) { threads_ = threads; }

  QvZipScanResult Scan();

  // Plausibility of a header's fields: 450 points or more of 600 accepts.
  static int HeaderScore(uint16_t versionNeeded, uint16_t method, uint16_t dosTime, uint16_t dosDate,
                         uint32_t compressed, uint32_t uncompressed, uint16_t nameLength);
  static bool PlausibleLocalHeader(const QvLocalHdr& h);
  static bool PlausibleCentralHeader(const QvCentralHdr& h);
  // A stored name made safe: leading separators dropped, <>"|*? and control characters made '_',
  // backslashes made '/'; in UTF-8. Empty when nothing usable is left.
  static std::string SafeName(const std::string& storedBytes, bool utf8Flag);
  // The CRC-32 and size of plain data decoded from a member's stored bytes (method 0, 8 or 9); false
  // for another method, or when the bytes do not decode within maxSize bytes of output.
  static bool PlainDataCrc(uint16_t method, const void* data, size_t length, uint64_t maxSize, uint32_t& crc,
                           uint64_t& size);

 private:
  struct GiveUp {
    bool forgetSync;
  };
  long long NextLocalAfter(long long pos);
  long long FindSignature(long long from, long long limit, bool local, bool central, bool descriptor);
  size_t Read(long long offset, void* buffer, size_t length);
  void Note(int message, int level, std::vector<std::string> params = {});
  bool ScanOne(long long pos, QvZipScanResult& result);
  bool FindDescriptorBySignature(QvZipScanMember& m, long long limit);
  QvZipDataCheck TestData(QvZipScanMember& m, long long limit, uint64_t& bytesUsed);
  struct TestContext;
  class Ahead;
  friend class Ahead;
  QvZipDataCheck TestBuiltIn(QvZipScanMember& m, long long limit, uint64_t& used, TestContext& ctx);
  QvZipDataCheck TestStored(QvZipScanMember& m, long long limit, TestContext& ctx);
  QvZipDataCheck TestDeflate(QvZipScanMember& m, long long limit, uint64_t& bytesUsed, bool deflate64,
                             TestContext& ctx);

  QvZipScanSource& source_;
  long long size_ = 0;
  DataTester tester_;
  DataTester encryptedTester_;
  std::function<void(const QvZipScanNote&)> sink_;
  std::function<void(const QvZipScanMember&)> memberSink_;
  std::function<void(long long, long long)> progress_;
  long long budget_ = -1;     // -1: a few times the input size
  long long spent_ = 0;       // bytes read for candidates so far
  long long candidateWork_ = 0;
  std::vector<uint8_t> window_;
  std::unique_ptr<TestContext> ctx_;  // the scanning thread's data-test buffers
  std::unique_ptr<Ahead> ahead_;
  int threads_ = 1;
  long long windowStart_ = 0;
  size_t windowLength_ = 0;
  QvZipScanResult* result_ = nullptr;
  long long noteBytes_ = 0;
  long long nextFor_ = -1;   // NextLocalAfter's cache: the candidate and the signature after it
  long long nextSig_ = -1;
  bool synced_ = false;
  long long nextScan_ = 0;
};

}  // namespace QvArcLib
