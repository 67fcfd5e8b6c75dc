// The one table from rclone's answers (an HTTP status and rclone's error text) to cloud error codes.
#pragma once

#include <string>

#include "stratoline/CloudError.h"

namespace Stratoline {

// status is the HTTP status of the remote-control answer, or 0 when there is none (a command's output).
CloudErrorPtr RcloneError(int status, const std::string& text);

}  // namespace Stratoline
