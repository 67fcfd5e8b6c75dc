// The reader keeps the module's archive object, the joined stream and the volume callback for the time
// the archive is open. The open callback hands out the given password once (a second request means it
// was wrong); the extract callback asks the sink for output descriptors, relays results and progress,
// and asks the sink for a password when none was given, keeping the answer for later requests.
#include "QvArcLib/7z/Qv7zReader.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "QvArcLib/7z/CArchiveInStream.h"
#include "QvArcLib/7z/Qv7zBstr.h"
#include "QvLib/QvRawUtf8.h"

namespace QvArcLib {
namespace {

// Drives one archive through the module: probing for a signature, opening and listing, then
// extracting or testing. Opening chains a volume callback, the joined stream and the module's
// reader, and reads the item records at once; extraction needs that reader still open. While
// extracting, the module asks for an item's stream and later reports its result, and the callback
// ties the two together through an index and a flag guarded by one mutex. Counted objects start
// with no references, so each gets one right after creation and is given up with Release, not
// delete.
class C7zOpenArchive final : public Qv7zObject<IQvArchiveOpenCallback7z, IQvCryptoGetTextPassword7z> {
 public:
  C7zOpenArchive(const std::wstring* password) : password_(password ? *password : std::wstring()) {}
  HRESULT7z SetTotal(const uint64_t*, const uint64_t*) override { return kS_OK; }
  HRESULT7z SetCompleted(const uint64_t*, const uint64_t*) override { return kS_OK; }
  HRESULT7z CryptoGetTextPassword(wchar_t** out) override {
    if (out == nullptr) return kE_INVALIDARG;
    *out = nullptr;
    requested_ = true;
    // With no password to give, the request fails but stays recorded, which makes Open answer
    // kQv7zBadPassword instead of kQv7zBadArchive.
    if (handed_out_ || password_.empty()) return kE_FAIL;
    handed_out_ = true;
    *out = Qv7zAllocString(password_);
    return *out ? kS_OK : kE_OUTOFMEMORY;
  }
  bool Requested() const { return requested_; }

 private:
  std::wstring password_;
  bool requested_ = false;
  bool handed_out_ = false;
};

// Output of one item: writes go straight to the sink's descriptor.
class COutFileStream final : public Qv7zObject<IQvSequentialOutStream7z> {
 public:
  // The descriptor is borrowed: nothing here closes it, so it has to stay open while the module
  // writes.
  explicit COutFileStream(int fd) : fd_(fd) {}
  HRESULT7z Write(const void* data, uint32_t size, uint32_t* processed) override {
    if (processed != nullptr) *processed = 0;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, p + done, size - done);
      // An interrupted write is retried, and a short one continues where it stopped: if 60 of 100
      // bytes were taken, the next call asks for the remaining 40.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kE_FAIL;
      done += static_cast<uint32_t>(n);
      if (processed != nullptr) *processed = done;
    }
    return kS_OK;
  }

 private:
  int fd_;
};

// Borrows the reader and the sink, so both must outlive it. Sink calls run under mutex_, one at a
// time; the mutex is not recursive, so a sink must not call back into this object.
class C7zExtractArchive final : public Qv7zObject<IQvArchiveExtractCallback7z, IQvCryptoGetTextPassword7z> {
 public:
  C7zExtractArchive(IQvInArchive7z* reader, Qv7zExtractSink& sink, bool test, const std::wstring& password,
                    bool havePassword)
      : reader_(reader), sink_(sink), test_(test), password_(password), have_password_(havePassword) {}

