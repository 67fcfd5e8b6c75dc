// The settable lookup behind QvGetArcLibString.
#include "QvLib/QvArcLibString.h"

#include <atomic>

namespace QvArcLib {
namespace {
// Holds the installed lookup function in one atomic pointer shared by all callers.
std::atomic<QvArcLibStringLookup> g_lookup{nullptr};
}  // namespace

QvArcLibStringLookup QvSetArcLibStringLookup(QvArcLibStringLookup lookup) { return g_lookup.exchange(lookup); }

QvLib::QvString QvGetArcLibString(int id) {
  // Loaded once, so a concurrent replacement cannot change the pointer between test and call.
  QvArcLibStringLookup lookup = g_lookup.load();
  const char* text = lookup ? lookup(id) : nullptr;
  return text ? QvLib::QvString(text) : QvLib::QvString();
}

}  // namespace QvArcLib
