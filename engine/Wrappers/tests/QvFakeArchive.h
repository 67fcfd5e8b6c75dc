// A scripted engine archive for the object interface's tests: its capabilities are switches, its
// operations record the option objects they receive and answer a preset error record, and its load
// can poll the abort flag or drive the callback hooks.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArchive.h"

// Plays the engine's part, so the wrapper can be tested without real archive files. A test sets
// the capability switches, the answer and the report, then calls the wrapper; each option-taking
// operation stores a copy of what it received and ends in Finish, which runs the hook, hands out
// the report and returns the answer. Load goes its own way: it records the password and can be
// taken over completely by onLoad. The support object is shared by the archive and whoever asks
// for SupportInfo, so both see the same switches.
class QvFakeSupport : public QvArcLib::QvArcSupportInfo {
 public:
  // The add switch governs adding, moving, updating and freshening together; the others each
  // govern their own operation.
  bool add = true, extract = true, test = true, del = true, rename = true, encrypt = true;
  bool overwriteAll = true, extractPassword = true, tempPath = true, lowercase = false, utf8 = true;
  int maxLevel = 9;

  bool SupportsAddFiles() const override { return add; }
  bool SupportsMoveFiles() const override { return add; }
  bool SupportsUpdateFiles() const override { return add; }
  bool SupportsFreshenFiles() const override { return add; }
  bool SupportsFilespecOptions() const override { return true; }
  bool SupportsAddCompressionMethodOption(QvArcLib::QvCompressionMethodOption) const override { return true; }
  // Both ends are included: with maxLevel 9, levels 0 and 9 are accepted while -1 and 10 are
  // refused.
  bool SupportsAddCompressionLevel(int level) const override { return level >= 0 && level <= maxLevel; }
  bool SupportsAddTempPath() const override { return tempPath; }
  bool SupportsAddExcludeFilespecs() const override { return true; }
  bool SupportsAddEncryptionMethodOption(QvArcLib::QvEncryptionMethodOption) const override { return true; }
  bool SupportsAddEncryptionPassword() const override { return true; }
  bool SupportsAddTimeAfter() const override { return true; }
  bool SupportsAddDosify() const override { return true; }
  bool SupportsDeleteFiles() const override { return del; }
  bool SupportsDeleteFilespecOptions() const override { return true; }
  bool SupportsDeleteExcludeFilespecs() const override { return true; }
  bool SupportsRenameFiles() const override { return rename; }
  bool SupportsUseUtf8Names() const override { return utf8; }
  bool SupportsExtractFiles() const override { return extract; }
  bool SupportsExtractExcludeFilespec() const override { return true; }
  bool SupportsExtractStripPath() const override { return true; }
  bool SupportsExtractLowercaseNames() const override { return lowercase; }
  bool SupportsExtractNoPath() const override { return true; }
  bool SupportsExtractOverwriteNone() const override { return true; }
  bool SupportsExtractOverwriteAll() const override { return overwriteAll; }
  bool SupportsExtractCaseInsensitive() const override { return true; }
  bool SupportsExtractProcessAllFiles() const override { return true; }
  bool SupportsExtractRestoreHRSAttr() const override { return true; }
  bool SupportsExtractMatchEntireFilespec() const override { return true; }
  bool SupportsExtractPassword() const override { return extractPassword; }
  bool SupportsExtractTarget() const override { return true; }
  bool SupportsTestArchive() const override { return test; }
  bool SupportsTestArchiveOption(QvArcLib::QvTestOption) const override { return true; }
  bool SupportsEncryptArchive() const override { return encrypt; }
  bool SupportsEncryptArchivePassword() const override { return true; }
  bool SupportsEncryptArchiveTempPath() const override { return true; }
  bool SupportsEncryptArchiveMethodOption(QvArcLib::QvEncryptionMethodOption const&) const override { return true; }
  bool SupportsSetArchiveComment() const override { return true; }
};

// Tests create it with new, keep the raw pointer for scripting and give ownership to a
// QvEngineArchive, so that pointer is good only while the wrapper lives.
class QvFakeArchive : public QvArcLib::QvArchive {
 public:
  // A null support gets a fresh object with the default switches. Passing one in lets the test
  // hold it, or share it between several fakes.
  explicit QvFakeArchive(const char* name = "/tmp/fake.zip", std::shared_ptr<QvFakeSupport> support = nullptr)
      : QvArchive(QvLib::FidString(name)), support_(support ? support : std::make_shared<QvFakeSupport>()) {}

  // What the operations answer and report.
  bool answer = true;
  // Independent of the answer, so a test can play true with a warning as well as false with code
  // 0.
  QvLib::QvErrorInfo report{0, QvLib::kQvLevelNone};
  // Run inside Load (with the installed callback); answers the load's result when set.
  std::function<bool(QvArcLib::QvArcCallback&, QvLib::QvErrorInfo&)> onLoad;
  // Runs after the options are recorded and before the error is written. If it throws, the
  // exception leaves the operation with the error record untouched, which is how tests send
  // exceptions into the wrapper.
  std::function<void()> onOperation;  // run inside every option-taking operation

