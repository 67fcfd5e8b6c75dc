// QvEncryptionHeader: reads the encryption header that starts an encrypted member's data, sets up the
// decryptor for the member's scheme (traditional, AES; strong encryption is refused here) and checks
// the password against it, asking the archive's callback for another one while it does not fit. The
// decryptor is kept and reused for later members of the same kind.
#pragma once

#include <functional>
#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "QvLib/FidString.h"
#include "QvLib/QvString.h"

namespace QvPipeLib {
class QvCryptoLink;
}

namespace QvArcLib {

class QvZipFile;
class QvZipEntry;

class QvEncryptionHeader {
 public:
  enum Kind { kNone, kTraditional, kAes, kStrong };

  explicit QvEncryptionHeader(QvZipFile* file);
  ~QvEncryptionHeader();

  void Reset();
  // Reads from fd at dataOffset (the byte after the local header). True when the member is not
  // encrypted or the password fits; QvWarning 221 for a wrong password the user does not replace,
  // QvSevereError 222 for a short or unsupported header, QvFatalError 8 when the user cancels.
  bool ProcessHeader(const QvZipEntry& entry, int fd, int64_t dataOffset);
  static uint32_t Crc32EncryptionHeaderCheckValue(const QvZipEntry& entry);

  // When set, the header bytes are read through it instead of the descriptor (split archives).
  std::function<ssize_t(void* buffer, size_t n, int64_t offset)> reader;
  bool noPrompt = false;
  bool verified = false;
  bool headerRead = false;
  int headerSize = 0;
  QvLib::QvString password;
  QvPipeLib::QvCryptoLink* Decryptor() const { return decryptor_.get(); }

 private:
  bool ProcessEncryptionHeader(const QvZipEntry& entry, int fd, int64_t dataOffset);
  void FillBuffer(int fd, int64_t offset, char* out, int n);
  // The strong-encryption header: IV size, IV, size of the rest, the rest (read by the decryptor).
  void HandlePkwareDecryptionHeader(const QvZipEntry& entry, int fd, int64_t dataOffset);

  QvZipFile* file_;
  std::unique_ptr<QvPipeLib::QvCryptoLink> decryptor_;
  Kind kind_ = kNone;
};

}  // namespace QvArcLib
