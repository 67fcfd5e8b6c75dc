// ShrFileOSI: the overwrite and security decisions of one extraction run of a non-Zip format. For each
// target it asks (through the archive's callback, under the archive's callback mutex) whether to
// replace an existing file, whether to extract a member whose path climbs with "..", and whether to
// overwrite a read-only, hidden or system target, remembering the "to all" answers; it then creates the
// target empty without following a link at its name, and logs what it skipped. The parent-reference
// check is also callable on its own (CheckParentReference) so that formats run it before they create
// any folder of the target. OpenNewTarget makes the same decisions but keeps the new file open, so a
// fresh target costs one system call.
#pragma once

#include <mutex>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvLib/FidString.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

enum ShrTargetAnswer : int {
  kShrWrite = 0,         // the target now exists, empty
  kShrSkip = 1,          // skip this member
  kShrCancel = 2,        // cancel the operation
  kShrCannotCreate = 3,  // the target cannot be created
  kShrDevice = 4,        // the target is a device or a pipe
};

class ShrFolderSet;

// The message that names a member whose parent-folder question ended the run ("Skipping suspicious
// file with parent folder reference"), posted at the severe level before the run is cancelled.
constexpr int kShrRefusedParentReference = 201;

class ShrFileOSI {
 public:
  ShrFileOSI(std::mutex* lock, QvArcCallback* callback, bool overwriteNone, bool overwriteAll);
  // The same with the run's folder set, which PrepareFolders uses.
  ShrFileOSI(std::mutex* lock, QvArcCallback* callback, bool overwriteNone, bool overwriteAll,
             ShrFolderSet& folders);

  // 0 write, 1 skip, 2 cancel, 3 cannot create, 4 device or pipe (ShrTargetAnswer).
  int HandleOverwriteAndSecurityIssues(const QvLib::FidString& target, const QvFileDetails& member);
  // The same decisions, keeping the new target open: the parent-reference check first, then an
  // exclusive create (O_EXCL | O_NOFOLLOW) that answers at once for a fresh name; only a name that
  // exists goes through HandleOverwriteAndSecurityIssues. On kShrWrite fd is the target, empty and
  // open for writing (the caller closes it); otherwise fd is -1.
  int OpenNewTarget(const QvLib::FidString& target, const QvFileDetails& member, int& fd);
  // The parent-reference decision alone: 0 go on (no "..", or accepted), 1 skip (message 201 logged),
  // 2 cancel (the member named in a severe message first). Call it on the whole target path before
  // creating its folders; only the member's part of a target from ShrCreateTargetFilename is looked at,
  // and an accepted path is not asked about again by HandleOverwriteAndSecurityIssues.
  int CheckParentReference(const QvLib::FidString& target);
  // The mended order in one call: the parent-reference check on the whole target path, then its folders
  // (ShrCreateFolders with the run's folder set). 0 go on, 1 skip, 2 cancel, 3 a folder cannot be made.
  // Needs the constructor with the folder set (3 without one).
  int PrepareFolders(const QvLib::FidString& target);
  // After a damaged extraction: asks whether to keep the partial file (renamed "CORRUPT.<name>") or
  // delete it. False when nothing (or a folder) is at the path.
  bool AskForPermissionToDestroy(const QvLib::FidString& path);
  bool AskToContinueWithNext();

  // The hooks, each called under the lock.
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& text);  // nothing when quiet
  int ReplacePrompt(const QvOverwriteInfo& info);
  int DotDotPrompt(const QvLib::FidString& target);
  int AttributePrompt(const QvLib::FidString& target);
  int MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind);

  bool quiet = false;
  bool skipExisting = false;
  bool overwriteExisting = false;
  bool skipParentReferences = false;
  bool allowParentReferences = false;
  bool skipProtectedTargets = false;
  bool overwriteProtectedTargets = false;

 private:
  void Log(int messageId, const QvLib::FidString& path);
  // Posts kShrRefusedParentReference with the member's name at the severe level.
  void Refuse(const QvLib::FidString& target);
  std::mutex* lock_;
  QvArcCallback* callback_;
  ShrFolderSet* folders_ = nullptr;
  QvArcCallback default_callback_;  // answers when no callback was given
  QvLib::FidString accepted_parent_reference_;  // the target CheckParentReference last accepted
};

}  // namespace QvArcLib
