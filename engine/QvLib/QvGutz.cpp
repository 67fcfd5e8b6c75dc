// The string body's storage: states, heap blocks with their atomic counts, copying, assignment,
// release, copy on write, resizing and the optional pool of body objects. The editing, search, narrow,
// number and word operations live in the QvGutz*.cpp files beside this one.
#include "QvLib/QvGutz.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

// Keeps a body's characters in its inline array, up to 12, or in a heap block with a count in the
// 8 bytes before them. Init picks the place, NewBlock starts the count at 1, and ReleaseBlock
// frees the block when the last reference goes. Copying mostly just raises the count, so code that
// writes must first hold the text alone, through MakeUnique or a newly built block. chars_ tells
// the states apart: null, pointing at inline_, or pointing at a block. The mutex guards only the
// pooled memory of body objects, not the character blocks.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";

using Count = std::atomic<int64_t>;
static_assert(sizeof(Count) == 8, "the block count is 8 bytes");

inline Count* CountOf(wchar_t* chars) { return reinterpret_cast<Count*>(reinterpret_cast<char*>(chars) - 8); }
inline const Count* CountOf(const wchar_t* chars) {
  return reinterpret_cast<const Count*>(reinterpret_cast<const char*>(chars) - 8);
}

// A block's count read as a signed 32-bit number, as the sharing rules compare it.
inline int32_t Count32(const wchar_t* chars) { return static_cast<int32_t>(CountOf(chars)->load()); }

// A copy shares while the count is at most this: at 32766 it shares and makes 32767, and the next
// copy sees 32767 and duplicates.
constexpr int32_t kShareLimit = 32766;

wchar_t* NewBlock(size_t n) {
  if (n > QvGutz::kMaxChars) {
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  // Eight bytes for the count and four for each character and the terminator, rounded up to a
  // multiple of 8: n = 14 needs 8 + 60 = 68 and gets 72.
  size_t bytes = 8 + 4 * (n + 1);
  bytes = (bytes + 7) & ~size_t(7);
  void* p = std::malloc(bytes);
  if (p == nullptr) {
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  new (p) Count(1);
  return reinterpret_cast<wchar_t*>(static_cast<char*>(p) + 8);
}

void ReleaseBlock(wchar_t* chars) {
  Count* c = CountOf(chars);
  // The value before the subtraction decides, so when several threads release at once only one
  // sees 1 and frees the block.
  int64_t before = c->fetch_sub(1);
  if (before == 1) {
    c->~Count();
    std::free(c);
  } else if (before < 1) {
    c->fetch_add(1);  // leave the broken count as it was
    _qvlib_assert(kUnit, 5967);
  }
}

inline unsigned long Cap(unsigned long n) { return n > QvGutz::kMaxCount ? QvGutz::kMaxCount : n; }

// Pool of body objects.
struct Pool {
  std::mutex mutex;
  std::deque<void*> blocks;
  std::atomic<bool> on{false};  // read without the lock first, so a switched-off pool costs nothing
};
Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: bodies may be freed during exit
  return *pool;
}

}  // namespace

// Overwrites chars_ without releasing it, so the body must hold no block beforehand. 12 characters
// stay inline, 13 go to a block. If NewBlock throws, the fields are still untouched.
wchar_t* QvGutz::Init(size_t n) {
  if (n <= kInlineChars) {
    chars_ = inline_;
  } else {
    chars_ = NewBlock(n);
  }
  length_ = n;
  chars_[n] = 0;
  return chars_;
}

void QvGutz::DropBlock(wchar_t* chars) { ReleaseBlock(chars); }

void QvGutz::Release() {
  if (HeapText()) ReleaseBlock(chars_);
  chars_ = nullptr;
  length_ = 0;
}

QvGutz::QvGutz() : chars_(inline_) { inline_[0] = 0; }

