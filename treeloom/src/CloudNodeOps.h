// Delete, rename and share links, the same for cloud files and cloud folders (Node is NCloudFile or
// NCloudFolder). Each answers exactly once: success, the service's failure, or the rate limit once the
// retry policy gives up. Pending requests keep their node alive.
#pragma once

#include <memory>
#include <string>

#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/Notifications.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom::CloudOps {

inline bool SignedIn(const std::shared_ptr<Stratoline::CloudService>& service) {
  return service && service->isLogin();
}

inline void LogFailure(const char* line, const Stratoline::CloudErrorPtr& error) {
  LogLine(line);
  LogLine(error ? error->localizedDescription : std::string());
}

template <class Node>
void Delete(std::shared_ptr<Node> node, DeleteCallback callback, int retry) {
  auto entry = node->Entry();
  if (!entry) {
    if (callback) callback(Stratoline::kCSErrorNotFound, "The item has no cloud entry.");
    return;
  }
  entry->deleteWithCompletionBlock([node, callback, retry](Stratoline::CloudErrorPtr error) {
    if (!error) {
      if (callback) callback(0, std::string());
      if (auto parent = node->_parent.lock()) parent->RemoveChild(node->Name(), node.get());
      return;
    }
    auto policy = GetRetryPolicy();
    if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
      LogFormat("Request rate limit in %s Delete", Node::kLogName);
      RunAfter(policy.WaitBefore(retry), [node, callback, retry] { Delete(node, callback, retry + 1); });
      return;
    }
    LogFailure(Node::kDeleteFailedLine, error);
    if (callback) callback(error->code, error->localizedDescription);
  });
}

template <class Node, class EntryT>
void Rename(std::shared_ptr<Node> node, std::string newName, RenameCallback callback, int retry) {
  if (!SignedIn(node->_service)) {
    LogLine(kNotLoggedInText);
    if (callback) callback(Stratoline::kCSErrorInvalidAccount);
    return;
  }
  auto entry = node->Entry();
  if (!entry) {
    if (callback) callback(Stratoline::kCSErrorNotFound);
    return;
  }
  auto parent = node->_parent.lock();
  auto send = [node, entry, parent, newName, callback, retry] {
    entry->renameToName(newName, [node, parent, newName, callback, retry](std::shared_ptr<Stratoline::CloudEntry> renamed,
                                                                          Stratoline::CloudErrorPtr error) {
      if (error || !renamed) {
        if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
        PostNotification(kQXLoadingIconStopAnimationNotification);
        auto policy = GetRetryPolicy();
        if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
          LogFormat("Request rate limit in %s Rename", Node::kLogName);
          RunAfter(policy.WaitBefore(retry),
                   [node, newName, callback, retry] { Rename<Node, EntryT>(node, newName, callback, retry + 1); });
          return;
        }
        LogFailure(Node::kRenameFailedLine, error);
        if (callback) callback(NResultCode(error->code));
        return;
      }
      std::string oldName = node->Name();
      std::string oldPath = node->Path();
      std::string base;
      if (parent) {
        base = parent->Path();
      } else {
        auto slash = oldPath.rfind('/');
        base = slash == std::string::npos ? std::string() : oldPath.substr(0, slash);
      }
      node->SetNameAndPath(newName, base + "/" + newName);
      if (auto typed = std::dynamic_pointer_cast<EntryT>(renamed)) node->SetEntry(typed);
      if constexpr (Node::kKeepsRecentFiles) {
        auto renamedParent = renamed->parent();
        UpdateRecentCloudFilesAfterRename(oldName, newName, renamed->entryId(),
                                          renamedParent ? renamedParent->entryId() : std::string());
      }
      if (parent) {
        parent->RemoveChild(oldName, node.get());
        parent->EnterChild(node);
      }
      if (callback) callback(kNResultOK);
    });
  };
  if (!parent) {
    send();
    return;
  }
  parent->LoadChild(newName, [send, callback](std::shared_ptr<NItem> found, std::string) {
    if (found) {
      if (callback) callback(kNResultNameExists);
      return;
    }
    send();
  });
}

template <class Node>
void ShareLink(std::shared_ptr<Node> node, ShareLinkCallback callback, int retry) {
  if (!SignedIn(node->_service)) {
    LogLine(kNotLoggedInText);
    if (callback) callback(std::string());
    return;
  }
  auto entry = node->Entry();
  if (!entry) {
    if (callback) callback(std::string());
    return;
  }
  entry->loadSharableLinkWithCompletionBlock([node, callback, retry](std::string link, Stratoline::CloudErrorPtr error) {
    if (!error) {
      node->SetShareLink(link);
      if (callback) callback(link);
      return;
    }
    if (error->code == Stratoline::kCSErrorEmailNotVerified) {
      if (callback) callback(kCopyLinkEmailNotVerified);
      return;
    }
    auto policy = GetRetryPolicy();
    if (error->code == Stratoline::kCSErrorTooManyRequests && retry < policy.maxRetries) {
      LogFormat("Request rate limit in %s LoadShareLink", Node::kLogName);
      RunAfter(policy.WaitBefore(retry), [node, callback, retry] { ShareLink(node, callback, retry + 1); });
      return;
    }
    LogFailure("load share link failed:", error);
    if (callback) callback(std::string());
  });
}

}  // namespace Treeloom::CloudOps
