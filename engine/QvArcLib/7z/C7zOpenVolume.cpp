// A missing volume is offered to the prompt with its folder, its name and its part number; a negative
// part number or a cancelled prompt ends the operation (E_ABORT), a file that still cannot be opened
// answers S_FALSE.
#include "QvArcLib/7z/C7zOpenVolume.h"

#include "QvArcLib/7z/CSeqName.h"
#include "QvArcLib/ReadOnly/QvVolumePath.h"
#include "QvLib/QvRawUtf8.h"

namespace QvArcLib {

std::string Qv7zToUtf8(const std::wstring& text) { return QvLib::QvRawUtf8(text); }

std::wstring Qv7zFromUtf8(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t c = b;
    size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      c = b & 0x1F;
    }
    if (i + len > text.size()) {
      out += static_cast<wchar_t>(0xFFFD);
      break;
    }
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += static_cast<wchar_t>(c);
    i += len;
  }
  return out;
}

C7zOpenVolume::~C7zOpenVolume() {
  if (last_ != nullptr) last_->Release();
}

HRESULT7z C7zOpenVolume::GetProperty(uint32_t, Qv7zPropVariant*) { return kS_FALSE; }

bool C7zOpenVolume::AskForDiskSwap(std::wstring& name) {
  if (QvVolumePresent(name)) return true;
  const QvVolumePath path(name);
  const int part = Qv7zVolumeNumber(path.file);
  if (part < 0 || prompt_ == nullptr) return false;
  std::wstring chosen = path.folder;
  if (!prompt_->LocateVolume(path.folder, chosen, part, path.file)) return false;
  name = path.In(chosen);
  return true;
}

HRESULT7z C7zOpenVolume::GetStream(const wchar_t* name, IQvInStream7z** stream) {
  try {
    if (stream == nullptr || name == nullptr) return kE_INVALIDARG;
    *stream = nullptr;
    used_ = true;
    if (last_ != nullptr) {
      last_->Release();
      last_ = nullptr;
    }
    std::wstring path(name);
    if (!AskForDiskSwap(path)) return kE_ABORT;
    CInFileStream* s = CInFileStream::Open(Qv7zToUtf8(path));
    if (s == nullptr) return kS_FALSE;
    last_ = s;  // the reference Open took
    s->AddRef();
    *stream = s;
    return kS_OK;
  } catch (...) {
    return kE_FAIL;
  }
}

}  // namespace QvArcLib
