// Tar header chains, the load walk and the extraction walk of QvTarFile.
#include "QvArcLib/Tar/QvTarFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"
#include "QvArcLib/Tar/QvTarExtractSourceNode.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvSafeNames.h"
#include "QvPipeLib/LinkNodes/Check/QvCrLfConverter.h"
#include "QvPipeLib/LinkNodes/Check/QvProgressTracker.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"

namespace QvArcLib {

namespace {
// Reads tar archives as a walk over 512-byte blocks, for loading the member list and for
// extraction. DecodeChain resolves a header with its extension headers into one state, and
// NextMember turns that into member details. After each NextMember the caller must pass over the
// data and its padding, with SkipData or ExtractMember, or the next read would take data for a
// header. Load stores the details by member index; ExtractFiles walks twice, first to total the
// bytes and then to write, and uses the stored entries to decide which members belong to the
// loaded set.
constexpr int kBlock = 512;
// Limit for the data of L and K headers; more is treated as a bad header.
constexpr long long kMaxLongName = 32768;
// Limit for the data of the other extension headers and for skipped "._" members; more is reported
// as not supported.
constexpr long long kMaxExtension = 1048576;
constexpr int kMaxChain = 64;  // extension headers before one member
constexpr int kEndOfArchive = 1303;
// Up to this size a member is written without a pipe; it also caps one borrowed piece in CopyData.
constexpr long long kDirectCopyLimit = 1 << 20;

// A field filled to its full width has no NUL, so the length is bounded by n: a name of exactly
// 100 bytes is kept whole.
std::string UpToNul(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

QvLib::FidString Utf8Name(const std::string& s) {
  return QvLib::FidString(s.c_str(), static_cast<unsigned long>(s.size()), QvLib::kCharSetUtf8);
}

// What the attribute records of one extension header say. DecodeChain applies path and size only
// if their flags are set, and refuses the archive for badSize or sparse.
struct PaxRecords {
  bool hasPath = false;
  bool hasSize = false;
  bool sparse = false;
  bool badSize = false;
  std::string path;
  long long size = 0;
};

// False when a record is malformed.
bool ParseAttributeData(const std::string& text, PaxRecords& pax) {
  // A record is "length key=value" plus a line feed, and the length counts the whole record with
  // its own digits. For "12 path=a/b" and its line feed, end is 12, the key starts at 3, "=" is at
  // 7 and the value is the 3 bytes from 8.
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\0') break;  // NUL padding after the last record
    size_t p = at;
    unsigned long long length = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
      length = length * 10 + static_cast<unsigned>(text[p] - '0');
      // Checked after each digit, so a long row of digits is refused before the number can
      // overflow.
      if (length > text.size()) return false;
      ++p;
    }
    size_t remaining = text.size() - at;
    // A length of 0 would leave the loop at the same place for ever.
    if (length == 0 || length > remaining) return false;
    size_t end = at + static_cast<size_t>(length);  // one past the line feed
    if (text[end - 1] != '\n') return false;
    if (p >= end || (text[p] != ' ' && text[p] != '\t')) return false;
    while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
    size_t eq = text.find('=', p);
    // The search runs over the whole text, so an "=" that belongs to a later record must be
    // refused here. An empty value is allowed.
    if (eq == std::string::npos || eq >= end - 1) return false;
    if (eq == p) return false;
    std::string key = text.substr(p, eq - p);
    std::string value = text.substr(eq + 1, end - 1 - (eq + 1));
    if (key == "path") {
      // A later record replaces an earlier one, and an empty value withdraws the path so that the
      // header's name stands.
      pax.hasPath = !value.empty();
      pax.path = value;
    } else if (key == "size") {
      // An empty value withdraws an earlier size.
      if (value.empty()) {
        pax.hasSize = false;
      } else {
        size_t d = (value[0] == '-' || value[0] == '+') ? 1 : 0;
        bool digits = value.size() > d;
        for (size_t i = d; i < value.size(); ++i)
          if (value[i] < '0' || value[i] > '9') digits = false;
        // A value that is not a plain number is ignored. With at most 18 digits stoll cannot
        // overflow a long long.
        if (digits) {
          // A negative size or one beyond 18 digits cannot describe member data.
          if (value[0] == '-' || value.size() - d > 18) {
            pax.badSize = true;
          } else {
            pax.hasSize = true;
            pax.size = std::stoll(value.substr(d));
          }
        }
      }
    } else if (key.rfind("GNU.sparse.", 0) == 0 || key == "SUN.holesdata") {
      pax.sparse = true;
    }
    at = end;
  }
  return true;
}
}  // namespace