// The member initialisers leave chars_ null and length_ 0; inline_ is unset and must not be read
// in this state.
QvGutz::QvGutz(NullQvGutz) {}

QvGutz::QvGutz(const QvGutz& other) : length_(other.length_), scratch_(other.scratch_) {
  if (other.chars_ == nullptr) {
    length_ = 0;
  } else if (other.InlineText()) {
    // chars_ must point at this object's own array, since the other's array goes away with the
    // other.
    chars_ = inline_;
    std::wmemcpy(inline_, other.inline_, length_ + 1);
  } else if (Count32(other.chars_) > kShareLimit) {
    chars_ = NewBlock(length_);
    std::wmemcpy(chars_, other.chars_, length_ + 1);
  } else {
    CountOf(other.chars_)->fetch_add(1);
    chars_ = other.chars_;
  }
}

QvGutz::QvGutz(QvGutz&& other) noexcept : length_(other.length_), scratch_(std::move(other.scratch_)) {
  if (other.chars_ == nullptr) {
    length_ = 0;
  } else if (other.InlineText()) {
    chars_ = inline_;
    std::wmemcpy(inline_, other.inline_, length_ + 1);
  } else {
    chars_ = other.chars_;
  }
  other.chars_ = nullptr;
  other.length_ = 0;
}

// Moves the text only; unlike the move constructor, it leaves both scratch buffers where they are.
QvGutz& QvGutz::operator=(QvGutz&& other) noexcept {
  if (this == &other) return *this;
  if (chars_ == other.chars_) {  // both null, or the same block: drop the other's reference
    other.Release();
    return *this;
  }
  Release();
  length_ = other.length_;
  if (other.InlineText()) {
    chars_ = inline_;
    std::wmemcpy(inline_, other.inline_, length_ + 1);
  } else {
    chars_ = other.chars_;
  }
  other.chars_ = nullptr;
  other.length_ = 0;
  return *this;
}

QvGutz::QvGutz(const wchar_t* text) {
  if (text != nullptr) CopyWszToGutz(text);
}

QvGutz::QvGutz(const wchar_t* text, unsigned long n) {
  if (text == nullptr) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 705);
    n = kMaxCount;
  }
  wchar_t* p = Init(n);
  // Copying stops at a 0 in the text; the rest stays zero so nothing unset is ever read.
  size_t k = 0;
  for (; k < n && text[k] != 0; ++k) p[k] = text[k];
  for (; k < n; ++k) p[k] = 0;
}

QvGutz::QvGutz(wchar_t c, unsigned long n) {
  if (n == 0) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 738);
    n = kMaxCount;
  }
  std::wmemset(Init(n), c, n);
}

QvGutz::~QvGutz() { Release(); }

QvGutz& QvGutz::operator=(const QvGutz& other) {
  // Equal pointers mean one shared block or two null bodies, and this also covers self-assignment.
  if (chars_ == other.chars_) return *this;
  if (other.chars_ == nullptr) {
    Release();
  } else if (other.InlineText()) {
    Release();
    length_ = other.length_;
    chars_ = inline_;
    std::wmemcpy(inline_, other.inline_, length_ + 1);
  } else if (Count32(other.chars_) > kShareLimit) {
    Assign(other.chars_, static_cast<unsigned long>(other.length_));
  } else {
    CountOf(other.chars_)->fetch_add(1);
    Release();
    length_ = other.length_;
    chars_ = other.chars_;
  }
  return *this;
}

QvGutz& QvGutz::operator=(NullQvGutz) {
  Release();
  return *this;
}

QvGutz& QvGutz::operator=(const wchar_t* text) {
  // The new body is complete before the swap, so text may point into this body. A null text makes
  // the body null.
  QvGutz t(text);
  Swap(t);
  return *this;
}

