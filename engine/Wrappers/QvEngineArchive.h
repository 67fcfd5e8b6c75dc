// QvEngineArchive: the archive object the factory hands out. It owns exactly one engine archive, has
// its callback bridge installed in it, and runs each request as one guarded sequence: clear the error
// and the abort flag, tell the delegate, build the engine's option object against the format's
// capabilities and copy the container into it, run the operation, and turn its error record into a
// QvErrorDescription. Every exception stops at this boundary: an engine error keeps its code (a refused
// operation or option is code 1), exhausted memory is code 4 and anything else code 38.
#pragma once

#include <functional>
#include <memory>

#include "QvArcLib/Core/QvArchive.h"
#include "Wrappers/QvEngineArchiveCallback.h"
#include "qvengine/QvArchive.h"

class QvEngineArchive final : public QvArchive {
 public:
  // Takes ownership of the engine archive and installs the bridge as its callbacks. May throw while
  // asking the format for its capabilities (the factory catches).
  explicit QvEngineArchive(std::unique_ptr<QvArcLib::QvArchive> core);
  ~QvEngineArchive() override;

  bool loaded() const override;
  bool fullyLoaded() const override;
  bool empty() const override;
  int64_t numberOfFiles() const override;
  int64_t numberOfParts() const override;
  bool alreadyExists() const override;
  bool readOnly() const override;
  bool duplicateReferenceExists() const override;
  bool encryptedFilesAreLoaded() const override;
  bool unload() override;
  std::string archiveName() const override;
  void setArchiveName(const std::optional<std::string>& name) override;
  QvArchiveDelegate* delegate() const override { return callback_.Delegate(); }
  void setDelegate(QvArchiveDelegate* delegate) override { callback_.SetDelegate(delegate); }
  std::shared_ptr<QvArcSupportInfo> supportInfo() const override { return callback_.SupportInfo(); }

  bool loadWithPassword(const std::optional<std::string>& password, QvErrorRef* error) override;
  bool addFiles(const QvArcAddOptions& options, QvErrorRef* error) override;
  bool moveFiles(const QvArcAddOptions& options, QvErrorRef* error) override;
  bool updateFiles(const QvArcAddOptions& options, QvErrorRef* error) override;
  bool freshenFiles(const QvArcAddOptions& options, QvErrorRef* error) override;
  bool deleteFiles(const QvArcDeleteOptions& options, QvErrorRef* error) override;
  bool extractFilesWithOptions(const QvArcExtractOptions& options, QvErrorRef* error) override;
  bool encryptArchive(const QvArcEncryptOptions& options, QvErrorRef* error) override;
  bool testFilesWithOptions(const QvArcTestOptions& options, QvErrorRef* error) override;
  bool passwordCheckWithOptions(const QvArcTestOptions& test, const QvArcExtractOptions& extract,
                                QvErrorRef* error) override;
  bool renameFiles(const QvArcRenameOptions& options, QvErrorRef* error) override;
  int64_t nameToIndex(const std::string& name, QvErrorRef* error) override;
  std::unique_ptr<QvFileDetails> fileInArchive(int64_t index, QvErrorRef* error) override;
  void abort() override { callback_.SetAbort(true); }
  std::string getArcLibErrorString(const QvErrorDescription& error, int64_t level) override;

  QvArcLib::QvArchive& Core() { return *core_; }
  QvEngineArchiveCallback& Callback() { return callback_; }

 private:
  enum class Notice { kNone, kLoading, kOperation };
  enum class Rule { kWhenFalse, kWhenCode };
  // The common sequence of every operation around body, which runs the engine operation.
  // Queries that run the same way (nameToIndex, fileInArchive) leave the abort flag alone.
  bool Run(QvErrorRef* error, bool clearError, Notice notice, Rule rule,
           const std::function<bool(QvLib::QvErrorInfo&)>& body, bool clearAbort = true);
  void Notify(Notice notice, bool started);

  std::unique_ptr<QvArcLib::QvArchive> core_;
  QvEngineArchiveCallback callback_;
};
