// The repair around the member scan: the output checks, the scan with its notes and progress, the end
// records left in the damaged file, the entries built from the kept members, their raw copy behind
// new local headers, and the new central directory with the repair notice as archive comment.
//
// A traditionally encrypted member whose data descriptor flag was set keeps that flag (and gets a new
// descriptor): its encryption header's check byte was made from the time, not the CRC-32, and clearing
// the flag would make every reader refuse the right password.
#include "QvArcLib/Zip/Repair/QvZipRepair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <cstring>
#include <thread>
#include <vector>

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Load/QvZipEndRecords.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvDigestSha1.h"
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvUsableCpus.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvZipCipher.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

namespace QvArcLib {

namespace {

constexpr int kCannotFixExists = 268, kNothingRecovered = 269;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Length of the UTF-8 sequence at s[i], 0 when malformed.
size_t Utf8Sequence(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string ValidUtf8(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    size_t n = Utf8Sequence(raw, i);
    if (n == 0) {
      out += '?';
      ++i;
    } else {
      out.append(raw, i, n);
      i += n;
    }
  }
  return out;
}

void PostNote(QvZipFile& a, const QvZipScanNote& note) {
  QvLib::QvMsg m(note.message, QvLib::kLibraryArchive);
  for (const std::string& p : note.params) m.AddStringParameter(QvLib::FidString(p.c_str()).c_str());
  a.ProcessMessage(static_cast<QvLib::QvErrorLevel>(note.level), m);
}

bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// The entry a kept member becomes: its repaired local header, the made-safe name, the real sizes and
// CRC-32; attributes and comments are gone.
std::unique_ptr<QvZipEntry> EntryFromScan(const QvZipScanMember& m) {
  auto e = std::make_unique<QvZipEntry>();
  QvCentralHdr& c = e->central;
  c.versionMadeBy = static_cast<uint16_t>((kZipHostMsDos << 8) | 20);
  c.versionNeeded = m.local.versionNeeded;
  c.flags = static_cast<uint16_t>(m.local.flags & ~(kZipFlagDescriptor | kZipFlagUtf8));
  const bool traditional = (c.flags & kZipFlagEncrypted) && m.local.method != kZipMethodAes && !(c.flags & kZipFlagStrong);
  if (traditional && m.hadDescriptor) c.flags |= kZipFlagDescriptor;
  if (HasNonAscii(m.fixedName)) c.flags |= kZipFlagUtf8;
  c.method = m.local.method;
  c.dosTime = m.local.dosTime;
  c.dosDate = m.local.dosDate;
  c.crc32 = m.crc32;
  e->name = QvLib::FidString(m.fixedName.c_str());
  c.SetFilename(m.fixedName.c_str());
  c.nameLength = static_cast<uint16_t>(c.name.size());
  const bool folder = !m.fixedName.empty() && m.fixedName.back() == '/';
  c.externalAttributes = folder ? 0x10 : 0;
  e->compressedSize = static_cast<int64_t>(m.compressedSize);
  e->uncompressedSize = static_cast<int64_t>(m.uncompressedSize);
  e->local = std::make_unique<QvLocalHdr>(m.local);
  e->local->flags = c.flags;
  const std::string& extra = m.local.extra;
  if (!extra.empty() && extra.size() <= 0xFFFF) {
    e->local->extraLength = static_cast<uint16_t>(extra.size());
    e->ProcessExtraDataFromBuffer(extra.data(), static_cast<int>(extra.size()), kZipHdrLocal);
    c.extraLength = static_cast<uint16_t>(extra.size());
    e->ProcessExtraDataFromBuffer(extra.data(), static_cast<int>(extra.size()), kZipHdrCentral);
    e->ApplyCentralExtraFields();
  } else {
    e->local->extraLength = 0;
    e->local->extra.clear();
  }
  // The name is stored as it now is; an old Unicode path field would name something else.
  ZipAdjustFilename(*e, false);
  e->complete = true;
  return e;
}

// The repair's output: a temporary beside it, renamed to the output name at the end without replacing
// a file that appeared under that name meanwhile. Nothing is replaced, so unlike a rewrite the new file
// is not synced to disk first. Destroyed without a commit, the temporary is deleted.
class NewOutput {
 public:
  NewOutput(QvZipFile& archive, const QvLib::FidString& name) : a_(archive), name_(name) {}
  ~NewOutput() {
    if (out_) out_->CloseSpanned(nullptr, false);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  QvSpanOutput& Begin() {
    QvLib::FidString t = ZipTempName(name_, QvLib::FidString());
    if (!t.HasValue() || t.Length() == 0) throw QvLib::QvFatalError(232);
    temp_ = t.Utf8();
    out_ = std::make_unique<QvSpanOutput>(&a_);
    out_->OpenSpanned(t, 2, false, false, false, 0);
    return *out_;
  }
  void Commit() {
    if (out_->Failed() || !out_->FlushSpanned(kSpanData) || out_->CloseSpanned(nullptr, false) != 0) {
      ZipEditPost(a_, 433, QvLib::kQvLevelFatal, {std::string(name_.Utf8())});
      throw QvLib::QvFatalError(kQvArcWriteFailed);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp_.c_str(), 0666 & ~mask);
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, std::string(name_.Utf8()).c_str(), RENAME_NOREPLACE) != 0)
      throw QvLib::QvFatalError(errno == EEXIST ? kCannotFixExists : kQvArcRenameFailed);
    temp_.clear();
  }

