// Encrypting members of an existing archive. The present encryption header of a member is read and
// checked against the present password; the stored bytes then stream through in 1 MiB blocks:
// decrypted with the present keys (traditional) or AES context, encrypted with the new ones, and
// written behind the member's new local header and encryption header. A present AES member's
// authentication code must match at the end, or the run fails (486, code 248).
//
// A member whose CRC-32 is not stored (AE-2) gets one for a traditional header (whose check byte comes
// from the CRC-32) by decrypting and decoding its data; where that cannot be done (a method other than
// stored or Deflate, more than 512 MiB) it is copied unchanged and counted as not encrypted.
#include "QvArcLib/Zip/Edit/QvZipEncryptExisting.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Edit/QvZipEditTarget.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Extract/QvZipExtractPipe.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvRandomData.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvZipCipher.h"

namespace QvArcLib {

// From the method choice (its header clashes with QvZipFile.h's Zip method names).
bool ZipUseAE2(QvEncryptionMethodOption option, int64_t size, int method, bool forceAE2);
std::unique_ptr<QvExtraAesCrypt> ZipCreateStrongEncryptionExtraField(int method, uint16_t vendorVersion,
                                                                     uint16_t keyBits);

namespace {

// Codes this file throws itself. kEncryptRefused serves both a missing archive file and members
// that Run refuses.
constexpr int kNoPassword = 254, kEncryptRefused = 253, kAuthFailed = 248, kNoAes = 235, kTooLarge = 231;
constexpr size_t kBlock = 1 << 20;

// Gives the fcrypt mode that sets salt and key length; a size other than 128 or 192 counts as 256.
int AesMode(uint16_t keyBits) { return keyBits == 128 ? 1 : keyBits == 192 ? 2 : 3; }
// Values other than 1 and 2 give 256, so callers rule out the traditional method before they ask.
uint16_t KeyBitsOf(int zipMethod) { return zipMethod == 1 ? 128 : zipMethod == 2 ? 192 : 256; }

void Random(unsigned char* out, size_t n) {
  // One generator serves all members and runs; it is set up on first use.
  static QvPipeLib::QvRandomData random;
  random.GetRandomData(out, static_cast<unsigned int>(n));
}

void ReadExactly(QvLib::QvFileIO& in, void* buffer, size_t n) {
  // A short read means the archive ends inside the member, and is fatal because the output may
  // already hold part of it.
  if (n && in.Read(static_cast<char*>(buffer), static_cast<unsigned long>(n)) != n)
    throw QvLib::QvFatalError(kQvArcReadFailed);
}

void Write(QvSpanOutput& out, const void* bytes, size_t n) {
  if (!out.WriteSpanned(bytes, n, kSpanData)) throw QvLib::QvFatalError(kQvArcWriteFailed);
}

}  // namespace

// Turns the options into the run's state and rejects bad ones before any output exists. Run calls
// it before planning, since the plans depend on the new method and both passwords.
void QvZipEncryptFiles::SetOptions(const QvArcEncryptOptions& options) {
  const bool toNew = options.NewArchiveName().HasValue() && options.NewArchiveName().Length() != 0;
  // With a new archive name the temporary lies beside that name and QvZipEditTarget drops the
  // folder, so giving both is refused.
  if (toNew && options.TempPath().HasValue() && options.TempPath().Length() != 0)
    throw QvLib::QvFatalError(kQvArcOptionNotSupported);
  settings_ = GetZip64TestSettings();
  option_ = static_cast<int>(options.EncryptionMethod());
  switch (option_) {
    case kQvEncOptZip20: newMethod_ = kZipEncTraditional; break;
    case kQvEncOptAes128: newMethod_ = kZipEncAes128; break;
    case kQvEncOptAes256: newMethod_ = kZipEncAes256; break;
    default: throw QvLib::QvFatalError(kQvArcOptionNotSupported);
  }
  // AES needs a random salt for each member, so a missing random source is reported here and not
  // halfway through the copy.
  if (newMethod_ != kZipEncTraditional && !QvPipeLib::QvRandomData().IsAvailable()) {
    ZipEditPost(a_, 446, QvLib::kQvLevelFatal);
    ZipEditPost(a_, 447, QvLib::kQvLevelFatal);
    throw QvLib::QvFatalError(kNoAes);
  }
  newPassword_ = options.Password();
  if (newPassword_.IsEmpty()) throw QvLib::QvFatalError(kNoPassword);
  // The new password is the first guess for the present one; TestOriginalFile replaces it with the
  // one the extractor ended with.
  presentPassword_ = newPassword_;
}

void QvZipEncryptFiles::Status(const QvZipEntry& e, int message) {
  std::string full = e.name.Utf8();
  // The search starts before a trailing slash, so "dir/sub/" is shown as "sub/" and not as an
  // empty name.
  size_t slash = full.rfind('/', full.size() > 1 ? full.size() - 2 : 0);
  a_.SetStatusText(kQvStatusLine, ZipEditMsg(message, {slash == std::string::npos ? full : full.substr(slash + 1)}));
  a_.SetStatusText(kQvStatusLog, ZipEditMsg(message, {full.substr(0, 1024)}));
}

// Plans a member from its records alone, without reading its data; the first rule that matches
// wins. kEncrypt is provisional here, as Run still tests the member and may turn it into a skip.
QvZipEncryptFiles::Plan QvZipEncryptFiles::Classify(const QvZipEntry& e) {
  if (e.central.flags & kZipFlagPatch) return kSkipPatch;
  if (e.VersionNeeded() > 63) return kSkipVersion;
  const uint32_t method = QvZipFile::ZipMethod(e);
  if (!QvZipExtractPipe::MethodSupported(method)) return kSkipMethod;
  if ((e.central.flags & kZipFlagStrong) || e.pkware || e.unsupportedEncryption) return kSkipEncryption;
  // Without the AES extra record neither the key size nor the real compression method is known, so
  // the member can't be decrypted.
  if (e.IsEncrypted() && e.central.method == kZipMethodAes && !e.aes) return kSkipEncryption;
  // Only a plain folder or label is passed over; one that already carries encryption goes on to
  // the test.
  if (!e.IsEncrypted() && (e.IsDirectory() || e.IsVolumeLabel())) return kSkipFolder;
  return kEncrypt;
}

// Runs the extractor in test mode on this one member, so a wrong password or damaged data shows
// before output is opened. Password, header and CRC errors become skips for this member; other
// errors above a warning end the whole run.
QvZipEncryptFiles::Plan QvZipEncryptFiles::TestOriginalFile(const QvZipEntry& e) {
  a_.PercentComplete(-999);
  QvExtractSettings s;
  s.testing = true;
  s.singleThreaded = true;
  s.password = presentPassword_;
  // The member by its whole stored name, never as a pattern.
  s.select.processAll = false;
  s.select.matchEntire = true;
  QvExtractFile only;
  only.name = e.name;
  s.select.includes.push_back(only);
  QvExtractor extractor(a_, s);
  QvLib::QvErrorInfo err;
  extractor.Run(err);
  QvLib::QvErrorInfo worst = extractor.Worst();
  // An error of the member may show only in the extractor's worst record, so the graver of the two
  // decides.
  if (worst.level > err.level) err = worst;
  a_.PercentComplete(100);
  // Kept for later: the next member's test starts with this password and EncryptOne decrypts with
  // it.
  presentPassword_ = extractor.Password();
  if (err.level <= QvLib::kQvLevelWarning && err.id != 221) return kEncrypt;
  if (err.id == 221) return kSkipPassword;
  if (err.id == 222) return kSkipHeader;
  if (err.id == 247) return kSkipCrc;
  err.ThrowException();
}

// Decrypts and decodes an AES member in memory to compute its CRC-32. A false result covers size,
// read, password, authentication and decoding failures alike, and Run then leaves the member as it
// is.
bool QvZipEncryptFiles::RecoverCrc(const QvZipEntry& e, uint32_t& recovered) {
  constexpr int64_t kMaxInMemory = 512ll << 20;
  const int mode = AesMode(e.aes->keyBits);
  const int64_t salt = QvPipeLib::fcrypt_salt_length(mode);
  // The data must at least hold salt, two verifier bytes and the authentication code: 16 + 2 + 10
  // = 28 bytes for AES-256. This also keeps n below from wrapping.
  if (e.compressedSize < salt + 2 + QvPipeLib::kFcryptMacLength || e.compressedSize > kMaxInMemory) return false;
  QvLib::QvFileIO in(a_.ArchiveName());
  if (!in.Open(L"rb")) return false;
  unsigned char h[30];
  if (in.Seek(e.localHeaderOffset, QvLib::kQvSeekBegin) != e.localHeaderOffset ||
      in.Read(reinterpret_cast<char*>(h), 30) != 30 || h[0] != 'P' || h[1] != 'K' || h[2] != 3 || h[3] != 4)
    return false;
  // The local-header pass has not run yet, so the lengths come from the raw header, low byte
  // first: a name of 8 and an extra field of 11 put the data 30 + 8 + 11 = 49 bytes behind the
  // offset.
  const int64_t dataStart = e.localHeaderOffset + 30 + (h[26] | (h[27] << 8)) + (h[28] | (h[29] << 8));
  std::vector<unsigned char> data(static_cast<size_t>(e.compressedSize));
  if (in.Seek(dataStart, QvLib::kQvSeekBegin) != dataStart ||
      in.Read(reinterpret_cast<char*>(data.data()), static_cast<unsigned long>(data.size())) != data.size())
    return false;
  QvPipeLib::QvNarrowPassword pw(presentPassword_);
  QvPipeLib::fcrypt_ctx ctx{};
  unsigned char verifier[2], mac[10];
  // The buffer begins with the salt, followed by the stored verifier; fcrypt_init derives the keys
  // and yields the verifier to compare it with.
  if (QvPipeLib::fcrypt_init(mode, pw.Data(), pw.Size(), data.data(), verifier, &ctx) != 0 ||
      std::memcmp(verifier, data.data() + salt, 2) != 0)
    return false;
  // For AES-256, 1028 stored bytes leave 1028 - 16 - 2 - 10 = 1000 bytes of compressed data.
  const size_t n = data.size() - static_cast<size_t>(salt) - 2 - QvPipeLib::kFcryptMacLength;
  unsigned char* plain = data.data() + salt + 2;
  QvPipeLib::fcrypt_decrypt(plain, static_cast<unsigned long>(n), &ctx);
  QvPipeLib::fcrypt_end(mac, &ctx);
  // The authentication code is compared before decoding, so a CRC-32 is never derived from altered
  // data.
  if (std::memcmp(mac, plain + n, 10) != 0) return false;
  uint32_t crc = 0;
  uint64_t size = 0;
  // The decoded size must equal the recorded one, or the CRC-32 would belong to other data than
  // the member claims.
  if (!QvZipScanner::PlainDataCrc(static_cast<uint16_t>(e.aes->method), plain, n,
                                  static_cast<uint64_t>(e.uncompressedSize), crc, size) ||
      size != static_cast<uint64_t>(e.uncompressedSize))
    return false;
  recovered = crc;
  return true;
}

// Only counts and reports; Run copies the member afterwards. Members already as asked and plain
// folders count as nothing to do, apart from those that could not be encrypted.
void QvZipEncryptFiles::Skip(QvZipEntry& e, Plan plan) {
  const std::string name = e.name.Utf8();
  switch (plan) {
    case kSkipDone: ++nothingToDo_; Status(e, 532); break;
    case kSkipFolder: ++nothingToDo_; Status(e, 525); break;
    case kSkipPatch: ++unsupported_; ZipEditPost(a_, 519, QvLib::kQvLevelWarning, {name}); Status(e, 520); break;
    case kSkipVersion: {
      ++unsupported_;
      QvLib::QvMsg m = ZipEditMsg(521, {name});
      m.AddInt(e.VersionNeeded());
      a_.ProcessMessage(QvLib::kQvLevelWarning, m);
      Status(e, 522);
      break;
    }
    case kSkipEncryption: ++unsupported_; ZipEditPost(a_, 523, QvLib::kQvLevelWarning, {name}); Status(e, 524); break;
    case kSkipMethod: {
      ++unsupported_;
      QvLib::QvMsg m = ZipEditMsg(527, {name});
      m.AddUnsignedInt(QvZipFile::ZipMethod(e));
      a_.ProcessMessage(QvLib::kQvLevelWarning, m);
      Status(e, 528);
      break;
    }
    case kSkipCrc: ++crcFailed_; ZipEditPost(a_, 529, QvLib::kQvLevelWarning, {name}); Status(e, 530); break;
    case kSkipHeader: ++unsupported_; Status(e, 533); break;
    case kSkipPassword: ++badPassword_; Status(e, 531); break;
    case kEncrypt: break;
  }
}

// Works in three phases: check the present encryption, rebuild the entry, then stream the data.
// Errors 221 and 222 come only from the first phase, which is what lets Run copy the member
// unchanged after them. A failure in a later phase has to end the run, because the entry and the
// output have already changed.
void QvZipEncryptFiles::EncryptOne(QvZipEntry& e, QvLib::QvFileIO& in, QvSpanOutput& out) {
  Status(e, e.IsEncrypted() ? 538 : 537);
  // Taken while the entry still describes the stored member; the steps below rewrite it.
  const int64_t dataStart = e.localHeaderOffset + ZipEditOldHeaderSize(e);
  if (in.Seek(dataStart, QvLib::kQvSeekBegin) != dataStart) throw QvLib::QvFatalError(kQvArcSeekFailed);
  // 0 is a plain member, 1 the traditional cipher, 3 AES; the value picks the header to read, the
  // decryption and whether an authentication code follows.
  const int presentKind = !e.IsEncrypted() ? 0 : e.aes ? 3 : 1;
  const uint32_t realMethod = QvZipFile::ZipMethod(e);

  // The present encryption: header read and checked.
  QvPipeLib::QvZipKeys oldKeys;
  QvPipeLib::fcrypt_ctx oldAes{};
  int64_t presentHeader = 0, presentMac = 0;
  if (presentKind == 1) {
    unsigned char h[12];
    presentHeader = 12;
    if (e.compressedSize < presentHeader) throw QvLib::QvSevereError(222);
    ReadExactly(in, h, 12);
    QvPipeLib::QvNarrowPassword pw(presentPassword_);
    QvPipeLib::QvZipCipher::Key(oldKeys, pw.Data(), pw.Size());
    QvPipeLib::QvZipCipher::Decrypt(oldKeys, h, 12);
    // A writer that uses a data descriptor does not know the CRC-32 yet, so the check byte is the
    // high byte of the time: 0x7A3C gives 0x7A. Otherwise it is the top byte of the CRC-32:
    // 0x1234ABCD gives 0x12.
    const uint8_t check = (e.central.flags & kZipFlagDescriptor) ? static_cast<uint8_t>(e.central.dosTime >> 8)
                                                                 : static_cast<uint8_t>(e.central.crc32 >> 24);
    // One byte also matches by chance about once in 256; the full test extraction has gone before
    // this.
    if (h[11] != check) throw QvLib::QvWarning(221);
  } else if (presentKind == 3) {
    const int mode = AesMode(e.aes->keyBits);
    const int saltLength = QvPipeLib::fcrypt_salt_length(mode);
    presentHeader = saltLength + 2;
    presentMac = QvPipeLib::kFcryptMacLength;
    // Guards dataSize below against going negative.
    if (e.compressedSize < presentHeader + presentMac) throw QvLib::QvSevereError(222);
    unsigned char salt[16], verifier[2], mine[2];
    ReadExactly(in, salt, static_cast<size_t>(saltLength));
    ReadExactly(in, verifier, 2);
    QvPipeLib::QvNarrowPassword pw(presentPassword_);
    if (QvPipeLib::fcrypt_init(mode, pw.Data(), pw.Size(), salt, mine, &oldAes) != 0) throw QvLib::QvWarning(221);
    if (std::memcmp(mine, verifier, 2) != 0) throw QvLib::QvWarning(221);
  }
  // What remains is the compressed data itself. It is never recompressed, so its length is the
  // same in the new member.
  const int64_t dataSize = e.compressedSize - presentHeader - presentMac;

  // The new encryption's header.
  unsigned char header[18];
  // The header buffer fits the largest case, a 16-byte AES-256 salt and 2 verifier bytes. newMac
  // stays 0 for the traditional cipher, which has no authentication code.
  size_t headerSize = 0, newMac = 0;
  QvPipeLib::QvZipKeys newKeys;
  QvPipeLib::fcrypt_ctx newAes{};
  // The new member follows the settings here, whatever its present form used; check byte, flag and
  // trailing descriptor must all agree on it.
  const bool descriptor = settings_.forceExtendedLocalHeaders;
  if (newMethod_ == kZipEncTraditional) {
    headerSize = 12;
    Random(header, 11);
    // The shift puts the time where the CRC-32 would be, so the next line serves both: 0x7A3C
    // becomes 0x7A3C0000 and yields 0x7A, the byte a reader expects when the descriptor flag is
    // set.
    const uint32_t check = descriptor ? static_cast<uint32_t>(e.central.dosTime) << 16 : e.central.crc32;
    header[11] = static_cast<uint8_t>(check >> 24);
    QvPipeLib::QvNarrowPassword pw(newPassword_);
    QvPipeLib::QvZipCipher::Key(newKeys, pw.Data(), pw.Size());
    // Encrypting the header also advances the keys, and the data must continue from that state;
    // the header can't be encrypted later or apart.
    QvPipeLib::QvZipCipher::Encrypt(newKeys, header, 12);
  } else {
    const uint16_t bits = KeyBitsOf(newMethod_);
    const int mode = AesMode(bits);
    const int saltLength = QvPipeLib::fcrypt_salt_length(mode);
    Random(header, static_cast<size_t>(saltLength));
    QvPipeLib::QvNarrowPassword pw(newPassword_);
    // Writes the verifier straight behind the salt, so header already has the stored layout.
    if (QvPipeLib::fcrypt_init(mode, pw.Data(), pw.Size(), header, header + saltLength, &newAes) != 0)
      throw QvLib::QvFatalError(238);
    headerSize = static_cast<size_t>(saltLength) + 2;
    newMac = QvPipeLib::kFcryptMacLength;
  }

  // The entry as the new member.
  if (presentKind == 3) {
    // The old record must go from both lists, or a reader could take key size and method from it
    // after the change.
    if (e.centralExtra) e.centralExtra->Delete(kZipExtraAes);
    if (e.localExtra) e.localExtra->Delete(kZipExtraAes);
  }
  e.aes.reset();
  e.pkware.reset();
  e.unsupportedEncryption.reset();
  e.central.flags &= static_cast<uint16_t>(~kZipFlagStrong);
  // Must be settled before ZipPutLocal writes it. With 1000 bytes of data the traditional form
  // takes 1012, and AES-256 takes 1000 + 18 + 10 = 1028.
  e.compressedSize = dataSize + static_cast<int64_t>(headerSize + newMac);
  e.central.flags |= kZipFlagEncrypted;
  if (descriptor)
    e.central.flags |= kZipFlagDescriptor;
  else
    e.central.flags &= static_cast<uint16_t>(~kZipFlagDescriptor);
  if (newMethod_ == kZipEncTraditional) {
    // An AES member has the AES marker as its method, so the real compression method has to be put
    // back.
    e.central.method = static_cast<uint16_t>(realMethod);
  } else {
    const uint16_t bits = KeyBitsOf(newMethod_);
    const bool ae2 = ZipUseAE2(static_cast<QvEncryptionMethodOption>(option_), e.uncompressedSize,
                               static_cast<int>(realMethod), QvZipFile::GetForceAE2Policy());
    const uint16_t version = ae2 ? 2 : 1;
    if (!e.localExtra) e.localExtra = std::make_unique<QvExtraList>();
    if (!e.centralExtra) e.centralExtra = std::make_unique<QvExtraList>();
    // The header's method field will only say AES; this record carries the real method, key size
    // and version, and is needed in the local and central lists alike.
    e.localExtra->Add(ZipCreateStrongEncryptionExtraField(static_cast<int>(realMethod), version, bits));
    e.centralExtra->Add(ZipCreateStrongEncryptionExtraField(static_cast<int>(realMethod), version, bits));
    e.central.extraLength = e.centralExtra->SizeOfExtraBuffer();
    auto aes = std::make_shared<QvAesEncryption>();
    aes->keyBits = bits;
    aes->ae2 = ae2;
    aes->method = realMethod;
    e.aes = aes;
    e.central.method = kZipMethodAes;
    // AE-2 stores no CRC-32 and leaves integrity to the authentication code.
    if (ae2) e.central.crc32 = 0;
  }
  if (e.local) {
    // The local record has to carry the same flags and method as the central one, or the two
    // headers of the member would disagree.
    e.local->flags = e.central.flags;
    e.local->method = e.central.method;
  }
  // Both the new size and the position in the output can change the need for Zip64 fields, so
  // stale ones are dropped before needed ones are added.
  if (ZipCanDropZip64Extensions(e, settings_, out)) ZipDropZip64Extensions(e, settings_);
  if (ZipNeedToAddZip64Extensions(e, settings_, out)) ZipAddZip64Extensions(e);
  QvZipWriteState st;
  ZipPutLocal(e, st, out, nullptr, settings_, kZipSigLocal);
  Write(out, header, headerSize);

  std::vector<unsigned char> block(kBlock);
  // Both ciphers carry their state from block to block, so blocks must run in order: 2.5 MiB goes
  // through as 1, 1 and 0.5 MiB. A member without data skips the loop and still gets its header
  // and any code.
  for (int64_t left = dataSize; left > 0;) {
    size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kBlock)));
    ReadExactly(in, block.data(), n);
    // Decryption comes first and works in place; encryption below then takes the plain compressed
    // bytes from the same buffer.
    if (presentKind == 1) QvPipeLib::QvZipCipher::Decrypt(oldKeys, block.data(), n);
    if (presentKind == 3) QvPipeLib::fcrypt_decrypt(block.data(), static_cast<unsigned long>(n), &oldAes);
    if (newMethod_ == kZipEncTraditional)
      QvPipeLib::QvZipCipher::Encrypt(newKeys, block.data(), n);
    else
      QvPipeLib::fcrypt_encrypt(block.data(), static_cast<unsigned long>(n), &newAes);
    Write(out, block.data(), n);
    left -= static_cast<int64_t>(n);
  }
  // The loop has consumed exactly dataSize bytes, so the input now stands at the stored code. It
  // can be checked only now, with the new data already written; a mismatch therefore ends the run,
  // and the temporary goes with it.
  if (presentKind == 3) {
    unsigned char stored[10], mine[10];
    ReadExactly(in, stored, 10);
    QvPipeLib::fcrypt_end(mine, &oldAes);
    if (std::memcmp(stored, mine, 10) != 0) {
      ZipEditPost(a_, 486, QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(kAuthFailed);
    }
  }
  // The code covers all encrypted blocks, so it is finished after the last one and stored directly
  // behind it.
  if (newMac) {
    unsigned char mac[10];
    QvPipeLib::fcrypt_end(mac, &newAes);
    Write(out, mac, newMac);
  }
  if (!out.FlushSpanned(kSpanData)) throw QvLib::QvFatalError(kQvArcWriteFailed);
  // The descriptor follows the member's last data byte, hence the flush first.
  if (descriptor) ZipPutExtended(e, out, kZipSigDescriptor);
  // Counted only once the member is complete; Run drops the temporary if this is still 0.
  ++encrypted_;
}