QvGutz& QvGutz::Assign(const wchar_t* text, unsigned long n) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 5796);
    return *this;
  }
  n = Cap(n);
  if (chars_ != nullptr && length_ == n && std::wmemcmp(chars_, text, n) == 0) return *this;
  QvGutz t;
  wchar_t* p = t.Init(n);
  std::wmemcpy(p, text, n);
  // Keep the scratch buffer: assignment changes the text only.
  std::swap(t.scratch_, scratch_);
  Swap(t);
  return *this;
}

void QvGutz::Swap(QvGutz& other) {
  if (chars_ == other.chars_) return;
  scratch_.swap(other.scratch_);
  bool mine_inline = InlineText(), theirs_inline = other.InlineText();
  wchar_t* mine = chars_;
  wchar_t* theirs = other.chars_;
  wchar_t tmp[kInlineChars + 1];
  // Inline characters cannot change hands by pointer, so they are saved before the other's
  // overwrite them. length_ keeps its old value until the last line because the copies are sized
  // by it.
  if (mine_inline) std::wmemcpy(tmp, inline_, length_ + 1);
  if (theirs_inline) {
    std::wmemcpy(inline_, other.inline_, other.length_ + 1);
    chars_ = inline_;
  } else {
    chars_ = theirs;
  }
  if (mine_inline) {
    std::wmemcpy(other.inline_, tmp, length_ + 1);
    other.chars_ = other.inline_;
  } else {
    other.chars_ = mine;
  }
  std::swap(length_, other.length_);
}

void QvGutz::MakeUninitialized() { Release(); }

void QvGutz::MakeEmpty() {
  Release();
  chars_ = inline_;
  inline_[0] = 0;
}

QvGutz& QvGutz::Erase() {
  MakeEmpty();
  return *this;
}

// Reports a null body or a block that others still share, then gives up the text in either case.
void QvGutz::Cleanup() {
  if (chars_ == nullptr) {
    _qvlib_assert(kUnit, 5943);
  } else if (HeapText() && Count32(chars_) != 1) {
    _qvlib_assert(kUnit, 6999);
  }
  Release();
}

wchar_t QvGutz::operator[](unsigned long i) const {
  if (chars_ == nullptr) {
    _qvlib_assert(kUnit, 1914);
    return 0;
  }
  // An index equal to the length is allowed and reads the terminator.
  if (i > length_) {
    _qvlib_assert(kUnit, 1915);
    return 0;
  }
  return chars_[i];
}

bool QvGutz::IsValidQvGutz() const {
  if (chars_ == nullptr) return length_ == 0;
  // The length is checked before it serves as an index. Valid text has no zero before its
  // terminator, and sits inline up to 12 characters and in a block above that.
  if (length_ > kMaxCount) return false;
  if (chars_[length_] != 0) return false;
  if (std::wmemchr(chars_, 0, length_) != nullptr) return false;
  if (length_ <= kInlineChars) return InlineText();
  if (InlineText()) return false;
  return Count32(chars_) > 0;
}

QvGutz& QvGutz::MakeUnique() {
  if (chars_ == nullptr) {
    _qvlib_assert(kUnit, 5943);
    return *this;
  }
  if (InlineText() || Count32(chars_) <= 1) return *this;
  // The copy is made before the old reference is dropped, so a failed allocation leaves the text
  // intact.
  wchar_t* p = NewBlock(length_);
  std::wmemcpy(p, chars_, length_ + 1);
  ReleaseBlock(chars_);
  chars_ = p;
  return *this;
}

wchar_t* QvGutz::Buffer() {
  if (chars_ == nullptr) return nullptr;
  MakeUnique();
  return chars_;
}

