// Error records of the cloud services and the standard texts of their codes.
#include "stratoline/CloudError.h"

namespace Stratoline {

std::string CloudErrorText(long code) {
  switch (code) {
    case kCSErrorFolderRefused: return "The folder was refused.";
    case kCSErrorNotFound: return "The item was not found.";
    case kCSErrorNotEnoughSpace: return "There is not enough space in the account.";
    case kCSErrorInvalidFile: return "The file is not valid.";
    case kCSErrorFileTooLarge: return "The file is larger than the upload limit.";
    case kCSErrorOperationFailed: return "The operation failed.";
    case kCSErrorCancelled: return "The request was cancelled.";
    case kCSErrorNetworkDisconnected: return "The network is disconnected.";
    case kCSErrorTimeout: return "The request timed out.";
    case kCSErrorTooManyRequests: return "Too many requests.";
    case kCSErrorInvalidAccount: return "The account is not signed in.";
    case kCSErrorEmailNotVerified: return "The account's e-mail address is not verified.";
    case kCSErrorLinksUnsupported: return "This cloud cannot make share links.";
    default: return "Cloud service error " + std::to_string(code) + ".";
  }
}

CloudErrorPtr MakeCloudError(long code, std::string description) {
  auto e = std::make_shared<CloudError>();
  e->domain = kCSErrorDomain;
  e->code = code;
  e->localizedDescription = description.empty() ? CloudErrorText(code) : std::move(description);
  return e;
}

}  // namespace Stratoline
