// A seekable input stream over one file, handed to the 7z module for each volume.
#pragma once

#include <string>

#include "QvArcLib/7z/Qv7zObject.h"

namespace QvArcLib {

class CInFileStream final : public Qv7zObject<IQvInStream7z> {
 public:
  // Null when the file cannot be opened for reading.
  static CInFileStream* Open(const std::string& utf8Path);

  HRESULT7z Read(void* data, uint32_t size, uint32_t* processed) override;
  HRESULT7z Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;

 private:
  explicit CInFileStream(int fd) : fd_(fd) {}
  ~CInFileStream() override;
  int fd_;
};

}  // namespace QvArcLib
