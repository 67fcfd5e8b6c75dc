// The shared frame of the read-only formats: member list queries, callback forwarders under the
// object's mutex, the fatal-message rule, the queue drain, include matching, the pipe-code translation
// and the error-message fallback to the base mapping.
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"

#include <new>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/ReadOnly/QvReadOnlyMessages.h"
#include "QvLib/FidList.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

// Answers member queries from entries_ and carries messages, prompts and progress from a running
// extraction to the callback. Pipe nodes post into queue1_ and queue2_, and OnPipeBuffer, run
// between buffers, drains both, reports the percentage and asks about an abort. Each forwarder
// holds callback_mutex_ for a single call, while ProcessMessageQueues calls the callback without
// it. Failures travel as exceptions until RecordFailure turns them into a QvErrorInfo, whose code
// GetErrorMessage later maps to a message.
QvReadOnlyArchive::QvReadOnlyArchive(const QvLib::FidString& archiveName, std::shared_ptr<QvArcSupportInfo> support)
    : QvArchive(archiveName), support_(std::move(support)) {
  QvInstallReadOnlyMessages();
}

// Virtual dispatch in a destructor stops at this class, so a derived override of Unload is not
// reached from here.
QvReadOnlyArchive::~QvReadOnlyArchive() { QvReadOnlyArchive::Unload(); }

bool QvReadOnlyArchive::AlreadyExists() const { return QvLib::existingFile(ArchiveName()); }

void QvReadOnlyArchive::Unload() {
  while (!entries_.empty()) entries_.pop_back();
  loaded_ = false;
  partial_ = false;
}

// The first slot wins among equal names, and null slots are passed over: with the slots null, "a",
// "a" the name "a" gives 1.
long long QvReadOnlyArchive::NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] && entries_[i]->Filename() == name) return static_cast<long long>(i);
  err = QvLib::QvErrorInfo(kQvArcNameNotFound, QvLib::kQvLevelSevere);
  return -1;
}

// Tells a bad index from an empty slot: with a single null slot, index 0 gives kQvArcFileNotLoaded
// and index 1 gives kQvArcFileNotInArchive.
bool QvReadOnlyArchive::GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  if (index < 0 || index >= static_cast<long long>(entries_.size())) {
    err = QvLib::QvErrorInfo(kQvArcFileNotInArchive, QvLib::kQvLevelFatal);
    return false;
  }
  if (!entries_[static_cast<size_t>(index)]) {
    err = QvLib::QvErrorInfo(kQvArcFileNotLoaded, QvLib::kQvLevelFatal);
    return false;
  }
  details = *entries_[static_cast<size_t>(index)];
  return true;
}

bool QvReadOnlyArchive::GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const {
  message.id = -1;
  int own = OwnMessageId(err.id);
  if (own >= 0) {
    message.id = own;
    message.library = QvLib::kLibraryArchive;
    return true;
  }
  return QvArchive::GetErrorMessage(err, message);
}

int QvReadOnlyArchive::TranslatePipeLibError(int pipeCode) const {
  switch (pipeCode) {
    case 0: return 0;
    case 7001: return kQvArcOutOfMemory;
    case 7002: return kQvArcInterrupted;
    case 7017: return kQvArcDiskFull;
    default: break;
  }
  // A band answer of 0 means the format has no code for this failure, so it becomes the unexpected
  // exception and is not mistaken for success.
  int band = BandCode(pipeCode);
  return band != 0 ? band : kQvArcUnexpectedException;
}

// The queues are drained even without a callback, so they don't grow while the pipe runs; the
// early return then avoids the assertion in the forwarders.
bool QvReadOnlyArchive::OnPipeBuffer() {
  ProcessMessageQueues();
  if (Callbacks() == nullptr) return true;
  PercentComplete(progress_.GetPercentComplete());
  return !AbortByUser();
}

namespace {
QvArcCallback* Need(QvArcCallback* cb) {
  if (cb == nullptr) _qvlib_assert(L"QvArcLib/ReadOnly/QvReadOnlyArchive", __LINE__);
  return cb;
}
}  // namespace

// Without a callback the answer is false, which FatalErrorMessage takes as a refusal. The mutex is
// not recursive, so a callback must not call a forwarder of this object from inside the call.
bool QvReadOnlyArchive::ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& msg) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return false;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  return cb->ProcessMessage(level, msg);
}

bool QvReadOnlyArchive::AbortByUser() {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return false;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  return cb->AbortByUser();
}

void QvReadOnlyArchive::PercentComplete(int percent) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  cb->PercentComplete(percent);
}

void QvReadOnlyArchive::SetStatusText(const QvLib::QvMsg& msg) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  cb->SetStatusText(kQvStatusLine, msg);
}

void QvReadOnlyArchive::SetViewLastText(const QvLib::QvMsg& msg) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  cb->SetStatusText(kQvStatusLog, msg);
}

bool QvReadOnlyArchive::PostExtractNotification(const QvLib::FidString& path) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return true;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  return cb->PostExtractNotification(path);
}

// Without a callback this answers true and leaves answer untouched; QvSingleMemberFile::MemberName
// then falls back to a built name.
bool QvReadOnlyArchive::FilenamePrompt(const QvLib::FidString& suggested, QvLib::FidString& answer) {
  QvArcCallback* cb = Need(Callbacks());
  if (cb == nullptr) return true;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  return cb->FilenamePrompt(suggested, answer);
}