QvTarFile::QvTarFile(const QvLib::FidString& archiveName)
    : QvReadOnlyArchive(archiveName, std::make_shared<QvTarSupportInfo>()) {}

QvTarFile::~QvTarFile() { Unload(); }

// Maps pipe codes to this format's band; OwnMessageId then takes 50 off for the message, so 7003
// becomes 1304 and shows message 1254.
int QvTarFile::BandCode(int pipeCode) const {
  switch (pipeCode) {
    case 7003: return 1304;
    case 7004: return 1305;
    case 7005: return 1306;
    case 7006: return 1307;
    case 7007: return 1308;
    case 7008: return 1309;
    case 7009: return 1310;
    case 7010: return 1311;
    case 7015: return 1312;
    case 7016: return 1313;
    default: return 0;
  }
}

int QvTarFile::OwnMessageId(int code) const {
  if (code == 1300) return 1251;
  if (code == 1301) return 1252;
  if (code == 1302) return 1253;
  if (code == 1303) return 1250;
  if (code >= 1304 && code <= 1313) return code - 50;
  return -1;
}

// Reports and then throws, so it never returns; callers rely on that and have no error path of
// their own after the call.
void QvTarFile::BadHeader() {
  FatalErrorMessage(NameMsg(1208));
  throw QvLib::QvFatalError(1301);
}

void QvTarFile::NotSupported() {
  FatalErrorMessage(QvLib::QvMsg(1253, QvLib::kLibraryArchive));
  throw QvLib::QvFatalError(1302);
}

// Throws in either case; the callback's answer only chooses between a read failure and an
// interruption.
void QvTarFile::ReadFailure() {
  bool goOn = ProcessMessage(QvLib::kQvLevelFatal, NameMsg(1206));
  throw QvLib::QvFatalError(goOn ? kQvArcReadFailed : kQvArcInterrupted);
}

// Reads a numeric header field in either of its two encodings. Octal text "0000644 " gives 420; a
// first byte with the top bit set marks a big-endian binary number whose next bit is the sign. The
// local copy holds 12 bytes, so n must not exceed 12.
long long QvTarFile::FromNum(const uint8_t* f, int n) {
  if (f[0] & 0x80) {
    bool negative = (f[0] & 0x40) != 0;
    uint8_t b[12];
    std::memcpy(b, f, static_cast<size_t>(n));
    // Puts the sign in place of the marker bit, so that the first byte reads as ordinary two's
    // complement.
    b[0] = static_cast<uint8_t>((b[0] & 0x7F) | (negative ? 0x80 : 0x00));
    if (n == 12) {
      uint8_t fill = negative ? 0xFF : 0x00;
      // The result has 64 bits, so the upper 4 of 12 bytes must merely repeat the sign, and the
      // top bit of the fifth byte must agree with it. Otherwise the number would change when cut
      // to 8 bytes.
      for (int i = 0; i < 4; ++i)
        if (b[i] != fill) BadHeader();
      if (((b[4] & 0x80) != 0) != negative) BadHeader();
    }
    uint64_t v = negative ? ~uint64_t{0} : 0;
    int start = n > 8 ? n - 8 : 0;
    for (int i = start; i < n; ++i) v = (v << 8) | b[i];
    return static_cast<long long>(v);
  }
  long long v = 0;
  for (int i = 0; i < n; ++i) {
    uint8_t c = f[i];
    // Blanks and NULs are passed over wherever they stand, so a blank field reads as 0.
    if (c == 0 || c == ' ' || c == '\t') continue;
    if (c < '0' || c > '7') BadHeader();
    v = v * 8 + (c - '0');
  }
  return v;
}

// Reads the data with its padding and then cuts the padding off: 700 bytes take 1024 from the
// archive. The caller limits size first, since it decides how much memory is allocated.
void QvTarFile::ReadExtraData(QvTarReader& in, long long size, std::string& data) {
  long long padded = (size + kBlock - 1) / kBlock * kBlock;
  data.resize(static_cast<size_t>(padded));
  if (padded > 0 && in.Read(data.data(), static_cast<size_t>(padded)) != static_cast<size_t>(padded)) {
    FatalErrorMessage(NameMsg(1207));
    throw QvLib::QvFatalError(1300);
  }
  data.resize(static_cast<size_t>(size));
}

