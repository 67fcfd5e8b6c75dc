// Transfers of remote-backed files: uploads and downloads run as asynchronous rclone copy jobs, their
// progress read from the statistics of the job's group and a cancellation stopping the job; byte ranges
// are one GET through the daemon's object server.
#pragma once

#include <memory>
#include <string>

#include "RcloneAccount.h"

namespace Stratoline {

// Downloads into a hidden part file made beside localPath (exclusively, so nothing there is overwritten),
// renamed over localPath only when complete and the listed item (its listed size, and its hash where the
// listing gave one), and removed otherwise.
std::shared_ptr<CloudRequest> StartDownload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                            const std::string& localPath, ErrorBlock completion,
                                            ProgressBlock progress);

// Uploads fromPath as folder/name; a failed or cancelled upload to a name that was free deletes what it
// left there.
std::shared_ptr<CloudRequest> StartUpload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                          const std::shared_ptr<CloudFolder>& folderEntry, const std::string& name,
                                          const std::string& fromPath, FileBlock completion, ProgressBlock progress);

// Copies the local folder tree fromDir into a new folder folder/name in one request. Only a tree of
// folders and regular files with plain names is taken, and only while the name is free; the copy is
// checked by a listing of the new folder, and a copy that failed, fell short or was cancelled removes
// the new folder.
std::shared_ptr<CloudRequest> StartTreeUpload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                              const std::shared_ptr<CloudFolder>& folderEntry, const std::string& name,
                                              const std::string& fromDir, FolderBlock completion,
                                              ProgressBlock progress);

// Copies the remote folder's whole tree into a new local folder localDir/name in one request: into a
// hidden folder beside it first, checked against a listing of the remote tree, then renamed into place
// only while the name is still free. Only a tree whose every name is a safe local name is taken; a copy
// that failed, fell short or was cancelled removes the hidden folder.
std::shared_ptr<CloudRequest> StartTreeDownload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                                const std::string& localDir, const std::string& name,
                                                ErrorBlock completion, ProgressBlock progress);

std::shared_ptr<CloudRequest> StartRange(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                         int64_t offset, int64_t length, DataBlock completion);

}  // namespace Stratoline