  HRESULT7z SetTotal(uint64_t total) override {
    std::lock_guard<std::mutex> g(mutex_);
    total_ = total;
    return kS_OK;
  }
  HRESULT7z SetCompleted(const uint64_t* completed) override {
    std::lock_guard<std::mutex> g(mutex_);
    if (completed == nullptr) return kS_OK;
    const uint64_t done = *completed;
    int percent = 100;
    // Being below total_ also rules out a division by zero; a total of 0 reports 100. Multiplying
    // first is more exact but would overflow 64 bits from 184467440737095517 up, so larger values
    // are divided by a hundredth of the total, rounded up. 50 of 200 gives 5000 / 200 = 25.
    if (done < total_) {
      percent = done < 184467440737095517ull ? static_cast<int>(done * 100 / total_)
                                             : static_cast<int>(done / ((total_ + 99) / 100));
    }
    return sink_.Progress(percent) ? kS_OK : kE_ABORT;
  }
  HRESULT7z GetStream(uint32_t index, IQvSequentialOutStream7z** out, int32_t askMode) override {
    // Exceptions from the sink, the item read or an allocation must not unwind into the module, so
    // they end here as kE_FAIL.
    try {
      std::lock_guard<std::mutex> g(mutex_);
      if (out == nullptr) return kE_INVALIDARG;
      *out = nullptr;
      current_ = index;
      // Cleared before the early returns, so a skipped or refused item does not inherit the flag
      // of the one before it.
      begun_ = false;
      // Mode 2 skips the item; a test-mode request inside an extraction (the module does that for the
      // rest of a folder it cannot decode) still reports a result for the item.
      if (askMode == 2) return kS_OK;
      const Qv7zItem item = Qv7zReader::ReadItem(reader_, index);
      const int fd = sink_.BeginItem(index, item);
      // -2 stops the run and -3 marks it failed. Other negative values pass over the item, with no
      // stream and no EndItem call. Zero and up is the output descriptor, or merely a go-ahead for
      // a test or a folder.
      if (fd == -2) return kE_ABORT;
      if (fd == -3) {
        failed_ = true;
        return kE_FAIL;
      }
      if (fd < 0) return kS_OK;
      begun_ = true;
      if (test_ || item.isDir) return kS_OK;
      auto* s = new COutFileStream(fd);
      s->AddRef();
      *out = s;
      return kS_OK;
    } catch (...) {
      return kE_FAIL;
    }
  }
  HRESULT7z PrepareOperation(int32_t) override { return kS_OK; }
  HRESULT7z SetOperationResult(int32_t result) override {
    std::lock_guard<std::mutex> g(mutex_);
    // EndItem is called only for an item whose BeginItem agreed.
    if (!begun_) return kS_OK;
    begun_ = false;
    // One bad result marks the whole run, even if the module itself goes on and returns kS_OK.
    if (result != kOpResOk) failed_ = true;
    return sink_.EndItem(current_, result) ? kS_OK : kE_FAIL;
  }
  HRESULT7z CryptoGetTextPassword(wchar_t** out) override {
    std::lock_guard<std::mutex> g(mutex_);
    if (out == nullptr) return kE_INVALIDARG;
    *out = nullptr;
    requested_ = true;
    // An empty password counts as none. The sink's answer is kept in this object, not in the
    // Qv7zReader, so it does not carry over to a later Extract call.
    if (!have_password_ || password_.empty()) {
      std::wstring answer;
      if (!sink_.AskPassword(answer)) return kE_ABORT;
      password_ = answer;
      have_password_ = true;
    }
    if (password_.empty()) {
      *out = Qv7zAllocString(std::wstring());
      return kE_FAIL;
    }
    *out = Qv7zAllocString(password_);
    return *out ? kS_OK : kE_OUTOFMEMORY;
  }
  bool Requested() const { return requested_; }
  bool Failed() const { return failed_; }

 private:
  IQvInArchive7z* reader_;
  Qv7zExtractSink& sink_;
  bool test_;
  std::wstring password_;
  bool have_password_;
  std::mutex mutex_;
  uint64_t total_ = 0;
  uint32_t current_ = 0;
  bool begun_ = false;
  bool requested_ = false;
  bool failed_ = false;
};

std::wstring PropString(IQvInArchive7z* r, uint32_t i, uint32_t id) {
  // The value starts as kVtEmpty, so a failed GetProperty leaves no string behind to clear. The
  // text is copied into out before the clear.
  Qv7zPropVariant v{};
  std::wstring out;
  if (r->GetProperty(i, id, &v) == kS_OK && v.vt == kVtBstr && v.bstrVal != nullptr) out = v.bstrVal;
  Qv7zClearProp(v);
  return out;
}

// Widens the unsigned types to 64 bits. An empty result means the module gave no number, which
// callers can tell from a real 0.
std::optional<uint64_t> PropNumber(IQvInArchive7z* r, uint32_t i, uint32_t id) {
  Qv7zPropVariant v{};
  std::optional<uint64_t> out;
  if (r->GetProperty(i, id, &v) == kS_OK) {
    switch (v.vt) {
      case kVtUI1: out = v.bVal; break;
      case kVtUI2: out = v.uiVal; break;
      case kVtUI4: out = v.ulVal; break;
      case kVtUI8: out = v.uhVal; break;
      default: break;
    }
  }
  Qv7zClearProp(v);
  return out;
}