// Expects the reader at the first data byte and leaves it at the next header: a size of 700 moves
// it by 1024.
void QvTarFile::SkipData(QvTarReader& in, long long size) {
  if (size <= 0) return;
  long long pos = in.Tell();
  // A size that runs past the end of the file is a damaged archive, not a member to seek over.
  if (pos < 0 || size > file_size_ - pos) ReadFailure();
  long long skip = size + (size % kBlock ? kBlock - size % kBlock : 0);
  if (!in.Seek(pos + skip)) ReadFailure();
}

// Fills mode, time, size and type from the fields the header variants share. The file type bits of
// the mode are replaced according to the type byte: 0x8000 file, 0xA000 symbolic link, 0x4000
// folder. A size set to 0 also means that no data is skipped before the next header.
void QvTarFile::DecodeCommon(const uint8_t* block, QvTarHeaderState& s) {
  s.mode = static_cast<unsigned>(FromNum(block + 100, 8)) & 0xFFFF;
  // The owner and group numbers are not kept, but a malformed one still rejects the header.
  FromNum(block + 108, 8);
  FromNum(block + 116, 8);
  // All 64 bits of the time: stamps after 2038 stay as stored.
  s.mtime = FromNum(block + 136, 12);
  s.size = FromNum(block + 124, 12);
  if (s.size < 0) BadHeader();
  s.type = static_cast<char>(block[156]);
  switch (s.type) {
    case '1':
      if (s.size != 0) {
        s.mode = (s.mode & 0xFFF) | 0x8000;
        // A hard link with a size has data only if an extension header came before it (kind 4);
        // otherwise the next header follows at once.
        if (s.kind != 4) s.size = 0;
      }
      break;
    case '2': s.mode = (s.mode & 0xFFF) | 0xA000; s.size = 0; break;
    case '5': s.mode = (s.mode & 0xFFF) | 0x4000; s.size = 0; break;
    // Unlike type 5, this folder entry keeps its size, because data follows its header.
    case 'D': s.mode = (s.mode & 0xFFF) | 0x4000; break;
    case 'M': case 'N': case 'S': NotSupported();
    default: s.mode = (s.mode & 0xFFF) | 0x8000; break;
  }
}

