// Split-part input: part lookup by name form, part changes during reads, and the buffer window that
// maps buffer positions back to parts.
#include "QvArcLib/Zip/Split/QvSpanInput.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {

// Moves one open file from part to part so that callers see continuous input, and remembers which
// parts the last buffer fill touched. Read and Seek change parts through ChangeDiskette, which
// closes the old file, lets AccessNextPart settle the next name and reopens through OpenFile;
// LSEEK_SPANNED first tries to move within the filled buffer. The name form found by folder scan,
// lookup or prompt is kept in status_ and nameType_ and steers later lookups. SetDiskInfo has to
// follow Open, which resets the part numbers to -1, or no read goes on into another part.
std::wstring Wide(const QvLib::FidString& s) { return s.ToWstring(); }

bool Exists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(QvLib::FidString(path).Utf8()), ec);
}

std::wstring LastComponent(const std::wstring& p) {
  size_t s = p.find_last_of(L"/\\");
  return s == std::wstring::npos ? p : p.substr(s + 1);
}

std::wstring FolderOf(const std::wstring& p) {
  size_t s = p.find_last_of(L"/\\");
  if (s == std::wstring::npos) return L"./";
  return p.substr(0, s + 1);
}

// A dot in first place starts no extension, so .zip is all stem. Only the last dot counts:
// a.zip.z01 gives a.zip here and z01 from ExtOf.
std::wstring StemOf(const std::wstring& nameExt) {
  size_t d = nameExt.find_last_of(L'.');
  return d == std::wstring::npos || d == 0 ? nameExt : nameExt.substr(0, d);
}

std::wstring ExtOf(const std::wstring& nameExt) {
  size_t d = nameExt.find_last_of(L'.');
  return d == std::wstring::npos || d == 0 ? std::wstring() : nameExt.substr(d + 1);
}

