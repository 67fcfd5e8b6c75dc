// The archive object of the object interface: queries forward to the engine archive behind a guard,
// operations run through one sequence (Run) that holds the interface's error rules in one place.
#include "Wrappers/QvEngineArchive.h"

#include <cctype>

#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvArcTypes.h"
#include "Wrappers/QvConversion.h"
#include "Wrappers/QvFileDetailsAccess.h"
#include "Wrappers/QvOptionApplier.h"

namespace {

// Runs a query; any exception gives the fallback answer.
template <class T, class F>
T Guard(T fallback, F&& f) noexcept {
  // The function is noexcept, so an exception that got past the catch-all would end the process.
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

QvArchive::~QvArchive() = default;

// The domain argument is ignored: the error object sets its own. The description stays nullopt
// when the code has no key or the lookup gives no text, so callers must not count on it.
QvErrorRef QvArchive::errorWithDomain(const std::string&, int code) {
  return std::make_shared<QvErrorDescription>(code, QvErrorDescription::descriptionForErrorCode(code));
}

// core must not be null, since it is dereferenced at once. The bridge gets its back pointer before
// it is installed, so a hook called from then on already finds its archive.
QvEngineArchive::QvEngineArchive(std::unique_ptr<QvArcLib::QvArchive> core) : core_(std::move(core)) {
  callback_.SetQvArchive(this);
  core_->SetCallbacks(&callback_);
  auto info = std::make_shared<QvArcSupportInfo>(core_->SupportInfo());
  std::string ext = QvWrappers::PathExtension(archiveName());
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which
  // non-ASCII bytes of a UTF-8 name can be where char is signed.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // This overrides whatever the format reported, by file name alone: "Backup.LZH" gives "lzh" and
  // false, "backup.zip" gives true.
  info->setSupportsStoringEmptyFolders(ext != "lha" && ext != "lzh");
  callback_.SetSupportInfo(std::move(info));
}

// Unloading comes first, while the bridge is still installed for any hook it calls. The bridge
// must then be detached, because members die in reverse order: callback_ is gone before core_ is
// destroyed.
QvEngineArchive::~QvEngineArchive() {
  if (core_) {
    unload();
    core_->SetCallbacks(nullptr);
  }
}

bool QvEngineArchive::loaded() const { return Guard(false, [&] { return core_->IsLoaded(); }); }
bool QvEngineArchive::fullyLoaded() const { return Guard(false, [&] { return core_->IsFullyLoaded(); }); }
bool QvEngineArchive::empty() const { return Guard(false, [&] { return core_->IsEmpty(); }); }
// An exception also gives 0, so a count of 0 does not prove that the archive has no files.
int64_t QvEngineArchive::numberOfFiles() const {
  return Guard<int64_t>(0, [&] { return static_cast<int64_t>(core_->GetNumberOfFiles()); });
}
int64_t QvEngineArchive::numberOfParts() const {
  return Guard<int64_t>(0, [&] { return static_cast<int64_t>(core_->GetNumberOfParts()); });
}
bool QvEngineArchive::alreadyExists() const { return Guard(false, [&] { return core_->AlreadyExists(); }); }
bool QvEngineArchive::readOnly() const { return Guard(false, [&] { return core_->IsReadOnly(); }); }
bool QvEngineArchive::duplicateReferenceExists() const {
  return Guard(false, [&] { return core_->IsDuplicateReferenceExists(); });
}
bool QvEngineArchive::encryptedFilesAreLoaded() const {
  return Guard(false, [&] { return core_->EncryptedFilesAreLoaded(); });
}
// True means only that the engine's Unload returned without an exception.
bool QvEngineArchive::unload() {
  return Guard(false, [&] {
    core_->Unload();
    return true;
  });
}
std::string QvEngineArchive::archiveName() const {
  return Guard(std::string(), [&] { return QvWrappers::StringWithFidString(core_->ArchiveName()); });
}
// An exception is swallowed and the method has no result, so a caller that must know whether the
// name was taken has to read archiveName back.
void QvEngineArchive::setArchiveName(const std::optional<std::string>& name) {
  Guard(false, [&] {
    core_->SetArchiveName(QvWrappers::FidStringOf(name));
    return true;
  });
}

// Delegate exceptions are dropped here because Run calls this outside QvArcRunOperation; one that
// escaped the start notice would skip the operation and its finish notice.
void QvEngineArchive::Notify(Notice notice, bool started) {
  QvArchiveDelegate* d = callback_.Delegate();
  if (d == nullptr || notice == Notice::kNone) return;
  try {
    if (notice == Notice::kLoading) {
      if (started) d->loadingStarted(*this);
      else d->loadingFinished(*this);
    } else {
      if (started) d->operationStarted(*this);
      else d->operationFinished(*this);
    }
  } catch (...) {
    // a delegate's failure must not leave the operation half done
  }
}

// Returns the operation's own result, which is separate from whether an error is reported. With
// kWhenFalse a false result is reported even if the code is 0; with kWhenCode only a nonzero code
// counts. So under kWhenCode a result of true with code 26 still fills *error, and false with code
// 0 leaves it alone.
bool QvEngineArchive::Run(QvErrorRef* error, bool clearError, Notice notice, Rule rule,
                          const std::function<bool(QvLib::QvErrorInfo&)>& body, bool clearAbort) {
  // When clearError is false, an error object from an earlier call survives a success, so the
  // caller has to go by the return value.
  if (clearError && error != nullptr) error->reset();
  // The flag is cleared before the start notice, so an abort requested inside operationStarted or
  // loadingStarted still reaches this operation.
  if (clearAbort) callback_.SetAbort(false);
  Notify(notice, true);
  QvLib::QvErrorInfo err(0, QvLib::kQvLevelNone);
  bool ok = QvArcLib::QvArcRunOperation(err, [&] { return body(err); });
  bool report = rule == Rule::kWhenFalse ? !ok : err.id != 0;
  if (report && error != nullptr) {
    try {
      *error = errorWithDomain(kQvEngineArchiveDomain, err.id);
    } catch (...) {
      error->reset();  // no memory left even for the error object
    }
  }
  // The finish notice is sent after failures too, so starts and finishes stay paired, and by then
  // *error is already filled in.
  Notify(notice, false);
  return ok;
}

// A missing password is passed as an empty string, not as the null string the optional overload of
// QvStringOf would give. An error left by an earlier call is not cleared first.
bool QvEngineArchive::loadWithPassword(const std::optional<std::string>& password, QvErrorRef* error) {
  return Run(error, false, Notice::kLoading, Rule::kWhenFalse, [&](QvLib::QvErrorInfo& err) {
    QvLib::QvString pw = QvWrappers::QvStringOf(password.value_or(std::string()));
    return core_->Load(0, -1, &pw, err);
  });
}

// The engine's option object is built inside the body so that an exception from its constructor or
// from Apply becomes this operation's error instead of escaping. The other operations that take
// options follow the same pattern and differ in option type, engine call and reporting rule.
bool QvEngineArchive::addFiles(const QvArcAddOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcAddOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->AddFiles(core, err);
  });
}

