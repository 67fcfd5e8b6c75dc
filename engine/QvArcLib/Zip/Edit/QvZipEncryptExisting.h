// QvZipEncryptFiles: encrypts the members of an existing Zip archive with a new password and method
// (traditional, AES-128 or AES-256). The archive is written anew: each member that can be encrypted is
// first test-extracted with the present password, then its stored data is read, decrypted when it was
// encrypted, encrypted again and written behind a rebuilt local header, never decompressed. Every other
// member is copied unchanged and counted: unsupported (patch data, version above 6.3, unknown method or
// encryption), wrong password, bad encryption header or failed CRC check; folders and members already
// encrypted as asked are copied without being counted. Nothing encrypted: the temporary is deleted and
// the archive is unchanged. Otherwise the new file replaces the archive or becomes the new archive the
// options name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"

namespace QvLib {
class QvFileIO;
}

namespace QvArcLib {

class QvArcEncryptOptions;
class QvArcEncryptResults;
class QvSpanOutput;
class QvZipEntry;
class QvZipFile;

class QvZipEncryptFiles {
 public:
  explicit QvZipEncryptFiles(QvZipFile& archive) : a_(archive) {}

  bool Run(const QvArcEncryptOptions& options, QvArcEncryptResults* results, QvLib::QvErrorInfo& err);

  long long Encrypted() const { return encrypted_; }
  long long NotEncrypted() const { return unsupported_ + badPassword_ + crcFailed_; }
  long long NothingToDo() const { return nothingToDo_; }

  // The largest new archive the run may produce (the largest offset the Zip64 records can hold here);
  // a larger one is refused with message 452 and code 231 and the archive stays as it was. Tests
  // shrink it.
  void SetMaxArchiveSize(int64_t bytes) { maxArchiveSize_ = bytes; }

 private:
  // What happens to one member.
  enum Plan : int {
    kEncrypt = -1,
    kSkipDone = 0,
    kSkipPatch = 1,
    kSkipVersion = 2,
    kSkipEncryption = 3,
    kSkipFolder = 5,
    kSkipMethod = 6,
    kSkipCrc = 7,
    kSkipHeader = 8,
    kSkipPassword = 9,
  };
  void SetOptions(const QvArcEncryptOptions& options);
  Plan Classify(const QvZipEntry& e);
  Plan TestOriginalFile(const QvZipEntry& e);
  void Skip(QvZipEntry& e, Plan plan);
  // An AE-2 member stores no CRC-32; a traditional header needs one: decrypted and decoded here.
  bool RecoverCrc(const QvZipEntry& e, uint32_t& crc);
  void EncryptOne(QvZipEntry& e, QvLib::QvFileIO& input, QvSpanOutput& out);
  void Status(const QvZipEntry& e, int message);

  QvZipFile& a_;
  QvZip64Settings settings_;
  int newMethod_ = 4;  // 4 traditional, 1 AES-128, 3 AES-256
  int option_ = 0;
  QvLib::QvString presentPassword_, newPassword_;
  long long encrypted_ = 0, unsupported_ = 0, badPassword_ = 0, nothingToDo_ = 0, crcFailed_ = 0;
  int64_t maxArchiveSize_ = INT64_MAX;
};

bool ZipEncryptArchive(QvZipFile& archive, const QvArcEncryptOptions& options, QvLib::QvErrorInfo& err);
bool ZipEncryptArchiveWithResults(QvZipFile& archive, const QvArcEncryptOptions& options,
                                  QvArcEncryptResults& results, QvLib::QvErrorInfo& err);

}  // namespace QvArcLib
