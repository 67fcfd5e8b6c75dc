// The errno-to-Win32 table of the file layer. One switch each way; an errno value without a Win32
// counterpart keeps its own number above kQvErrorPosixBase.
#include "QvLib/QvWin32Error.h"

#include <cerrno>

namespace QvLib {

// Translates between errno values and the Win32-style numbers through two separate switches that
// share no state. Several errno values fold into one number on the way in, so a round trip may
// return a neighbour of the original: EPERM becomes kQvErrorAccessDenied, which comes back as
// EACCES. An errno value without a case travels with the kQvErrorPosixBase bit set, and the
// reverse function tests that bit before it looks at its own cases.
int QvWin32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return kQvErrorSuccess;
    case ENOENT: return kQvErrorFileNotFound;
    case ENOTDIR: return kQvErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kQvErrorTooManyOpenFiles;
    case EACCES:
    case EPERM: return kQvErrorAccessDenied;
    case EROFS: return kQvErrorWriteProtect;
    case EBADF: return kQvErrorInvalidHandle;
    case ENOMEM: return kQvErrorNotEnoughMemory;
    case EXDEV: return kQvErrorNotSameDevice;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM: return kQvErrorNotReady;
    // On Linux EAGAIN is the same number as EWOULDBLOCK, so a separate case for it would not
    // compile there.
    case EWOULDBLOCK: return kQvErrorSharingViolation;  // a non-blocking lock was refused
    case ENOLCK: return kQvErrorLockViolation;
    case ENOSPC:
    case EDQUOT: return kQvErrorDiskFull;
    case EFBIG: return kQvErrorHandleDiskFull;
    case ENOTSUP: return kQvErrorNotSupported;
    case EEXIST: return kQvErrorFileExists;
    case EINVAL: return kQvErrorInvalidParameter;
    case EPIPE: return kQvErrorBrokenPipe;
    case ENOTEMPTY: return kQvErrorDirNotEmpty;
    case EBUSY:
    case ETXTBSY: return kQvErrorBusy;
    case ENAMETOOLONG: return kQvErrorFilenameExcedRange;
    case EISDIR: return kQvErrorDirectory;
    case EIO: return kQvErrorIoDevice;
    case ELOOP: return kQvErrorCantResolveFilename;
    // An unlisted errno of 10, for example, becomes 0x2000000A, from which the reverse function
    // can recover the 10.
    default: return kQvErrorPosixBase | err;
  }
}

int QvErrnoFromWin32Error(int code) {
  // 0x2000000A has the base bit set and gives 10 again.
  if (code & kQvErrorPosixBase) return code & ~kQvErrorPosixBase;
  switch (code) {
    case kQvErrorSuccess: return 0;
    case kQvErrorFileNotFound: return ENOENT;
    case kQvErrorPathNotFound: return ENOTDIR;
    case kQvErrorTooManyOpenFiles: return EMFILE;
    case kQvErrorAccessDenied: return EACCES;
    case kQvErrorWriteProtect: return EROFS;
    case kQvErrorInvalidHandle: return EBADF;
    case kQvErrorNotEnoughMemory: return ENOMEM;
    case kQvErrorNotSameDevice: return EXDEV;
    case kQvErrorNotReady: return ENODEV;
    case kQvErrorSharingViolation: return EWOULDBLOCK;
    case kQvErrorLockViolation: return ENOLCK;
    case kQvErrorDiskFull: return ENOSPC;
    case kQvErrorHandleDiskFull: return EFBIG;
    case kQvErrorNotSupported: return ENOTSUP;
    case kQvErrorFileExists:
    case kQvErrorAlreadyExists: return EEXIST;
    case kQvErrorInvalidParameter: return EINVAL;
    case kQvErrorBrokenPipe: return EPIPE;
    case kQvErrorDirNotEmpty: return ENOTEMPTY;
    case kQvErrorBusy: return EBUSY;
    case kQvErrorFilenameExcedRange: return ENAMETOOLONG;
    case kQvErrorDirectory: return EISDIR;
    case kQvErrorCantResolveFilename: return ELOOP;
    // kQvErrorIoDevice has no case and gets its EIO here, as do numbers that the first switch does
    // not yield, such as kQvErrorReadFault.
    default: return EIO;
  }
}

}  // namespace QvLib