bool PropBool(IQvInArchive7z* r, uint32_t i, uint32_t id) {
  Qv7zPropVariant v{};
  bool out = false;
  if (r->GetProperty(i, id, &v) == kS_OK && v.vt == kVtBool) out = v.boolVal != 0;
  Qv7zClearProp(v);
  return out;
}

}  // namespace

// Uses just the reader passed in, so both Open and the extract callback can call it. A missing
// size or checksum becomes 0, while a missing packed size stays empty.
Qv7zItem Qv7zReader::ReadItem(IQvInArchive7z* r, uint32_t index) {
  Qv7zItem item;
  // The module hands names over as UTF-16 units, one a wchar_t.
  item.path = QvLib::QvJoinSurrogates(PropString(r, index, kpidPath), &item.unpairedName);
  item.isDir = PropBool(r, index, kpidIsDir);
  item.size = PropNumber(r, index, kpidSize).value_or(0);
  item.packSize = PropNumber(r, index, kpidPackSize);
  if (auto a = PropNumber(r, index, kpidAttrib)) item.attributes = static_cast<uint32_t>(*a);
  Qv7zPropVariant v{};
  if (r->GetProperty(index, kpidMTime, &v) == kS_OK && v.vt == kVtFiletime) item.mtime = v.filetime;
  Qv7zClearProp(v);
  item.encrypted = PropBool(r, index, kpidEncrypted);
  item.crc = static_cast<uint32_t>(PropNumber(r, index, kpidCRC).value_or(0));
  item.method = PropString(r, index, kpidMethod);
  item.comment = QvLib::QvJoinSurrogates(PropString(r, index, kpidComment));
  return item;
}