 private:
  QvZipFile& a_;
  QvLib::FidString name_;
  std::string temp_;
  std::unique_ptr<QvSpanOutput> out_;
};

// The largest encrypted member whose data is decrypted in memory for its test.
constexpr uint64_t kMaxDecryptedTest = 512ull << 20;

void PutLe(std::string& s, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The built-in test of plain data: a one-member archive of the decrypted bytes, scanned in memory.
QvZipDataCheck TestPlain(const QvZipScanMember& m, uint16_t method, uint32_t crc, const std::string& plain) {
  std::string z;
  PutLe(z, kZipSigLocal, 4);
  PutLe(z, 20, 2);
  PutLe(z, 0, 2);
  PutLe(z, method, 2);
  PutLe(z, m.local.dosTime, 2);
  PutLe(z, m.local.dosDate, 2);
  PutLe(z, crc, 4);
  PutLe(z, plain.size(), 4);
  PutLe(z, m.uncompressedSize, 4);
  PutLe(z, 1, 2);
  PutLe(z, 0, 2);
  z += 'x';
  z += plain;
  QvZipMemoryScanSource src(z.data(), z.size());
  QvZipScanner inner(src);
  QvZipScanResult r = inner.Scan();
  if (r.members.empty() || r.members[0].headerOffset != 0) return QvZipDataCheck::kFailed;
  return r.members[0].check == QvZipDataCheck::kPassed ? QvZipDataCheck::kPassed : QvZipDataCheck::kUntested;
}

// The test of an encrypted member with the repair's password: its header checked, its data decrypted
// (and, for AES, authenticated) and tested as plain data. A password that does not open it leaves the
// member untested; damaged data fails it.
QvZipDataCheck TestEncrypted(const QvZipScanMember& m, QvZipScanSource& source, long long limit,
                             const QvLib::QvString& password, bool& wrongPassword) {
  wrongPassword = false;
  if (m.compressedSize == 0 || m.compressedSize > kMaxDecryptedTest ||
      m.dataStart + static_cast<long long>(m.compressedSize) > limit || m.zip64)
    return QvZipDataCheck::kUntested;
  std::string data(static_cast<size_t>(m.compressedSize), '\0');
  if (source.ReadAt(m.dataStart, data.data(), data.size()) != data.size()) return QvZipDataCheck::kFailed;
  QvPipeLib::QvNarrowPassword pw(password);
  if (m.local.method != kZipMethodAes) {
    if (data.size() < 12) return QvZipDataCheck::kFailed;
    QvPipeLib::QvZipKeys keys;
    QvPipeLib::QvZipCipher::Key(keys, pw.Data(), pw.Size());
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    QvPipeLib::QvZipCipher::Decrypt(keys, p, data.size());
    const uint8_t check = m.hadDescriptor ? static_cast<uint8_t>(m.local.dosTime >> 8) : static_cast<uint8_t>(m.crc32 >> 24);
    if (p[11] != check) {
      wrongPassword = true;
      return QvZipDataCheck::kUntested;
    }
    return TestPlain(m, m.local.method, m.crc32, data.substr(12));
  }
  // AES: the 0x9901 field names the key size and the real method.
  const std::string& x = m.local.extra;
  int strength = 0, vendor = 0;
  uint16_t method = 0;
  for (size_t i = 0; i + 4 <= x.size();) {
    uint16_t id = QvZipLoad16(reinterpret_cast<const uint8_t*>(x.data() + i));
    uint16_t len = QvZipLoad16(reinterpret_cast<const uint8_t*>(x.data() + i + 2));
    if (i + 4 + len > x.size()) break;
    if (id == kZipExtraAes && len >= 7) {
      const auto* d = reinterpret_cast<const uint8_t*>(x.data() + i + 4);
      vendor = QvZipLoad16(d);
      strength = d[4];
      method = QvZipLoad16(d + 5);
    }
    i += 4 + len;
  }
  if (strength < 1 || strength > 3) return QvZipDataCheck::kUntested;
  const size_t salt = static_cast<size_t>(QvPipeLib::fcrypt_salt_length(strength));
  if (data.size() < salt + 2 + QvPipeLib::kFcryptMacLength) return QvZipDataCheck::kFailed;
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  QvPipeLib::fcrypt_ctx ctx{};
  unsigned char verifier[2];
  if (QvPipeLib::fcrypt_init(strength, pw.Data(), pw.Size(), p, verifier, &ctx) != 0 ||
      std::memcmp(verifier, p + salt, 2) != 0) {
    wrongPassword = true;
    return QvZipDataCheck::kUntested;
  }
  const size_t n = data.size() - salt - 2 - QvPipeLib::kFcryptMacLength;
  QvPipeLib::fcrypt_decrypt(p + salt + 2, static_cast<unsigned long>(n), &ctx);
  unsigned char mac[10];
  QvPipeLib::fcrypt_end(mac, &ctx);
  if (std::memcmp(mac, p + salt + 2 + n, 10) != 0) return QvZipDataCheck::kFailed;
  // AE-2 stores no CRC-32: the authentication code is the test.
  if (vendor == 2 && m.crc32 == 0) return QvZipDataCheck::kPassed;
  return TestPlain(m, method, m.crc32, data.substr(salt + 2, n));
}

// The SHA-1 of a stored or Deflate member's contents, decoded from its stored bytes in 1 MiB pieces.
enum DigestOutcome { kDigestMade, kDigestFailed, kDigestUnknown };

class RangeInput : public QvPipeLib::QvInflateInput {
 public:
  RangeInput(int fd, long long offset, long long length) : fd_(fd), at_(offset), left_(length), piece_(1 << 20) {}
  bool Next(const uint8_t*& begin, const uint8_t*& end) override {
    if (left_ <= 0) return false;
    const size_t want = static_cast<size_t>(std::min<long long>(left_, static_cast<long long>(piece_.size())));
    const ssize_t got = ::pread(fd_, piece_.data(), want, at_);
    if (got <= 0) throw QvLib::QvFatalError(kQvArcReadFailed);
    at_ += got;
    left_ -= got;
    begin = piece_.data();
    end = begin + got;
    return true;
  }

 private:
  int fd_;
  long long at_, left_;
  std::vector<uint8_t> piece_;
};

class HashOutput : public QvPipeLib::QvInflateOutput {
 public:
  explicit HashOutput(uint64_t limit) : limit_(limit) {}
  void Write(const uint8_t* data, size_t size) override {
    QvZipRejectIf(size > limit_ - written_, kQvArcBadArchive);  // more than the member's size
    written_ += size;
    sha_.Update(data, static_cast<unsigned long>(size));
  }
  QvLib::QvDigestSha1 sha_;
  uint64_t written_ = 0;

 private:
  uint64_t limit_;
};

DigestOutcome ReferentSha1(const QvZipEntry& e, long long dataStart, int fd, QvLib::QvDigestValue& digest) {
  const uint32_t method = QvZipFile::ZipMethod(e);
  if (e.IsEncrypted() || (method != 0 && method != 8 && method != 9)) return kDigestUnknown;
  if (e.compressedSize < 0 || e.uncompressedSize < 0) return kDigestFailed;
  HashOutput out(static_cast<uint64_t>(e.uncompressedSize));
  try {
    RangeInput in(fd, dataStart, e.compressedSize);
    if (method == 0) {
      const uint8_t *b = nullptr, *x = nullptr;
      while (in.Next(b, x)) out.Write(b, static_cast<size_t>(x - b));
    } else {
      QvPipeLib::QvInflateCore inflate(method == 9 ? QvPipeLib::kDeflate64 : QvPipeLib::kDeflate);
      inflate.Run(in, out);
    }
  } catch (const QvLib::QvError&) {
    return kDigestFailed;
  }
  if (out.written_ != static_cast<uint64_t>(e.uncompressedSize)) return kDigestFailed;
  out.sha_.Final();
  out.sha_.Get(digest);
  return kDigestMade;
}

}  // namespace

QvZipFixer::QvZipFixer(QvZipFile& archive, const QvArcFixOptions& options)
    : a_(archive), output_(archive.ArchiveName()), broken_(options.BrokenArchiveName()), password_(options.Password()) {}

std::string QvZipFixer::CreateFixedZipFileComment(const std::string& oldComment) {
  const char* notice = QvArcMessageText(681);
  std::string text = notice ? notice : "";
  if (!oldComment.empty()) text += "\n\n\n" + oldComment;
  if (text.size() > 0xFFFF) {
    size_t cut = 0;
    for (size_t i = 0; i < text.size();) {
      size_t n = Utf8Sequence(text, i);
      if (n == 0) n = 1;
      if (i + n > 0xFFFF) break;
      i += n;
      cut = i;
    }
    text.resize(cut);
  }
  return text;
}

std::string QvZipFixer::ProcessAnyExistingZipFileEndHeaders(long long members, bool references) {
  QvZipFileScanSource src;
  if (!src.Open(std::string(broken_.Utf8()))) return std::string();
  const long long size = src.Size();
  const long long start = std::max(0LL, size - kZipEndSearchWindow);
  std::vector<uint8_t> window(static_cast<size_t>(size - start));
  size_t got = src.ReadAt(start, window.data(), window.size());
  long pos = ZipFindEndRecordSignature(window.data(), got);
  if (pos < 0) {
    a_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(688, QvLib::kLibraryArchive));
    return std::string();
  }
  std::string comment;
  uint16_t thisDisk = 0, total = 0;
  uint32_t cdSize = 0, cdOffset = 0;
  try {
    QvZipBytes r(window.data() + pos + 4, got - static_cast<size_t>(pos) - 4, 200);
    thisDisk = r.U16();
    r.Skip(2);
    r.Skip(2);
    total = r.U16();
    cdSize = r.U32();
    cdOffset = r.U32();
    uint16_t n = r.U16();
    size_t take = std::min<size_t>(n, r.Left());
    comment = ValidUtf8(std::string(reinterpret_cast<const char*>(r.Take(take)), take));
  } catch (const QvLib::QvError&) {
    a_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(688, QvLib::kLibraryArchive));
    return std::string();
  }
  if (total != 0xFFFF && static_cast<long long>(total) != members) {
    QvLib::QvMsg m(409, QvLib::kLibraryArchive);
    m.AddInt64(total);
    m.AddInt64(members);
    a_.ProcessMessage(QvLib::kQvLevelWarning, m);
  }
  if (thisDisk != 0) {
    a_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(691, QvLib::kLibraryArchive));
    return comment;
  }
  // The central directory where the end record says it ends, or where it says it starts.
  const long long endAt = start + pos;
  bool found = false;
  for (long long candidate : {endAt - static_cast<long long>(cdSize), static_cast<long long>(cdOffset)}) {
    uint8_t sig[4];
    if (candidate >= 0 && candidate + 4 <= size && src.ReadAt(candidate, sig, 4) == 4 &&
        QvZipLoad32(sig) == kZipSigCentral) {
      found = true;
      directoryPos_ = candidate;
      break;
    }
  }
  // Without duplicate-file references nothing is taken from the old central directory.
  if (!found)
    a_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(690, QvLib::kLibraryArchive));
  else if (!references)
    a_.ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(691, QvLib::kLibraryArchive));
  return comment;
}

