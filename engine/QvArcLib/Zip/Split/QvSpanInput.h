// QvSpanInput: reading one Zip archive that is either one file or a set of split parts (name.z01,
// name.z02, ..., name.zip, as split writers name them; ".zx01" for Zipx; ".z100" or ".100" from part
// 100 on). The loaded file is always the last part. A read that runs off the end of a part goes on in
// the next one and records, for the buffer being filled, at which buffer offset each new part's data
// begins, so positions in the buffer map back to (part, offset). Parts are looked for beside the
// current one under the name form found first; a part that is not there is asked of the user through
// the host's location prompt.
#pragma once

#include <cstdint>
#include <vector>

#include "QvLib/FidList.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsgQueue.h"

namespace QvArcLib {

class QvZipHost;

enum SPLIT_STATUS : uint32_t { kSplitNotLooked = 0, kSplitNumbered = 1, kSplitSameName = 2 };
enum NAME_TYPE : uint32_t {
  kNameUnknown = 0,
  kNameOwn = 1,        // name.ext in a folder the user gives
  kNameZForm = 2,      // name + .z01
  kNamePlain = 3,      // name + .100
  kNameExtPlain = 4,   // name.ext + .100
  kNameExtZForm = 5,   // name.ext + .z01
};

class QvSpanInput {
 public:
  explicit QvSpanInput(QvZipHost& host);
  QvSpanInput(const QvSpanInput&) = delete;
  QvSpanInput& operator=(const QvSpanInput&) = delete;

  bool Open(const QvLib::FidString& name, unsigned short openMode, unsigned short shareMode);
  bool OpenFile();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // Stores either value unless it is -1.
  void SetDiskInfo(long long current, long long last);
  long long CurrentPart() const { return current_; }
  long long LastPart() const { return last_; }
  long long CurrentPartSize() const { return size_; }
  bool IsMultiPart() const { return last_ > 0; }

  // Reads up to length bytes into buffer at bufferOffset, going on into later parts; -1 on failure.
  int Read(char* buffer, int length, int bufferOffset);
  // Part -1: the current part. Answers the new position or -1.
  long long Seek(long long part, long long offset, QvLib::QvSeekOption origin);
  long long Tell() { return file_.Tell(); }
  bool ChangeDiskette(long long part);

  // The window of the last buffer fill, and the boundaries of the parts inside it.
  struct Boundary {
    int32_t part;
    int64_t bufferOffset;
  };
  void SetBufferStartPosition() { winStartPart_ = current_, winStartOffset_ = file_.Tell(); }
  void SetBufferEndPosition() { winEndPart_ = current_, winEndOffset_ = file_.Tell(); }
  // Positions the buffer (buffer, size, bytes available, cursor) at offset of part.
  bool LSEEK_SPANNED(char* buffer, int size, int& available, char*& cursor, long long part, long long offset,
                     long long delta);
  // The part and offset of a buffer position; atBoundaryIsLater counts a position on a boundary as the later part.
  long long FindCurrentDisketteNumber(bool atBoundaryIsLater, int64_t bufferPos) const;
  long long FindBufferDisketteID(int64_t bufferPos) const { return FindCurrentDisketteNumber(false, bufferPos); }
  long long FindBufferFilePointer(int64_t bufferPos) const;
  const std::vector<Boundary>& Boundaries() const { return boundaries_; }
  void SetMessageQueues(QvLib::QvThreadedMsgQueue* info, QvLib::QvThreadedMsgQueue* errors) {
    infoQueue_ = info, errorQueue_ = errors;
  }
  void IssueMessage(const QvLib::QvMsg& message, QvLib::QvErrorLevel level);

  NAME_TYPE NameType() const { return nameType_; }
  SPLIT_STATUS Status() const { return status_; }
  const QvLib::FidString& CurrentFileName() const { return fileName_; }
  bool PromptForLastDiskette() { return false; }

 private:
  bool IsSplitZipfile();
  bool DirectoryWithFileHasOtherParts();
  bool AccessNextPart(long long part);
  bool NextPartHelper(const QvLib::FidString& folder, const QvLib::FidString& candidate, NAME_TYPE type,
                      long long part);
  bool Prompt(long long part, const QvLib::FidString& folder, bool firstLookup);
  bool FileVerifiedDifferent();
  void FinishOldDiskette();
  QvLib::FidString ZForm(long long number) const;
  QvLib::FidString PlainForm(long long number) const;

  QvZipHost& host_;
  QvLib::QvThreadedMsgQueue* infoQueue_ = nullptr;
  QvLib::QvThreadedMsgQueue* errorQueue_ = nullptr;
  QvLib::QvFileIO file_;
  QvLib::FidString fileName_;
  unsigned short openMode_ = 0;
  unsigned short shareMode_ = 0;
  long long current_ = -1;
  long long last_ = -1;
  long long size_ = 0;
  long long winStartPart_ = -1, winStartOffset_ = -1, winEndPart_ = -1, winEndOffset_ = -1;
  std::vector<Boundary> boundaries_;
  bool decided_ = false;
  SPLIT_STATUS status_ = kSplitNotLooked;
  NAME_TYPE nameType_ = kNameUnknown;
  bool lastLeft_ = false;
  bool threeDigits_ = false;
  bool zipx_ = false;
  QvLib::FidString archivePath_;
  // Candidates tried by the last lookup, with their name types, for the prompt.
  std::vector<std::pair<QvLib::FidString, NAME_TYPE>> tried_;
  unsigned char ident_[512] = {};

  friend class QvReadBuffer;
};

}  // namespace QvArcLib
