// Splitting an archive: the option checks, the copy of each local header from the source file (with
// the descriptor values filled in), the member data, and the central directory written through a split
// output of the helper's own.
#include "QvArcLib/Zip/Split/QvZipSplit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"

namespace QvArcLib {

namespace {

constexpr int kInvalidSplit = 252;

// Zip stores numbers low byte first; going byte by byte works on any host order and alignment.
// Bytes 34 12 (hex) give 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Whether the extra bytes hold a field with this id; at (when given) receives its data offset and size.
bool FindField(const uint8_t* extra, size_t n, uint16_t id, size_t* at = nullptr, size_t* size = nullptr) {
  // Each field is a 2-byte id, a 2-byte size and that many data bytes. A field whose size runs
  // past n ends the search as not found, and at and size stay untouched.
  size_t i = 0;
  while (i + 4 <= n) {
    uint16_t fid = Get16(extra + i), len = Get16(extra + i + 2);
    if (i + 4 + len > n) return false;
    if (fid == id) {
      if (at) *at = i + 4;
      if (size) *size = len;
      return true;
    }
    i += 4 + len;
  }
  return false;
}

// Compares device and inode, so another spelling of the path or a link to the same file is caught
// too. An output that does not exist yet fails stat and counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

QvZipSplitArchive::QvZipSplitArchive(QvZipFile& archive) : a_(archive) {}

QvZipSplitArchive::~QvZipSplitArchive() {
  if (out_ && out_->IsOpen()) out_->CloseSpanned(nullptr, false);
  if (source_) source_->Close();
}

// Must succeed before OpenFiles, which empties outputName_ and relies on cut_ and partSize_. Every
// rejection here is thrown while the output is still untouched.
void QvZipSplitArchive::SetOptions(const QvArcSplitOptions& options) {
  options_ = &options;
  const int option = static_cast<int>(options.SplitOption());
  if (option < 0 || option > 8) {
    QvLib::QvMsg m(499, QvLib::kLibraryArchive);
    m.AddInt(option);
    a_.ProcessMessage(QvLib::kQvLevelFatal, m);
    throw QvLib::QvFatalError(kQvArcOptionNotSupported);
  }
  cut_ = option == 0 || option == 3 || option == 6;
  forceLocal_ = option >= 3;
  fill_ = option >= 6;
  QvLib::FidString name = options.NewArchiveName();
  if (!name.HasValue() || name.Length() == 0) {
    ZipEditPost(a_, 500, QvLib::kQvLevelFatal);
    throw QvLib::QvFatalError(kQvArcOptionNotSupported);
  }
  name.ConvertToUnixStyle();
  outputName_ = name.Utf8();
  partSize_ = cut_ ? options.SplitSize() : 0;
  if (cut_ && partSize_ == 0) {
    // Removable-disk spanning: the output refuses it before it opens anything.
    QvSpanOutput probe(&a_);
    probe.OpenSpanned(name, 1, true, false, true, 0);
    // OpenSpanned throws 252 itself for spanned output; this throw makes sure that a part size of
    // 0 never gets past this point.
    throw QvLib::QvFatalError(kInvalidSplit);
  }
  // A size of 65536 is accepted, 65535 is not. Negative sizes end here as well, since only 0 was
  // handled above.
  if (cut_ && partSize_ < 65536) {
    QvLib::QvMsg m(501, QvLib::kLibraryArchive);
    m.AddInt64(partSize_);
    a_.ProcessMessage(QvLib::kQvLevelFatal, m);
    throw QvLib::QvFatalError(kQvArcOptionNotSupported);
  }
  // Creating the output empties it: it must not be the source itself.
  if (SameFile(outputName_, std::string(a_.ArchiveName().Utf8()))) {
    ZipEditPost(a_, 661, QvLib::kQvLevelFatal);
    throw QvLib::QvFatalError(kInvalidSplit);
  }
  settings_ = GetZip64TestSettings();
}

void QvZipSplitArchive::OpenFiles() {
  // OpenSpanned never truncates, so old contents have to be dropped here. The descriptor serves
  // only for that and is closed before the output opens the path again.
  int fd = ::open(outputName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Chooses the message: 502 for a file that is there but cannot be opened for writing, 503 for
    // one that could not be created.
    bool exists = ::access(outputName_.c_str(), F_OK) == 0;
    ZipEditPost(a_, exists ? 502 : 503, QvLib::kQvLevelFatal, {outputName_});
    throw QvLib::QvFatalError(kQvArcCannotOpenForOutput);
  }
  ::close(fd);
  source_ = std::make_unique<QvLib::QvFileIO>(a_.ArchiveName());
  if (!source_->Open(L"rb")) {
    ZipEditPost(a_, 430, QvLib::kQvLevelFatal, {std::string(a_.ArchiveName().Utf8())});
    throw QvLib::QvFatalError(229);
  }
  out_ = std::make_unique<QvSpanOutput>(&a_);
  // One plain file is opened in append mode, which starts at offset 0 because the file was just
  // emptied.
  out_->OpenSpanned(QvLib::FidString(outputName_.c_str()), 1, false, !cut_, cut_, partSize_);
}

// Only a member that has Zip64 extensions can qualify, and every limit is exclusive. With maxParts
// at 10, part 8 passes (8 + 1 < 10) and part 9 does not.
bool QvZipSplitArchive::FitsClassicAt(const QvZipEntry& e, int64_t offset, uint32_t part) const {
  // A record that does not fit the rest of a part starts the next one, nearer its start: the next
  // part's number must fit too.
  return e.zip64 && !settings_.forceZip64Format && static_cast<uint64_t>(e.compressedSize) < settings_.maxFileSize &&
         static_cast<uint64_t>(e.uncompressedSize) < settings_.maxFileSize && offset >= 0 &&
         static_cast<uint64_t>(offset) < settings_.maxOffset && part + 1 < settings_.maxParts;
}

void QvZipSplitArchive::ToClassicForm(QvZipEntry& e, std::vector<uint8_t>& h, const QvSpanOutput& out) {
  // A provisional place that replaces the source offset before the Zip64 fields are dropped. The
  // record may still move to the next part, so CopyLocalHeader stores the final place after
  // writing.
  e.localHeaderOffset = out.FileOffset();
  e.partNumber = out.GetSpannedDisketteNumber();
  // Central Zip64 fields go, the versions are worked out again.
  ZipDropZip64Extensions(e, settings_);
  const size_t nameLength = Get16(&h[26]), extraLength = Get16(&h[28]);
  const uint8_t* extra = h.data() + kZipLocalHeaderSize + nameLength;
  // Fields to keep are gathered apart because extra points into h, which is cut back to the end of
  // the name below. With a 20-byte Zip64 field followed by a 9-byte field, i goes 0, 20, 29 and
  // kept ends with 9 bytes.
  std::vector<uint8_t> kept;
  size_t i = 0;
  while (i + 4 <= extraLength) {
    const size_t len = Get16(extra + i + 2);
    if (i + 4 + len > extraLength) break;
    if (Get16(extra + i) != kZipExtraZip64) kept.insert(kept.end(), extra + i, extra + i + 4 + len);
    i += 4 + len;
  }
  kept.insert(kept.end(), extra + i, extra + extraLength);  // a malformed tail stays as it was
  h.resize(kZipLocalHeaderSize + nameLength);
  h.insert(h.end(), kept.begin(), kept.end());
  // Readers find the member data by adding the name and extra lengths to the fixed header size, so
  // this length must match the shortened extra bytes.
  Put16(&h[28], static_cast<uint16_t>(kept.size()));
  h[4] = static_cast<uint8_t>(e.VersionNeeded());
  // Sizes that pointed at the Zip64 field stand in the header itself now.
  if (Get32(&h[18]) == 0xFFFFFFFFu) Put32(&h[18], static_cast<uint32_t>(e.compressedSize));
  if (Get32(&h[22]) == 0xFFFFFFFFu) Put32(&h[22], static_cast<uint32_t>(e.uncompressedSize));
  if (e.local) e.local->extraLength = static_cast<uint16_t>(kept.size());
}

// Reads the whole header, edits it in memory and writes it as one record. On entry
// e.localHeaderOffset is the place in the source, on return the place in the output, so it can run
// only once per loaded entry. It leaves the source positioned at the first byte of member data,
// where CopyFiles goes on reading.
void QvZipSplitArchive::CopyLocalHeader(QvZipEntry& e) {
  QvLib::QvFileIO& in = *source_;
  if (in.Seek(e.localHeaderOffset, QvLib::kQvSeekBegin) != e.localHeaderOffset) throw QvLib::QvFatalError(kQvArcReadFailed);
  std::vector<uint8_t> h(kZipLocalHeaderSize);
  if (in.Read(reinterpret_cast<char*>(h.data()), kZipLocalHeaderSize) != static_cast<unsigned long>(kZipLocalHeaderSize))
    throw QvLib::QvFatalError(kQvArcReadFailed);
  if (Get32(h.data()) != kZipSigLocal) throw QvLib::QvFatalError(kQvArcBadArchive);
  const size_t rest = static_cast<size_t>(Get16(&h[26])) + Get16(&h[28]);
  h.resize(kZipLocalHeaderSize + rest);
  if (rest && in.Read(reinterpret_cast<char*>(h.data()) + kZipLocalHeaderSize, static_cast<unsigned long>(rest)) != rest)
    throw QvLib::QvFatalError(kQvArcReadFailed);
  // Taken only after the resize, which may move the vector's storage.
  uint8_t* extra = h.data() + kZipLocalHeaderSize + Get16(&h[26]);
  const size_t extraLength = Get16(&h[28]);

  const bool traditional = e.IsEncrypted() && !e.aes && (!(e.central.flags & kZipFlagStrong) || !e.pkware);
  const bool descriptor = (e.central.flags & kZipFlagDescriptor) != 0;
  if (descriptor && (fill_ || !traditional)) {
    auto size32 = [&](int64_t v) -> uint32_t {
      if (e.zip64) return static_cast<uint64_t>(v) < settings_.maxFileSize ? static_cast<uint32_t>(v) : 0xFFFFFFFFu;
      return static_cast<uint32_t>(v);
    };
    // Only zero fields are filled. A size field already holding 0xFFFFFFFF stays, as the real
    // value belongs in the Zip64 field; ToClassicForm replaces it if the member turns classic.
    if (Get32(&h[14]) == 0) Put32(&h[14], e.central.crc32);
    if (Get32(&h[18]) == 0) Put32(&h[18], size32(e.compressedSize));
    if (Get32(&h[22]) == 0) Put32(&h[22], size32(e.uncompressedSize));
    // With traditional encryption the password check byte customarily comes from the time field
    // when the descriptor flag is set and from the CRC-32 otherwise. The encrypted data is copied
    // as it is, so the flag has to stay with it.
    if (!traditional) {
      // The flag is cleared in the central entry, the loaded local header and the bytes to be
      // written, so that they agree. CopyFiles tests the central one to decide whether a
      // descriptor follows the data.
      e.central.flags &= static_cast<uint16_t>(~kZipFlagDescriptor);
      if (e.local) e.local->flags &= static_cast<uint16_t>(~kZipFlagDescriptor);
      Put16(&h[6], static_cast<uint16_t>(Get16(&h[6]) & ~kZipFlagDescriptor));
    }
    size_t at = 0, len = 0;
    // 16 bytes are needed for both sizes, uncompressed first; a shorter field is left as it is.
    if (e.zip64 && FindField(extra, extraLength, kZipExtraZip64, &at, &len) && len >= 16) {
      Put64(extra + at, static_cast<uint64_t>(e.uncompressedSize));
      Put64(extra + at + 8, static_cast<uint64_t>(e.compressedSize));
    }
  }
  // Names are local-charset text here already; such a name is marked as made by an NTFS host.
  if (forceLocal_ && !(Get16(&h[6]) & kZipFlagUtf8) && !FindField(extra, extraLength, kZipExtraUnicodePath))
    QvArcLib::SetHostMadeBy(e.central.versionMadeBy, kZipHostNtfs);

  QvSpanOutput& out = *out_;
  // Writes out what is still buffered as plain data, which may be cut at a part's end. Otherwise
  // it would be flushed together with the header as one record, and the part number asked for next
  // could be out of date.
  if (!out.FlushSpanned(kSpanData)) throw QvLib::QvFatalError(kQvArcWriteFailed);
  if (FitsClassicAt(e, out.FileOffset(), out.GetSpannedDisketteNumber())) ToClassicForm(e, h, out);
  if (!out.WriteSpanned(h.data(), h.size(), kSpanRecord) || !out.FlushSpanned(kSpanRecord))
    throw QvLib::QvFatalError(kQvArcWriteFailed);
  // Read after the flush, because the record may have started a new part. If a 75-byte header does
  // not fit the rest of part 0, the part number is now 1, FileOffset() is 75 and the header's
  // offset is 0.
  e.partNumber = out.GetSpannedDisketteNumber();
  e.localHeaderOffset = out.FileOffset() - static_cast<int64_t>(h.size());
  // A member beyond the classic limits needs its Zip64 central information.
  if (!e.zip64 && (static_cast<uint64_t>(e.localHeaderOffset) >= settings_.maxOffset || e.partNumber >= settings_.maxParts))
    ZipAddZip64Extensions(e);
}

void QvZipSplitArchive::CopyFiles() {
  const long long n = a_.GetNumberOfFiles();
  // Scaled so that the data alone stays below 99 percent, and never zero as a divisor. For 990
  // bytes the total is 1001, and the last member reports 99000 / 1001 = 98.
  const long long total = a_.TotalCompressedSize() * 100 / 99 + 1;
  long long done = 0;
  a_.PercentComplete(0);
  if (cut_) {
    try {
      // The split signature has the same value as the descriptor signature. It has to be the first
      // thing written, ahead of any local header.
      ZipPutSig(*out_, kZipSigDescriptor);
    } catch (const QvLib::QvError& e) {
      QvLib::QvMsg m(434, QvLib::kLibraryArchive);
      m.AddInt(e.GetID());
      m.AddStringParameter(QvLib::FidString(outputName_.c_str()).c_str());
      a_.ProcessMessage(QvLib::kQvLevelFatal, m);
      throw;
    }
  }
  for (long long i = 0; i < n; ++i) {
    QvZipEntry& e = *a_.Entry(i);
    std::string full = e.name.Utf8();
    // The search starts before the last character, so a folder keeps its own name: "docs/img/"
    // gives "img/".
    size_t slash = full.rfind('/', full.size() > 1 ? full.size() - 2 : 0);
    std::string shortName = slash == std::string::npos ? full : full.substr(slash + 1);
    a_.SetStatusText(kQvStatusLine, ZipEditMsg(504, {shortName}));
    a_.SetStatusText(kQvStatusLog, ZipEditMsg(504, {full.substr(0, 1024)}));
    CopyLocalHeader(e);
    int rc = out_->CopyToSpanned(*source_, e.compressedSize, kSpanData);
    if (rc) throw QvLib::QvFatalError(rc);
    // CopyLocalHeader has cleared this flag for all but traditionally encrypted members, so only
    // those get a descriptor again.
    if (e.central.flags & kZipFlagDescriptor) ZipPutExtended(e, *out_, kZipSigDescriptor);
    done += e.compressedSize;
    a_.PercentComplete(static_cast<int>(done * 100 / total));
    if (a_.AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
  }
  a_.PercentComplete(99);
  WriteTheCentralDirectory();
  a_.PercentComplete(100);
}

void QvZipSplitArchive::WriteTheCentralDirectory() {
  std::vector<QvZipEntry*> members;
  for (long long i = 0; i < a_.GetNumberOfFiles(); ++i) members.push_back(a_.Entry(i));
  a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
  // Relies on the part numbers and offsets that CopyLocalHeader stored in every entry, so it can
  // run only after all members are copied.
  ZipWriteTheCentralAndEndHeaders(*out_, members, nullptr, settings_, ZipEditArchiveComment(a_), false,
                                  [&] { return a_.AbortByUser(); });
  // The flush writes the last buffered records; success is posted only once the close has
  // confirmed them.
  if (out_->CloseSpanned(nullptr, true) != 0) {
    ZipEditPost(a_, 433, QvLib::kQvLevelFatal, {outputName_});
    throw QvLib::QvFatalError(kQvArcWriteFailed);
  }
  source_->Close();
  ZipEditPost(a_, 453, QvLib::kQvLevelNone, {outputName_});
}

bool QvZipSplitArchive::Run(const QvArcSplitOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  bool ok = QvArcRunOperation(err, [&] {
    QvLib::_fileinfo_QvTimeStamp info;
    std::string name = a_.ArchiveName().Utf8();
    if (!QvLib::getFileInfo(a_.ArchiveName(), &info, QvLib::kFIDates, true) || info.size == 0) {
      ZipEditPost(a_, 498, QvLib::kQvLevelFatal, {name});
      throw QvLib::QvFatalError(kInvalidSplit);
    }
    ZipEditEnsureFullyLoaded(a_);
    for (long long i = 0; i < a_.GetNumberOfFiles(); ++i) {
      const QvZipEntry& e = *a_.Entry(i);
      if (QvZipFile::ZipMethod(e) == kZipMethodReference || !e.uuid.IsNil()) {
        ZipEditPost(a_, 2210, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(kInvalidSplit);
      }
    }
    if (a_.GetNumberOfFiles() == 0) {
      ZipEditPost(a_, 498, QvLib::kQvLevelFatal, {name});
      throw QvLib::QvFatalError(kInvalidSplit);
    }
    ZipEditCheckEndRecords(a_);
    ZipEditEnsureSinglePart(a_);
    SetOptions(options);
    ZipEditReadLocalHeaders(a_);
    // The archive's own input is closed first; copying reads through source_, a separate handle
    // opened in OpenFiles.
    a_.CloseSpannedInputFile();
    OpenFiles();
    CopyFiles();
    a_.ProcessMessageQueues();
    return true;
  });
  // Reached after failures too, when the output may still be open; it is then closed without a
  // flush.
  if (out_ && out_->IsOpen()) out_->CloseSpanned(nullptr, false);
  if (source_) source_->Close();
  a_.CloseSpannedInputFile();
  // The archive object is loaded again from the unchanged source in every case.
  QvLib::QvErrorInfo reload;
  // Copying changed offsets, part numbers and flags in the loaded entries, which no longer
  // describe the source. A reload error is reported only if the split succeeded, so it never hides
  // the first error.
  if (!ZipEditReload(a_, reload)) {
    if (ok) err = reload;
    ok = false;
  }
  return ok;
}

bool ZipSplitArchive(QvZipFile& archive, const QvArcSplitOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipSplitArchive(archive).Run(options, err);
}

}  // namespace QvArcLib
