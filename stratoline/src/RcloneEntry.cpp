// Requests of remote-backed entries. Every name sent to rclone (a new folder, an upload, a rename) passes
// the same check as a listed name, and a refused one is answered without calling rclone. A rename or a
// new folder never lands on a taken name: the name is looked up first and a taken one is refused. The top
// folder is never renamed or deleted.
#include "RcloneEntry.h"

#include "JsonFields.h"
#include "PathNames.h"
#include "Rclone.h"
#include "RcloneTransfer.h"

namespace Stratoline {
namespace {

// Carries out what a user does to a file or folder entry: rename, delete, link, list, find, create
// and transfer. File and folder entries share the Rename, Delete and ShareLink helpers, while
// transfers are handed to the Start functions. The other operations check Gate on the caller's
// thread, do their blocking rclone calls in a Work job, and pass the result to the completion
// through Answer. Jobs capture shared pointers and copies, so the account and the folder outlive
// the caller's own references.
CloudErrorPtr InvalidName() { return MakeCloudError(kCSErrorInvalidFile, "Invalid name."); }
CloudErrorPtr Taken() { return MakeCloudError(kCSErrorFolderRefused, "An item of that name exists."); }
CloudErrorPtr TopFolder() { return MakeCloudError(kCSErrorOperationFailed, "The top folder cannot be changed."); }

// Looks up the new name, moves the item, then looks it up again to build the entry it answers
// with. The item passed in is not changed, so the old entry goes on describing the old path, and
// callers must use the entry given to the completion.
void Rename(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
            const std::shared_ptr<CloudFolder>& parent, const std::string& name, EntryBlock completion) {
  // Even an early refusal goes through Answer, so the completion does not run inside the caller's
  // own call.
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(nullptr, error); });
  if (item.path.empty()) return RcloneAccount::Answer([=] { completion(nullptr, TopFolder()); });
  if (!IsSafeComponent(name)) return RcloneAccount::Answer([=] { completion(nullptr, InvalidName()); });
  RcloneAccount::Work([=] {
    // Capturing by reference is fine here because answer is used only while the job runs. The
    // inner lambda copies completion, entry and error, as it may run after the job has ended.
    auto answer = [&](std::shared_ptr<CloudEntry> entry, CloudErrorPtr error) {
      RcloneAccount::Answer([=] { completion(entry, error); });
    };
    // Renaming "docs/a.txt" to "b.txt" gives the folder "docs" and the target "docs/b.txt"; an
    // item never leaves its folder.
    std::string folder = ParentRel(item.path);
    std::string target = JoinRel(folder, name);
    // An unchanged name succeeds at once; going on would ask rclone to move the item onto itself.
    if (name == item.name) return answer(account->MakeEntry(item, parent), nullptr);
    CloudErrorPtr error;
    auto existing = account->Stat(folder, name, error);
    // Stat also returns empty when it fails, so the error must be tested before an empty result is
    // taken to mean the name is free.
    if (error) return answer(nullptr, error);
    // A backend that ignores letter case finds the item itself under its new spelling.
    if (existing && existing->path != item.path) return answer(nullptr, Taken());
    RcReply reply;
    if (item.isDir) {
      // A folder is moved by its contents, with source and target given as whole remote paths.
      // deleteEmptySrcDirs clears the emptied folders, which would otherwise stay behind under the
      // old name.
      reply = Rclone::Shared().Call("sync/move", {{"srcFs", account->Fs(item.path)},
                                                  {"dstFs", account->Fs(target)},
                                                  {"deleteEmptySrcDirs", true}});
    } else {
      // A file move names the remote's root and the file's path separately, unlike the folder move
      // above.
      reply = Rclone::Shared().Call("operations/movefile", {{"srcFs", account->Fs()},
                                                            {"srcRemote", item.path},
                                                            {"dstFs", account->Fs()},
                                                            {"dstRemote", target}});
    }
    if (reply.error) return answer(nullptr, reply.error);
    // The move has already succeeded, so a failure of this lookup is not reported; the entry is
    // built from what is known instead.
    auto renamed = account->Stat(folder, name, error);
    RcloneItem moved = renamed ? *renamed : item;
    if (!renamed) {
      moved.path = target;
      moved.name = name;
      // An id that was only the path must follow the new path. An id the backend gave is kept,
      // since nothing newer is known.
      if (item.id == item.path) moved.id = target;
    }
    answer(account->MakeEntry(moved, parent), nullptr);
  });
}

