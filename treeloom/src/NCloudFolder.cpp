// Cloud folder nodes: listing, exact lookup by name and folder creation through the folder's entry, with
// the sign-in gate and the rate-limit retries of every cloud operation. A lookup takes the first entry
// whose name is exactly the asked one, whatever else the service answers.
#include "treeloom/NCloudFolder.h"

#include <cmath>

#include "CloudNodeOps.h"
#include "treeloom/CloudFolderDownloadTask.h"
#include "treeloom/Log.h"
#include "treeloom/MainQueue.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom {

using Stratoline::CloudErrorPtr;

static int64_t Seconds(const std::optional<double>& date) {
  return date ? int64_t(std::trunc(*date)) : 0;
}

NCloudFolder::NCloudFolder(std::string path, std::shared_ptr<Stratoline::CloudFolder> entry,
                           std::shared_ptr<Stratoline::CloudService> service)
    : NFolder(std::move(path)), _entry(std::move(entry)), _service(std::move(service)) {
  if (_entry) {
    _created = Seconds(_entry->createdDate());
    _modified = Seconds(_entry->modifiedDate());
  }
}

NCloudFolder::~NCloudFolder() = default;

std::shared_ptr<Stratoline::CloudFolder> NCloudFolder::Entry() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _entry;
}

void NCloudFolder::SetEntry(std::shared_ptr<Stratoline::CloudFolder> entry) {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  _entry = std::move(entry);
}

std::string NCloudFolder::ShareLink() const {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  return _share_link;
}

void NCloudFolder::SetShareLink(std::string link) {
  std::lock_guard<std::mutex> lock(_fieldsMutex);
  _share_link = std::move(link);
}

std::shared_ptr<NItem> NCloudFolder::ConvertEntryToChildItem(std::shared_ptr<Stratoline::CloudEntry> entry,
                                                             std::shared_ptr<Stratoline::CloudService> service) {
  std::string childPath = Path() + "/" + entry->name();
  std::shared_ptr<NItem> node;
  if (auto file = Stratoline::AsCloudFile(entry)) {
    node = std::make_shared<NCloudFile>(childPath, file, service);
  } else {
    node = std::make_shared<NCloudFolder>(childPath, Stratoline::AsCloudFolder(entry), service);
  }
  EnterChild(node);
  return node;
}

void NCloudFolder::LoadContent(LoadContentCallback callback, bool force) {
  if (_loaded && !force) {
    if (callback) callback();
    return;
  }
  ListFolder(std::move(callback), force, 0);
}

void NCloudFolder::RestartListing(LoadContentCallback callback, bool force, int retry) {
  ListFolder(std::move(callback), force, retry);
}

void NCloudFolder::ListFolder(LoadContentCallback callback, bool force, int retry) {
  ClearChildren();
  if (!CloudOps::SignedIn(_service)) {
    LogLine(kNotLoggedInText);
    _lastListError = Stratoline::kCSErrorInvalidAccount;
    if (callback) callback();
    return;
  }
  auto entry = Entry();
  if (!entry) {
    _lastListError = Stratoline::kCSErrorNotFound;
    if (callback) callback();
    return;
  }
  auto self = get_shared_ptr();
  entry->listWithCompletionBlock(
      [self, callback, force, retry](std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, CloudErrorPtr error) {
        if (error) {
          auto policy = GetRetryPolicy();
          if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
            LogLine(self->FileType() == kNodeCloudFolder && self->Path().empty()
                        ? "Request rate limit in NCloudRoot LoadContent"
                        : "Request rate limit in NCloudFolder LoadContent");
            RunAfter(policy.WaitBefore(retry),
                     [self, callback, force, retry] { self->RestartListing(callback, force, retry + 1); });
            return;
          }
          CloudOps::LogFailure("LoadContent - List folder failed:", error);
          self->_lastListError = error->code;
          if (callback) callback();
          return;
        }
        for (auto& e : entries) {
          if (e) self->ConvertEntryToChildItem(e, self->_service);
        }
        self->_lastListError = 0;
        self->_loaded = true;
        if (callback) PostToMainQueue(callback);
      });
}

void NCloudFolder::LoadChild(std::string name, LoadChildCallback callback) {
  LoadChildAttempt(std::move(name), std::move(callback), 0);
}