// A changed length leaves the text private: above 12 characters in a new block, otherwise inline.
// Cutting 20 characters to 5 copies five into inline_ and drops the block. An unchanged length
// returns at once and may leave a block shared.
QvGutz& QvGutz::SetLength(unsigned long n) {
  n = Cap(n);
  if (chars_ != nullptr && n == length_) return *this;
  if (chars_ == nullptr) {
    if (n == 0) return *this;
    MakeEmpty();
  }
  if (n > kInlineChars) {
    if (InlineText()) {
      wchar_t* p = NewBlock(n);
      std::wmemcpy(p, inline_, length_);
      chars_ = p;
    } else {
      SetExternalStringLength(n);
    }
  } else if (HeapText()) {
    wchar_t* old = chars_;
    std::wmemcpy(inline_, old, n);
    chars_ = inline_;
    ReleaseBlock(old);
  }
  // Characters past the old length are left for the caller; zero them so none is ever unset.
  if (n > length_) std::wmemset(chars_ + length_, 0, n - length_);
  length_ = n;
  chars_[n] = 0;
  return *this;
}

QvGutz& QvGutz::ResizeFromStrlen() {
  if (chars_ == nullptr) return *this;
  return SetLength(static_cast<unsigned long>(std::wcslen(chars_)));
}

wchar_t* QvGutz::AddReference() {
  if (HeapText()) CountOf(chars_)->fetch_add(1);
  return chars_;
}

// Gives back a reference taken with AddReference. chars_ stays set, so dropping the body's own
// reference this way would leave it pointing at freed memory.
void QvGutz::ReleaseReference() {
  if (HeapText()) ReleaseBlock(chars_);
}

long QvGutz::GetReferenceCount() const {
  if (chars_ == nullptr) {
    _qvlib_assert(kUnit, 5943);
    return 0;
  }
  if (InlineText()) return 1;
  return static_cast<long>(CountOf(chars_)->load());
}

// The count of 1 belongs to the caller, and the characters and terminator are still unset.
wchar_t* QvGutz::AllocateExternalString(unsigned long n) { return NewBlock(n); }

void QvGutz::SetExternalStringLength(unsigned long n) {
  n = Cap(n);
  wchar_t* p = NewBlock(n);
  size_t keep = length_ < n ? length_ : n;
  if (chars_ != nullptr) std::wmemcpy(p, chars_, keep);
  // Zeroes the new tail and the terminator together: growing from 20 to 30 keeps 20 characters and
  // clears 11.
  std::wmemset(p + keep, 0, n + 1 - keep);
  if (HeapText()) ReleaseBlock(chars_);
  chars_ = p;
  length_ = n;
}

void QvGutz::CopyWszToGutz(const wchar_t* text) {
  size_t n = std::wcslen(text);
  if (n > kMaxCount) n = kMaxCount;
  std::wmemcpy(Init(n), text, n);
}

void* QvGutz::operator new(size_t size) {
  Pool& pool = ThePool();
  // Only memory of exactly this size is pooled, so a larger derived object bypasses it. The flag
  // is read again under the lock because it may have changed in between.
  if (size == sizeof(QvGutz) && pool.on.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.on && !pool.blocks.empty()) {
      void* p = pool.blocks.front();
      pool.blocks.pop_front();
      return p;
    }
  }
  return ::operator new(size);
}

void QvGutz::operator delete(void* p, size_t size) {
  if (p == nullptr) return;
  Pool& pool = ThePool();
  if (size == sizeof(QvGutz) && pool.on.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.on) {
      try {
        // If the deque cannot grow, control falls through to the plain delete, so the exception
        // does not leave this operator.
        pool.blocks.push_back(p);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::operator delete(p);
}

void QvGutz::FlushCache() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  for (void* p : pool.blocks) ::operator delete(p);
  pool.blocks.clear();
}

bool QvGutz::turn_cache_on() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  // Answers the previous setting, which lets a caller restore it.
  return pool.on.exchange(true);
}

bool QvGutz::turn_cache_off() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.on.exchange(false);
}

bool flush_string_cache() {
  QvGutz::FlushCache();
  return true;
}
bool turn_cache_on() { return QvGutz::turn_cache_on(); }
bool turn_cache_off() { return QvGutz::turn_cache_off(); }

}  // namespace QvLib
