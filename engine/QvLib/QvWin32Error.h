// Win32-style error numbers of the file layer, and their mapping from POSIX errno values.
//
// The engine compares failure reasons against Win32 numbers (access denied, not ready, disk full, file
// exists ...). On this platform the reason of a failed call is the thread's errno; QvGetLastError maps
// it through QvWin32ErrorFromErrno, so that callers compare named constants and never raw errno
// values. The layer itself reports "file exists" and "device not ready" by leaving EEXIST and ENODEV
// in errno, which map to those two numbers. An errno value without a Win32 counterpart maps to
// kQvErrorPosixBase | errno (the Win32 range for application codes), so nothing is lost and nothing
// collides with a real Win32 number.
#pragma once

#include <cstdint>

namespace QvLib {

enum QvWin32ErrorCode : int {
  kQvErrorSuccess = 0,
  kQvErrorInvalidFunction = 1,
  kQvErrorFileNotFound = 2,
  kQvErrorPathNotFound = 3,
  kQvErrorTooManyOpenFiles = 4,
  kQvErrorAccessDenied = 5,
  kQvErrorInvalidHandle = 6,
  kQvErrorNotEnoughMemory = 8,
  kQvErrorNotSameDevice = 17,
  kQvErrorWriteProtect = 19,
  kQvErrorNotReady = 21,
  kQvErrorWriteFault = 29,
  kQvErrorReadFault = 30,
  kQvErrorSharingViolation = 32,
  kQvErrorLockViolation = 33,
  kQvErrorHandleEof = 38,
  kQvErrorHandleDiskFull = 39,
  kQvErrorNotSupported = 50,
  kQvErrorFileExists = 80,
  kQvErrorInvalidParameter = 87,
  kQvErrorBrokenPipe = 109,
  kQvErrorDiskFull = 112,
  kQvErrorInvalidName = 123,
  kQvErrorDirNotEmpty = 145,
  kQvErrorBusy = 170,
  kQvErrorAlreadyExists = 183,
  kQvErrorFilenameExcedRange = 206,
  kQvErrorDirectory = 267,
  kQvErrorIoDevice = 1117,
  kQvErrorCantResolveFilename = 1921,
  kQvErrorPosixBase = 0x20000000,
};

// The Win32 number of a POSIX errno value (0 gives 0).
int QvWin32ErrorFromErrno(int err);
// The errno value behind a Win32 number (for the system's message text); 0 for 0, EIO when unknown.
int QvErrnoFromWin32Error(int code);

// True when the Win32 number means that the disk is full (for the pipeline's code 7017).
inline bool QvIsDiskFullError(int code) {
  return code == kQvErrorDiskFull || code == kQvErrorHandleDiskFull;
}
// True when the number means that another open of the file holds a lock on it.
inline bool QvIsFileInUseError(int code) {
  return code == kQvErrorSharingViolation || code == kQvErrorLockViolation;
}

}  // namespace QvLib