// A missing callback counts as a cancel here and raises no assertion. chosen is written only on
// success.
bool QvReadOnlyArchive::LocateVolumePrompt(const std::wstring& folder, const std::wstring& file, int part,
                                           std::wstring& chosen) {
  QvArcCallback* cb = Callbacks();
  if (cb == nullptr) return false;
  QvLib::FidString answer(folder.c_str());
  QvLib::FidList names;
  names.AddToBack(QvLib::FidString(file.c_str()));
  int count = 0;
  bool ok;
  {
    std::lock_guard<std::mutex> g(callback_mutex_);
    ok = cb->ExtractLocationPrompt(QvLib::FidString(folder.c_str()), answer, part, names, count);
  }
  if (!ok) return false;
  chosen = answer.ToWstring();
  return true;
}

// Returns normally when the user agrees to go on, so a caller that cannot continue must throw its
// own code afterwards, as CheckMembersToExtract does.
void QvReadOnlyArchive::FatalErrorMessage(const QvLib::QvMsg& msg) {
  if (!ProcessMessage(QvLib::kQvLevelFatal, msg)) throw QvLib::QvFatalError(kQvArcInterrupted);
}

// queue1_ is emptied before queue2_ is looked at, so messages from different queues may arrive out
// of posting order. Without a callback they are removed and dropped.
void QvReadOnlyArchive::ProcessMessageQueues() {
  QvArcCallback* cb = Callbacks();
  QvLib::QvThreadedMsgQueue* queues[2] = {&queue1_, &queue2_};
  for (QvLib::QvThreadedMsgQueue* q : queues) {
    QvLib::QvMsg msg;
    QvLib::QvErrorLevel level;
    while (q->GetFromQueue(msg, level)) {
      if (cb != nullptr && !cb->ProcessMessage(level, msg)) { /* the drain does not stop */ }
    }
  }
}

bool QvReadOnlyArchive::FilenameIsIncluded(const QvArcExtractOptions& options, const QvLib::FidString& name,
                                           unsigned long& strip) const {
  if (options.ProcessAllFiles()) {
    strip = 0;
    return true;
  }
  if (options.IncludeFileCount() == 0) return false;
  QvExtractFile entry;
  for (int i = 0; options.GetIncludeFile(i, entry); ++i) {
    QvLib::FidString pattern = entry.name;
    QvLib::FidString member = name;
    // A pattern without a separator is compared with the simple name, so "*.txt" is tried against
    // "a.txt" for the member "docs/a.txt". Otherwise whole paths are compared, both first brought
    // to one separator style.
    if (!options.NoPath() && !options.MatchEntireFilespec() && pattern.FindLastPathSeparator() < 0) {
      member = ShrGetSimpleName(name);
    } else {
      pattern.ConvertToUnixStyle();
      member.ConvertToUnixStyle();
    }
    bool match = entry.wildcard ? ShrIsPatternMatch(member, pattern, options.CaseInsensitive()) : member == pattern;
    if (match) {
      // A negative count becomes 0 before the cast, which would otherwise turn -1 into a huge
      // unsigned number.
      strip = static_cast<unsigned long>(entry.stripCount < 0 ? 0 : entry.stripCount);
      return true;
    }
  }
  return false;
}

QvLib::QvMsg QvReadOnlyArchive::NameMsg(int id) const { return TextMsg(id, ArchiveName()); }

QvLib::QvMsg QvReadOnlyArchive::TextMsg(int id, const QvLib::FidString& text) {
  QvLib::QvMsg msg(id, QvLib::kLibraryArchive);
  msg.AddStringParameter(text.c_str());
  return msg;
}

// Must be called from inside a catch handler: the bare throw rethrows the current exception to
// sort it by type, and with none active it would end the program.
void QvReadOnlyArchive::RecordFailure(QvLib::QvErrorInfo& err) {
  try {
    throw;
  } catch (const QvLib::QvError& e) {
    err = e;
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(kQvArcOutOfMemory, QvLib::kQvLevelFatal);
  } catch (...) {
    err = QvLib::QvErrorInfo(kQvArcUnexpectedException, QvLib::kQvLevelFatal);
  }
}

void QvReadOnlyArchive::CheckMembersToExtract(int notLoadedMsg, int emptyMsg) {
  // Tested before the empty list, because an unloaded archive has no entries either and would be
  // reported as empty.
  if (!loaded_) {
    FatalErrorMessage(NameMsg(notLoadedMsg));
    throw QvLib::QvFatalError(kQvArcNotLoaded);
  }
  if (entries_.empty()) {
    FatalErrorMessage(NameMsg(emptyMsg));
    throw QvLib::QvFatalError(kQvArcNothingToExtract);
  }
}

// Loops because one Read may deliver less than asked: for n = 10, reads of 6 and 4 succeed, while
// 6 and then 0 fail with six bytes already in buf. A request for 0 bytes succeeds without reading.
bool QvReadExact(QvLib::QvFileIO& io, void* buf, unsigned long n) {
  char* p = static_cast<char*>(buf);
  unsigned long done = 0;
  while (done < n) {
    uint32_t got = io.Read(p + done, n - done);
    if (got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace QvArcLib
