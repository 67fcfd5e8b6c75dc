// QvReadBuffer: a large read buffer over the archive's span input. ReadBuffer copies (or, with a null
// destination, skips) bytes and refills as needed, crossing parts; LSEEK_SPANNED positions it at a part
// and offset, reusing buffered data when it covers the byte; the position of the cursor maps back to a
// part and an offset, and SetupSpanCheck / CheckForSpannedRecord tell whether a record just read
// crossed into another part.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvMsgQueue.h"

namespace QvArcLib {

class QvSpanInput;
class QvZipHost;

class QvReadBuffer {
 public:
  QvReadBuffer(QvZipHost& host, std::shared_ptr<QvSpanInput> input, int size);
  QvReadBuffer(const QvReadBuffer&) = delete;
  QvReadBuffer& operator=(const QvReadBuffer&) = delete;

  // Answers length, or fewer when the last part ends first. A read error posts 328 and throws
  // QvSevereError 12.
  int64_t ReadBuffer(void* destination, int64_t length);
  bool LSEEK_SPANNED(uint32_t part, uint64_t offset);
  long long GetReadBufferDisk() const;
  long long GetReadBufferPointer() const;
  void SetupSpanCheck();
  bool CheckForSpannedRecord() const;
  bool ResetBufferToNewDiskette();
  void Reset();
  void SetMessageQueues(QvLib::QvThreadedMsgQueue* info, QvLib::QvThreadedMsgQueue* errors);
  int Size() const { return size_; }

 private:
  int64_t Pos() const { return cursor_ - buffer_.data(); }

  QvZipHost& host_;
  std::shared_ptr<QvSpanInput> input_;
  QvLib::QvThreadedMsgQueue* infoQueue_ = nullptr;
  QvLib::QvThreadedMsgQueue* errorQueue_ = nullptr;
  int size_;
  std::vector<char> buffer_;
  char* cursor_;
  int left_ = 0;
  uint32_t checkPart_ = 0;
};

}  // namespace QvArcLib
