// QvArchive: the application's handle on one archive file. It loads the archive, reads its members and
// runs every archive operation, each synchronously on the calling thread. Operations answer true on
// success; through error (which may be null) they hand back a QvErrorDescription in the domain
// "QvEngineArchiveDomain" with the engine's error code. No exception ever leaves an archive object: an
// operation or option the format does not support answers false with code 1, exhausted memory code 4,
// anything unexpected code 38. Progress, messages and prompts reach the delegate (QvArchiveDelegate.h).
// Made by QvArchiveFactory; the object owns the engine's archive and unloads it when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArcSupportInfo.h"
#include "qvengine/QvArchiveDelegate.h"
#include "qvengine/QvErrorDescription.h"
#include "qvengine/QvExport.h"
#include "qvengine/QvFileDetails.h"

class QV_EXPORT QvArchive {
 public:
  virtual ~QvArchive();

  // State queries, answered by the format unchanged (false, 0 or "" if the format fails to answer).
  virtual bool loaded() const = 0;
  virtual bool fullyLoaded() const = 0;
  virtual bool empty() const = 0;
  virtual int64_t numberOfFiles() const = 0;
  virtual int64_t numberOfParts() const = 0;
  virtual bool alreadyExists() const = 0;  // anything exists at the archive's name
  virtual bool readOnly() const = 0;
  virtual bool duplicateReferenceExists() const = 0;
  virtual bool encryptedFilesAreLoaded() const = 0;
  // Drops the loaded members; answers true once unloaded.
  virtual bool unload() = 0;

  // The archive's file name (UTF-8); setting nullopt stores a null name.
  virtual std::string archiveName() const = 0;
  virtual void setArchiveName(const std::optional<std::string>& name) = 0;

  // The delegate (not owned; null: none). Set it before an operation, clear it before it goes away.
  virtual QvArchiveDelegate* delegate() const = 0;
  virtual void setDelegate(QvArchiveDelegate* delegate) = 0;

  // What the archive's format supports; shared, so it may outlive the archive object.
  virtual std::shared_ptr<QvArcSupportInfo> supportInfo() const = 0;

  // Reads the archive's directory (nullopt password: an empty one). Sends loadingStarted and
  // loadingFinished. *error is set only when the call answers false and is left untouched otherwise.
  virtual bool loadWithPassword(const std::optional<std::string>& password, QvErrorRef* error) = 0;

  // The operations below set *error to null first (encrypt leaves it untouched on success), send
  // operationStarted and operationFinished (also after a failure), and set *error whenever the engine
  // reports a non-zero code, so a warning gives true with an error.
  virtual bool addFiles(const QvArcAddOptions& options, QvErrorRef* error) = 0;
  virtual bool moveFiles(const QvArcAddOptions& options, QvErrorRef* error) = 0;
  virtual bool updateFiles(const QvArcAddOptions& options, QvErrorRef* error) = 0;
  virtual bool freshenFiles(const QvArcAddOptions& options, QvErrorRef* error) = 0;
  virtual bool deleteFiles(const QvArcDeleteOptions& options, QvErrorRef* error) = 0;
  virtual bool extractFilesWithOptions(const QvArcExtractOptions& options, QvErrorRef* error) = 0;
  virtual bool encryptArchive(const QvArcEncryptOptions& options, QvErrorRef* error) = 0;
  virtual bool testFilesWithOptions(const QvArcTestOptions& options, QvErrorRef* error) = 0;
  virtual bool passwordCheckWithOptions(const QvArcTestOptions& test, const QvArcExtractOptions& extract,
                                        QvErrorRef* error) = 0;
  // Renames members; sends no started or finished message; *error is set when it answers false.
  virtual bool renameFiles(const QvArcRenameOptions& options, QvErrorRef* error) = 0;

  // The index of a member, with *error set when the engine reports a code.
  virtual int64_t nameToIndex(const std::string& name, QvErrorRef* error) = 0;
  // The details of member index (0-based), or null with *error set.
  virtual std::unique_ptr<QvFileDetails> fileInArchive(int64_t index, QvErrorRef* error) = 0;

  // Asks the running operation to stop (it ends with code 8). Any thread may call it; every operation
  // clears the request when it starts.
  virtual void abort() = 0;

  // The engine's message text for an error's code at a level, or "" when the engine has none.
  virtual std::string getArcLibErrorString(const QvErrorDescription& error, int64_t level) = 0;

  // The error of an operation: code in the engine's domain (whatever domain is given), with the
  // application's description when its table has one.
  static QvErrorRef errorWithDomain(const std::string& domain, int code);
};