bool QvZipFixer::ScanForCentralHeaders(std::vector<std::unique_ptr<QvZipEntry>>& entries) {
  if (directoryPos_ < 0) return false;
  QvZipFileScanSource src;
  if (!src.Open(std::string(broken_.Utf8()))) return false;
  // What is left of the directory, read whole up to a bound.
  const long long n = std::min<long long>(src.Size() - directoryPos_, 64ll << 20);
  if (n < 46) return false;
  std::string dir(static_cast<size_t>(n), '\0');
  dir.resize(src.ReadAt(directoryPos_, dir.data(), dir.size()));
  std::map<std::wstring, size_t> byName;
  for (size_t i = 0; i < entries.size(); ++i) byName.emplace(std::wstring(entries[i]->name.c_str()), i);
  bool gave = false;
  const auto* base = reinterpret_cast<const uint8_t*>(dir.data());
  for (size_t at = dir.find("PK\x01\x02"); at != std::string::npos; at = dir.find("PK\x01\x02", at + 4)) {
    try {
      QvZipBytes r(base + at + 4, dir.size() - at - 4, 203);
      r.Skip(6);
      const uint16_t method = r.U16(), time = r.U16(), date = r.U16();
      const uint32_t crc = r.U32();
      r.Skip(8);
      const uint16_t nameLength = r.U16(), extraLength = r.U16();
      r.Skip(14);
      if (nameLength == 0 || nameLength >= 32768) continue;
      std::string name(reinterpret_cast<const char*>(r.Take(nameLength)), nameLength);
      const uint8_t* extra = r.Take(extraLength);
      QvZipBytes x(extra, extraLength, 203);
      while (x.Left() >= 4) {
        const uint16_t id = x.U16(), len = x.U16();
        const uint8_t* d = x.Take(len);
        if (id != kZipExtraFileReference || len != 20) continue;
        const uint32_t check = QvZipLoad32(d);
        const QvLib::QvUUID uuid = ZipUuidFromBytes(d + 4);
        const std::string fixed = QvZipScanner::SafeName(name, true).empty() ? ValidUtf8(name)
                                                                              : QvZipScanner::SafeName(name, true);
        const uint32_t dosDateTime = (static_cast<uint32_t>(date) << 16) | time;
        auto it = byName.find(std::wstring(QvLib::FidString(fixed.c_str()).c_str()));
        if (ZipComputeUuidCrc(uuid, method, dosDateTime, crc) != check) {
          // The method of an AES member is inside its AES field; its check uses that one.
          bool ok = false;
          if (it != byName.end())
            ok = ZipComputeUuidCrc(uuid, entries[it->second]->EffectiveMethod(), dosDateTime, crc) == check;
          if (!ok) {
            ZipEditPost(a_, method == kZipMethodReference ? 2213 : 2214, QvLib::kQvLevelWarning, {fixed});
            break;
          }
        }
        if (it != byName.end()) {
          entries[it->second]->uuid = uuid;
          gave = true;
        }
        break;
      }
    } catch (const QvLib::QvError&) {
      // A record cut short by the end of what is left: the search goes on after its signature.
    }
  }
  return gave;
}

