// The archive-reader interfaces of the outside 7z module, declared from their published layout: the
// class and interface identifiers, the typed property value, and each interface's method order. The
// module's function tables begin with QueryInterface, AddRef and Release and carry no destructor
// entries, so every interface here is a table of pure virtual methods without a virtual destructor.
// Results are 32-bit HRESULTs; strings handed across are length-prefixed wide strings (Qv7zBstr.h).
#pragma once

#include <cstdint>
#include <cstring>

namespace QvArcLib {

using HRESULT7z = int32_t;

constexpr HRESULT7z kS_OK = 0;
constexpr HRESULT7z kS_FALSE = 1;
constexpr HRESULT7z kE_NOTIMPL = static_cast<HRESULT7z>(0x80004001u);
constexpr HRESULT7z kE_NOINTERFACE = static_cast<HRESULT7z>(0x80004002u);
constexpr HRESULT7z kE_ABORT = static_cast<HRESULT7z>(0x80004004u);
constexpr HRESULT7z kE_FAIL = static_cast<HRESULT7z>(0x80004005u);
constexpr HRESULT7z kE_OUTOFMEMORY = static_cast<HRESULT7z>(0x8007000Eu);
constexpr HRESULT7z kE_INVALIDARG = static_cast<HRESULT7z>(0x80070057u);
constexpr HRESULT7z kSTG_E_INVALIDFUNCTION = static_cast<HRESULT7z>(0x80030001u);

struct Qv7zGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  bool operator==(const Qv7zGuid& o) const { return std::memcmp(this, &o, sizeof(Qv7zGuid)) == 0; }
};

// {23170F69-40C1-278A-0000-00yy00xx0000}: the identifier family of the module's interfaces.
constexpr Qv7zGuid Qv7zIid(uint8_t group, uint8_t id) {
  return Qv7zGuid{0x23170F69u, 0x40C1u, 0x278Au, {0, 0, 0, group, 0, id, 0, 0}};
}

