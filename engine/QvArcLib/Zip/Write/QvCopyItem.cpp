// QvCopyItem: the raw copy of one member through its corked copy pipe.
#include "QvArcLib/Zip/Write/QvCopyItem.h"

#include <algorithm>
#include <string>

#include "QvArcLib/Zip/Write/QvCopyPipe.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvProgress.h"

namespace QvArcLib {

namespace {
constexpr const wchar_t* kUnit = L"QvCopyItem.cpp";

[[noreturn]] void ReadFailed() { throw QvLib::QvFatalError(12); }
void CheckWrite(bool ok) {
  if (!ok) throw QvLib::QvFatalError(13);
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Message 440 with the stored name's file name and extension (a folder's without its trailing
// separator). The name is taken in place; only a folder's is copied to drop the separator.
void PostPreservingLine(QvZipFile& archive, const QvZipEntry& e) {
  const wchar_t* text = e.name.c_str();
  size_t end = e.name.Length();
  while (end > 0 && IsSeparator(text[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !IsSeparator(text[start - 1])) --start;
  QvLib::QvMsg m(440, QvLib::kLibraryArchive);
  if (text[end] == L'\0') {
    m.AddStringParameter(text + start);
  } else {
    m.AddStringParameter(std::wstring(text + start, end - start).c_str());
  }
  archive.SetStatusText(kQvStatusLine, m);
}
}  // namespace

QvCopyItem::QvCopyItem(QvZipFile& archive, QvLib::QvProgress& progress, QvItemPool<QvCopyItem>& pool,
                       QvZipAddFiles* orchestrator)
    : QvWorkItem(&archive, orchestrator),
      pipe_(std::make_unique<QvCopyPipe>(archive, progress)),
      pool_(pool),
      progress_(progress),
      callback_(archive, progress) {}

QvCopyItem::~QvCopyItem() {
  // A pipe still corked ends without touching the input.
  pipe_.reset();
}

void QvCopyItem::SetContext(QvZipEntry* entry, const QvLib::QvTimeStamp& touch, const QvZip64Settings& settings,
                            bool duplicateReferences, QvLib::QvFileIO* input, std::shared_ptr<QvSpanOutput> output,
                            int64_t takeoverDataOffset) {
  entry_ = entry;
  touch_ = touch;
  settings_ = settings;
  duplicateReferences_ = duplicateReferences;
  input_ = input;
  output_ = std::move(output);
  takeover_ = takeoverDataOffset;
}

void QvCopyItem::Reset() {
  QvWorkItem::Reset();
  run_.clear();
  duplicateReferences_ = false;
  takeover_ = -1;
}

int QvCopyItem::LocalFilenameLength(const QvZipEntry& e) {
  size_t n = e.local ? e.local->nameLength : e.central.name.size();
  if (n > 0xFFFF) QvLib::QvAssertFailed(kUnit, __LINE__);
  return static_cast<int>(n);
}

void QvCopyItem::Prepare() {
  if (entry_ == nullptr || input_ == nullptr || !output_) QvLib::QvAssertFailed(kUnit, __LINE__);
  piped_ = entry_->compressedSize > kDirectLimit;
  if (!piped_) return;
  pipe_->Build(*input_, duplicateReferences_, *output_);
  pipe_->Run();
}

void QvCopyItem::WriteStatusLine() {
  if (entry_ == nullptr || archive_ == nullptr) return;
  // Status line 0, straight from the process stage. A run copied as one block shows its first
  // member's line; copied member by member, each member's line comes before its copy (CopyRun).
  PostPreservingLine(*archive_, *entry_);
}

void QvCopyItem::Process(bool& again) {
  again = false;
  try {
    if (run_.empty()) CopyMember();
    else CopyRun();
  } catch (const QvLib::QvError& e) {
    pipe_->TerminatePipe();
    if (e.GetID() != 8) {
      QvLib::QvMsg m(442, QvLib::kLibraryArchive);
      m.AddStringParameter(entry_ ? entry_->name.c_str() : L"");
      AddToMessageQueue(m, QvLib::kQvLevelFatal);
    }
    throw;
  }
  entry_->dupFinderMark = false;
}

int64_t QvCopyItem::OldRecordEnd(const QvZipEntry& e) {
  const int64_t header = e.local ? static_cast<int64_t>(kZipLocalHeaderSize) + e.local->nameLength + e.local->extraLength
                                 : ZipLocalHeaderSize(e);
  int64_t end = e.localHeaderOffset + header + e.compressedSize;
  if (e.central.flags & kZipFlagDescriptor) end += e.descriptor64 ? 24 : 16;
  return end;
}

void QvCopyItem::CopyRun() {
  QvSpanOutput& out = *output_;
  std::vector<QvZipEntry*> members;
  members.reserve(run_.size() + 1);
  members.push_back(entry_);
  members.insert(members.end(), run_.begin(), run_.end());
  const int64_t start = entry_->localHeaderOffset;
  const int64_t end = OldRecordEnd(*members.back());
  const int64_t at = out.FileOffset() + static_cast<int64_t>(out.Buffered());
  bool whole = !out.IsSplit() && !out.IsSpanned() && start >= 0 && end >= start &&
               static_cast<uint64_t>(at + (end - start)) < settings_.maxOffset;
  for (size_t i = 1; whole && i < members.size(); ++i)
    whole = members[i]->localHeaderOffset == OldRecordEnd(*members[i - 1]);
  if (!whole) {
    // Not one block (or the new place needs Zip64 fields): member by member.
    for (QvZipEntry* m : members) {
      entry_ = m;
      if (m != members.front() && archive_ != nullptr) PostPreservingLine(*archive_, *m);
      CopyMember();
      m->dupFinderMark = false;
    }
    entry_ = members.front();
    return;
  }
  if (archive_ != nullptr) archive_->ChangeStage(2);
  if (input_->Seek(start, QvLib::kQvSeekBegin) != start) ReadFailed();
  CopyBytes(end - start);
  const uint32_t part = out.GetSpannedDisketteNumber();
  for (QvZipEntry* m : members) {
    m->partNumber = part;
    m->localHeaderOffset = at + (m->localHeaderOffset - start);
    m->dupFinderMark = false;
  }
}

void QvCopyItem::CopyDirect() { CopyBytes(entry_->compressedSize); }

void QvCopyItem::CopyBytes(int64_t count) {
  QvSpanOutput& out = *output_;
  int64_t left = count;
  const size_t size = static_cast<size_t>(std::min<int64_t>(left, 1 << 20));
  if (buffer_.size() < size) buffer_.resize(size);
  while (left > 0) {
    const unsigned long want = static_cast<unsigned long>(std::min<int64_t>(left, static_cast<int64_t>(buffer_.size())));
    const uint32_t got = input_->Read(buffer_.data(), want);
    if (got == 0) break;
    if (!out.WriteSpanned(buffer_.data(), got, kSpanData)) {
      QvLib::QvMsg m(433, QvLib::kLibraryArchive);
      m.AddStringParameter(QvLib::FidString(out.Path().c_str()).c_str());
      AddToMessageQueue(m, QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(out.LastError() == 39 ? 24 : 13);
    }
    left -= got;
    progress_.AddToCurrentBytes(got);
  }
  // A member cut short by the end of the file (or a read error) is never stored as whole.
  if (left != 0) ReadFailed();
  if (archive_ != nullptr && !callback_(archive_->NoteQueue())) throw QvLib::QvFatalError(8);
}

void QvCopyItem::CopyData() {
  if (archive_ != nullptr) archive_->ChangeStage(2);
  if (!piped_) {
    CopyDirect();
    return;
  }
  pipe_->Uncork(entry_->compressedSize);
  try {
    pipe_->WaitFor();
  } catch (const QvLib::QvError& e) {
    ProcessQvPipeLibError(e, output_.get());
  }
  // A member cut short by the end of the file (or a read error) is never stored as whole.
  if (pipe_->BytesRead() != entry_->compressedSize || pipe_->BytesWritten() != entry_->compressedSize) ReadFailed();
}

void QvCopyItem::CopyMember() {
  QvZipEntry& e = *entry_;
  QvSpanOutput& out = *output_;
  QvLib::QvFileIO& in = *input_;
  if (e.compressedSize < 0 || e.localHeaderOffset < 0) ReadFailed();
  canDropZip64_ = ZipCanDropZip64Extensions(e, settings_, out);
  mustAddZip64_ = ZipNeedToAddZip64Extensions(e, settings_, out);
  const bool touched = touch_.IsSet();
  const bool rewrite = touched || canDropZip64_ || mustAddZip64_ || takeover_ >= 0 || e.versionChanged || e.nameChanged;
  const bool descriptor = (e.central.flags & kZipFlagDescriptor) != 0;
  // The old local header's own lengths: a name of another length in the central header must not
  // move the data start.
  const int64_t oldHeader = e.local ? static_cast<int64_t>(kZipLocalHeaderSize) + e.local->nameLength + e.local->extraLength
                                    : ZipLocalHeaderSize(e);
  const int64_t oldOffset = e.localHeaderOffset;
  const bool split = out.IsSplit() || out.IsSpanned();
  if (rewrite) {
    const int64_t dataAt = takeover_ >= 0 ? takeover_ : oldOffset + oldHeader;
    if (in.Seek(dataAt, QvLib::kQvSeekBegin) != dataAt) ReadFailed();
    if (canDropZip64_) ZipDropZip64Extensions(e, settings_);
    if (mustAddZip64_) ZipAddZip64Extensions(e);
    QvZipWriteState st;
    ZipPutLocal(e, st, out, touched ? &touch_ : nullptr, settings_, kZipSigLocal);
    CopyData();
    if (descriptor) ZipPutExtended(e, out, kZipSigDescriptor);
  } else {
    if (in.Seek(oldOffset, QvLib::kQvSeekBegin) != oldOffset) ReadFailed();
    std::string header(static_cast<size_t>(oldHeader), '\0');
    if (in.Read(header.data(), static_cast<unsigned long>(header.size())) != header.size()) ReadFailed();
    QvZipRejectIf(header.compare(0, 4, "PK\x03\x04") != 0, 25);
    if (split) {
      // One record, so a part boundary never cuts it.
      CheckWrite(out.FlushSpanned(kSpanData));
      CheckWrite(out.WriteSpanned(header.data(), header.size(), kSpanRecord));
      CheckWrite(out.FlushSpanned(kSpanRecord));
      e.partNumber = out.GetSpannedDisketteNumber();
      e.localHeaderOffset = out.FileOffset() - oldHeader;
    } else {
      // One file: the bytes stay in the output's buffer; the offset counts what is buffered.
      e.partNumber = out.GetSpannedDisketteNumber();
      e.localHeaderOffset = out.FileOffset() + static_cast<int64_t>(out.Buffered());
      CheckWrite(out.WriteSpanned(header.data(), header.size(), kSpanData));
    }
    CopyData();
    if (descriptor) {
      // 16 bytes, or 24 for a Zip64 descriptor; some writers leave out the signature.
      size_t want = (e.descriptor64 || (!e.descriptor && e.zip64)) ? 24 : 16;
      std::string d(24, '\0');
      if (in.Read(d.data(), 4) != 4) ReadFailed();
      if (d.compare(0, 4, "PK\x07\x08") != 0) want -= 4;
      const unsigned long rest = static_cast<unsigned long>(want - 4);
      if (in.Read(d.data() + 4, rest) != rest) ReadFailed();
      CheckWrite(out.WriteSpanned(d.data(), want, split ? kSpanRecord : kSpanData));
      if (split) CheckWrite(out.FlushSpanned(kSpanRecord));
    }
  }
  if (split) CheckWrite(out.FlushSpanned(kSpanData));
}

}  // namespace QvArcLib
