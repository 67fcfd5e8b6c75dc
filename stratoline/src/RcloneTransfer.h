// Transfers of remote-backed files: uploads and downloads run as asynchronous rclone copy jobs, their
// progress read from the statistics of the job's group and a cancellation stopping the job; byte ranges
// are one GET through the daemon's object server.
#pragma once

#include <memory>
#include <string>

#include "RcloneAccount.h"

namespace Stratoline {

// Downloads into a hidden part file made beside localPath (exclusively, so nothing there is overwritten),
// renamed over localPath only when complete and removed otherwise.
std::shared_ptr<CloudRequest> StartDownload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                            const std::string& localPath, ErrorBlock completion,
                                            ProgressBlock progress);

// Uploads fromPath as folder/name; a failed or cancelled upload to a name that was free deletes what it
// left there.
std::shared_ptr<CloudRequest> StartUpload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                          const std::shared_ptr<CloudFolder>& folderEntry, const std::string& name,
                                          const std::string& fromPath, FileBlock completion, ProgressBlock progress);

std::shared_ptr<CloudRequest> StartRange(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                         int64_t offset, int64_t length, DataBlock completion);

}  // namespace Stratoline