// Answers true with s filled and the reader at the member's data, or false at the end of the
// archive, which is a zero block or the file ending between blocks. An extension header reads its
// own data, lets a nested call decode what follows, and then lays its values over the result.
bool QvTarFile::DecodeChain(QvTarReader& in, QvTarHeaderState& s) {
  for (int depth = 0;; ) {
    uint8_t block[kBlock];
    size_t got = in.Read(block, kBlock);
    if (in.Failed()) ReadFailure();
    if (got == 0) return false;
    if (got < kBlock) ReadFailure();
    bool zero = true;
    for (uint8_t b : block)
      if (b != 0) { zero = false; break; }
    if (zero) return false;
    // The checksum is defined with its own field taken as blanks, so the stored value is read
    // before the field is overwritten.
    long long stored = FromNum(block + 148, 8);
    std::memset(block + 148, ' ', 8);
    // Some old writers summed signed bytes, so either sum is accepted. The byte 0xE4 adds 228 to
    // one and takes 28 from the other.
    unsigned long usum = 0;
    long ssum = 0;
    for (uint8_t b : block) {
      usum += b;
      ssum += static_cast<signed char>(b);
    }
    if ((stored & 0x3FFFF) != static_cast<long long>(usum & 0x3FFFF) &&
        (stored & 0x3FFFF) != (static_cast<long long>(ssum) & 0x3FFFF))
      BadHeader();
    char type = static_cast<char>(block[156]);
    if (type == 'V') {
      // A volume label is no member; the state starts afresh and the next block is read.
      s = QvTarHeaderState();
      continue;
    }
    // strchr also finds the NUL that ends its string, so type 0, an ordinary file in old archives,
    // has to be excluded.
    if (std::strchr("AKLxXg", type) != nullptr && type != 0) {
      if (++depth > kMaxChain) BadHeader();
      long long size = FromNum(block + 124, 12);
      if (size < 0) BadHeader();
      bool longName = type == 'L' || type == 'K';
      if (size > (longName ? kMaxLongName : kMaxExtension)) {
        if (longName) BadHeader();
        NotSupported();
      }
      std::string data;
      ReadExtraData(in, size, data);
      // Set before the nested call, because the decoding of the member's header depends on it for
      // the kind and for the size of hard links.
      if (!longName) s.kind = 4;
      // An archive that ends right after an extension header is truncated, which is an error and
      // not a normal end.
      if (!DecodeChain(in, s)) {
        FatalErrorMessage(NameMsg(1207));
        throw QvLib::QvFatalError(1300);
      }
      // Applied after the nested call, which has set the name from the member's own header. Where
      // several headers name the member, the first in the archive wins, as it is applied last. The
      // data of A, K and g headers is read just to get past it.
      if (type == 'L') {
        s.name = Utf8Name(UpToNul(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
      } else if (type == 'x' || type == 'X') {
        PaxRecords pax;
        if (!ParseAttributeData(data, pax) || pax.badSize) BadHeader();
        if (pax.sparse) NotSupported();
        if (pax.hasPath) s.name = Utf8Name(pax.path);
        if (pax.hasSize) s.size = pax.size;
      }
      return true;
    }
    // The prefix field extends the 100-byte name: prefix "a" and name "b.txt" give "a/b.txt".
    if (std::memcmp(block + 257, "ustar\0", 6) == 0) {
      if (s.kind != 4) s.kind = 3;
      std::string prefix = UpToNul(block + 345, 155);
      std::string name = UpToNul(block, 100);
      s.name = Utf8Name(prefix.empty() ? name : prefix + "/" + name);
      DecodeCommon(block, s);
    } else if (std::memcmp(block + 257, "ustar  \0", 8) == 0) {
      s.kind = 2;
      s.name = Utf8Name(UpToNul(block, 100));
      DecodeCommon(block, s);
      FromNum(block + 345, 12);
      FromNum(block + 357, 12);
      // A real size stored in this header replaces the one in the common size field.
      if (block[483] != 0) {
        long long real = FromNum(block + 483, 12);
        if (real < 0) BadHeader();
        s.size = real;
      }
      // A sparse map entry, or the flag that more of them follow, means that the data is not the
      // plain file content.
      if (block[386] != 0 || block[482] != 0) NotSupported();
    } else {
      s.kind = 1;
      s.name = Utf8Name(UpToNul(block, 100));
      DecodeCommon(block, s);
    }
    return true;
  }
}

namespace {
// A time that cannot be converted leaves the details without a time stamp instead of failing the
// member.
void ConvertMemberTime(QvFileDetails& details, long long mtime) {
  try {
    QvLib::QvTimeStamp stamp(static_cast<long>(mtime), QvLib::kRoundNone);
    if (stamp.IsSet() && stamp.ConvertToLocalTime()) details.SetTimeStamp(stamp);
  } catch (...) {
  }
}
}  // namespace

// The extraction walk asks NextMember for no times, so conversion is left to the members that are
// really written. The time found by Load is taken if the entry at this index has the same name; it
// is converted anew otherwise.
void QvTarFile::SetMemberTime(QvFileDetails& details, long long index, long long mtime) const {
  if (index >= 0 && index < static_cast<long long>(entries_.size())) {
    const QvFileDetails* loaded = entries_[static_cast<size_t>(index)].get();
    if (loaded != nullptr && loaded->Filename() == details.Filename()) {
      if (loaded->HasTimeStamp()) details.SetTimeStamp(loaded->TimeStamp());
      return;
    }
  }
  ConvertMemberTime(details, mtime);
}

bool QvTarFile::NextMember(QvTarReader& in, QvTarHeaderState& s, QvFileDetails& details, bool withTime) {
  for (;;) {
    // Nothing may carry over from the previous member, least of all the kind, which changes how
    // sizes are read.
    s = QvTarHeaderState();
    if (!DecodeChain(in, s)) return false;
    std::wstring full = s.name.ToWstring();
    size_t slash = full.find_last_of(L"/\\");
    std::wstring last = slash == std::wstring::npos ? full : full.substr(slash + 1);
    // Members such as "dir/._a.txt" are passed over and get no index. Load and ExtractFiles both
    // count by this method, so their indexes agree. A bare "._" is kept.
    if (last.size() >= 3 && last.compare(0, 2, L"._") == 0) {
      if (s.size > kMaxExtension) NotSupported();
      SkipData(in, s.size);
      continue;
    }
    break;
  }
  if (s.name.IsEmpty()) BadHeader();
  details.Reset();
  QvLib::FidString name = s.name;
  // Looked up before the name is rewritten below, because a trailing slash can be the sole sign of
  // a folder.
  bool trailing = name.LastWChar() == L'/' || name.LastWChar() == L'\\';
  name.ConvertToUnixStyle();
  QvLib::QvMakeFileidSecure(name);
  details.SetFilename(name);
  QvLib::QvFileAttributes attr;
  unsigned type = s.mode & 0xF000;
  attr.SetDirectory(type == 0x4000 || (type != 0xA000 && trailing));
  attr.SetSymlink(type == 0xA000);
  attr.SetReadOnly((s.mode & 0x80) == 0);
  details.SetFileAttributes(attr);
  // 0x80 is the owner's write permission.
  details.SetCompressedSize(s.size);
  details.SetUncompressedSize(s.size);
  if (withTime) ConvertMemberTime(details, s.mtime);
  details.SetCompressionMethod(kQvMethodStored);
  return true;
}

void QvTarFile::OpenArchive(QvLib::QvFileIO& io) {
  if (!io.SetFilename(ArchiveName()) || !io.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyNone, 0x180)) {
    FatalErrorMessage(NameMsg(1205));
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
  // SkipData measures sizes against this, so it must be set before the walk starts.
  file_size_ = io.GetSize();
}

// With both bounds negative it only tests for a first member and stores nothing. Otherwise a
// negative first means 0 and a negative last means up to the end.
bool QvTarFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  Unload();
  loaded_names_.clear();
  QvLib::QvFileIO io;
  bool ok = RunOnArchiveFile(io, err, [&] {
    OpenArchive(io);
    QvTarReader in(fileno(io.GetStream()), file_size_);
    QvTarHeaderState s;
    QvFileDetails scratch;
    if (first < 0 && last < 0) {
      if (!NextMember(in, s, scratch)) throw QvLib::QvNoError(kEndOfArchive);
      return;
    }
    long long from = first < 0 ? 0 : first;
    for (long long i = 0;; ++i) {
      auto details = std::make_unique<QvFileDetails>();
      if (!NextMember(in, s, *details)) break;
      if (i >= from && (last < 0 || i <= last)) {
        entries_.push_back(std::move(details));
      } else {
        // A null entry keeps each position equal to the member index: loading 2 to 3 of five
        // members gives null, null, member, member, null.
        entries_.push_back(nullptr);
        partial_ = true;
      }
      SkipData(in, s.size);
    }
    loaded_ = true;
  });
  // A failed walk leaves no half-filled list behind.
  if (!ok) Unload();
  return ok;
}

// Without a loaded list every member counts as loaded. Otherwise the entry at the index is
// compared first, and after that the name may match a loaded member at another index.
bool QvTarFile::FilenameIsLoaded(const QvLib::FidString& name, long long index) const {
  if (!loaded_) return true;
  if (index >= 0 && index < static_cast<long long>(entries_.size()) && entries_[static_cast<size_t>(index)] &&
      entries_[static_cast<size_t>(index)]->Filename() == name)
    return true;
  if (loaded_names_.empty()) {
    // Built on the first miss, so a partly loaded archive is not searched member by member.
    for (const auto& e : entries_)
      if (e) loaded_names_.insert(e->Filename());
    if (loaded_names_.empty()) return false;
  }
  return loaded_names_.count(name) != 0;
}

// The count advances even without callbacks; reporting and the check for an abort need them.
void QvTarFile::AddProgress(long long bytes) {
  progress_.AddToCurrentBytes(bytes);
  if (Callbacks() == nullptr) return;
  PercentComplete(progress_.GetPercentComplete());
  if (AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
}

// Copies exactly size bytes and leaves the padding unread. The code 7006 stands for an archive
// that ends early, 7007 for a failed read.
void QvTarFile::CopyData(QvTarReader& in, int fd, long long size) {
  long long left = size;
  while (left > 0) {
    const char* at = nullptr;
    size_t got = in.Borrow(static_cast<size_t>(std::min<long long>(left, kDirectCopyLimit)), at);
    if (got == 0) throw QvLib::QvSevereError(in.Failed() ? 7007 : 7006);
    left -= static_cast<long long>(got);
    progress_.AddToCurrentBytes(static_cast<long long>(got));
    while (got > 0) {
      // write may take just part of the bytes, so the loop goes on from where it stopped, and a
      // call broken off by a signal is repeated.
      ssize_t put = ::write(fd, at, got);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw QvLib::QvFatalError(errno == ENOSPC || errno == EDQUOT ? 7017 : 7008);
      at += put;
      got -= static_cast<size_t>(put);
    }
  }
  if (!OnPipeBuffer()) throw QvLib::QvFatalError(7002);
}

// Takes over fd and closes it on each path, also when it throws. Afterwards the reader stands at
// the next header.
void QvTarFile::ExtractMember(QvTarReader& in, int fd, const QvLib::FidString& target, long long size, bool crlf,
                              const QvFileDetails& record, long long mtime) {
  if (!crlf && size <= kDirectCopyLimit) {
    // Small members are written on the calling thread from the read buffer: starting the pipe's
    // threads for a few bytes costs more than the copy.
    try {
      CopyData(in, fd, size);
    } catch (...) {
      ::close(fd);
      throw;
    }
    // Set after the last write, since writing would change the time again. The pipe path below
    // waits for Close for the same reason.
    if (record.HasTimeStamp()) ShrSetOpenFileTime(fd, mtime);
    ::close(fd);
  } else {
    ::close(fd);
    QvLib::QvFileIO out;
    if (!out.SetFilename(target) || !out.Open(0x8302, QvLib::kQvShareDenyReadWrite, 0x180))
      throw QvLib::QvFatalError(kQvArcCreateFailed);
    try {
      PipeData(in, out, size, crlf);
    } catch (...) {
      out.Close();
      throw;
    }
    out.Close();
    if (record.HasTimeStamp()) ShrSetPathTime(target, mtime);
  }
  // The copy took size bytes only: a member of 700 bytes leaves 324 of padding.
  long long pad = size % kBlock ? kBlock - size % kBlock : 0;
  if (pad > 0 && !in.Skip(pad)) throw QvLib::QvFatalError(kQvArcReadFailed);
}

// The tracker and the converter are made on first use and serve later members, hence the Reset
// calls. The tracker comes before the converter, so progress counts archive bytes and not the
// bytes after line end conversion.
void QvTarFile::PipeData(QvTarReader& in, QvLib::QvFileIO& out, long long size, bool crlf) {
  if (!tracker_) tracker_ = std::make_unique<QvPipeLib::QvProgressTracker>(progress_, queue1_, queue2_);
  if (crlf && !crlf_) crlf_ = std::make_unique<QvPipeLib::QvCrLfConverter>(queue1_, queue2_);
  QvTarExtractSourceNode source(in, size, queue1_, queue2_);
  QvPipeLib::QvFileOut target(out, queue1_, queue2_);
  QvPipeLib::QvPipe pipe(queue1_, queue2_, source);
  tracker_->Reset();
  pipe.AddNode(*tracker_);
  if (crlf) {
    crlf_->Reset();
    pipe.AddNode(*crlf_);
  }
  pipe.SetTargetNode(target);
  QvReadOnlyExtractCallBack cb(*this);
  pipe.Execute(cb);
}

bool QvTarFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  QvLib::QvFileIO io;
  bool ok = RunOnArchiveFile(io, err, [&] {
    CheckMembersToExtract(1202, 1203);
    OpenArchive(io);
    QvTarReader in(fileno(io.GetStream()), file_size_);
    // Workload pass.
    progress_.ResetToZero();
    QvTarHeaderState s;
    QvFileDetails details;
    long long total = 0, counted = 0;
    // This pass must select members by the same tests as the second one, or the total would not
    // match the progress added there.
    for (long long i = 0; NextMember(in, s, details, false); ++i) {
      unsigned long strip = 0;
      if (FilenameIsIncluded(options, details.Filename(), strip) && FilenameIsLoaded(details.Filename(), i)) {
        total += s.size;
        ++counted;
      }
      SkipData(in, s.size);
    }
    // The first pass left the reader at the end of the archive.
    in.Seek(0);
    progress_.SetTotalBytes(total);
    if (counted == 0) {
      if (!ProcessMessage(QvLib::kQvLevelWarning, NameMsg(1204))) throw QvLib::QvFatalError(kQvArcInterrupted);
      throw QvLib::QvWarning(kQvArcNothingToExtract);
    }
    if (Callbacks() == nullptr) _qvlib_assert(L"QvArcLib/Tar/QvTarFile", __LINE__);
    ShrFileOSI checker(&callback_mutex_, Callbacks(), options.OverwriteNone(), options.OverwriteAll());
    ShrFolderSet folders;
    folders.SetBaseFolder(options.ExtractTo());
    std::wstring last_folder;
    for (long long i = 0; NextMember(in, s, details, false); ++i) {
      QvLib::FidString name = details.Filename();
      unsigned long strip = 0;
      if (!FilenameIsIncluded(options, name, strip) || !FilenameIsLoaded(name, i)) {
        // Not part of the total, so no progress is added here, unlike for the members skipped
        // further down.
        SkipData(in, s.size);
        continue;
      }
      QvLib::FidString target = options.ExtractTo();
      ShrCreateTargetFilename(name, options.NoPath(), target, strip);
      int dots = checker.CheckParentReference(target);
      if (dots == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (dots != 0) {
        AddProgress(s.size);
        SkipData(in, s.size);
        continue;
      }
      // Members of one folder follow each other: its folders were checked for the previous member, and
      // nothing this run writes can have turned one into a link since.
      std::wstring folderPart = target.ToWstring();
      folderPart.resize(std::min(folderPart.size(), folderPart.find_last_of(L'/') == std::wstring::npos
                                                        ? size_t{0}
                                                        : folderPart.find_last_of(L'/')));
      // With "out/a/1" followed by "out/a/2" the folders are checked once. A target without a
      // folder part is checked every time.
      if (folderPart.empty() || folderPart != last_folder) {
        if (!ShrCreateFolders(target, folders)) {
          SetViewLastText(TextMsg(1201, target));
          throw QvLib::QvFatalError(kQvArcCannotCreateFolder);
        }
        last_folder = folderPart;
      }
      if (details.FileAttributes().Directory()) {
        SetStatusText(TextMsg(1200, ShrGetSimpleName(name)));
        SetViewLastText(TextMsg(1200, name));
        // Without paths a folder member creates nothing; it is only shown and counted.
        if (!options.NoPath() && !ShrCreateFolderPath(target, folders)) {
          SetViewLastText(TextMsg(1201, target));
          throw QvLib::QvFatalError(kQvArcCannotCreateFolder);
        }
        if (!options.NoPath() && (s.mode & 0777) != 0) ShrSetArchiveMode(target, s.mode, true);
        SkipData(in, s.size);
        AddProgress(s.size);
        continue;
      }
      // Done before the copy below, because the record decides whether the written file gets a
      // time.
      SetMemberTime(details, i, s.mtime);
      QvFileDetails record = details;
      QvLib::QvFileAttributes attr = record.FileAttributes();
      attr.SetSymlink(false);  // links are written as plain files
      record.SetFileAttributes(attr);
      int fd = -1;
      int answer = checker.OpenNewTarget(target, record, fd);
      if (answer == kShrSkip || answer == kShrDevice) {
        AddProgress(s.size);
        SkipData(in, s.size);
        continue;
      }
      if (answer == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (answer != kShrWrite) throw QvLib::QvFatalError(kQvArcCreateFailed);
      SetStatusText(TextMsg(1200, ShrGetSimpleName(name)));
      SetViewLastText(TextMsg(1200, name));
      try {
        ExtractMember(in, fd, target, s.size, options.CrLfConversion(), record, s.mtime);
      } catch (const QvLib::QvError& e) {
        ::unlink(target.Utf8());
        // The target is already closed and removed here; queued messages go out before the error
        // leaves this member.
        ProcessMessageQueues();
        // This code is already one of the archive's own; the others may be pipe codes and are
        // translated into the format's band.
        if (e.GetID() == kQvArcCreateFailed) throw;
        throw QvLib::QvFatalError(TranslatePipeLibError(e.GetID()));
      }
      // The stored permission bits, as Zip and LHA keep them; setuid, setgid and sticky never come from
      // an archive. A mode of 0 (some old writers) falls back to the attributes.
      if ((s.mode & 0777) != 0)
        ShrSetArchiveMode(target, s.mode, false);
      else
        ShrSetFileAttributes(target, attr, options.RestoreHRSAttr(), true);
      if (!PostExtractNotification(target)) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
  });
  // Drained after success and failure alike.
  ProcessMessageQueues();
  return ok;
}

QvArchive* QvCreateTarArchive(const QvLib::FidString& archiveName) { return new QvTarFile(archiveName); }

void QvRegisterTarFormat() { QvRegisterArchiveFormat(kQvArcTypeTar, &QvCreateTarArchive); }

}  // namespace QvArcLib
