// Reading past the known size opens the next volume by name; a position in an earlier volume reopens
// that volume by its stored name and seeks within it. Each volume's own position is tracked so that
// reading on needs no seek.
#include "QvArcLib/7z/CArchiveInStream.h"

#include <algorithm>

#include <sys/stat.h>

namespace QvArcLib {

CArchiveInStream::~CArchiveInStream() { Close(); }

void CArchiveInStream::ReleaseCurrent() {
  if (stream_ != nullptr) stream_->Release();
  stream_ = nullptr;
  current_ = -1;
}

HRESULT7z CArchiveInStream::Close() {
  callback_ = nullptr;
  ReleaseCurrent();
  volumes_.clear();
  position_ = 0;
  known_size_ = 0;
  multi_volume_ = false;
  pending_.clear();
  return kS_OK;
}

HRESULT7z CArchiveInStream::OpenVolumeStream(const std::wstring& name, uint64_t* size) {
  IQvInStream7z* s = nullptr;
  HRESULT7z hr = callback_->GetStream(name.c_str(), &s);
  if (hr != kS_OK) return hr;
  if (s == nullptr) return kS_FALSE;
  stream_ = s;
  if (size != nullptr) {
    hr = s->Seek(0, 2, size);
    if (hr == kS_OK) hr = s->Seek(0, 0, nullptr);
  }
  return hr;
}

HRESULT7z CArchiveInStream::Open(const std::wstring& archiveName, C7zOpenVolume* volumes) {
  try {
    Close();
    if (volumes == nullptr) return kE_FAIL;
    callback_ = volumes;
    multi_volume_ = names_.InitName(archiveName);
    uint64_t size = 0;
    const HRESULT7z hr = OpenVolumeStream(archiveName, &size);
    if (hr != kS_OK) {
      ReleaseCurrent();
      return hr;
    }
    volumes_.push_back({size, 0, 0, archiveName});
    current_ = 0;
    known_size_ = size;
    // The module checks header offsets against the stream's end, so the volumes already present are
    // sized up front (by their directory entries; their files are still opened only when read).
    while (multi_volume_) {
      const std::wstring next = names_.GetNextName();
      struct stat st {};
      if (::stat(Qv7zToUtf8(next).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        pending_ = next;
        break;
      }
      volumes_.push_back({static_cast<uint64_t>(st.st_size), known_size_, 0, next});
      known_size_ += static_cast<uint64_t>(st.st_size);
    }
    return kS_OK;
  } catch (...) {
    return kE_OUTOFMEMORY;
  }
}

HRESULT7z CArchiveInStream::Read(void* data, uint32_t size, uint32_t* processed) {
  try {
    if (callback_ == nullptr) return kS_FALSE;
    if (processed != nullptr) *processed = 0;
    if (size == 0) return kS_OK;
    if (multi_volume_) {
      while (position_ >= known_size_) {
        ReleaseCurrent();
        // A volume that could not be had is asked for again by the next read, not skipped.
        if (pending_.empty()) pending_ = names_.GetNextName();
        const std::wstring next = pending_;
        uint64_t vsize = 0;
        const HRESULT7z hr = OpenVolumeStream(next, &vsize);
        if (hr != kS_OK) {
          ReleaseCurrent();
          return hr;
        }
        pending_.clear();
        volumes_.push_back({vsize, known_size_, 0, next});
        current_ = static_cast<long long>(volumes_.size() - 1);
        known_size_ += vsize;
      }
      // The last volume whose start is at or before the position.
      auto it = std::upper_bound(volumes_.begin(), volumes_.end(), position_,
                                 [](uint64_t pos, const CSubStreamInfo& v) { return pos < v.start; });
      const long long index = static_cast<long long>(it - volumes_.begin()) - 1;
      if (index != current_) {
        ReleaseCurrent();
        const HRESULT7z hr = OpenVolumeStream(volumes_[static_cast<size_t>(index)].name, nullptr);
        if (hr != kS_OK) {
          ReleaseCurrent();
          return hr;
        }
        uint64_t own = 0;
        const HRESULT7z hs = stream_->Seek(0, 1, &own);
        if (hs != kS_OK) return hs;
        volumes_[static_cast<size_t>(index)].ownPosition = own;
        current_ = index;
      }
    } else if (current_ != 0 || stream_ == nullptr) {
      return kE_FAIL;
    } else if (position_ >= known_size_) {
      return kS_OK;
    }
    CSubStreamInfo& v = volumes_[static_cast<size_t>(current_)];
    const uint64_t offset = position_ - v.start;
    if (offset != v.ownPosition) {
      const HRESULT7z hs = stream_->Seek(static_cast<int64_t>(offset), 0, nullptr);
      if (hs != kS_OK) return hs;
      v.ownPosition = offset;
    }
    const uint64_t left = v.size - offset;
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(size, left));
    uint32_t got = 0;
    const HRESULT7z hr = stream_->Read(data, want, &got);
    position_ += got;
    v.ownPosition += got;
    if (processed != nullptr) *processed = got;
    return hr;
  } catch (...) {
    return kE_OUTOFMEMORY;
  }
}

HRESULT7z CArchiveInStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  if (callback_ == nullptr) return kS_FALSE;
  uint64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = known_size_; break;
    default: return kSTG_E_INVALIDFUNCTION;
  }
  if (offset < 0 && static_cast<uint64_t>(-(offset + 1)) + 1 > base) return kE_INVALIDARG;
  position_ = base + static_cast<uint64_t>(offset);
  if (newPosition != nullptr) *newPosition = position_;
  return kS_OK;
}

}  // namespace QvArcLib
