// The PPMd sub-allocator: size classes, free lists, gluing and the text/units boundary.
//
// Every operation here must place blocks exactly where the published allocator places them: the model
// runs out of memory at the same symbol only if fragmentation is the same, and the compressed stream
// depends on when that happens. The heap is anonymous zeroed memory, so untouched pages stay
// uncommitted; on Linux it asks for transparent huge pages, since the model touches it all over and
// TLB misses would otherwise dominate with large heaps. Sanitizer builds use calloc, which the
// sanitizer can watch.
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_PPMD_PLAIN_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__)
#define QV_PPMD_PLAIN_HEAP 1
#endif
#ifndef QV_PPMD_PLAIN_HEAP
#include <sys/mman.h>
#endif

namespace QvPipeLib {

namespace {
constexpr uint32_t kEmptyNode = 0xFFFFFFFFu;

void Copy12(void* dest, const void* src, unsigned nu) { std::memmove(dest, src, QvSubAlloc::U2B(nu)); }
}  // namespace

QvSubAlloc::QvSubAlloc(unsigned mib) {
  if (mib < kPPMdMinMemMiB) mib = kPPMdMinMemMiB;
  if (mib > kPPMdMaxMemMiB) mib = kPPMdMaxMemMiB;
  size_ = static_cast<uint32_t>(mib) << 20;
  // One spare unit past the end so that gluing may look at the unit after the last block.
  mapped_ = kAlignOffset + size_ + kPPMdUnitSize;
#ifdef QV_PPMD_PLAIN_HEAP
  base_ = static_cast<uint8_t*>(std::calloc(1, mapped_));
  if (base_ == nullptr) throw std::bad_alloc();
#else
  constexpr size_t kHuge = size_t{2} << 20;
  mapped_ = (mapped_ + kHuge - 1) & ~(kHuge - 1);
  void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, mapped_, MADV_HUGEPAGE);
  base_ = static_cast<uint8_t*>(p);
#endif
  unsigned k = 0;
  for (unsigned i = 0; i < kPPMdNumIndexes; i++) {
    unsigned step = (i >= 12 ? 4 : (i >> 2) + 1);
    do {
      units2Indx_[k++] = static_cast<uint8_t>(i);
    } while (--step);
    indx2Units_[i] = static_cast<uint8_t>(k);
  }
}

QvSubAlloc::~QvSubAlloc() {
#ifdef QV_PPMD_PLAIN_HEAP
  std::free(base_);
#else
  munmap(base_, mapped_);
#endif
}

void QvSubAlloc::Init() {
  std::memset(FreeList, 0, sizeof(FreeList));
  std::memset(Stamps, 0, sizeof(Stamps));
  Text = base_ + kAlignOffset;
  HiUnit = Text + size_;
  LoUnit = UnitsStart = HiUnit - size_ / 8 / kPPMdUnitSize * 7 * kPPMdUnitSize;
  GlueCount = 0;
}

void QvSubAlloc::InsertNode(void* node, unsigned indx) {
  auto* n = static_cast<QvPPMdFreeNode*>(node);
  n->Stamp = kEmptyNode;
  n->Next = FreeList[indx];
  n->NU = I2U(indx);
  FreeList[indx] = Ref(node);
  Stamps[indx]++;
}

void* QvSubAlloc::RemoveNode(unsigned indx) {
  QvPPMdFreeNode* n = Node(FreeList[indx]);
  FreeList[indx] = n->Next;
  Stamps[indx]--;
  return n;
}

void QvSubAlloc::SplitBlock(void* ptr, unsigned oldIndx, unsigned newIndx) {
  unsigned nu = I2U(oldIndx) - I2U(newIndx);
  uint8_t* p = static_cast<uint8_t*>(ptr) + U2B(I2U(newIndx));
  unsigned i = U2I(nu);
  if (I2U(i) != nu) {
    unsigned k = I2U(--i);
    InsertNode(p + U2B(k), nu - k - 1);
  }
  InsertNode(p, i);
}

void QvSubAlloc::GlueFreeBlocks() {
  uint32_t head = 0;
  uint32_t* prev = &head;
  GlueCount = 1 << 13;
  std::memset(Stamps, 0, sizeof(Stamps));
  if (LoUnit != HiUnit) reinterpret_cast<QvPPMdFreeNode*>(LoUnit)->Stamp = 0;

  // Chain every free block into one list, merging each with the free blocks that follow it.
  for (unsigned i = 0; i < kPPMdNumIndexes; i++) {
    uint32_t next = FreeList[i];
    FreeList[i] = 0;
    while (next != 0) {
      QvPPMdFreeNode* node = Node(next);
      if (node->NU != 0) {
        *prev = next;
        prev = &node->Next;
        QvPPMdFreeNode* node2;
        while ((node2 = node + node->NU)->Stamp == kEmptyNode && node2->NU != 0 &&
               node->NU + node2->NU < 0x10000) {
          node->NU += node2->NU;
          node2->NU = 0;
        }
      }
      next = node->Next;
    }
  }
  *prev = 0;

  // Refile the merged blocks, cutting them into class sizes.
  while (head != 0) {
    QvPPMdFreeNode* node = Node(head);
    head = node->Next;
    unsigned nu = node->NU;
    if (nu == 0) continue;
    for (; nu > 128; nu -= 128, node += 128) InsertNode(node, kPPMdNumIndexes - 1);
    unsigned i = U2I(nu);
    if (I2U(i) != nu) {
      unsigned k = I2U(--i);
      InsertNode(node + k, nu - k - 1);
    }
    InsertNode(node, i);
  }
}