void NCloudFolder::LoadChildAttempt(std::string name, LoadChildCallback callback, int retry) {
  if (!CloudOps::SignedIn(_service)) {
    LogLine(kNotLoggedInText);
    if (callback) callback(nullptr, kNotLoggedInText);
    return;
  }
  auto entry = Entry();
  if (!entry) {
    if (callback) callback(nullptr, "The folder has no cloud entry.");
    return;
  }
  auto self = get_shared_ptr();
  entry->findForName(name, [self, name, callback, retry](std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries,
                                                         CloudErrorPtr error) {
    if (error) {
      auto policy = GetRetryPolicy();
      if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
        LogLine("Request rate limit in NCloudFolder LoadChild");
        RunAfter(policy.WaitBefore(retry),
                 [self, name, callback, retry] { self->LoadChildAttempt(name, callback, retry + 1); });
        return;
      }
      CloudOps::LogFailure("LoadChild - List folder failed:", error);
      if (callback) callback(nullptr, error->localizedDescription);
      return;
    }
    std::shared_ptr<NItem> result;
    for (auto& e : entries) {
      if (e && e->name() == name) {
        result = self->ConvertEntryToChildItem(e, self->_service);
        break;
      }
    }
    if (callback) callback(result, std::string());
  });
}

void NCloudFolder::CreateSubFolder(std::string name, CreateSubFolderCallback callback) {
  CreateSubFolderAttempt(std::move(name), std::move(callback), 0);
}

void NCloudFolder::CreateSubFolderAttempt(std::string name, CreateSubFolderCallback callback, int retry) {
  if (!CloudOps::SignedIn(_service)) {
    LogLine(kNotLoggedInText);
    if (callback) callback(nullptr, Stratoline::kCSErrorInvalidAccount, kNotLoggedInText);
    return;
  }
  auto self = get_shared_ptr();
  LoadChild(name, [self, name, callback, retry](std::shared_ptr<NItem> found, std::string) {
    if (found) {
      LogLine("Create sub folder failed:");
      LogLine("Folder name already taken.");
      if (callback) callback(nullptr, kNResultNameTaken, std::string());
      return;
    }
    auto entry = self->Entry();
    if (!entry) {
      if (callback) callback(nullptr, kNResultCloudFailed, "The folder has no cloud entry.");
      return;
    }
    entry->createFolder(name, [self, name, callback, retry](std::shared_ptr<Stratoline::CloudFolder> folder,
                                                            CloudErrorPtr error) {
      if (error || !folder) {
        if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
        auto policy = GetRetryPolicy();
        if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
          LogLine("Request rate limit in NCloudFolder CreateSubFolder");
          RunAfter(policy.WaitBefore(retry),
                   [self, name, callback, retry] { self->CreateSubFolderAttempt(name, callback, retry + 1); });
          return;
        }
        CloudOps::LogFailure("Create sub folder failed:", error);
        int64_t code = kNResultCloudFailed;
        if (error->code == Stratoline::kCSErrorFolderRefused) code = kNResultNameTaken;
        if (error->code == Stratoline::kCSErrorInvalidAccount) code = Stratoline::kCSErrorInvalidAccount;
        if (callback) callback(nullptr, code, error->localizedDescription);
        return;
      }
      auto node = std::dynamic_pointer_cast<NFolder>(self->ConvertEntryToChildItem(folder, self->_service));
      if (callback) callback(node, 0, std::string());
    });
  });
}

void NCloudFolder::Delete(DeleteCallback callback) { CloudOps::Delete(get_shared_ptr(), std::move(callback), 0); }

void NCloudFolder::Rename(std::string newName, RenameCallback callback) {
  CloudOps::Rename<NCloudFolder, Stratoline::CloudFolder>(get_shared_ptr(), std::move(newName), std::move(callback), 0);
}

void NCloudFolder::LoadShareLink(ShareLinkCallback callback) {
  CloudOps::ShareLink(get_shared_ptr(), std::move(callback), 0);
}

Task* NCloudFolder::DownloadTo(std::shared_ptr<NLocalFolder> target, TaskProgressCallback progress,
                               TaskCompletionCallback completion, TaskCompletionCallback itemCompletion,
                               TaskAlertCallback alert) {
  return new CloudFolderDownloadTask(get_shared_ptr(), std::move(target), std::move(progress), std::move(completion),
                                     std::move(itemCompletion), std::move(alert));
}

}  // namespace Treeloom
