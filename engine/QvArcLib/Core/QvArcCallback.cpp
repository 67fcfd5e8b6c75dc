// The default answers of the archive callback.
#include "QvArcLib/Core/QvArcCallback.h"

namespace QvArcLib {

QvArcCallback::~QvArcCallback() = default;

int QvArcCallback::MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvMsgBoxOption kind) {
  // The order matters when both bits are set: kind 0x6 gets No, not Abort. A kind with neither
  // bit, such as 0x1, falls through to Cancel.
  if (kind & 0x4) return kQvIdNo;
  if (kind & 0x2) return kQvIdAbort;
  return kQvIdCancel;
}
bool QvArcCallback::ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) { return false; }
int QvArcCallback::DiskChange(int, const QvLib::FidString&, const QvLib::QvMsg&) { return 2; }
int QvArcCallback::DiskOne(const QvLib::QvMsg&) { return 2; }
// A false answer to the poll means the user has not asked to stop.
bool QvArcCallback::AbortByUser() { return false; }
void QvArcCallback::PercentComplete(int) {}
// Agrees without writing to the second argument, so it keeps whatever the caller put there.
bool QvArcCallback::FilenamePrompt(const QvLib::FidString&, QvLib::FidString&) { return true; }
bool QvArcCallback::AddNewLocationPrompt(int, const QvLib::FidString&, int, bool, QvLib::FidString&) {
  return false;
}
bool QvArcCallback::DualMeterCommand(QvDualMeterCommand, unsigned long long) { return true; }
int QvArcCallback::DenyWrite(const QvLib::FidString&) { return 5; }
void QvArcCallback::SetStatusText(QvStatusWindowOption, const QvLib::QvMsg&) {}
void QvArcCallback::MeterSwap(QvMeterOption) {}
// Reports success although the data is dropped.
bool QvArcCallback::CFlagOutput(const wchar_t*, const char*, int) { return true; }
int QvArcCallback::AttributePrompt(const QvLib::FidString&) { return kQvPromptCancel; }
int QvArcCallback::DotDotPrompt(const QvLib::FidString&) { return kQvPromptCancel; }
// The replace prompts have their own cancel value, 5. The 4 used by AttributePrompt and
// DotDotPrompt is not among their answers, so the two constants must not be swapped.
int QvArcCallback::ReplacePrompt(const QvOverwriteInfo&) { return kQvReplaceCancel; }
int QvArcCallback::ReplaceOrRenamePrompt(const QvOverwriteInfo&, QvLib::FidString&) { return kQvReplaceCancel; }
bool QvArcCallback::UseReplaceOrRenamePrompt() { return false; }
// Leaves the password as passed in; the 0 skips the member.
int QvArcCallback::IncorrectPassword(const QvLib::FidString&, QvLib::QvString&, QvPasswordPromptOption) { return 0; }
void QvArcCallback::QvCorrectPassword(const QvLib::FidString&, QvLib::QvString&) {}
bool QvArcCallback::ExtractLocationPrompt(const QvLib::FidString&, QvLib::FidString&, int, QvLib::FidList&, int&) {
  return false;
}
// Returns true with the list untouched, so no name is added or removed.
bool QvArcCallback::FileList(QvLib::FidList&) { return true; }
bool QvArcCallback::PreAddNotification(const QvLib::FidString&) { return true; }
bool QvArcCallback::PostExtractNotification(const QvLib::FidString&) { return true; }
bool QvArcCallback::EditFileComment(const QvLib::FidString&, QvLib::QvString&) { return true; }
// Open, close and write all answer 1, which means stop. A subclass that wants the data in memory
// therefore has to override all three, not just the write.
int QvArcCallback::ExtractInMemoryOpen(const QvLib::FidString&) { return 1; }
int QvArcCallback::ExtractInMemoryClose() { return 1; }
int QvArcCallback::ExtractInMemoryWrite(const char*, unsigned int) { return 1; }

}  // namespace QvArcLib
