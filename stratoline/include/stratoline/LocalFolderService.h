// The local-folder service: a cloud account kept in a local folder, one folder per account. Entries are
// the folder's files and sub-folders; an entry identifier is the item's device and inode number, so it
// survives renames; share links are random tokens, one per item. Answers run on the framework's completion
// threads like those of any other service.
//
// Fault injection for tests: the next requests of a kind can fail with a given code (rate limit once,
// ...), the quota can be set (exhausted, small upload limit; uploads are checked against it too), every
// answer can be delayed (a delayed transfer still stops at once when cancelled), the service can pose as
// another kind, report other names for items, or answer name searches with every entry containing the
// name, and it counts the requests it receives.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "stratoline/CloudService.h"

namespace Stratoline {

class LocalBackend;

class LocalFolderService : public CloudService {
 public:
  enum class Op {
    Any, List, Find, CreateFolder, Upload, Download, DownloadRange, Rename, Delete, ShareLink, Quota,
    KnownFolder, AccountInfo, Login, Count
  };

  struct Options {
    std::string accountFolder;  // created when missing
    std::string accountIdentifier;
    std::string kindName = "LocalFolder";  // className() is kindName + "Service"
    bool signedIn = true;
  };

  static std::shared_ptr<LocalFolderService> create(Options options);
  ~LocalFolderService() override;

  bool isLogin() const override;
  void logout() override;
  std::string getAccountIdentifier() const override;
  std::string className() const override;
  std::string description() const override;
  void login(LoginBlock completion) override;
  bool handleOpenURL(const std::string& url) override;
  void loadAccountInfoWithCompletionBlock(AccountInfoBlock completion) override;
  void loadQuotaWithCompletionBlock(QuotaBlock completion) override;
  void loadKnownFolderWithKey(int key, FolderBlock completion) override;
  void cancelAllRequests() override;

  // The account folder on disk.
  std::string accountFolder() const;

  // Faults. The next `times` requests of kind op (Any: of every kind) answer this error instead; a
  // count below 1 adds nothing. clearFaults drops every pending one.
  void failNext(Op op, long code, int times = 1, std::string description = {});
  void clearFaults();
  void rateLimitNext(Op op = Op::Any, int times = 1) { failNext(op, kCSErrorTooManyRequests, times); }
  // Quota reported and enforced by uploads (available 0: exhausted; small maxUploadSize: too large).
  void setQuota(CloudQuota quota);
  // Answers to requests of kind op (Any: of every kind without a delay of its own) come this much later.
  void setDelay(std::chrono::milliseconds delay, Op op = Op::Any);
  void setSignedIn(bool signedIn);
  // Items named realName are reported as reportedName (which need not be a safe name).
  void setReportedName(const std::string& realName, const std::string& reportedName);
  // findForName answers every entry whose name contains the asked one, inexact matches first.
  void setSearchMatchesSubstrings(bool on);
  // Requests of kind op received so far (Any: all).
  int requestCount(Op op) const;

 private:
  explicit LocalFolderService(std::shared_ptr<LocalBackend> backend);
  std::shared_ptr<LocalBackend> _backend;
};

}  // namespace Stratoline