void* QvSubAlloc::AllocUnitsRare(unsigned indx) {
  if (GlueCount == 0) {
    GlueFreeBlocks();
    if (FreeList[indx] != 0) return RemoveNode(indx);
  }
  unsigned i = indx;
  do {
    if (++i == kPPMdNumIndexes) {
      uint32_t numBytes = U2B(I2U(indx));
      GlueCount--;
      if (static_cast<uint32_t>(UnitsStart - Text) > numBytes) {
        UnitsStart -= numBytes;
        return UnitsStart;
      }
      return nullptr;
    }
  } while (FreeList[i] == 0);
  void* retVal = RemoveNode(i);
  SplitBlock(retVal, i, indx);
  return retVal;
}

void* QvSubAlloc::AllocUnits(unsigned indx) {
  if (FreeList[indx] != 0) return RemoveNode(indx);
  uint32_t numBytes = U2B(I2U(indx));
  if (numBytes <= static_cast<uint32_t>(HiUnit - LoUnit)) {
    void* retVal = LoUnit;
    LoUnit += numBytes;
    return retVal;
  }
  return AllocUnitsRare(indx);
}

void* QvSubAlloc::AllocContext() {
  if (HiUnit != LoUnit) return (HiUnit -= kPPMdUnitSize);
  if (FreeList[0] != 0) return RemoveNode(0);
  return AllocUnitsRare(0);
}

void* QvSubAlloc::ShrinkUnits(void* oldPtr, unsigned oldNU, unsigned newNU) {
  unsigned i0 = U2I(oldNU);
  unsigned i1 = U2I(newNU);
  if (i0 == i1) return oldPtr;
  if (FreeList[i1] != 0) {
    void* ptr = RemoveNode(i1);
    Copy12(ptr, oldPtr, newNU);
    InsertNode(oldPtr, i0);
    return ptr;
  }
  SplitBlock(oldPtr, i0, i1);
  return oldPtr;
}

void QvSubAlloc::SpecialFreeUnit(void* ptr) {
  if (static_cast<uint8_t*>(ptr) != UnitsStart) {
    InsertNode(ptr, 0);
  } else {
    static_cast<QvPPMdFreeNode*>(ptr)->Stamp = kEmptyNode;
    UnitsStart += kPPMdUnitSize;
  }
}

void* QvSubAlloc::MoveUnitsUp(void* oldPtr, unsigned nu) {
  unsigned indx = U2I(nu);
  if (static_cast<uint8_t*>(oldPtr) > UnitsStart + 16 * 1024 || Ref(oldPtr) > FreeList[indx]) return oldPtr;
  void* ptr = RemoveNode(indx);
  Copy12(ptr, oldPtr, nu);
  if (static_cast<uint8_t*>(oldPtr) != UnitsStart)
    InsertNode(oldPtr, indx);
  else
    UnitsStart += U2B(I2U(indx));
  return ptr;
}

void QvSubAlloc::ExpandTextArea() {
  uint32_t count[kPPMdNumIndexes] = {};
  if (LoUnit != HiUnit) reinterpret_cast<QvPPMdFreeNode*>(LoUnit)->Stamp = 0;
  {
    auto* node = reinterpret_cast<QvPPMdFreeNode*>(UnitsStart);
    for (; node->Stamp == kEmptyNode && node->NU != 0 && node->NU <= 128; node += node->NU) {
      node->Stamp = 0;
      count[U2I(node->NU)]++;
    }
    UnitsStart = reinterpret_cast<uint8_t*>(node);
  }
  // Unlink the blocks that now belong to the text area (stamp cleared above).
  for (unsigned i = 0; i < kPPMdNumIndexes; i++) {
    uint32_t* next = &FreeList[i];
    while (count[i] != 0 && *next != 0) {
      QvPPMdFreeNode* node = Node(*next);
      if (node->Stamp == 0) {
        *next = node->Next;
        Stamps[i]--;
        count[i]--;
      } else {
        next = &node->Next;
      }
    }
  }
}

uint32_t QvSubAlloc::GetUsedMemory() const {
  uint32_t v = 0;
  for (unsigned i = 0; i < kPPMdNumIndexes; i++) v += Stamps[i] * I2U(i);
  return size_ - static_cast<uint32_t>(HiUnit - LoUnit) - static_cast<uint32_t>(UnitsStart - Text) - U2B(v);
}

}  // namespace QvPipeLib