bool QvZipFixer::ReferenceMatches(const QvZipEntry& reference, long long referenceData, const QvZipEntry& referent,
                                  long long referentData, int fd) {
  const std::string name = reference.name.Utf8();
  QvLib::QvDigestValue stored;
  stored.type = QvLib::kQvDigestSha1;
  if (fd < 0 || reference.compressedSize != 20 || ::pread(fd, stored.value, 20, referenceData) != 20 ||
      referent.uncompressedSize != reference.uncompressedSize) {
    ZipEditPost(a_, 2213, QvLib::kQvLevelWarning, {name});
    return false;
  }
  QvLib::QvDigestValue actual;
  switch (ReferentSha1(referent, referentData, fd, actual)) {
    case kDigestUnknown: return true;  // a method decoded only by the extractor: the size test stands
    case kDigestFailed: ZipEditPost(a_, 2213, QvLib::kQvLevelWarning, {name}); return false;
    case kDigestMade: break;
  }
  if (!QvLib::DigestValuesAreEqual(actual, stored)) {
    ZipEditPost(a_, 2211, QvLib::kQvLevelWarning,
                {name, std::string(QvLib::DigestValueToHexString(stored).Utf8()),
                 std::string(QvLib::DigestValueToHexString(actual).Utf8())});
    return false;
  }
  return true;
}

