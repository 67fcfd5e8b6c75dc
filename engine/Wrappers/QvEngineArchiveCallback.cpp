// The callback bridge, hook by hook. Message 356 (overwriting a protected file) is answered true before
// the delegate is asked; the message boxes' fallback answers Yes to Yes/No kinds, Ignore to
// Abort/Retry/Ignore, Cancel to OK/Cancel boxes of the six captions whose callers test for Cancel (Yes
// otherwise) and OK to the rest; a located part names its folder and whether the chosen file is the
// archive's last part (naming 3) or a numbered part (naming 1).
#include "Wrappers/QvEngineArchiveCallback.h"

#include <string>
#include <vector>

#include "QvLib/QvUTF.h"
#include "Wrappers/QvConversion.h"
#include "qvengine/QvArchive.h"

using QvWrappers::StringWithFidString;

namespace {

std::string Text(const QvLib::QvMsg& message) { return QvWrappers::StringWithQvString(message.Render()); }

// Compares the whole extension without regard to case: "A.ZIP" matches, while a numbered part such
// as "a.z01" does not.
bool IsZipExtension(const std::string& path) {
  std::string ext = QvWrappers::PathExtension(path);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "zip" || ext == "zipx";
}

// Runs one delegate call; an exception thrown by the delegate counts as no answer, so it never
// unwinds through engine code (possibly on a worker thread).
template <class F>
auto Ask(F&& f) noexcept -> decltype(f()) {
  // The call must return a std::optional, since nullopt stands for a failure as well as for a
  // delegate that declines. Arguments converted inside the lambda are covered too, so a failed
  // conversion also leads to the caller's default.
  try {
    return f();
  } catch (...) {
    return std::nullopt;
  }
}

// The counterpart of Ask for notices without an answer; a failure is simply dropped.
template <class F>
void Tell(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

QvEngineArchiveCallback::~QvEngineArchiveCallback() = default;

int QvEngineArchiveCallback::DefaultMsgBoxAnswer(const QvLib::QvMsg& caption, QvArcLib::QvMsgBoxOption kind) {
  // Only the low four bits choose the button set, so other flags do not change the answer: 0x24 &
  // 0xF is 4, a Yes/No kind, and gives Yes.
  switch (kind & 0xF) {
    case 3:
    case 4:
      return QvArcLib::kQvIdYes;
    case 2:
      return QvArcLib::kQvIdIgnore;
    case 1:
      switch (caption.id) {
        case 504:
        case 505:
        case 523:
        case 2006:
        case 2007:
        case 2008:
          return QvArcLib::kQvIdCancel;
        default:
          return QvArcLib::kQvIdYes;  // callers of OK/Cancel boxes only test for Cancel
      }
    default:
      return QvArcLib::kQvIdOk;
  }
}

// archive_ is checked along with the delegate because it is passed by reference. Hooks whose
// delegate call takes no archive check the delegate alone.
int QvEngineArchiveCallback::MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption,
                                    QvArcLib::QvMsgBoxOption kind) {
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr) {
    if (std::optional<int> answer = Ask([&] { return d->msgBox(*archive_, Text(message), Text(caption), kind); }))
      return *answer;
  }
  return DefaultMsgBoxAnswer(caption, kind);
}

// The delegate gets the numeric message id beside the text, so it can decide without parsing text.
// Without an answer the result is true.
bool QvEngineArchiveCallback::ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) {
  if (message.id == 356) return true;
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr) {
    if (std::optional<bool> answer =
            Ask([&] { return d->responseForMessage(*archive_, Text(message), level, message.id); }))
      return *answer;
  }
  return true;
}

// The location is not passed on; the delegate sees only the part number and the prompt. No answer
// gives 2, as in DiskOne.
int QvEngineArchiveCallback::DiskChange(int part, const QvLib::FidString&, const QvLib::QvMsg& prompt) {
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr) {
    if (std::optional<int> answer =
            Ask([&] { return d->promptsForDiskId(*archive_, static_cast<int64_t>(part), Text(prompt)); }))
      return *answer;
  }
  return 2;
}

int QvEngineArchiveCallback::DiskOne(const QvLib::QvMsg& prompt) {
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr) {
    if (std::optional<int> answer = Ask([&] { return d->promptsForDiskOne(*archive_, Text(prompt)); })) return *answer;
  }
  return 2;
}

