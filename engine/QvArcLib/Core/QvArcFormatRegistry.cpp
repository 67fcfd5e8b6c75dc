// The creators of the format classes, one slot per archive type.
#include "QvArcLib/Core/QvArcFormatRegistry.h"

#include <atomic>

namespace QvArcLib {
namespace {

constexpr int kSlots = 16;

std::atomic<QvArchiveCreator>* Slots() {
  static std::atomic<QvArchiveCreator> slots[kSlots];
  return slots;
}

}  // namespace

QvArchiveCreator QvRegisterArchiveFormat(QvArcType type, QvArchiveCreator creator) {
  if (type <= 0 || type >= kSlots) return nullptr;
  return Slots()[type].exchange(creator);
}

QvArchiveCreator QvArchiveFormatCreator(QvArcType type) {
  if (type <= 0 || type >= kSlots) return nullptr;
  return Slots()[type].load();
}

}  // namespace QvArcLib