void QvZipFixer::ManageFileReferences(std::vector<std::unique_ptr<QvZipEntry>>& entries,
                                      const std::vector<long long>& dataStarts) {
  std::map<QvLib::QvUUID, size_t, QvUUIDLess> referents;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i]->uuid.IsNil() && entries[i]->central.method != kZipMethodReference)
      referents.emplace(entries[i]->uuid, i);
  const int fd = ::open(std::string(broken_.Utf8()).c_str(), O_RDONLY | O_CLOEXEC);
  for (size_t i = 0; i < entries.size(); ++i) {
    QvZipEntry* e = entries[i].get();
    if (e->uuid.IsNil() || e->central.method != kZipMethodReference) continue;
    const QvLib::QvUUID id = e->uuid;
    auto referent = referents.find(id);
    if (referent != referents.end()) {
      e->AddUuidExtraData(id);
      // The reference's SHA-1 must be that of its referent's contents; a reference it does not match
      // keeps no link, so the new archive never hands out the wrong contents under its name.
      if (!ReferenceMatches(*e, dataStarts[i], *entries[referent->second], dataStarts[referent->second], fd)) {
        e->RemoveUuidExtraData();
        e->uuidMismatch = true;
      }
    } else {
      e->uuid.SetNil();
      e->uuidMismatch = true;
      ZipEditPost(a_, 2201, QvLib::kQvLevelWarning, {std::string(e->name.Utf8())});
    }
  }
  if (fd >= 0) ::close(fd);
  for (auto& [id, i] : referents) entries[i]->AddUuidExtraData(id);
  // Of members sharing one UUID only the first is the referent.
  for (size_t i = 0; i < entries.size(); ++i) {
    QvZipEntry* e = entries[i].get();
    if (!e->uuid.IsNil() && e->central.method != kZipMethodReference && referents[e->uuid] != i) e->uuid.SetNil();
  }
}

