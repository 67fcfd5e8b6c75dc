// QvArchiveDelegate: how an archive object reports back to the application while it works: loading and
// operation start and end, progress, status lines, messages, message boxes, disk, part, attribute,
// replace and password prompts. Every method has a default that gives "no answer" (std::nullopt, or
// nothing for notifications); the engine then uses its own default answer, exactly as when no delegate
// is set. Methods run on the thread of the engine call or, while an add or extract pipeline runs, on
// engine worker threads; the engine never enters one archive's delegate from two threads at once.
// A delegate may block while it asks the user. The archive object does not own its delegate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvengine/QvExport.h"

class QvArchive;

class QV_EXPORT QvArchiveDelegate {
 public:
  virtual ~QvArchiveDelegate();

  // A message box (options: the box kind in the low 4 bits, 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
  // 3 Yes/No/Cancel, 4 Yes/No); answer the button (1 OK, 2 Cancel, 5 Ignore, 6 Yes, 7 No ...).
  virtual std::optional<int> msgBox(QvArchive& archive, const std::string& text, const std::string& caption,
                                    int options);
  // A message at an error level (0, 10, 20, 30, 40); answer true to go on, false to stop.
  virtual std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                                 int64_t messageId);
  // Insert the disk (part) with this id; answer as a message box button.
  virtual std::optional<int> promptsForDiskId(QvArchive& archive, int64_t diskId, const std::string& message);
  virtual std::optional<int> promptsForDiskOne(QvArchive& archive, const std::string& message);

  // Sent by the archive object around a load and around every other operation (finished also after a failure).
  virtual void loadingStarted(QvArchive& archive);
  virtual void loadingFinished(QvArchive& archive);
  virtual void operationStarted(QvArchive& archive);
  virtual void operationPercentComplete(QvArchive& archive, int64_t percent);
  virtual void operationFinished(QvArchive& archive);
  // A status line (option 0) or a listing line (option 1).
  virtual void statusText(QvArchive& archive, const std::string& text, int option);

  // Overwrite a read-only, hidden or system file? 0 yes, 1 no, 2 yes to all, 3 no to all, 4 cancel.
  virtual std::optional<int> attributePromptForFileName(const std::string& fileName);
  // Extract a member whose path climbs out of the target folder with ".."? 0 yes, 1 no (skip it),
  // 2 yes to all, 3 no to all, 4 cancel.
  virtual std::optional<int> dotDotPromptForFileName(const std::string& fileName);
  // Replace an existing file? 0 yes, 1 no, 2 yes to all, 3 no to all, 5 cancel.
  virtual std::optional<int> replacePromptForFileName(const std::string& fileName);
  // A member needs a (new) password: store one in password (it starts empty) and answer 1 to try it,
  // 0 to skip the member, 2 to cancel. Leaving password empty keeps the engine's current password.
  virtual std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string& fileName,
                                                 int promptOption);
  // The password that opened a member, each time one is verified.
  virtual void passwordVerified(const std::string& password, const std::string& fileName);
  // Where is the missing part (files holds its name)? Answer the chosen file's path, or nullopt to give up.
  virtual std::optional<std::string> extractLocationOfPartId(QvArchive& archive, int64_t partId,
                                                             const std::vector<std::string>& files);
};
