// QvWorkItem: queue draining and the default skip answers of every work item.
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"

#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvHooks.h"

namespace {
constexpr const wchar_t* kUnit = L"QvWorkItem.cpp";
}

namespace QvArcLib {

bool QvWorkItem::ProcessMessageQueue() {
  for (;;) {
    QvLib::QvMsg message;
    QvLib::QvErrorLevel level = QvLib::kQvLevelNone;
    if (!messages_.GetFromQueue(message, level)) return true;
    if (archive_ != nullptr && !archive_->ProcessMessage(level, message)) {
      // ProcessMessage throws on refusal; an answer of false without a throw ends the drain too.
      throw QvLib::QvFatalError(8);
    }
  }
}

bool QvWorkItem::ProcessVLOQueue() {
  for (;;) {
    QvLib::QvMsg message;
    QvLib::QvErrorLevel level = QvLib::kQvLevelNone;
    if (!vlo_.GetFromQueue(message, level)) return true;
    if (archive_ != nullptr) archive_->SetStatusText(static_cast<QvStatusWindowOption>(1), message);
  }
}

void QvWorkItem::AddToMessageQueue(const QvLib::QvMsg& message, QvLib::QvErrorLevel level) {
  if (!messages_.AddToQueue(message, level)) QvLib::QvAssertFailed(kUnit, __LINE__);
}

void QvWorkItem::AddToVLOQueue(const QvLib::QvMsg& message) {
  if (!vlo_.AddToQueue(message, QvLib::kQvLevelNone)) QvLib::QvAssertFailed(kUnit, __LINE__);
}

bool QvWorkItem::ContinueWithNext(QvLib::QvErrorInfo) { return false; }

void QvWorkItem::SkipAfterMinorFailure(const QvLib::QvErrorInfo&) {
  try {
    ProcessMessageQueue();
  } catch (const QvLib::QvError&) {
    // A refused message leaves the rest queued; the item still goes back to its pool.
    messages_.MakeEmpty();
  }
  ReturnToWorkPool();
}

}  // namespace QvArcLib
