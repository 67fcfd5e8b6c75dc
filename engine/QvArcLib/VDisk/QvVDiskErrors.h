// The error codes of the disk-image layers and the one path by which a layer reports them.
//
// Every layer fails by throwing QvLib::QvFatalError with one of these codes; the archive class turns
// the codes raised while opening into messages. QvVDiskFail is the only thrower, so grep finds every
// place that rejects an image.
#pragma once

#include "QvLib/QvError.h"

namespace VDiskLib {

enum QvVDiskError : int {
  kVdShortRecord = 1,       // a record parser got fewer bytes than its record needs
  kVdVolumeUnreadable = 3,  // the NTFS volume or its root folder record cannot be read
  kVdBootSector = 4,        // the partition's boot sector cannot be read or its geometry is unusable
  kVdNoPartition = 5,       // no usable partition table
  kVdUnsupported = 6,       // a kind or variant that is not supported
  kVdNotAFile = 7,          // the path does not exist or is a folder
  kVdCorrupt = 8,           // a signature, checksum or consistency check fails
  kVdOpenFailed = 9,        // an image or extent file cannot be opened
  kVdVhdTooShort = 10,      // a VHD file below 512 bytes, or its tail unreadable
  kVdVhdHeadShort = 11,     // a dynamic VHD below 2048 bytes, or its head unreadable
  kVdParentOpen = 12,       // the parent of a differencing image cannot be opened
  kVdParentMismatch = 13,   // the parent is missing, not the image named, or the chain is bad
  kVdReadFailed = 14,       // a seek or read fails, or a position no extent covers
  kVdParentRead = 15,       // a read fails while a parent is opened, or a parent read is short
  kVdGrain = 16,            // a VMDK grain cannot be read or inflated
};

// Deepest differencing chain an image may open (the child counts).
constexpr int kVdMaxChainDepth = 32;

[[noreturn]] inline void QvVDiskFail(int code) { throw QvLib::QvFatalError(code); }
inline void QvVDiskFailIf(bool bad, int code) {
  if (bad) QvVDiskFail(code);
}

}  // namespace VDiskLib
