// The memory sub-allocator of the PPMd model.
//
// The whole model lives in one heap of 1 to 256 MiB, carved into 12-byte units. Blocks of 1 to 128
// units are handed out from 38 size classes, each with a singly linked free list; a free block carries
// an all-ones stamp, its size in units and the reference of the next free block. Structures refer to
// each other by 32-bit offsets from the heap base (0 = none), so the layout does not depend on the
// pointer width. The heap has three areas: the text area grows upwards from the start, contexts are cut
// from the top of the free gap and other blocks from its bottom. When a class runs dry the allocator
// glues adjacent free blocks together, splits a larger block, or takes units from the top of the text
// area; the model restores itself when nothing is left.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvPipeLib {

constexpr unsigned kPPMdUnitSize = 12;
constexpr unsigned kPPMdNumIndexes = 38;
constexpr unsigned kPPMdMinMemMiB = 1;
constexpr unsigned kPPMdMaxMemMiB = 256;

// A free block as it sits in the heap (12 bytes, one unit).
struct QvPPMdFreeNode {
  uint32_t Stamp;  // 0xFFFFFFFF while free
  uint32_t NU;     // size in units
  uint32_t Next;   // reference of the next free block of the class
};

class QvSubAlloc {
 public:
  // Allocates mib MiB (1 to 256; values outside are clamped into that range). Throws std::bad_alloc.
  explicit QvSubAlloc(unsigned mib);
  ~QvSubAlloc();
  QvSubAlloc(const QvSubAlloc&) = delete;
  QvSubAlloc& operator=(const QvSubAlloc&) = delete;

  // Empties the heap for a model start: no free blocks, text area at the start, units area above.
  void Init();

  uint8_t* Ptr(uint32_t ref) const { return base_ + ref; }
  uint32_t Ref(const void* p) const { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base_); }
  unsigned I2U(unsigned indx) const { return indx2Units_[indx]; }
  unsigned U2I(unsigned nu) const { return units2Indx_[nu - 1]; }
  static uint32_t U2B(unsigned nu) { return static_cast<uint32_t>(nu) * kPPMdUnitSize; }

  void InsertNode(void* node, unsigned indx);
  void* RemoveNode(unsigned indx);
  void* AllocUnits(unsigned indx);
  void* AllocUnitsRare(unsigned indx);
  void* AllocContext();
  void* ShrinkUnits(void* oldPtr, unsigned oldNU, unsigned newNU);
  void FreeUnits(void* ptr, unsigned nu) { InsertNode(ptr, U2I(nu)); }
  void SpecialFreeUnit(void* ptr);
  void* MoveUnitsUp(void* oldPtr, unsigned nu);
  void ExpandTextArea();
  uint32_t GetUsedMemory() const;

  uint32_t Size() const { return size_; }
  uint8_t* HeapStart() const { return base_ + kAlignOffset; }

  // The area pointers, used directly by the model.
  uint8_t* Text = nullptr;        // end of the text area
  uint8_t* UnitsStart = nullptr;  // boundary of text area (below) and units area (above)
  uint8_t* LoUnit = nullptr;      // bottom of the free gap
  uint8_t* HiUnit = nullptr;      // top of the free gap
  uint32_t GlueCount = 0;
  uint32_t FreeList[kPPMdNumIndexes] = {};
  uint32_t Stamps[kPPMdNumIndexes] = {};  // number of blocks in each free list

 private:
  static constexpr uint32_t kAlignOffset = 4;  // keeps units 4-aligned and refs non-zero
  void SplitBlock(void* ptr, unsigned oldIndx, unsigned newIndx);
  void GlueFreeBlocks();
  QvPPMdFreeNode* Node(uint32_t ref) const { return reinterpret_cast<QvPPMdFreeNode*>(base_ + ref); }

  uint8_t indx2Units_[kPPMdNumIndexes];
  uint8_t units2Indx_[128];
  uint32_t size_ = 0;
  size_t mapped_ = 0;
  uint8_t* base_ = nullptr;
};

}  // namespace QvPipeLib
