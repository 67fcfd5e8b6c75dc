// A new e-mail message with attachments, handed to the desktop's mail program. The desktop composer
// runs xdg-email (an argument vector, off the main thread); when no mail program is set up (exit code
// 3, or no xdg-email at all) it writes the message as a MIME draft (.eml) in a private "qvEM.XXXXXX"
// folder and opens that with the desktop's default application. A message that reaches neither shows
// the compose alert. Only regular files (or links to them) are attached: a message naming anything else
// (a named pipe, a device, a folder, nothing) is refused before any program sees it, with an alert
// naming the item, as a pipe would hold the mail program and a device would fill the disk.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/CommandRunner.h"
#include "platform/Prompter.h"

namespace quova {

struct MailMessage {
  QString subject;
  QString body;             // plain text, lines ending with "\n"
  QStringList attachments;  // paths of files; read when the message is composed
};

enum class MailOutcome {
  HandedToMailProgram,  // xdg-email took it
  DraftOpened,          // the .eml draft was opened
  Failed                // neither: the compose alert was shown
};

class MailComposer {
 public:
  using Done = std::function<void(MailOutcome)>;
  virtual ~MailComposer() = default;

  // Composes off the main thread; `done` (optional) runs on the main thread after a failure has been
  // alerted.
  void compose(const MailMessage& message, Done done = {});

  // "Not able to compose Email" with the hint to choose a mail program, or with the reason a message
  // was refused.
  static AlertRequest failureAlert(const QString& refusal = {});
  // Why the file cannot be attached ("The file "p" is a named pipe, not a file."); nothing for a
  // regular file.
  static std::optional<QString> attachmentRefusal(const QString& path);

  static MailComposer& shared();
  static void setShared(MailComposer* composer);  // nullptr restores the desktop composer

 protected:
  // Delivers the message and calls `finished` exactly once, on any thread; a refusal says why the
  // message was refused (empty for any other outcome).
  virtual void deliver(const MailMessage& message, std::function<void(MailOutcome, const QString& refusal)> finished) = 0;
};

class DesktopMailComposer final : public MailComposer {
 public:
  // The runner is used from a worker thread; none means a process runner of its own.
  explicit DesktopMailComposer(std::shared_ptr<CommandRunner> runner = {});

  // xdg-email's argument vector for the message.
  static QStringList commandFor(const MailMessage& message);
  // Writes the draft into a fresh "qvEM.XXXXXX" folder of the application's temporary directory;
  // the draft's path, or empty (and why in `error`).
  static QString writeDraft(const MailMessage& message, QString* error = nullptr);

 protected:
  void deliver(const MailMessage& message, std::function<void(MailOutcome, const QString& refusal)> finished) override;

 private:
  std::shared_ptr<CommandRunner> runner_;
};

}  // namespace quova