void QvZipFixer::Run() {
  const std::string out = output_.Utf8(), broken = broken_.Utf8();
  if (Exists(out)) {
    ZipEditPost(a_, 694, QvLib::kQvLevelFatal, {broken, out});
    throw QvLib::QvFatalError(kCannotFixExists);
  }
  if (!Exists(broken)) {
    a_.ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(115, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
  if (a_.IsLoaded()) a_.Unload();

  QvZipFileScanSource source;
  if (!source.Open(broken)) {
    ZipEditPost(a_, 370, QvLib::kQvLevelFatal, {broken});
    ZipEditPost(a_, 312, QvLib::kQvLevelFatal, {broken});
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
  a_.SetStatusText(kQvStatusLine, ZipEditMsg(685, {broken}));
  a_.PercentComplete(0);
  QvZipScanner scanner(source);
  int threads = threads_ > 0 ? threads_ : static_cast<int>(std::min(8u, QvLib::QvUsableCpus()));
  scanner.SetThreads(threads);
  // Encrypted members are tested with the password; one it does not open asks for another, which then
  // serves for the following members too. No answer leaves the member untested, as found.
  scanner.SetEncryptedDataTester([this](const QvZipScanMember& m, QvZipScanSource& src, long long limit,
                                        uint64_t& used) {
    used = 0;
    for (;;) {
      bool wrong = false;
      QvZipDataCheck c = password_.IsEmpty() ? QvZipDataCheck::kUntested : TestEncrypted(m, src, limit, password_, wrong);
      if (!password_.IsEmpty() && !wrong) return c;
      QvLib::QvString typed = password_;
      int answer = a_.IncorrectPassword(QvLib::FidString(m.fixedName.c_str()), typed, static_cast<QvPasswordPromptOption>(0));
      if (answer == 2) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (answer != 1 || typed.IsEmpty() || (!password_.IsEmpty() && std::string(typed.Utf8()) == password_.Utf8()))
        return QvZipDataCheck::kUntested;
      password_ = typed;
    }
  });
  scanner.SetNoteSink([&](const QvZipScanNote& note) { PostNote(a_, note); });
  int lastPercent = -1;
  scanner.SetProgress([&](long long done, long long total) {
    int p = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (p != lastPercent) {
      lastPercent = p;
      a_.PercentComplete(p);
      if (a_.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
  });
  // Each member is copied as soon as the scan keeps it, while the data tests of the next ones run.
  QvLib::QvFileIO input(broken_);
  if (!input.Open(L"rb")) {
    ZipEditPost(a_, 438, QvLib::kQvLevelFatal, {broken});
    throw QvLib::QvFatalError(kQvArcCannotOpenForOutput);
  }
  NewOutput rw(a_, output_);
  QvSpanOutput& o = rw.Begin();
  const QvZip64Settings s = GetZip64TestSettings();
  std::vector<std::unique_ptr<QvZipEntry>> entries;
  std::vector<long long> dataStarts;  // of each kept member in the damaged file
  long long lastEnd = 0;
  scanner.SetMemberSink([&](const QvZipScanMember& m) {
    if (m.check == QvZipDataCheck::kFailed) return;
    if (entries.empty()) a_.SetStatusText(kQvStatusLine, ZipEditMsg(695, {out}));
    a_.SetStatusText(kQvStatusLog, ZipEditMsg(696, {m.fixedName}));
    std::unique_ptr<QvZipEntry> e = EntryFromScan(m);
    QvZipWriteState st;
    ZipCopy(*e, st, nullptr, s, input, o, m.headerOffset, m.dataStart - m.headerOffset, true);
    entries.push_back(std::move(e));
    dataStarts.push_back(m.dataStart);
    lastEnd = m.dataStart + static_cast<long long>(m.compressedSize) + m.descriptorSize;
  });
  QvZipScanResult result = scanner.Scan();
  bool references = false;
  for (const auto& e : entries) references |= e->central.method == kZipMethodReference;
  // Where the directory is searched when the end records do not tell: after the last member found.
  directoryPos_ = -1;
  const std::string oldComment =
      ProcessAnyExistingZipFileEndHeaders(static_cast<long long>(entries.size()), references);
  if (directoryPos_ < 0 && !entries.empty()) directoryPos_ = lastEnd;
  if (references && ScanForCentralHeaders(entries)) ManageFileReferences(entries, dataStarts);
  if (entries.empty()) {
    ZipEditPost(a_, 693, QvLib::kQvLevelFatal, {broken});
    throw QvLib::QvFatalError(kNothingRecovered);
  }
  a_.PercentComplete(99);
  input.Close();
  std::vector<QvZipEntry*> list;
  for (auto& e : entries) list.push_back(e.get());
  a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
  ZipWriteTheCentralAndEndHeaders(o, list, nullptr, s, CreateFixedZipFileComment(oldComment), false,
                                  [&] { return a_.AbortByUser(); });
  rw.Commit();
  created_ = true;
  kept_ = static_cast<long long>(entries.size());
  a_.PercentComplete(100);
}

bool QvZipFixer::FixFiles(QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  bool ok = QvArcRunOperation(err, [&] {
    Run();
    return true;
  });
  a_.Unload();
  a_.SetArchiveName(output_);
  if (ok) {
    QvLib::QvErrorInfo load;
    ok = a_.Load(0, -1, nullptr, load) && load.level <= QvLib::kQvLevelWarning;
    if (!ok) err = load;
  }
  if (!ok && err.level > QvLib::kQvLevelWarning && created_) {
    // Only an output this call made is removed.
    ::unlink(std::string(output_.Utf8()).c_str());
  }
  try {
    a_.ProcessMessageQueues();
  } catch (...) {
  }
  return ok;
}

bool ZipFixFiles(QvZipFile& archive, const QvArcFixOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipFixer(archive, options).FixFiles(err);
}

}  // namespace QvArcLib
