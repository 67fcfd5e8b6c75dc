// Reference counting and interface lookup shared by the engine's objects handed to the 7z module. The
// module may call them from its decoder threads, so the count is atomic. Qv7zObject<Self, I...> answers
// QueryInterface for IUnknown and each listed interface and deletes itself at the last Release.
#pragma once

#include <atomic>

#include "QvArcLib/7z/Qv7zInterfaces.h"

namespace QvArcLib {

template <typename Iface>
struct Qv7zIidOf;
template <> struct Qv7zIidOf<IQvInStream7z> { static constexpr const Qv7zGuid& value = kIID_IInStream; };
template <> struct Qv7zIidOf<IQvSequentialOutStream7z> { static constexpr const Qv7zGuid& value = kIID_ISequentialOutStream; };
template <> struct Qv7zIidOf<IQvArchiveOpenCallback7z> { static constexpr const Qv7zGuid& value = kIID_IArchiveOpenCallback; };
template <> struct Qv7zIidOf<IQvArchiveExtractCallback7z> { static constexpr const Qv7zGuid& value = kIID_IArchiveExtractCallback; };
template <> struct Qv7zIidOf<IQvArchiveOpenVolumeCallback7z> { static constexpr const Qv7zGuid& value = kIID_IArchiveOpenVolumeCallback; };
template <> struct Qv7zIidOf<IQvCryptoGetTextPassword7z> { static constexpr const Qv7zGuid& value = kIID_ICryptoGetTextPassword; };

template <typename Primary, typename... Extra>
class Qv7zObject : public Primary, public Extra... {
 public:
  HRESULT7z QueryInterface(const Qv7zGuid& iid, void** out) override {
    if (out == nullptr) return kE_INVALIDARG;
    *out = nullptr;
    if (iid == kIID_IUnknown || iid == Qv7zIidOf<Primary>::value) {
      *out = static_cast<Primary*>(this);
    } else if (iid == kIID_ISequentialInStream && std::is_base_of_v<IQvSequentialInStream7z, Primary>) {
      *out = static_cast<Primary*>(this);
    } else {
      ((iid == Qv7zIidOf<Extra>::value && *out == nullptr ? (void)(*out = static_cast<Extra*>(this)) : (void)0), ...);
    }
    if (*out == nullptr) return kE_NOINTERFACE;
    AddRef();
    return kS_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Qv7zObject() = default;

 private:
  std::atomic<uint32_t> refs_{0};
};

}  // namespace QvArcLib