// Only reads the flag, so an abort keeps being reported on each poll until Run clears it for a
// later operation.
bool QvEngineArchiveCallback::AbortByUser() { return Abort(); }

void QvEngineArchiveCallback::PercentComplete(int percent) {
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr)
    Tell([&] { d->operationPercentComplete(*archive_, static_cast<int64_t>(percent)); });
}

void QvEngineArchiveCallback::SetStatusText(QvArcLib::QvStatusWindowOption option, const QvLib::QvMsg& text) {
  if (QvArchiveDelegate* d = Delegate(); d != nullptr && archive_ != nullptr)
    Tell([&] { d->statusText(*archive_, Text(text), option); });
}

int QvEngineArchiveCallback::AttributePrompt(const QvLib::FidString& target) {
  if (QvArchiveDelegate* d = Delegate()) {
    if (std::optional<int> answer = Ask([&] { return d->attributePromptForFileName(StringWithFidString(target)); }))
      return *answer;
  }
  return 0;
}

int QvEngineArchiveCallback::DotDotPrompt(const QvLib::FidString& target) {
  if (QvArchiveDelegate* d = Delegate()) {
    if (std::optional<int> answer = Ask([&] { return d->dotDotPromptForFileName(StringWithFidString(target)); }))
      return *answer;
  }
  // The qualified call picks the base class's answer; an unqualified one would dispatch back to
  // this override and recurse.
  return QvArcLib::QvArcCallback::DotDotPrompt(target);
}

// Of the overwrite information, only the existing file's name reaches the delegate.
int QvEngineArchiveCallback::ReplacePrompt(const QvArcLib::QvOverwriteInfo& info) {
  if (QvArchiveDelegate* d = Delegate()) {
    if (std::optional<int> answer =
            Ask([&] { return d->replacePromptForFileName(StringWithFidString(info.existingFile)); }))
      return *answer;
  }
  return 1;
}

// The delegate writes into a local value, so the engine's password changes only once an answer has
// come back. If the delegate throws after choosing a password, the choice is discarded and the
// result is 2. An answer without a chosen password leaves the engine's password as it was.
int QvEngineArchiveCallback::IncorrectPassword(const QvLib::FidString& member, QvLib::QvString& password,
                                               QvArcLib::QvPasswordPromptOption option) {
  QvArchiveDelegate* d = Delegate();
  if (d == nullptr) return 2;
  std::optional<std::string> chosen;
  std::optional<int> answer = Ask([&] { return d->passwordForFilename(chosen, StringWithFidString(member), option); });
  if (!answer) return 2;
  if (chosen) password = QvWrappers::QvStringOf(*chosen);
  return *answer;
}

void QvEngineArchiveCallback::QvCorrectPassword(const QvLib::FidString& member, QvLib::QvString& password) {
  if (QvArchiveDelegate* d = Delegate())
    Tell([&] { d->passwordVerified(QvWrappers::StringWithQvString(password), StringWithFidString(member)); });
}

// On refusal flag is 0 and folder is left untouched. On success only the chosen file's folder is
// handed back, not its name, so the result tells the engine where to look and flag tells it which
// naming applies.
bool QvEngineArchiveCallback::ExtractLocationPrompt(const QvLib::FidString&, QvLib::FidString& folder, int part,
                                                    QvLib::FidList& names, int& flag) {
  QvArchiveDelegate* d = Delegate();
  if (d == nullptr || archive_ == nullptr) {
    flag = 0;
    return false;
  }
  std::vector<std::string> files = QvWrappers::ArrayWithFidList(names);
  // Only the first listed name is examined; an empty list counts as not naming a part.
  bool listedIsPart = !files.empty() && !IsZipExtension(files.front());
  std::optional<std::string> chosen =
      Ask([&] { return d->extractLocationOfPartId(*archive_, static_cast<int64_t>(part), files); });
  if (!chosen) {
    flag = 0;
    return false;
  }
  // If the list starts with "data.z01", choosing "/vol/data.zip" gives 3 and folder "/vol", while
  // "/vol/data.z02" gives 1. If it starts with "data.zip", any choice gives 1.
  flag = (listedIsPart && IsZipExtension(*chosen)) ? 3 : 1;
  folder = QvWrappers::FidStringOf(QvWrappers::DeletingLastPathComponent(*chosen));
  return true;
}
