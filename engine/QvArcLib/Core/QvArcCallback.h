// QvArcCallback: the one channel through which an archive format talks to whoever drives it (message
// boxes, messages at an error level, disk, part, password, location and overwrite prompts, progress and
// status lines, the abort poll, and the data of an in-memory extraction). Every hook has a fixed default
// answer here, so a subclass overrides only what it serves. The object holds no lock: formats serialise
// their calls through a mutex of their own.
#pragma once

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidList.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

// Argument of the replace prompts.
struct QvOverwriteInfo {
  QvLib::FidString existingFile;
  QvLib::QvTimeStamp existingTimeStamp;
  long long existingSize = 0;
  QvLib::FidString newName;
  QvLib::QvTimeStamp newTimeStamp;  // unset when not known
  long long newSize = 0;            // 0 when not known
  bool sizesKnown = true;
};

// Answers of AttributePrompt and DotDotPrompt (0 to 4) and of the replace prompts (0 to 3, 5).
enum QvPromptAnswer : int {
  kQvPromptYes = 0,
  kQvPromptNo = 1,
  kQvPromptYesToAll = 2,
  kQvPromptNoToAll = 3,
  kQvPromptCancel = 4,        // AttributePrompt, DotDotPrompt
  kQvReplaceCancel = 5,       // ReplacePrompt, ReplaceOrRenamePrompt
};

class QvArcCallback {
 public:
  QvArcCallback() = default;
  virtual ~QvArcCallback();

  // 7 (No) when bit 0x4 of the kind is set, else 3 (Abort) when bit 0x2 is set, else 2 (Cancel).
  virtual int MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind);
  virtual bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message);  // false
  virtual int DiskChange(int part, const QvLib::FidString& location, const QvLib::QvMsg& prompt);  // 2
  virtual int DiskOne(const QvLib::QvMsg& prompt);  // 2
  virtual bool AbortByUser();                      // false
  virtual void PercentComplete(int percent);
  virtual bool FilenamePrompt(const QvLib::FidString& proposed, QvLib::FidString& use);  // true
  virtual bool AddNewLocationPrompt(int part, const QvLib::FidString& failedFolder, int bytesNeeded,
                                    bool again, QvLib::FidString& newFolder);  // false
  virtual bool DualMeterCommand(QvDualMeterCommand command, unsigned long long value);  // true
  virtual int DenyWrite(const QvLib::FidString& file);                                 // 5
  virtual void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& text);
  virtual void MeterSwap(QvMeterOption option);
  virtual bool CFlagOutput(const wchar_t* member, const char* data, int length);  // true
  virtual int AttributePrompt(const QvLib::FidString& target);                     // 4
  virtual int DotDotPrompt(const QvLib::FidString& target);                        // 4
  virtual int ReplacePrompt(const QvOverwriteInfo& info);                          // 5
  virtual int ReplaceOrRenamePrompt(const QvOverwriteInfo& info, QvLib::FidString& newName);  // 5
  virtual bool UseReplaceOrRenamePrompt();                                                   // false
  virtual int IncorrectPassword(const QvLib::FidString& member, QvLib::QvString& password,
                                QvPasswordPromptOption option);  // 0 (skip)
  virtual void QvCorrectPassword(const QvLib::FidString& member, QvLib::QvString& password);
  virtual bool ExtractLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part,
                                     QvLib::FidList& names, int& flag);  // false
  virtual bool FileList(QvLib::FidList& names);                        // true
  virtual bool PreAddNotification(const QvLib::FidString& file);       // true
  virtual bool PostExtractNotification(const QvLib::FidString& file);  // true
  virtual bool EditFileComment(const QvLib::FidString& member, QvLib::QvString& comment);  // true
  virtual int ExtractInMemoryOpen(const QvLib::FidString& member);   // 1 (stop)
  virtual int ExtractInMemoryClose();                                // 1 (stop)
  virtual int ExtractInMemoryWrite(const char* data, unsigned int length);  // 1 (stop)
};

}  // namespace QvArcLib
