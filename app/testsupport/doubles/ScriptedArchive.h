// The engine double of the document tests: an archive object whose members, answers and errors a test
// scripts. Each operation sends the started and finished messages around its handler, which may call
// the delegate (from any thread); a held call blocks until the test releases it or the archive is
// aborted (then it fails with code 8). Every call is recorded by name. Thread-safe.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "qvengine/QvArchive.h"

namespace quova {

class ScriptedArchive final : public QvArchive {
 public:
  struct Member {
    std::string name;
    int64_t uncompressedSize = -1;
    int64_t compressedSize = -1;
    bool directory = false;
    int encryptionMethod = 2;
  };
  // Runs inside a call; answers the error code the call ends with (0: success).
  using Handler = std::function<int(ScriptedArchive& archive)>;

  explicit ScriptedArchive(std::string name = {}, std::string type = "zip");

  void setMembers(std::vector<Member> members);
  void setParts(int64_t parts);
  void setReadOnly(bool readOnly);
  void onCall(const std::string& call, Handler handler);
  void holdCall(const std::string& call);
  void release(const std::string& call);
  // Waits until a call of that name has started (false after the timeout).
  bool waitUntilEntered(const std::string& call, int timeoutMs = 5000);
  std::vector<std::string> calls() const;
  int abortCount() const;
  const std::string& type() const { return type_; }

  bool loaded() const override;
  bool fullyLoaded() const override;
  bool empty() const override;
  int64_t numberOfFiles() const override;
  int64_t numberOfParts() const override;
  bool alreadyExists() const override { return true; }
  bool readOnly() const override;
  bool duplicateReferenceExists() const override { return false; }
  bool encryptedFilesAreLoaded() const override { return false; }
  bool unload() override;
  std::string archiveName() const override;
  void setArchiveName(const std::optional<std::string>& name) override;
  QvArchiveDelegate* delegate() const override;
  void setDelegate(QvArchiveDelegate* delegate) override;
  std::shared_ptr<QvArcSupportInfo> supportInfo() const override { return nullptr; }
  bool loadWithPassword(const std::optional<std::string>& password, QvErrorRef* error) override;
  bool addFiles(const QvArcAddOptions&, QvErrorRef* error) override { return operation("addFiles", error); }
  bool moveFiles(const QvArcAddOptions&, QvErrorRef* error) override { return operation("moveFiles", error); }
  bool updateFiles(const QvArcAddOptions&, QvErrorRef* error) override { return operation("updateFiles", error); }
  bool freshenFiles(const QvArcAddOptions&, QvErrorRef* error) override { return operation("freshenFiles", error); }
  bool deleteFiles(const QvArcDeleteOptions&, QvErrorRef* error) override { return operation("deleteFiles", error); }
  bool extractFilesWithOptions(const QvArcExtractOptions&, QvErrorRef* error) override {
    return operation("extractFiles", error);
  }
  bool encryptArchive(const QvArcEncryptOptions&, QvErrorRef* error) override { return operation("encrypt", error); }
  bool testFilesWithOptions(const QvArcTestOptions&, QvErrorRef* error) override {
    return operation("testFiles", error);
  }
  bool passwordCheckWithOptions(const QvArcTestOptions&, const QvArcExtractOptions&, QvErrorRef* error) override {
    return operation("passwordCheck", error);
  }
  bool renameFiles(const QvArcRenameOptions&, QvErrorRef* error) override { return operation("renameFiles", error, false); }
  int64_t nameToIndex(const std::string& name, QvErrorRef* error) override;
  std::unique_ptr<QvFileDetails> fileInArchive(int64_t index, QvErrorRef* error) override;
  void abort() override;
  std::string getArcLibErrorString(const QvErrorDescription& error, int64_t level) override;

 private:
  // Records the call, sends started, blocks while held, runs the handler, sends finished.
  bool operation(const std::string& call, QvErrorRef* error, bool messages = true);
  int runHandler(const std::string& call);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  std::string type_;
  std::vector<Member> members_;
  int64_t parts_ = 1;
  bool readOnly_ = false;
  bool loaded_ = false;
  bool abort_ = false;
  int aborts_ = 0;
  QvArchiveDelegate* delegate_ = nullptr;
  std::map<std::string, Handler> handlers_;
  std::set<std::string> held_;
  std::vector<std::string> calls_;
};

}  // namespace quova
