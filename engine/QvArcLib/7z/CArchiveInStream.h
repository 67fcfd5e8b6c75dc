// The one seekable stream the 7z module reads: the volumes of a split archive joined into one byte
// sequence. Volumes are opened on demand through the volume callback, one at a time; a read never
// crosses a volume boundary (the caller reads again), and the end of the sequence is the end of the
// volumes opened so far.
#pragma once

#include <string>
#include <vector>

#include "QvArcLib/7z/C7zOpenVolume.h"
#include "QvArcLib/7z/CSeqName.h"

namespace QvArcLib {

class CArchiveInStream final : public Qv7zObject<IQvInStream7z> {
 public:
  CArchiveInStream() = default;

  HRESULT7z Open(const std::wstring& archiveName, C7zOpenVolume* volumes);
  HRESULT7z Close();
  HRESULT7z Read(void* data, uint32_t size, uint32_t* processed) override;
  HRESULT7z Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;

  bool MultiVolume() const { return multi_volume_; }
  size_t VolumeCount() const { return volumes_.size(); }

 private:
  struct CSubStreamInfo {
    uint64_t size;
    uint64_t start;
    uint64_t ownPosition;
    std::wstring name;
  };
  ~CArchiveInStream() override;
  void ReleaseCurrent();
  HRESULT7z OpenVolumeStream(const std::wstring& name, uint64_t* size);

  C7zOpenVolume* callback_ = nullptr;
  uint64_t position_ = 0;
  uint64_t known_size_ = 0;
  long long current_ = -1;
  bool multi_volume_ = false;
  IQvInStream7z* stream_ = nullptr;
  std::vector<CSubStreamInfo> volumes_;
  CSeqName names_;
  std::wstring pending_;
};

}  // namespace QvArcLib