// Goes over the members twice. The first pass plans and tests them without any output, so refusals
// cost nothing; the second writes each one, encrypted or copied, into the target. The central
// directory follows, then the commit and a fresh load. An exception on the way destroys the target
// and so its temporary, and ZipEditRun records the error.
bool QvZipEncryptFiles::Run(const QvArcEncryptOptions& options, QvArcEncryptResults* results, QvLib::QvErrorInfo& err) {
  return ZipEditRun(a_, err, [&] {
    QvLib::_fileinfo_QvTimeStamp info;
    // The same check and message as ZipEditRequireFile, but with this operation's own error code.
    if (!QvLib::getFileInfo(a_.ArchiveName(), &info, QvLib::kFIDates, true)) {
      ZipEditPost(a_, 387, QvLib::kQvLevelFatal, {std::string(a_.ArchiveName().Utf8())});
      throw QvLib::QvFatalError(kEncryptRefused);
    }
    ZipEditEnsureFullyLoaded(a_);
    for (long long i = 0; i < a_.GetNumberOfFiles(); ++i) {
      const QvZipEntry& e = *a_.Entry(i);
      // One such member refuses the whole archive, not just itself, and does so before options or
      // passwords are looked at.
      if (QvZipFile::ZipMethod(e) == kZipMethodReference || !e.uuid.IsNil()) {
        ZipEditPost(a_, 2202, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(kEncryptRefused);
      }
    }
    if (a_.IsReadOnly()) throw QvLib::QvFatalError(kQvArcReadOnly);
    if (a_.GetNumberOfFiles() == 0) {
      ZipEditPost(a_, 639, QvLib::kQvLevelWarning);
      // An empty archive ends with a warning only, so ZipEditRun leaves it loaded.
      throw QvLib::QvWarning(229);
    }
    ZipEditCheckEndRecords(a_);
    ZipEditEnsureSinglePart(a_);
    SetOptions(options);

    // Every member's plan; the ones to encrypt are test-extracted in their present form first.
    const long long n = a_.GetNumberOfFiles();
    std::vector<Plan> plans(static_cast<size_t>(n));
    std::vector<uint32_t> savedCrc(static_cast<size_t>(n));
    // EncryptOne may be tried with a recovered CRC-32 in the entry; this is the value to restore
    // if the member is then copied instead.
    for (long long i = 0; i < n; ++i) savedCrc[static_cast<size_t>(i)] = a_.Entry(i)->central.crc32;
    std::vector<uint32_t> crcFor(static_cast<size_t>(n));
    std::vector<bool> hasCrc(static_cast<size_t>(n));
    for (long long i = 0; i < n; ++i) {
      const QvZipEntry& e = *a_.Entry(i);
      Plan p = Classify(e);
      if (p == kEncrypt) {
        // Evaluated before the test, which may replace presentPassword_ and so change the answer.
        const bool asAsked = presentPassword_ == newPassword_ &&
                             ((newMethod_ == kZipEncTraditional && e.IsEncrypted() && !e.aes) ||
                              (newMethod_ != kZipEncTraditional && e.aes && e.aes->keyBits == KeyBitsOf(newMethod_)));
        p = TestOriginalFile(e);
        // Right cipher and key size are not enough; only the passed test shows that the member
        // really opens with the asked password.
        if (p == kEncrypt && asAsked) p = kSkipDone;
        // No CRC-32 stored (AE-2) to key a traditional header with: it is decoded from the data.
        if (p == kEncrypt && newMethod_ == kZipEncTraditional && e.aes && e.aes->ae2 && e.central.crc32 == 0 &&
            e.uncompressedSize > 0) {
          if (RecoverCrc(e, crcFor[static_cast<size_t>(i)]))
            hasCrc[static_cast<size_t>(i)] = true;
          else
            p = kSkipEncryption;
        }
      }
      plans[static_cast<size_t>(i)] = p;
    }
    // Fills each entry's local record, from which the loop below gets the stored header sizes and
    // thus where the data starts.
    ZipEditReadLocalHeaders(a_);

    QvZipEditTarget target(a_, options.NewArchiveName(), options.TempPath());
    QvSpanOutput& out = target.Open();
    QvLib::QvFileIO input(a_.ArchiveName());
    if (!input.Open(L"rb")) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
    const long long total = a_.TotalCompressedSize() * 100 / 99 + 1;
    long long done = 0;
    for (long long i = 0; i < n; ++i) {
      QvZipEntry& e = *a_.Entry(i);
      Plan p = plans[static_cast<size_t>(i)];
      if (p == kEncrypt) {
        try {
          // Has to be in the entry before the call, because the traditional check byte is made
          // from it.
          if (hasCrc[static_cast<size_t>(i)]) e.central.crc32 = crcFor[static_cast<size_t>(i)];
          EncryptOne(e, input, out);
        } catch (const QvLib::QvError& x) {
          // The present header is checked before anything of the member is written or changed.
          if (x.GetID() != 221 && x.GetID() != 222) throw;
          p = x.GetID() == 221 ? kSkipPassword : kSkipHeader;
        }
      }
      // Not an else branch: a member that EncryptOne has just turned down arrives here too and is
      // copied, so no member is lost from the new file.
      if (p != kEncrypt) {
        e.central.crc32 = savedCrc[static_cast<size_t>(i)];
        Skip(e, p);
        QvZipWriteState st;
        ZipCopy(e, st, nullptr, settings_, input, out, e.localHeaderOffset, ZipEditOldHeaderSize(e));
      }
      // For an encrypted member this is already the new size, while total was made from the old
      // ones.
      done += e.compressedSize;
      a_.PercentComplete(static_cast<int>(done * 100 / total));
      if (a_.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
    input.Close();
    // Both readers of the old file are closed before Commit puts the new one in its place.
    a_.CloseSpannedInputFile();
    if (encrypted_ == 0) {
      a_.SetStatusText(kQvStatusLog, QvLib::QvMsg(526, QvLib::kLibraryArchive));
      // Without an encrypted member the new file would bring nothing, so the old archive stays as
      // it is.
      target.Abandon();
    } else {
      std::vector<QvZipEntry*> members;
      // Skipped members are listed as well, in their old order; the directory must name everything
      // that was written.
      for (long long i = 0; i < n; ++i) members.push_back(a_.Entry(i));
      a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
      ZipWriteTheCentralAndEndHeaders(out, members, nullptr, settings_, ZipEditArchiveComment(a_), false,
                                      [&] { return a_.AbortByUser(); });
      // A position that wrapped or passed the limit: the new file is no Zip file; the temporary goes.
      if (out.FileOffset() < 0 || out.FileOffset() > maxArchiveSize_) {
        ZipEditPost(a_, 452, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(kTooLarge);
      }
      target.Commit();
    }
    // Set once the target is committed or abandoned, so a run that fails earlier leaves the
    // caller's object untouched, while a failed reload still reports the counts.
    if (results) {
      results->SetNumberEncrypted(encrypted_);
      results->SetNumberNotEncrypted(NotEncrypted());
    }
    a_.PercentComplete(100);
    // Also needed when nothing was encrypted, since the loop worked on the loaded entries. False
    // here means that loading failed, not that the edit was undone.
    return ZipEditReload(a_, err);
  });
}

bool ZipEncryptArchive(QvZipFile& archive, const QvArcEncryptOptions& options, QvLib::QvErrorInfo& err) {
  // A fresh object for each call keeps counters and passwords from one run out of the next.
  return QvZipEncryptFiles(archive).Run(options, nullptr, err);
}

bool ZipEncryptArchiveWithResults(QvZipFile& archive, const QvArcEncryptOptions& options,
                                  QvArcEncryptResults& results, QvLib::QvErrorInfo& err) {
  return QvZipEncryptFiles(archive).Run(options, &results, err);
}

}  // namespace QvArcLib
