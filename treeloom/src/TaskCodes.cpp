// The mapping of cloud-service error codes to task codes.
#include "treeloom/TaskCodes.h"

namespace Treeloom {

TaskErrorCode CSToTaskErrorCode(long code) {
  switch (code) {
    case 1001: return kTaskErrorFileNotFound;
    case 1002: return kTaskErrorNotEnoughSpace;
    case 1003: return kTaskErrorInvalidFile;
    case 1009: return kTaskErrorCancelled;
    case 1010: return kTaskErrorNetworkDisconnected;
    case 1011: return kTaskErrorTimeout;
    case 1012: return kTaskErrorTooManyRequests;
    case 1013: return kTaskErrorInvalidAccount;
    default: return kTaskErrorUnknown;
  }
}

}  // namespace Treeloom