// The length test must come first, because std::equal reads as many characters of b as a has.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// minLen counts the whole extension, letters included: with from 1 and minLen 3, z01 passes and z1
// is too short.
bool DigitsFrom(const std::wstring& ext, size_t from, size_t minLen) {
  if (ext.size() < minLen || ext.size() <= from) return false;
  return std::all_of(ext.begin() + static_cast<long>(from), ext.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

QvSpanInput::QvSpanInput(QvZipHost& host) : host_(host) {}

QvLib::FidString QvSpanInput::ZForm(long long number) const {
  wchar_t buf[40];
  if (number <= 99)
    swprintf(buf, 40, zipx_ ? L".zx%.2lld" : L".z%.2lld", number);
  else
    swprintf(buf, 40, zipx_ ? L".zx%lld" : L".z%lld", number);
  return QvLib::FidString(buf);
}

QvLib::FidString QvSpanInput::PlainForm(long long number) const {
  wchar_t buf[40];
  swprintf(buf, 40, L".%lld", number);
  return QvLib::FidString(buf);
}

// The host's archive name, when it has a value, is opened in place of name. Window, name form and
// part numbers are forgotten so that an earlier archive does not steer lookups in this one.
bool QvSpanInput::Open(const QvLib::FidString& name, unsigned short openMode, unsigned short shareMode) {
  if (!name.HasValue()) return false;
  Close();
  fileName_ = host_.ZipArchiveName();
  if (!fileName_.HasValue()) fileName_ = name;
  if (!file_.SetFilename(fileName_)) return false;
  openMode_ = openMode, shareMode_ = shareMode;
  if (!file_.Open(openMode, shareMode, 0x180)) return false;
  size_ = file_.GetSize();
  current_ = last_ = -1;
  winStartPart_ = winEndPart_ = -1;
  winStartOffset_ = winEndOffset_ = 0;
  boundaries_.clear();
  decided_ = false;
  status_ = kSplitNotLooked;
  nameType_ = kNameUnknown;
  lastLeft_ = threeDigits_ = false;
  archivePath_ = QvLib::FidString(QvLib::NullFidString{});
  zipx_ = SameText(ExtOf(LastComponent(Wide(name))), L"zipx");
  return true;
}

bool QvSpanInput::OpenFile() {
  if (!file_.SetFilename(fileName_) || !file_.Open(openMode_, shareMode_, 0x180)) return false;
  size_ = file_.GetSize();
  return true;
}

void QvSpanInput::Close() {
  if (file_.IsOpen()) file_.Close();
  boundaries_.clear();
}

void QvSpanInput::SetDiskInfo(long long current, long long last) {
  if (current != -1) current_ = current;
  if (last != -1) last_ = last;
}

void QvSpanInput::IssueMessage(const QvLib::QvMsg& message, QvLib::QvErrorLevel level) {
  QvLib::QvThreadedMsgQueue* q = level == QvLib::kQvLevelNone ? infoQueue_ : errorQueue_;
  if (q)
    q->AddToQueue(message, level);
  else
    host_.PostZipMessage(level, message);
}

// buffer already points at the place to fill; bufferOffset only says how far that lies from the
// start of the window, and 0 starts a new window by dropping the boundaries.
int QvSpanInput::Read(char* buffer, int length, int bufferOffset) {
  if (bufferOffset == 0) boundaries_.clear();
  if (length <= 0) return 0;
  if (!file_.IsOpen()) return -1;
  uint32_t got = file_.Read(buffer, static_cast<unsigned long>(length));
  if (file_.IsError()) return -1;
  while (last_ > 0 && got < static_cast<uint32_t>(length) && current_ >= 0 && current_ < last_) {
    if (!ChangeDiskette(current_ + 1)) return -1;
    // Recorded after the change, so current_ is the new part. In a new window where part 0 gave 60
    // of 100 bytes, the entry is part 1 at 60, and the next read fills from buffer + 60. An empty
    // part just takes another round.
    boundaries_.push_back({static_cast<int32_t>(current_), static_cast<int64_t>(bufferOffset) + got});
    uint32_t more = file_.Read(buffer + got, static_cast<unsigned long>(length) - got);
    if (file_.IsError()) return -1;
    got += more;
  }
  return static_cast<int>(got);
}

long long QvSpanInput::Seek(long long part, long long offset, QvLib::QvSeekOption origin) {
  if (last_ > 0 && part != -1 && part != current_ && !ChangeDiskette(part)) return -1;
  if (!file_.IsOpen()) return -1;
  return file_.Seek(offset, origin);
}

// Outside the numbered forms, parts may share one name, so the first 512 bytes are kept in ident_
// for FileVerifiedDifferent to compare. Both sides are zero-filled before reading, which lets a
// part shorter than that still match itself.
void QvSpanInput::FinishOldDiskette() {
  if (status_ != kSplitNumbered && file_.IsOpen()) {
    std::fill(std::begin(ident_), std::end(ident_), 0);
    file_.Seek(0, QvLib::kQvSeekBegin);
    file_.Read(reinterpret_cast<char*>(ident_), sizeof ident_);
    if (current_ == last_) lastLeft_ = true;
  }
  if (file_.IsOpen()) file_.Close();
}

// The old file is closed before the number is checked, so a part out of range leaves the input
// closed. Asking for the current part only reopens it.
bool QvSpanInput::ChangeDiskette(long long part) {
  FinishOldDiskette();
  if (part < 0 || part > last_) return false;
  if (part != current_) {
    // Done once per Open and before the first lookup, because it also fills archivePath_, from
    // which AccessNextPart builds its names.
    if (!decided_) IsSplitZipfile();
    if (!AccessNextPart(part)) return false;
  }
  return OpenFile();
}

bool QvSpanInput::IsSplitZipfile() {
  archivePath_ = host_.ZipArchiveName();
  DirectoryWithFileHasOtherParts();
  decided_ = true;
  return true;
}

// The first matching entry in listing order settles the name form. Without a match status_ stays
// as it was, and AccessNextPart tries the forms one by one.
bool QvSpanInput::DirectoryWithFileHasOtherParts() {
  const std::wstring path = Wide(archivePath_);
  const std::wstring nameExt = LastComponent(path), stem = StemOf(nameExt), ext = ExtOf(nameExt);
  const bool zipLike = SameText(ext, L"zip") || SameText(ext, L"zipx");
  std::error_code ec;
  std::filesystem::directory_iterator it(std::filesystem::path(QvLib::FidString(FolderOf(path)).Utf8()), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::wstring f = Wide(QvLib::FidString(it->path().filename().string().c_str()));
    std::wstring fStem = StemOf(f), fExt = ExtOf(f);
    if (fExt.empty() || std::towlower(fExt[0]) != L'z') continue;
    // For a.zip, the entry a.z01 matches here by its stem a, and a.zip.z01 matches below by its
    // stem a.zip. Requiring digits keeps a.zip from matching itself.
    if (zipLike && SameText(fStem, stem) &&
        (DigitsFrom(fExt, 1, 3) || (zipx_ && fExt.size() >= 4 && std::towlower(fExt[1]) == L'x' && DigitsFrom(fExt, 2, 4)))) {
      nameType_ = kNameZForm, status_ = kSplitNumbered;
      return true;
    }
    if (SameText(fStem, nameExt) && DigitsFrom(fExt, 1, 3)) {
      nameType_ = kNameExtZForm, status_ = kSplitNumbered;
      return true;
    }
  }
  return false;
}

// A hit changes name, part and form together; a miss goes into tried_, the list that Prompt
// offers.
bool QvSpanInput::NextPartHelper(const QvLib::FidString& folder, const QvLib::FidString& candidate, NAME_TYPE type,
                                 long long part) {
  std::wstring full = Wide(folder) + Wide(candidate);
  if (Exists(full)) {
    fileName_ = QvLib::FidString(full);
    current_ = part;
    nameType_ = type;
    status_ = kSplitNumbered;
    // Part indexes start at 0, so 99 is number 100, the first with three digits.
    threeDigits_ = part >= 99;
    return true;
  }
  tried_.emplace_back(candidate, type);
  return false;
}

bool QvSpanInput::FileVerifiedDifferent() {
  QvLib::QvFileIO f(fileName_);
  if (!f.Open(openMode_, shareMode_, 0x180)) return true;
  unsigned char head[512] = {};
  f.Read(reinterpret_cast<char*>(head), sizeof head);
  f.Close();
  return !std::equal(std::begin(head), std::end(head), std::begin(ident_));
}

// Settles fileName_ and current_ from the user's answer; whether a chosen numbered file exists
// shows only when ChangeDiskette opens it. A refusal from the host throws, while an empty tried_
// or a choice below one answers false.
bool QvSpanInput::Prompt(long long part, const QvLib::FidString& initial, bool firstLookup) {
  const std::wstring nameExt = LastComponent(Wide(archivePath_));
  for (;;) {
    QvLib::FidList list;
    for (const auto& t : tried_) list.AddToBack(t.first);
    QvLib::FidString folder = initial;
    int choice = 0;
    if (tried_.empty()) return false;
    if (!host_.ZipLocationPrompt(host_.ZipArchiveName(), folder, static_cast<int>(part + 1), list, choice))
      throw QvLib::QvFatalError(8);
    // The one-based index of the chosen entry; an index past the list names its last entry, the
    // archive's own name when the list holds it.
    if (choice < 1) return false;
    if (static_cast<size_t>(choice) > tried_.size()) choice = static_cast<int>(tried_.size());
    std::wstring dir = Wide(folder);
    if (!dir.empty() && dir.back() != L'/') dir += L'/';
    const auto& chosen = tried_[static_cast<size_t>(choice - 1)];
    // Once the archive is numbered, the chosen form is taken as it is. On a first lookup, choosing
    // anything but the archive's own name makes it numbered.
    if (status_ == kSplitNumbered || (firstLookup && chosen.second != kNameOwn)) {
      status_ = kSplitNumbered;
      nameType_ = chosen.second;
      threeDigits_ = part >= 99;
      fileName_ = QvLib::FidString(dir + Wide(chosen.first));
      current_ = part;
      return true;
    }
    // Every part under the archive's own name, in folders the user names.
    status_ = kSplitSameName;
    nameType_ = kNameOwn;
    // For parts of the same name, another folder is enough to accept the answer. In the same
    // folder the file must differ from the part just left, or the user must confirm it; otherwise
    // the question is asked again.
    if (!SameText(dir, FolderOf(Wide(fileName_)))) {
      fileName_ = QvLib::FidString(dir + nameExt);
      current_ = part;
      return true;
    }
    if (FileVerifiedDifferent()) {
      current_ = part;
      return true;
    }
    QvLib::QvMsg m(311, QvLib::kLibraryArchive, nameExt.c_str());
    m.AddStringParameter(dir.c_str());
    if (host_.ZipMsgBox(m, QvLib::QvMsg(301, QvLib::kLibraryArchive), static_cast<QvMsgBoxOption>(276)) == kQvIdYes) {
      current_ = part;
      return true;
    }
  }
}

bool QvSpanInput::AccessNextPart(long long part) {
  tried_.clear();
  const std::wstring archive = Wide(archivePath_);
  const std::wstring nameExt = LastComponent(archive), stem = StemOf(nameExt), ext = ExtOf(nameExt);
  const bool zip = SameText(ext, L"zip"), zipLike = zip || SameText(ext, L"zipx");
  // Lookups start beside the part in use, which after a prompt may not be the archive's own
  // folder.
  const QvLib::FidString F(FolderOf(Wide(fileName_)));
  const QvLib::FidString own(nameExt);

  if (part == last_) {
    if (status_ == kSplitSameName) {
      if (nameType_ == kNameUnknown) nameType_ = kNameOwn;
      if (lastLeft_ && Exists(archive) && !FileVerifiedDifferent()) {
        fileName_ = archivePath_, current_ = part;
        return true;
      }
      tried_.emplace_back(own, kNameOwn);
      return Prompt(part, F, false);
    }
    if (Exists(archive)) {
      fileName_ = archivePath_, current_ = part;
      return true;
    }
    tried_.emplace_back(own, kNameOwn);
    return Prompt(part, QvLib::FidString(FolderOf(archive)), false);
  }

  // Names count from 1 and indexes from 0: index 0 is .z01, index 99 is .z100 or .100.
  const long long N = part + 1;
  const QvLib::FidString Z = ZForm(N), P = PlainForm(N);
  const bool plainOk = N >= 100 && !zipx_;
  const QvLib::FidString nameZ(stem + Wide(Z)), extZ(nameExt + Wide(Z));
  const QvLib::FidString nameP(stem + Wide(P)), extP(nameExt + Wide(P));
  switch (status_) {
    // The scan found no form. The first name that exists sets the form for later parts; if none
    // does, the misses and the archive's own name are offered to the user.
    case kSplitNotLooked:
      if (zipLike && NextPartHelper(F, nameZ, kNameZForm, part)) return true;
      if (NextPartHelper(F, extZ, kNameExtZForm, part)) return true;
      if (plainOk && zip && NextPartHelper(F, nameP, kNamePlain, part)) return true;
      if (plainOk && NextPartHelper(F, extP, kNameExtPlain, part)) return true;
      tried_.emplace_back(own, kNameOwn);
      return Prompt(part, F, true);
    case kSplitNumbered:
      switch (nameType_) {
        case kNameZForm:
          if (NextPartHelper(F, nameZ, kNameZForm, part)) return true;
          // From number 100 on, both a.z100 and a.100 are possible. The second is tried only while
          // threeDigits_ is false; once a part from 100 on has been found as .z100, the next ones
          // are expected in that form.
          if (plainOk && !threeDigits_ && NextPartHelper(F, nameP, kNamePlain, part)) return true;
          break;
        case kNamePlain:
          if (NextPartHelper(F, nameP, kNamePlain, part)) return true;
          break;
        case kNameExtPlain:
          if (NextPartHelper(F, extP, kNameExtPlain, part)) return true;
          break;
        default:
          if (NextPartHelper(F, extZ, kNameExtZForm, part)) return true;
          if (N >= 100 && !threeDigits_ && NextPartHelper(F, extP, kNameExtPlain, part)) return true;
          break;
      }
      return Prompt(part, F, false);
    case kSplitSameName:
    default:
      tried_.emplace_back(own, kNameOwn);
      return Prompt(part, F, false);
  }
}

// In a single file, part is ignored and delta is added to offset; across parts, delta is not used.
// A target inside the window only moves cursor and available. Any other target refills the buffer,
// and the answer is then true only if at least one byte was read.
bool QvSpanInput::LSEEK_SPANNED(char* buffer, int size, int& available, char*& cursor, long long part,
                                long long offset, long long delta) {
  if (last_ <= 0) {
    offset += delta;
    if (offset < 0) {
      QvLib::QvMsg m(302, QvLib::kLibraryArchive, fileName_.c_str());
      m.AddIntWithFormat(-1, L"#%d");
      IssueMessage(m, QvLib::kQvLevelSevere);
      return false;
    }
    part = -1;
  }
  const long long p = part == -1 ? current_ : part;
  // The end offset is inclusive, so the position just after the last byte is still inside. While
  // winStartPart_ is -1 there is no window and the buffer is refilled.
  if (winStartPart_ != -1 && winEndPart_ != -1 && p >= winStartPart_ && p <= winEndPart_ &&
      !(p == winStartPart_ && offset < winStartOffset_) && !(p == winEndPart_ && offset > winEndOffset_)) {
    long long pos;
    if (p == winStartPart_) {
      pos = offset - winStartOffset_;
    } else {
      long long base = -1;
      for (const auto& b : boundaries_)
        if (b.part == p) {
          base = b.bufferOffset;
          break;
        }
      // With part 1 beginning at buffer offset 60, its offset 10 is position 70.
      pos = base + offset;
    }
    long long moved = pos - (cursor - buffer);
    // What cursor gains, available loses, so both still end at the same byte: going from position
    // 20 with 80 left to position 70 leaves 30. A negative rest is a position past the data.
    long long left = available - moved;
    if (pos >= 0 && pos <= size && left >= 0) {
      cursor = buffer + pos;
      available = static_cast<int>(left);
      return true;
    }
  }
  if (part != -1 && last_ > 0 && part != current_ && !ChangeDiskette(part)) {
    winStartOffset_ = -1;
    return false;
  }
  long long at = file_.IsOpen() ? file_.Seek(offset, QvLib::kQvSeekBegin) : -1;
  winStartOffset_ = at;
  if (at < 0) return false;
  winStartPart_ = current_;
  int got = Read(buffer, size, 0);
  available = got < 0 ? 0 : got;
  cursor = buffer;
  SetBufferEndPosition();
  return got > 0;
}

// With part 1 beginning at 60, position 60 belongs to part 1 if atBoundaryIsLater is set, else to
// part 0 as the end of its data. Positions behind the last boundary answer winEndPart_, so
// SetBufferEndPosition must have followed the fill.
long long QvSpanInput::FindCurrentDisketteNumber(bool atBoundaryIsLater, int64_t bufferPos) const {
  if (boundaries_.empty()) return winStartPart_;
  for (const auto& b : boundaries_) {
    bool beyond = atBoundaryIsLater ? b.bufferOffset > bufferPos : b.bufferOffset >= bufferPos;
    if (beyond) return b.part - 1;
  }
  return winEndPart_;
}

// A position on a boundary gives the end offset in the earlier part, which pairs with
// FindBufferDisketteID and not with atBoundaryIsLater set.
long long QvSpanInput::FindBufferFilePointer(int64_t bufferPos) const {
  const Boundary* below = nullptr;
  for (const auto& b : boundaries_)
    if (b.bufferOffset < bufferPos) below = &b;
  if (!below) return winStartOffset_ + bufferPos;
  return bufferPos - below->bufferOffset;
}

}  // namespace QvArcLib