// Success leaves the stream just past the 32-byte header, whether found at offset 0 or later. The
// limit is the highest offset at which a header may start. Reaching the limit or the end of data
// without a match gives kS_FALSE, and read errors are passed on.
HRESULT7z FindAndReadSignature(IQvInStream7z* stream, uint64_t limit) {
  static const unsigned char kSig[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  constexpr size_t kHeader = 32;
  constexpr size_t kWindow = 65536;
  std::vector<unsigned char> buf(kWindow);
  uint32_t got = 0;
  size_t have = 0;
  while (have < kHeader) {
    HRESULT7z hr = stream->Read(buf.data() + have, static_cast<uint32_t>(kHeader - have), &got);
    if (hr != kS_OK) return hr;
    if (got == 0) return kS_FALSE;
    have += got;
  }
  if (std::memcmp(buf.data(), kSig, 6) == 0) return kS_OK;
  uint64_t base = 0;  // joined offset of buf[0]
  uint64_t scanned = 0;
  while (scanned <= limit) {
    // Fill the rest of the window.
    while (have < kWindow) {
      HRESULT7z hr = stream->Read(buf.data() + have, static_cast<uint32_t>(kWindow - have), &got);
      if (hr != kS_OK) return hr;
      if (got == 0) break;
      have += got;
    }
    // The start at buf[0] has already been tested, so 32 bytes or fewer offer no new one.
    if (have < kHeader + 1) return kS_FALSE;
    const size_t positions = have - kHeader + 1;
    for (size_t p = 1; p < positions; ++p) {
      if (base + p > limit) return kS_FALSE;
      if (buf[p] == 0x37 && std::memcmp(buf.data() + p, kSig, 6) == 0) {
        return stream->Seek(static_cast<int64_t>(base + p + kHeader), 0, nullptr);
      }
    }
    if (have < kWindow) return kS_FALSE;  // end of data
    // Keep the last 31 bytes (the start of a header that may straddle windows) and slide.
    const size_t keep = kHeader - 1;
    // Moves 32 bytes: the last start already tested and the 31 after it, which is why the search
    // begins at p = 1. With a full window of 65536, starts up to 65504 were tested; base grows by
    // 65504 and the next test is at joined offset 65505.
    std::memmove(buf.data(), buf.data() + have - keep - 1, keep + 1);
    base += have - keep - 1;
    scanned = base;
    have = keep + 1;
  }
  return kS_FALSE;
}

Qv7zReader::Qv7zReader(const Qv7zModule& module, const std::wstring& archiveName)
    : module_(module), name_(archiveName) {}

Qv7zReader::~Qv7zReader() { Close(); }

bool Qv7zReader::LocateVolume(const std::wstring& folder, std::wstring& chosen, int partNumber,
                              const std::wstring& fileName) {
  return prompt_ != nullptr && prompt_->LocateVolume(folder, chosen, partNumber, fileName);
}

void Qv7zReader::Close() {
  // The reader goes first because it was opened on the stream, and the stream was opened with the
  // volume callback. Nulling each pointer makes repeated calls harmless.
  if (reader_ != nullptr) {
    reader_->Close();
    reader_->Release();
    reader_ = nullptr;
  }
  if (stream_ != nullptr) {
    stream_->Close();
    stream_->Release();
    stream_ = nullptr;
  }
  if (volumes_ != nullptr) {
    volumes_->Release();
    volumes_ = nullptr;
  }
}

// Checks for a signature without the module's reader, using a stream and volume callback of its
// own. It closes an archive that is open, so Open must be called again before Extract.
int Qv7zReader::Probe(uint64_t limit) {
  Close();
  auto* volumes = new C7zOpenVolume(this);
  volumes->AddRef();
  auto* stream = new CArchiveInStream();
  stream->AddRef();
  int result = kQv7zCannotOpen;
  if (stream->Open(name_, volumes) == kS_OK) {
    result = FindAndReadSignature(stream, limit) == kS_OK ? kQv7zOk : kQv7zBadArchive;
  }
  stream->Close();
  stream->Release();
  volumes->Release();
  return result;
}

int Qv7zReader::Open(const std::wstring* password) {
  Close();
  items_.clear();
  have_password_ = password != nullptr && !password->empty();
  password_ = have_password_ ? *password : std::wstring();
  reader_ = module_.CreateReader();
  if (reader_ == nullptr) return kQv7zMemory;
  volumes_ = new C7zOpenVolume(this);
  volumes_->AddRef();
  stream_ = new CArchiveInStream();
  stream_->AddRef();
  if (stream_->Open(name_, volumes_) != kS_OK) {
    Close();
    return kQv7zCannotOpen;
  }
  multi_volume_ = stream_->MultiVolume();
  auto* open = new C7zOpenArchive(have_password_ ? &password_ : nullptr);
  open->AddRef();
  const uint64_t maxStart = 0x400000;
  const HRESULT7z hr = reader_->Open(stream_, &maxStart, open);
  // Read before Release, which may delete the callback.
  const bool requested = open->Requested();
  open->Release();
  // Anything but kS_OK is a failure here, including the positive kS_FALSE.
  if (hr != kS_OK) {
    Close();
    if (hr == kE_ABORT) return kQv7zAborted;
    return requested ? kQv7zBadPassword : kQv7zBadArchive;
  }
  uint32_t count = 0;
  if (reader_->GetNumberOfItems(&count) != kS_OK) {
    Close();
    return kQv7zBadArchive;
  }
  items_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) items_.push_back(ReadItem(reader_, i));
  return kQv7zOk;
}

int Qv7zReader::Extract(const std::vector<uint32_t>* indices, bool test, Qv7zExtractSink& sink) {
  if (reader_ == nullptr) return test ? kQv7zTestFailed : kQv7zExtractFailed;
  auto* cb = new C7zExtractArchive(reader_, sink, test, password_, have_password_);
  cb->AddRef();
  const uint32_t* list = indices != nullptr && !indices->empty() ? indices->data() : nullptr;
  // A null pointer means every item, passed as a null list with count 0xFFFFFFFF. An empty vector
  // means no items: the module is not called and the result is kQv7zOk.
  const uint32_t count = indices != nullptr ? static_cast<uint32_t>(indices->size()) : 0xFFFFFFFFu;
  HRESULT7z hr = kS_OK;
  if (indices == nullptr || !indices->empty()) hr = reader_->Extract(list, count, test ? 1 : 0, cb);
  const bool requested = cb->Requested();
  const bool failed = cb->Failed();
  cb->Release();
  if (hr == kE_ABORT) return kQv7zAborted;
  // The failed flag catches item errors that the module does not return itself. Once a password
  // was requested, a failure other than an abort is reported as a bad password.
  if (hr != kS_OK || failed) {
    if (requested) return kQv7zBadPassword;
    return test ? kQv7zTestFailed : kQv7zExtractFailed;
  }
  return kQv7zOk;
}

}  // namespace QvArcLib