void Delete(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item, ErrorBlock completion) {
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(error); });
  if (item.path.empty()) return RcloneAccount::Answer([=] { completion(TopFolder()); });
  RcloneAccount::Work([=] {
    // purge removes a folder with everything in it, while deletefile removes a single file, so the
    // choice rests on isDir.
    auto reply = Rclone::Shared().Call(item.isDir ? "operations/purge" : "operations/deletefile",
                                       {{"fs", account->Fs()}, {"remote", item.path}});
    RcloneAccount::Answer([=] { completion(reply.error); });
  });
}

void ShareLink(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item, LinkBlock completion) {
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(std::string(), error); });
  RcloneAccount::Work([=] {
    // A backend that makes no links is refused without asking rclone.
    if (!account->Features().publicLinks) {
      auto error = MakeCloudError(kCSErrorLinksUnsupported);
      return RcloneAccount::Answer([=] { completion(std::string(), error); });
    }
    auto reply = Rclone::Shared().Call("operations/publiclink", {{"fs", account->Fs()}, {"remote", item.path}});
    CloudErrorPtr error = reply.error;
    std::string url;
    // Only a general failure whose text says links are unsupported is translated. Other errors,
    // such as a timeout, reach the caller unchanged. The test depends on the wording of the
    // message, so a changed wording would leave the general error in place.
    if (error && error->code == kCSErrorOperationFailed &&
        (error->localizedDescription.find("doesn't support public links") != std::string::npos ||
         error->localizedDescription.find("not supported") != std::string::npos)) {
      error = MakeCloudError(kCSErrorLinksUnsupported);
    }
    if (!error) {
      url = StringField(reply.body, "url");
      // A success without a URL becomes an error, so the completion gets either a link or an
      // error, never neither.
      if (url.empty()) error = MakeCloudError(kCSErrorOperationFailed, "The cloud gave no link.");
    }
    RcloneAccount::Answer([=] { completion(url, error); });
  });
}

}  // namespace

// The shared pointer to the parent keeps the containing folder alive for as long as this entry
// exists.
RcloneFileEntry::RcloneFileEntry(std::shared_ptr<RcloneAccount> account, RcloneItem item,
                                 std::shared_ptr<CloudFolder> parent)
    : _account(std::move(account)), _item(std::move(item)), _parent(std::move(parent)) {}

void RcloneFileEntry::renameToName(const std::string& name, EntryBlock completion) {
  Rename(_account, _item, _parent, name, std::move(completion));
}

void RcloneFileEntry::deleteWithCompletionBlock(ErrorBlock completion) {
  Delete(_account, _item, std::move(completion));
}

void RcloneFileEntry::loadSharableLinkWithCompletionBlock(LinkBlock completion) {
  ShareLink(_account, _item, std::move(completion));
}

std::shared_ptr<CloudRequest> RcloneFileEntry::downloadFileIntoPath(const std::string& localPath,
                                                                    ErrorBlock completion, ProgressBlock progress) {
  return StartDownload(_account, _item, localPath, std::move(completion), std::move(progress));
}

std::shared_ptr<CloudRequest> RcloneFileEntry::downloadFileWithRange(int64_t offset, int64_t length,
                                                                     DataBlock completion) {
  return StartRange(_account, _item, offset, length, std::move(completion));
}

RcloneFolderEntry::RcloneFolderEntry(std::shared_ptr<RcloneAccount> account, RcloneItem item,
                                     std::shared_ptr<CloudFolder> parent)
    : _account(std::move(account)), _item(std::move(item)), _parent(std::move(parent)) {}

void RcloneFolderEntry::renameToName(const std::string& name, EntryBlock completion) {
  Rename(_account, _item, _parent, name, std::move(completion));
}

void RcloneFolderEntry::deleteWithCompletionBlock(ErrorBlock completion) {
  Delete(_account, _item, std::move(completion));
}

void RcloneFolderEntry::loadSharableLinkWithCompletionBlock(LinkBlock completion) {
  ShareLink(_account, _item, std::move(completion));
}

