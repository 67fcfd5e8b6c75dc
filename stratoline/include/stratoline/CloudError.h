// Errors of the cloud services: a domain, a code and a text for people. Every service reports failures as
// a CloudErrorPtr (null on success) in the domain "CSErrorDomain"; callers read only the code and the
// localized description.
#pragma once

#include <memory>
#include <string>

namespace Stratoline {

inline constexpr const char* kCSErrorDomain = "CSErrorDomain";

enum CSErrorCode : long {
  kCSErrorFolderRefused = 403,
  kCSErrorNotFound = 1001,
  kCSErrorNotEnoughSpace = 1002,
  kCSErrorInvalidFile = 1003,
  kCSErrorFileTooLarge = 1004,
  kCSErrorOperationFailed = 1005,
  kCSErrorCancelled = 1009,
  kCSErrorNetworkDisconnected = 1010,
  kCSErrorTimeout = 1011,
  kCSErrorTooManyRequests = 1012,
  kCSErrorInvalidAccount = 1013,
  kCSErrorEmailNotVerified = 1014,
  kCSErrorLinksUnsupported = 1015,  // the cloud makes no share links
};

struct CloudError {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
};

using CloudErrorPtr = std::shared_ptr<const CloudError>;

// An error of kCSErrorDomain; an empty description takes the standard text of the code.
CloudErrorPtr MakeCloudError(long code, std::string description = {});

// The standard text of a code ("The request was cancelled.", ...).
std::string CloudErrorText(long code);

}  // namespace Stratoline