  // What the operations received.
  std::optional<QvLib::QvString> loadPassword;
  // These stay empty until the operation is first called, and later hold the latest call's
  // options. AddFiles and MoveFiles both write lastAdd, so it does not tell which of them ran.
  std::optional<QvArcLib::QvArcAddOptions> lastAdd;
  std::optional<QvArcLib::QvArcExtractOptions> lastExtract;
  std::optional<QvArcLib::QvArcDeleteOptions> lastDelete;
  std::optional<QvArcLib::QvArcRenameOptions> lastRename;
  std::optional<QvArcLib::QvArcTestOptions> lastTest;
  std::optional<QvArcLib::QvArcEncryptOptions> lastEncrypt;
  int unloads = 0;
  // The unloads count dies with the archive; a counter owned by the test can still be read after
  // the destructor has run.
  int* unloadCounter = nullptr;  // outlives the archive

  QvFakeSupport& Support() { return *support_; }

  bool IsLoaded() const override { return loaded_; }
  bool IsFullyLoaded() const override { return loaded_; }
  bool IsEmpty() const override { return false; }
  long long GetNumberOfFiles() const override { return 3; }
  bool AlreadyExists() const override { return true; }
  bool IsReadOnly() const override { return false; }
  bool IsDuplicateReferenceExists() const override { return false; }
  QvArcLib::QvArcType GetArchiveType() const override { return QvArcLib::kQvArcTypeZip; }
  bool Load(long long, long long, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override {
    // A null password leaves the value of an earlier load in place, so an empty loadPassword means
    // that no load has passed one yet.
    if (password != nullptr) loadPassword = *password;
    // With onLoad set, answer and report are not consulted and loaded_ keeps its old value. The
    // callback is dereferenced here, so one must be installed before such a load.
    if (onLoad) return onLoad(*Callbacks(), err);
    // A load that answers false also marks an archive that was loaded before as not loaded.
    loaded_ = answer;
    err = report;
    return answer;
  }
  void Unload() override {
    loaded_ = false;
    // Counts calls, not changes of state: unloading an archive that is not loaded counts too.
    ++unloads;
    if (unloadCounter != nullptr) ++*unloadCounter;
  }
  bool EncryptedFilesAreLoaded() const override { return false; }
  long long NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) override {
    // The index agrees with the name GetFileInArchive gives for 1. Other names fail, even "a.txt",
    // and err is left alone on success.
    if (name == "b.txt") return 1;
    err = QvLib::QvErrorInfo(32, QvLib::kQvLevelCorrectable);
    return -1;
  }
  bool GetFileInArchive(long long index, QvArcLib::QvFileDetails& details, QvLib::QvErrorInfo& err) override {
    // The limit 3 has to match GetNumberOfFiles and the three names below.
    if (index < 0 || index >= 3) {
      err = QvLib::QvErrorInfo(28, QvLib::kQvLevelCorrectable);
      return false;
    }
    details.SetFilename(QvLib::FidString(index == 0 ? "a.txt" : index == 1 ? "b.txt" : "dir/c.txt"));
    // Indexes 0, 1 and 2 give 100, 200 and 300. Compressed size, date and comment are not set
    // here, so the wrapper's answers for absent fields can be checked.
    details.SetUncompressedSize(100 * (index + 1));
    details.SetCrc32(0xCAFEBABEu);
    return true;
  }
  std::shared_ptr<QvArcLib::QvArcSupportInfo> SupportInfo() const override { return support_; }

  bool AddFiles(const QvArcLib::QvArcAddOptions& o, QvLib::QvErrorInfo& err) override {
    lastAdd.emplace(o);
    return Finish(err);
  }
  bool MoveFiles(const QvArcLib::QvArcAddOptions& o, QvLib::QvErrorInfo& err) override {
    lastAdd.emplace(o);
    return Finish(err);
  }
  bool DeleteFiles(const QvArcLib::QvArcDeleteOptions& o, QvLib::QvErrorInfo& err) override {
    lastDelete.emplace(o);
    return Finish(err);
  }
  bool RenameFiles(const QvArcLib::QvArcRenameOptions& o, QvLib::QvErrorInfo& err) override {
    lastRename.emplace(o);
    return Finish(err);
  }
  bool ExtractFiles(const QvArcLib::QvArcExtractOptions& o, QvLib::QvErrorInfo& err) override {
    lastExtract.emplace(o);
    return Finish(err);
  }
  bool TestFiles(const QvArcLib::QvArcTestOptions& o, QvLib::QvErrorInfo& err) override {
    lastTest.emplace(o);
    return Finish(err);
  }
  bool PasswordCheck(const QvArcLib::QvArcTestOptions& t, const QvArcLib::QvArcExtractOptions& e,
                     QvLib::QvErrorInfo& err) override {
    // Both option objects are kept before Finish runs, so a test can inspect the pair even when
    // the operation fails or throws.
    lastTest.emplace(t);
    lastExtract.emplace(e);
    return Finish(err);
  }
  bool EncryptArchive(const QvArcLib::QvArcEncryptOptions& o, QvLib::QvErrorInfo& err) override {
    lastEncrypt.emplace(o);
    return Finish(err);
  }

 private:
  bool Finish(QvLib::QvErrorInfo& err) {
    if (onOperation) onOperation();
    // Overwrites the caller's record on success as well, with code 0 unless the test has set
    // another report.
    err = report;
    return answer;
  }
  bool loaded_ = false;
  std::shared_ptr<QvFakeSupport> support_;
};
