// The buffered reader over the span input.
#include "QvArcLib/Zip/Load/QvReadBuffer.h"

#include <algorithm>
#include <cstring>

#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"

namespace QvArcLib {

QvReadBuffer::QvReadBuffer(QvZipHost& host, std::shared_ptr<QvSpanInput> input, int size)
    : host_(host), input_(std::move(input)), size_(std::max(size, 64)), buffer_(static_cast<size_t>(size_)) {
  cursor_ = buffer_.data();
}

void QvReadBuffer::SetMessageQueues(QvLib::QvThreadedMsgQueue* info, QvLib::QvThreadedMsgQueue* errors) {
  infoQueue_ = info, errorQueue_ = errors;
  input_->SetMessageQueues(info, errors);
}

int64_t QvReadBuffer::ReadBuffer(void* destination, int64_t length) {
  if (length <= 0) return length;
  auto* out = static_cast<char*>(destination);
  int64_t done = 0;
  while (done < length) {
    if (left_ <= 0) {
      input_->SetBufferStartPosition();
      int got = input_->Read(buffer_.data(), size_, 0);
      if (got < 0) {
        QvLib::QvMsg m(328, QvLib::kLibraryArchive, host_.ZipArchiveName().c_str());
        input_->IssueMessage(m, QvLib::kQvLevelSevere);
        throw QvLib::QvSevereError(12);
      }
      if (got == 0) return done;
      input_->SetBufferEndPosition();
      cursor_ = buffer_.data();
      left_ = got;
    }
    int64_t n = std::min<int64_t>(length - done, left_);
    if (out) std::memcpy(out + done, cursor_, static_cast<size_t>(n));
    cursor_ += n;
    left_ -= static_cast<int>(n);
    done += n;
  }
  return length;
}

bool QvReadBuffer::LSEEK_SPANNED(uint32_t part, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return input_->LSEEK_SPANNED(buffer_.data(), size_, left_, cursor_, static_cast<long long>(part),
                               static_cast<long long>(offset), 0);
}

long long QvReadBuffer::GetReadBufferDisk() const {
  long long part = input_->winStartPart_;
  for (const auto& b : input_->Boundaries())
    if (b.bufferOffset < Pos()) part = b.part;
  return part;
}

long long QvReadBuffer::GetReadBufferPointer() const { return input_->FindBufferFilePointer(Pos()); }

void QvReadBuffer::SetupSpanCheck() {
  long long p = input_->FindCurrentDisketteNumber(true, Pos());
  checkPart_ = static_cast<uint32_t>(std::clamp<long long>(p, 0, UINT32_MAX));
}

bool QvReadBuffer::CheckForSpannedRecord() const {
  long long p = input_->FindCurrentDisketteNumber(false, Pos());
  return p != static_cast<long long>(checkPart_);
}

bool QvReadBuffer::ResetBufferToNewDiskette() { return LSEEK_SPANNED(checkPart_ + 1, 0); }

void QvReadBuffer::Reset() {
  cursor_ = buffer_.data();
  left_ = 0;
  checkPart_ = 0;
}

}  // namespace QvArcLib
