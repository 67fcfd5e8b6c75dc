// QvEncryptionHeader: header layouts (traditional 12 bytes; AES salt and 2-byte verifier) and the
// password loop.
#include "QvArcLib/Zip/Extract/QvEncryptionHeader.h"

#include <cerrno>
#include <vector>
#include <unistd.h>

#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwDecrypt.h"

namespace QvArcLib {

// Sets up the decryptor for one encrypted member and finds a password that fits it. ProcessHeader
// is the loop: it calls ProcessEncryptionHeader, which reads the header bytes on the first turn
// and on later turns only tries the current password again, and asks the archive for another
// password between turns. The decryptor outlives the member, and kind_ records its real type for
// the casts, so the two must change together. Reset has to come before each new member, and the
// password has to be set after it.
QvEncryptionHeader::QvEncryptionHeader(QvZipFile* file) : file_(file) { password = QvLib::QvString(L""); }
QvEncryptionHeader::~QvEncryptionHeader() = default;

// decryptor_, kind_ and reader are left alone on purpose, so that the next member of the same kind
// can reuse them.
void QvEncryptionHeader::Reset() {
  noPrompt = false;
  verified = false;
  headerRead = false;
  headerSize = 0;
  password = QvLib::QvString(L"");
}

uint32_t QvEncryptionHeader::Crc32EncryptionHeaderCheckValue(const QvZipEntry& entry) {
  // A member written with a data descriptor had no CRC yet when its header was made, so its time
  // is the check value. The shift puts it in the upper half: time 0x6A3C gives 0x6A3C0000, whose
  // top byte is 0x6A.
  if ((entry.central.flags & kZipFlagDescriptor) && !entry.aes && !entry.pkware)
    return static_cast<uint32_t>(entry.central.dosTime) << 16;
  return entry.central.crc32;
}

void QvEncryptionHeader::FillBuffer(int fd, int64_t offset, char* out, int n) {
  int done = 0;
  while (done < n) {
    ssize_t got = reader ? reader(out + done, static_cast<size_t>(n - done), offset + done)
                         : ::pread(fd, out + done, static_cast<size_t>(n - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    // Short reads are continued by the loop, but 0 means that the archive ends inside the header,
    // and that counts as a bad header just like a read error.
    if (got <= 0) throw QvLib::QvSevereError(222);
    done += static_cast<int>(got);
  }
}

bool QvEncryptionHeader::ProcessEncryptionHeader(const QvZipEntry& entry, int fd, int64_t dataOffset) {
  if (headerRead) return decryptor_->ValidatePassword(password);
  const bool strong = (entry.central.flags & kZipFlagStrong) != 0;
  if (strong || entry.pkware) {
    // The strong flag alone is not enough: the member must also carry the pkware record, and AES
    // together with either is refused.
    if (!entry.pkware || entry.aes) throw QvLib::QvSevereError(222);
    HandlePkwareDecryptionHeader(entry, fd, dataOffset);
  } else if (!entry.aes) {
    // kind_ has to be tested before the cast, since decryptor_ may still hold another scheme's
    // object from an earlier member.
    auto* std = kind_ == kTraditional ? static_cast<QvPipeLib::QvStdDecryptor*>(decryptor_.get()) : nullptr;
    if (std == nullptr) {
      decryptor_ = std::make_unique<QvPipeLib::QvStdDecryptor>(Crc32EncryptionHeaderCheckValue(entry));
      std = static_cast<QvPipeLib::QvStdDecryptor*>(decryptor_.get());
      kind_ = kTraditional;
    } else {
      std->Reset(Crc32EncryptionHeaderCheckValue(entry));
    }
    char header[12];
    // The compressed size includes the header, so with fewer than 12 bytes the read would run into
    // whatever follows the member.
    if (entry.compressedSize < 12) throw QvLib::QvSevereError(222);
    FillBuffer(fd, dataOffset, header, 12);
    std->SetHeaderInfo(header, 12);
    headerSize = 12;
  } else {
    auto* aes = kind_ == kAes ? static_cast<QvPipeLib::QvAesDecrypt*>(decryptor_.get()) : nullptr;
    if (aes == nullptr) {
      decryptor_ = std::make_unique<QvPipeLib::QvAesDecrypt>(entry.compressedSize);
      aes = static_cast<QvPipeLib::QvAesDecrypt*>(decryptor_.get());
      kind_ = kAes;
    } else {
      aes->Reset(entry.compressedSize);
    }
    aes->SetKeySize(entry.aes->keyBits);
    const unsigned salt = aes->GetSALTSize();
    const unsigned verifier = aes->GetPwVerifierSize();
    // For AES-256 this is a 16-byte salt, a 2-byte verifier and a 10-byte authentication code, so
    // at least 28 stored bytes. Only the first 18 are read here and counted in headerSize; the
    // code stands at the end of the data.
    if (salt == 0 || entry.compressedSize < static_cast<int64_t>(salt + verifier + aes->GetMacSize()))
      throw QvLib::QvSevereError(222);
    char buf[32];
    FillBuffer(fd, dataOffset, buf, static_cast<int>(salt + verifier));
    aes->SetSALTInfo(buf, salt);
    aes->SetPwVerifierInfo(buf + salt, verifier);
    headerSize = static_cast<int>(salt + verifier);
  }
  // Set only once the whole header is in the decryptor; a throw above leaves it false.
  headerRead = true;
  return decryptor_->ValidatePassword(password);
}

void QvEncryptionHeader::HandlePkwareDecryptionHeader(const QvZipEntry& entry, int fd, int64_t dataOffset) {
  auto* pkw = kind_ == kStrong ? static_cast<QvPipeLib::QvPkwDecrypt*>(decryptor_.get()) : nullptr;
  if (pkw == nullptr) {
    decryptor_ = std::make_unique<QvPipeLib::QvPkwDecrypt>(entry.central.crc32, entry.uncompressedSize, entry.compressedSize);
    pkw = static_cast<QvPipeLib::QvPkwDecrypt*>(decryptor_.get());
    kind_ = kStrong;
  } else {
    pkw->Reset(entry.central.crc32, entry.uncompressedSize, entry.compressedSize);
  }
  // Every size read here must lie inside the member's stored bytes.
  const int64_t avail = entry.compressedSize;
  unsigned char two[2];
  // The two size fields take 2 and 4 bytes, so 6 is the least possible header. The checks below
  // subtract what is already used from avail, which keeps them free of overflow.
  if (avail < 6) throw QvLib::QvSevereError(222);
  FillBuffer(fd, dataOffset, reinterpret_cast<char*>(two), 2);
  const int64_t ivSize = two[0] | (two[1] << 8);
  if (ivSize > avail - 6) throw QvLib::QvSevereError(222);
  std::vector<char> iv(static_cast<size_t>(ivSize));
  if (ivSize > 0) FillBuffer(fd, dataOffset + 2, iv.data(), static_cast<int>(ivSize));
  pkw->SetIVInfo(ivSize > 0 ? iv.data() : nullptr, static_cast<unsigned short>(ivSize));
  unsigned char four[4];
  FillBuffer(fd, dataOffset + 2 + ivSize, reinterpret_cast<char*>(four), 4);
  // Each byte is widened before its shift, so a top byte of 0x80 or more gives a large positive
  // size and not a negative one that would pass the limit.
  const int64_t rest = static_cast<int64_t>(four[0]) | (static_cast<int64_t>(four[1]) << 8) |
                       (static_cast<int64_t>(four[2]) << 16) | (static_cast<int64_t>(four[3]) << 24);
  // The decryption header holds a few keys and certificates' hashes; 64 KiB bounds any real one.
  if (rest > avail - 6 - ivSize || rest > 65536) throw QvLib::QvSevereError(222);
  std::vector<char> header(static_cast<size_t>(rest));
  if (rest > 0) FillBuffer(fd, dataOffset + 6 + ivSize, header.data(), static_cast<int>(rest));
  if (!pkw->SetHeaderInfo(header.data(), static_cast<unsigned int>(rest))) throw QvLib::QvSevereError(222);
  // With an IV of 16 bytes and a rest of 100 this is 122, and the member's data begins that far
  // after dataOffset.
  headerSize = static_cast<int>(6 + ivSize + rest);
}

bool QvEncryptionHeader::ProcessHeader(const QvZipEntry& entry, int fd, int64_t dataOffset) {
  if (verified) return true;
  try {
    for (;;) {
      if (!entry.IsEncrypted()) return true;
      verified = ProcessEncryptionHeader(entry, fd, dataOffset);
      if (verified) {
        if (file_ != nullptr) file_->QvCorrectPassword(entry.name, password);
        return true;
      }
      if (noPrompt || file_ == nullptr) throw QvLib::QvWarning(221);
      // The prompt works on a copy, so the password changes only when the answer is 1.
      QvLib::QvString copy = password;
      int answer = file_->IncorrectPassword(entry.name, copy, static_cast<QvPasswordPromptOption>(0));
      if (answer == 1) {
        password = copy;
        continue;
      }
      if (answer == 2) throw QvLib::QvFatalError(8);
      QvLib::QvMsg m(336, QvLib::kLibraryArchive, entry.name.c_str());
      file_->ProcessMessage(QvLib::kQvLevelWarning, m);
      throw QvLib::QvWarning(221);
    }
  } catch (const QvLib::QvError& e) {
    // The places that throw 222 queue no message themselves; the member is named here, once,
    // before the error goes on.
    if (e.GetID() == 222 && !e.IsFatal() && file_ != nullptr) {
      QvLib::QvMsg m(337, QvLib::kLibraryArchive, entry.name.c_str());
      file_->ProcessMessage(QvLib::kQvLevelSevere, m);
    }
    throw;
  }
}

}  // namespace QvArcLib
