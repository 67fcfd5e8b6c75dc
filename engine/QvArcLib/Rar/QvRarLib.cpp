// The handle holds the volume list (found at open), the merged entry list from our header reader, and a
// libarchive reader over all the volumes. Each header read advances libarchive by one entry and pairs it
// with our entry of the same position; processing reads libarchive's data for it and checks its length.
#include "QvArcLib/Rar/QvRarLib.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QvLib/QvRawUtf8.h"

namespace QvArcLib {
namespace QvRarLib {
namespace {

std::string ToUtf8(const std::wstring& text) { return QvLib::QvRawUtf8(text); }

// Invalid sequences become U+FFFD one byte at a time.
std::wstring FromUtf8(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      ok = (cb & 0xC0) == 0x80;
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += len;
  }
  return out;
}

bool IsFile(const std::wstring& name) {
  struct stat st {};
  return ::stat(ToUtf8(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// DOS date and time (local wall clock) from seconds since 1970.
uint32_t DosTime(int64_t t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  if (::localtime_r(&tt, &tm) == nullptr || tm.tm_year < 80 || tm.tm_year > 207) return 0;
  return static_cast<uint32_t>(((tm.tm_year - 80) << 25) | ((tm.tm_mon + 1) << 21) | (tm.tm_mday << 16) |
                               (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace

class QvRarHandle {
 public:
  QvRarCallback callback = nullptr;
  void* user = nullptr;
  uint32_t arcFlags = 0;
  std::vector<std::string> volumes;  // UTF-8 paths
  std::vector<QvRarFileHeader> entries;
  struct archive* reader = nullptr;
  size_t next = 0;        // entries read so far
  bool current = false;   // a header was read and not yet processed
  QvRarFileHeader entry;  // the current one
  bool haveOwn = false;   // our header reader knows the current entry
  bool keepBroken = false;
  int walkError = 0;  // where our header walk stopped on damage; libarchive reads no further
  int Call(unsigned msg, intptr_t p1, intptr_t p2) {
    return callback == nullptr ? 1 : callback(msg, user, p1, p2);
  }
  ~QvRarHandle() {
    if (reader != nullptr) archive_read_free(reader);
  }
};

int RARGetDllVersion() { return kDllVersion; }

const char* RAREncryptionUnsupportedText() {
  return "This RAR archive is encrypted. Encrypted RAR archives cannot be opened by this version.";
}

int RARGetVolumeNumber(const std::wstring& fileName, bool oldNumbering) {
  std::wstring name = fileName;
  const size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  if (name.find(L'.') == std::wstring::npos) name += L".rar";
  if (!oldNumbering) {
    size_t end = name.size();
    while (end > 0 && !std::iswdigit(name[end - 1])) --end;
    if (end > 0) {
      size_t start = end;
      while (start > 0 && std::iswdigit(name[start - 1])) --start;
      long long v = 0;
      for (size_t i = start; i < end; ++i) {
        v = v * 10 + (name[i] - L'0');
        if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
      }
      return static_cast<int>(v);
    }
  }
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot + 3 < name.size() && std::iswdigit(name[dot + 2]) && std::iswdigit(name[dot + 3])) {
    return (name[dot + 2] - L'0') * 10 + (name[dot + 3] - L'0');
  }
  return -1;
}

std::wstring RARNextVolumeName(const std::wstring& name, bool newNumbering) {
  std::wstring out = name;
  const size_t slash = out.find_last_of(L"/\\");
  const size_t base = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = out.rfind(L'.');
  if (newNumbering) {
    // Count on the digit run before the extension: x.part01.rar -> x.part02.rar.
    size_t end = dot != std::wstring::npos && dot > base ? dot : out.size();
    while (end > base && !std::iswdigit(out[end - 1])) --end;
    if (end == base) return std::wstring();
    size_t i = end;
    while (true) {
      if (i == base || !std::iswdigit(out[i - 1])) {
        out.insert(i, 1, L'1');
        break;
      }
      if (out[i - 1] == L'9') {
        out[i - 1] = L'0';
        --i;
        continue;
      }
      ++out[i - 1];
      break;
    }
    return out;
  }
  // Old numbering: x.rar -> x.r00 -> x.r01 ... x.r99 -> x.s00.
  if (dot == std::wstring::npos || dot < base) return out + L".r00";
  const std::wstring ext = out.substr(dot + 1);
  if (ext.size() == 3 && (ext[0] == L'r' || ext[0] == L'R') && (ext[1] == L'a' || ext[1] == L'A') &&
      (ext[2] == L'r' || ext[2] == L'R')) {
    return out.substr(0, dot + 1) + (ext[0] == L'R' ? L"R00" : L"r00");
  }
  if (ext.size() == 3 && std::iswdigit(ext[1]) && std::iswdigit(ext[2])) {
    int n = (ext[1] - L'0') * 10 + (ext[2] - L'0') + 1;
    wchar_t lead = ext[0];
    if (n == 100) {
      n = 0;
      ++lead;
    }
    std::wstring e;
    e += lead;
    e += static_cast<wchar_t>(L'0' + n / 10);
    e += static_cast<wchar_t>(L'0' + n % 10);
    return out.substr(0, dot + 1) + e;
  }
  return std::wstring();
}

QvRarHandle* RAROpenArchiveEx(QvRarOpenArchiveData& data) {
  data.openResult = 0;
  data.flags = 0;
  auto h = std::make_unique<QvRarHandle>();
  h->callback = data.callback;
  h->user = data.userData;
  std::wstring volume = data.arcName;
  QvRarVolumeInfo first = QvRarReadVolume(ToUtf8(volume));
  if (first.error == kErarEOpen || first.error == kErarERead || first.error == kErarUnknownFormat) {
    data.openResult = first.error;
    return nullptr;
  }
  h->arcFlags = first.arcFlags;
  data.flags = first.arcFlags;
  // Headers our walk rejects are never handed to libarchive.
  if (first.error != 0 && first.files.empty()) {
    data.openResult = kErarBadArchive;
    return nullptr;
  }
  QvRarVolumeInfo info = std::move(first);
  // Walk the volumes, merging members split across them.
  while (true) {
    h->volumes.push_back(ToUtf8(volume));
    for (auto& f : info.files) {
      if ((f.flags & kRarFileSplitBefore) != 0 && !h->entries.empty() &&
          (h->entries.back().flags & kRarFileSplitAfter) != 0) {
        QvRarFileHeader& prev = h->entries.back();
        prev.packSize += f.packSize;
        prev.fileCrc = f.fileCrc;
        prev.crcPresent = f.crcPresent;
        prev.flags = (prev.flags & ~kRarFileSplitAfter) | (f.flags & kRarFileSplitAfter);
        continue;
      }
      h->entries.push_back(std::move(f));
    }
    if (info.error != 0) h->walkError = info.error == kErarEOpen ? kErarEOpen : kErarBadData;
    const bool lastSplit = !h->entries.empty() && (h->entries.back().flags & kRarFileSplitAfter) != 0;
    const bool more = (h->arcFlags & kRarArcVolume) != 0 && (info.moreVolumes || lastSplit) && info.error == 0;
    if (!more || h->volumes.size() >= 100000) break;
    std::wstring next = RARNextVolumeName(volume, (h->arcFlags & kRarArcNewNumbering) != 0);
    if (next.empty()) break;
    if (!IsFile(next)) {
      std::vector<wchar_t> buf(kVolumeNameChars, L'\0');
      next.copy(buf.data(), std::min(next.size(), kVolumeNameChars - 1));
      if (h->Call(kUcmChangeVolumeW, reinterpret_cast<intptr_t>(buf.data()), kRarVolAsk) != 1) {
        data.openResult = kErarAborted;
        return nullptr;
      }
      buf.back() = L'\0';
      next = buf.data();
      if (!IsFile(next)) {
        data.openResult = kErarEOpen;
        return nullptr;
      }
    }
    std::vector<wchar_t> note(kVolumeNameChars, L'\0');
    next.copy(note.data(), std::min(next.size(), kVolumeNameChars - 1));
    if (h->Call(kUcmChangeVolumeW, reinterpret_cast<intptr_t>(note.data()), kRarVolNotify) == -1) {
      data.openResult = kErarAborted;
      return nullptr;
    }
    volume = next;
    info = QvRarReadVolume(ToUtf8(volume));
    if (info.error == kErarEOpen || info.error == kErarUnknownFormat) {
      data.openResult = kErarEOpen;
      return nullptr;
    }
  }
  if ((h->arcFlags & kRarArcEncryptedHeaders) != 0) return h.release();  // headers refused when read
  h->reader = archive_read_new();
  if (h->reader == nullptr) {
    data.openResult = kErarNoMemory;
    return nullptr;
  }
  archive_read_support_format_rar(h->reader);
  archive_read_support_format_rar5(h->reader);
  std::vector<const char*> names;
  for (const auto& v : h->volumes) names.push_back(v.c_str());
  names.push_back(nullptr);
  if (archive_read_open_filenames(h->reader, names.data(), 65536) != ARCHIVE_OK) {
    data.openResult = kErarBadArchive;
    return nullptr;
  }
  return h.release();
}

int RARReadHeaderEx(QvRarHandle* h, QvRarHeaderDataEx& header) {
  header = QvRarHeaderDataEx{};
  if (h == nullptr) return kErarBadArchive;
  if ((h->arcFlags & kRarArcEncryptedHeaders) != 0) return kErarEncryptionUnsupported;
  if (h->current) {
    const int r = RARProcessFile(h, kRarSkip, std::string());
    if (r != kErarSuccess) return r;
  }
  if (h->walkError != 0 && h->next >= h->entries.size()) return h->walkError;
  struct archive_entry* e = nullptr;
  const int r = archive_read_next_header(h->reader, &e);
  if (r == ARCHIVE_EOF) return kErarEndArchive;
  if (r == ARCHIVE_FATAL || r == ARCHIVE_RETRY || e == nullptr) {
    // An encrypted member that hides the rest of the archive is still refused as encrypted.
    if (h->next < h->entries.size() && (h->entries[h->next].flags & kRarFileEncrypted) != 0)
      return kErarEncryptionUnsupported;
    return kErarBadData;
  }
  h->haveOwn = h->next < h->entries.size();
  h->entry = h->haveOwn ? h->entries[h->next] : QvRarFileHeader{};
  ++h->next;
  h->current = true;
  // Our reader decodes the stored names itself (RAR 4 wide names included); libarchive's name serves
  // entries our reader did not see.
  if (h->haveOwn) {
    header.fileName = FromUtf8(h->entry.name);
  } else {
    const char* utf8 = archive_entry_pathname_utf8(e);
    const char* raw = archive_entry_pathname(e);
    header.fileName = FromUtf8(utf8 != nullptr ? utf8 : raw != nullptr ? raw : "");
  }
  if (!h->haveOwn) {
    // Not seen by our reader: what libarchive knows.
    h->entry.unpSize = archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
    h->entry.unpSizeKnown = archive_entry_size_is_set(e) != 0;
    if (archive_entry_filetype(e) == AE_IFDIR) h->entry.flags |= kRarFileDirectory;
    if (archive_entry_filetype(e) == AE_IFLNK) h->entry.symlink = true;
    h->entry.hostOs = kRarHostUnix;
    h->entry.fileAttr = archive_entry_mode(e);
    if (archive_entry_mtime_is_set(e)) h->entry.unixTime = archive_entry_mtime(e);
  }
  if (archive_entry_is_data_encrypted(e)) h->entry.flags |= kRarFileEncrypted;
  if (archive_entry_filetype(e) == AE_IFDIR) h->entry.flags |= kRarFileDirectory;
  const QvRarFileHeader& f = h->entry;
  header.flags = f.flags;
  header.packSize = static_cast<uint32_t>(f.packSize);
  header.packSizeHigh = static_cast<uint32_t>(f.packSize >> 32);
  header.unpSize = static_cast<uint32_t>(f.unpSize);
  header.unpSizeHigh = static_cast<uint32_t>(f.unpSize >> 32);
  header.hostOs = f.hostOs;
  header.fileCrc = f.fileCrc;
  header.fileTime = f.dosTime != 0 ? f.dosTime : f.unixTime ? DosTime(*f.unixTime) : 0;
  header.unpVer = f.unpVer;
  header.method = f.method;
  header.fileAttr = f.fileAttr;
  header.symlink = f.symlink || archive_entry_filetype(e) == AE_IFLNK;
  if (const char* link = archive_entry_symlink_utf8(e)) header.linkTarget = link;
  return kErarSuccess;
}

int RARProcessFile(QvRarHandle* h, int operation, const std::string& destPath) {
  if (h == nullptr || h->reader == nullptr || !h->current) return kErarBadArchive;
  h->current = false;
  const QvRarFileHeader& f = h->entry;
  if (operation == kRarSkip) {
    return archive_read_data_skip(h->reader) == ARCHIVE_OK ? kErarSuccess : kErarBadData;
  }
  const bool dir = (f.flags & kRarFileDirectory) != 0;
  if (dir) {
    if (operation == kRarExtract && ::mkdir(destPath.c_str(), 0777) != 0) {
      struct stat st {};
      if (errno != EEXIST || ::lstat(destPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErarECreate;
    }
    archive_read_data_skip(h->reader);
    return kErarSuccess;
  }
  if ((f.flags & kRarFileEncrypted) != 0) {
    archive_read_data_skip(h->reader);
    return kErarEncryptionUnsupported;
  }
  int fd = -1;
  if (operation == kRarExtract) {
    // A link left at the target by an earlier member is replaced, never written through.
    struct stat st {};
    if (::lstat(destPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(destPath.c_str());
    fd = ::open(destPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      archive_read_data_skip(h->reader);
      return kErarECreate;
    }
  }
  int result = kErarSuccess;
  uint64_t total = 0;
  std::vector<char> buf(1 << 16);
  while (true) {
    const la_ssize_t n = archive_read_data(h->reader, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      result = kErarBadData;
      break;
    }
    total += static_cast<uint64_t>(n);
    if (f.unpSizeKnown && h->haveOwn && total > f.unpSize) {
      result = kErarBadData;  // more data than the header declares
      break;
    }
    if (fd >= 0) {
      size_t done = 0;
      while (done < static_cast<size_t>(n)) {
        const ssize_t w = ::write(fd, buf.data() + done, static_cast<size_t>(n) - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
      }
      if (done != static_cast<size_t>(n)) {
        result = kErarEWrite;
        break;
      }
    }
    if (h->Call(kUcmProcessData, reinterpret_cast<intptr_t>(buf.data()), static_cast<intptr_t>(n)) == -1) {
      result = kErarAborted;
      break;
    }
  }
  if (result == kErarSuccess && f.unpSizeKnown && total != f.unpSize) result = kErarBadData;
  if (fd >= 0) {
    if (::close(fd) != 0 && result == kErarSuccess) result = kErarEClose;
    if (result != kErarSuccess && (!h->keepBroken || result == kErarAborted)) ::unlink(destPath.c_str());
  }
  if (result != kErarSuccess) archive_read_data_skip(h->reader);
  return result;
}

int RARCloseArchive(QvRarHandle* h) {
  delete h;
  return kErarSuccess;
}

void RARSetKeepBrokenOption(QvRarHandle* h, int keep) {
  if (h != nullptr) h->keepBroken = keep != 0;
}

}  // namespace QvRarLib
}  // namespace QvArcLib