inline constexpr Qv7zGuid kIID_IUnknown = {0x00000000u, 0x0000u, 0x0000u, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Qv7zGuid kIID_ISequentialInStream = Qv7zIid(0x03, 0x01);
inline constexpr Qv7zGuid kIID_ISequentialOutStream = Qv7zIid(0x03, 0x02);
inline constexpr Qv7zGuid kIID_IInStream = Qv7zIid(0x03, 0x03);
inline constexpr Qv7zGuid kIID_ICryptoGetTextPassword = Qv7zIid(0x05, 0x10);
inline constexpr Qv7zGuid kIID_ISetProperties = Qv7zIid(0x06, 0x03);
inline constexpr Qv7zGuid kIID_IArchiveOpenCallback = Qv7zIid(0x06, 0x10);
inline constexpr Qv7zGuid kIID_IArchiveExtractCallback = Qv7zIid(0x06, 0x20);
inline constexpr Qv7zGuid kIID_IArchiveOpenVolumeCallback = Qv7zIid(0x06, 0x30);
inline constexpr Qv7zGuid kIID_IInArchive = Qv7zIid(0x06, 0x60);
// The 7z format's class: {23170F69-40C1-278A-1000-000110070000}.
inline constexpr Qv7zGuid kCLSID_7zFormat = {0x23170F69u, 0x40C1u, 0x278Au, {0x10, 0, 0, 0x01, 0x10, 0x07, 0, 0}};

// Property value types.
enum : uint16_t {
  kVtEmpty = 0,
  kVtBool = 11,
  kVtUI1 = 17,
  kVtUI2 = 18,
  kVtUI4 = 19,
  kVtUI8 = 21,
  kVtBstr = 8,
  kVtFiletime = 64,
};

struct Qv7zFiletime {
  uint32_t low;
  uint32_t high;
};

// The typed property value: a 16-bit type, three reserved words, then an 8-byte union.
struct Qv7zPropVariant {
  uint16_t vt;
  uint16_t reserved1;
  uint16_t reserved2;
  uint16_t reserved3;
  union {
    int16_t boolVal;  // VARIANT_BOOL: -1 true, 0 false
    uint8_t bVal;
    uint16_t uiVal;
    uint32_t ulVal;
    uint64_t uhVal;
    wchar_t* bstrVal;
    Qv7zFiletime filetime;
    int32_t intVal;
  };
};
static_assert(sizeof(Qv7zPropVariant) == 16, "property value layout");

// Item property identifiers read by the engine.
enum : uint32_t {
  kpidPath = 3,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidMTime = 12,
  kpidEncrypted = 15,
  kpidCRC = 19,
  kpidMethod = 22,
  kpidComment = 28,
};

// Extraction results passed to SetOperationResult.
enum : int32_t { kOpResOk = 0, kOpResUnsupportedMethod = 1, kOpResDataError = 2, kOpResCrcError = 3 };

struct IQvUnknown7z {
  virtual HRESULT7z QueryInterface(const Qv7zGuid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
};

struct IQvSequentialInStream7z : IQvUnknown7z {
  virtual HRESULT7z Read(void* data, uint32_t size, uint32_t* processed) = 0;
};

struct IQvSequentialOutStream7z : IQvUnknown7z {
  virtual HRESULT7z Write(const void* data, uint32_t size, uint32_t* processed) = 0;
};

struct IQvInStream7z : IQvSequentialInStream7z {
  virtual HRESULT7z Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;
};

struct IQvProgress7z : IQvUnknown7z {
  virtual HRESULT7z SetTotal(uint64_t total) = 0;
  virtual HRESULT7z SetCompleted(const uint64_t* completed) = 0;
};

struct IQvCryptoGetTextPassword7z : IQvUnknown7z {
  virtual HRESULT7z CryptoGetTextPassword(wchar_t** password) = 0;
};

struct IQvSetProperties7z : IQvUnknown7z {
  virtual HRESULT7z SetProperties(const wchar_t* const* names, const Qv7zPropVariant* values, uint32_t count) = 0;
};

struct IQvArchiveOpenCallback7z : IQvUnknown7z {
  virtual HRESULT7z SetTotal(const uint64_t* files, const uint64_t* bytes) = 0;
  virtual HRESULT7z SetCompleted(const uint64_t* files, const uint64_t* bytes) = 0;
};

struct IQvArchiveExtractCallback7z : IQvProgress7z {
  virtual HRESULT7z GetStream(uint32_t index, IQvSequentialOutStream7z** out, int32_t askMode) = 0;
  virtual HRESULT7z PrepareOperation(int32_t askMode) = 0;
  virtual HRESULT7z SetOperationResult(int32_t result) = 0;
};

struct IQvArchiveOpenVolumeCallback7z : IQvUnknown7z {
  virtual HRESULT7z GetProperty(uint32_t propId, Qv7zPropVariant* value) = 0;
  virtual HRESULT7z GetStream(const wchar_t* name, IQvInStream7z** stream) = 0;
};

struct IQvInArchive7z : IQvUnknown7z {
  virtual HRESULT7z Open(IQvInStream7z* stream, const uint64_t* maxCheckStart, IQvArchiveOpenCallback7z* callback) = 0;
  virtual HRESULT7z Close() = 0;
  virtual HRESULT7z GetNumberOfItems(uint32_t* count) = 0;
  virtual HRESULT7z GetProperty(uint32_t index, uint32_t propId, Qv7zPropVariant* value) = 0;
  virtual HRESULT7z Extract(const uint32_t* indices, uint32_t count, int32_t testMode,
                            IQvArchiveExtractCallback7z* callback) = 0;
  virtual HRESULT7z GetArchiveProperty(uint32_t propId, Qv7zPropVariant* value) = 0;
  virtual HRESULT7z GetNumberOfProperties(uint32_t* count) = 0;
  virtual HRESULT7z GetPropertyInfo(uint32_t index, wchar_t** name, uint32_t* propId, uint16_t* vt) = 0;
  virtual HRESULT7z GetNumberOfArchiveProperties(uint32_t* count) = 0;
  virtual HRESULT7z GetArchivePropertyInfo(uint32_t index, wchar_t** name, uint32_t* propId, uint16_t* vt) = 0;
};

using Qv7zCreateObjectFunc = HRESULT7z (*)(const Qv7zGuid* clsid, const Qv7zGuid* iid, void** out);

}  // namespace QvArcLib