bool QvEngineArchive::moveFiles(const QvArcAddOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcAddOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->MoveFiles(core, err);
  });
}

bool QvEngineArchive::updateFiles(const QvArcAddOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcAddOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->UpdateFiles(core, err);
  });
}

bool QvEngineArchive::freshenFiles(const QvArcAddOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcAddOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->FreshenFiles(core, err);
  });
}

bool QvEngineArchive::deleteFiles(const QvArcDeleteOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcDeleteOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->DeleteFiles(core, err);
  });
}

// Unlike the other operations with options, this one sends the delegate no start or finish notice
// and reports an error for each false result, even with code 0.
bool QvEngineArchive::renameFiles(const QvArcRenameOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kNone, Rule::kWhenFalse, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcRenameOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->RenameFiles(core, err);
  });
}

bool QvEngineArchive::extractFilesWithOptions(const QvArcExtractOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcExtractOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->ExtractFiles(core, err);
  });
}

// Does not clear an earlier error first, unlike the other operations that take options.
bool QvEngineArchive::encryptArchive(const QvArcEncryptOptions& options, QvErrorRef* error) {
  return Run(error, false, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcEncryptOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->EncryptArchive(core, err);
  });
}

bool QvEngineArchive::testFilesWithOptions(const QvArcTestOptions& options, QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcTestOptions core(core_->SupportInfo());
    QvOptionApplier::Apply(options, core);
    return core_->TestFiles(core, err);
  });
}

// Both option sets are converted before the check starts, so an exception from either one means
// PasswordCheck is not run.
bool QvEngineArchive::passwordCheckWithOptions(const QvArcTestOptions& test, const QvArcExtractOptions& extract,
                                               QvErrorRef* error) {
  return Run(error, true, Notice::kOperation, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    QvArcLib::QvArcTestOptions coreTest(core_->SupportInfo());
    QvOptionApplier::Apply(test, coreTest);
    QvArcLib::QvArcExtractOptions coreExtract(core_->SupportInfo());
    QvOptionApplier::Apply(extract, coreExtract);
    return core_->PasswordCheck(coreTest, coreExtract, err);
  });
}

// The result stays -1 if an exception comes before the assignment. If the engine sets an error
// code instead, the index is whatever it returned, so check the error as well. The abort flag is
// left alone so that a lookup made during an operation cannot cancel a pending abort.
int64_t QvEngineArchive::nameToIndex(const std::string& name, QvErrorRef* error) {
  int64_t index = -1;
  Run(error, true, Notice::kNone, Rule::kWhenCode, [&](QvLib::QvErrorInfo& err) {
    index = static_cast<int64_t>(core_->NameToIndex(QvWrappers::FidStringOf(name), err));
    return err.id == 0;
  }, false);
  return index;
}

std::unique_ptr<QvFileDetails> QvEngineArchive::fileInArchive(int64_t index, QvErrorRef* error) {
  std::unique_ptr<QvFileDetails> details;
  bool ok = Run(error, true, Notice::kNone, Rule::kWhenFalse, [&](QvLib::QvErrorInfo& err) {
    // Allocated inside the body so that running out of memory is reported through error like other
    // failures.
    details = std::make_unique<QvFileDetails>();
    return core_->GetFileInArchive(static_cast<long long>(index), QvFileDetailsAccess::Record(*details), err);
  }, false);
  // A failed call may have filled part of the record; dropping it means a non-null result is
  // always a complete success.
  if (!ok) details.reset();
  return details;
}

// Combines the error's code with the caller's level to look up the engine's message. An empty
// string stands both for a code without a message and for an exception.
std::string QvEngineArchive::getArcLibErrorString(const QvErrorDescription& error, int64_t level) {
  return Guard(std::string(), [&] {
    QvLib::QvErrorInfo err(error.code(), static_cast<QvLib::QvErrorLevel>(level));
    QvLib::QvMsg message;
    if (!core_->GetErrorMessage(err, message)) return std::string();
    return QvWrappers::StringWithQvString(message.Render());
  });
}