// Fetches one level of the folder in a single call and makes an entry of each item that passes
// ParseItem. Dropped items only shorten the result; they do not fail the listing.
void RcloneFolderEntry::listWithCompletionBlock(EntriesBlock completion) {
  auto account = _account;
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion({}, error); });
  // The job holds the folder itself, because the caller may release it before a worker starts.
  auto self = shared_from_this();
  RcloneAccount::Work([=] {
    auto reply = Rclone::Shared().Call("operations/list",
                                       {{"fs", account->Fs()}, {"remote", self->_item.path}, {"opt", account->ListOptions()}});
    std::vector<std::shared_ptr<CloudEntry>> entries;
    if (!reply.error) {
      auto list = reply.body.is_object() ? reply.body.find("list") : reply.body.end();
      if (list != reply.body.end() && list->is_array()) {
        entries.reserve(list->size());
        for (auto& j : *list) {
          // Each child gets this folder as its parent, which a later rename of the child passes on
          // to the new entry.
          if (auto item = account->ParseItem(j, self->_item.path)) entries.push_back(account->MakeEntry(*item, self));
        }
      }
    }
    // After a failed call the list is empty and the error is set.
    RcloneAccount::Answer([=] { completion(entries, reply.error); });
  });
}

void RcloneFolderEntry::findForName(const std::string& name, EntriesBlock completion) {
  auto account = _account;
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion({}, error); });
  // ParseItem drops listed items with such names, so the answer is "nothing found" without an
  // error, unlike createFolder, which refuses the name.
  if (!IsSafeComponent(name)) return RcloneAccount::Answer([=] { completion({}, nullptr); });
  auto self = shared_from_this();
  RcloneAccount::Work([=] {
    CloudErrorPtr error;
    // Asks for the one name instead of listing the folder, so the result holds at most one entry.
    // A missing item gives an empty list and a null error.
    auto item = account->Stat(self->_item.path, name, error);
    std::vector<std::shared_ptr<CloudEntry>> entries;
    if (item) entries.push_back(account->MakeEntry(*item, self));
    RcloneAccount::Answer([=] { completion(entries, error); });
  });
}

// Checks that the name is free, makes the folder, then looks it up to learn its id and other
// details.
void RcloneFolderEntry::createFolder(const std::string& name, FolderBlock completion) {
  auto account = _account;
  if (auto error = account->Gate()) return RcloneAccount::Answer([=] { completion(nullptr, error); });
  if (!IsSafeComponent(name)) return RcloneAccount::Answer([=] { completion(nullptr, InvalidName()); });
  auto self = shared_from_this();
  RcloneAccount::Work([=] {
    auto answer = [&](std::shared_ptr<CloudFolder> folder, CloudErrorPtr error) {
      RcloneAccount::Answer([=] { completion(folder, error); });
    };
    std::string folderPath = self->_item.path;
    CloudErrorPtr error;
    // The lookup must come first, because rclone's mkdir also succeeds on a folder that already
    // exists. A file of that name counts as taken too.
    if (account->Stat(folderPath, name, error)) return answer(nullptr, Taken());
    if (error) return answer(nullptr, error);
    auto reply = Rclone::Shared().Call("operations/mkdir", {{"fs", account->Fs()}, {"remote", JoinRel(folderPath, name)}});
    if (reply.error) return answer(nullptr, reply.error);
    auto made = account->Stat(folderPath, name, error);
    RcloneItem item;
    // The folder has been made by now, so a failed lookup is not reported. The fallback item uses
    // its path as id, as ParseItem does when the backend gives none.
    if (made && made->isDir) {
      item = *made;
    } else {
      item.path = item.id = JoinRel(folderPath, name);
      item.name = name;
      item.isDir = true;
    }
    // isDir is true in both branches, so MakeEntry builds a folder entry and the conversion has a
    // folder to work on.
    answer(AsCloudFolder(account->MakeEntry(item, self)), nullptr);
  });
}

// shared_from_this needs the folder to be held by a shared pointer already, as it is when
// MakeEntry or MakeRoot creates it.
std::shared_ptr<CloudRequest> RcloneFolderEntry::uploadFile(const std::string& name, const std::string& fromPath,
                                                            FileBlock completion, ProgressBlock progress) {
  return StartUpload(_account, _item, shared_from_this(), name, fromPath, std::move(completion), std::move(progress));
}

std::shared_ptr<CloudRequest> RcloneFolderEntry::uploadFolderTree(const std::string& name, const std::string& fromDir,
                                                                  FolderBlock completion, ProgressBlock progress) {
  return StartTreeUpload(_account, _item, shared_from_this(), name, fromDir, std::move(completion),
                         std::move(progress));
}

std::shared_ptr<CloudRequest> RcloneFolderEntry::downloadFolderTree(const std::string& localDir,
                                                                    const std::string& name, ErrorBlock completion,
                                                                    ProgressBlock progress) {
  return StartTreeDownload(_account, _item, localDir, name, std::move(completion), std::move(progress));
}

}  // namespace Stratoline
