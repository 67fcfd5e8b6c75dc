// The worker thread runs xdg-email and writes a draft; opening the draft and the alert happen on the
// main thread. The draft's folder is recorded under "TemporaryDirectories", so the next launch removes
// it once the mail program has had it.
#include "platform/MailComposer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>
#include <atomic>

#include "platform/MailDraft.h"
#include "platform/MainThread.h"
#include "platform/PrivateTempDir.h"
#include "platform/RegularFileReader.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova {
namespace {

std::atomic<MailComposer*> g_shared{nullptr};

// xdg-email's exit code when no mail program or tool it needs is there.
constexpr int kNoMailProgram = 3;
// The mail program gets as long as it takes to start.
constexpr int kComposeTimeoutMs = 120000;

QString makeDraftFolder(QString* error) {
  const QString base = PrivateTempDir::path(error);
  if (base.isEmpty()) return {};
  QByteArray path = QFile::encodeName(base + "/qvEM.XXXXXX");
  if (::mkdtemp(path.data()) == nullptr) {
    if (error) *error = QString::fromLocal8Bit(strerror(errno));
    return {};
  }
  const QString folder = QFile::decodeName(path);
  const QString name = QFileInfo(folder).fileName();
  UserDefaults::standard().update("TemporaryDirectories", [&](const QVariant& v) {
    QStringList names = v.toStringList();
    names << name;
    return QVariant(names);
  });
  return folder;
}

}  // namespace

void MailComposer::compose(const MailMessage& message, Done done) {
  deliver(message, [done = std::move(done)](MailOutcome outcome, const QString& refusal) {
    MainThread::post([done, outcome, refusal] {
      if (outcome == MailOutcome::Failed) Prompter::shared().runAlert(failureAlert(refusal));
      if (done) done(outcome);
    });
  });
}

AlertRequest MailComposer::failureAlert(const QString& refusal) {
  AlertRequest alert;
  alert.message = StringsTable::localized("Not able to compose Email");
  alert.informativeText =
      !refusal.isEmpty()
          ? refusal + " " + StringsTable::localized("Only files can be attached.")
          : StringsTable::localized(
                "Quova could not start a mail program. Choose a default e-mail application in your desktop's settings.");
  return alert;
}

std::optional<QString> MailComposer::attachmentRefusal(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "The file \"" + name + "\" doesn't exist.";
  if (const QString kind = nonRegularKind(st.st_mode); !kind.isEmpty())
    return "The file \"" + name + "\" is " + kind + ", not a file.";
  return std::nullopt;
}

MailComposer& MailComposer::shared() {
  if (MailComposer* c = g_shared.load()) return *c;
  static DesktopMailComposer desktop;
  return desktop;
}

void MailComposer::setShared(MailComposer* composer) { g_shared.store(composer); }

// ---- the desktop composer ----

DesktopMailComposer::DesktopMailComposer(std::shared_ptr<CommandRunner> runner)
    : runner_(runner ? std::move(runner) : std::make_shared<ProcessCommandRunner>()) {}

QStringList DesktopMailComposer::commandFor(const MailMessage& message) {
  // xdg-email refuses an option with an empty text.
  QStringList argv{"xdg-email", "--utf8"};
  if (!message.subject.isEmpty()) argv << "--subject" << message.subject;
  if (!message.body.isEmpty()) argv << "--body" << message.body;
  for (const QString& a : message.attachments) argv << "--attach" << QFileInfo(a).absoluteFilePath();
  return argv;
}

QString DesktopMailComposer::writeDraft(const MailMessage& message, QString* error) {
  const QString folder = makeDraftFolder(error);
  if (folder.isEmpty()) return {};
  QString name = QFileInfo(message.attachments.value(0)).completeBaseName();
  if (name.isEmpty()) name = "Message";
  QSaveFile file(folder + "/" + name + ".eml");
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return {};
  }
  if (!MailDraft::write(message, file, error)) {
    file.cancelWriting();
    return {};
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return {};
  }
  return file.fileName();
}

void DesktopMailComposer::deliver(const MailMessage& message,
                                  std::function<void(MailOutcome, const QString&)> finished) {
  std::shared_ptr<CommandRunner> runner = runner_;
  QThreadPool::globalInstance()->start([runner, message, finished = std::move(finished)] {
    // Neither the mail program nor the draft is given anything but files.
    for (const QString& a : message.attachments)
      if (const auto refusal = attachmentRefusal(a)) return finished(MailOutcome::Failed, *refusal);
    const CommandResult r = runner->run(commandFor(message), {}, kComposeTimeoutMs);
    if (r.ok()) return finished(MailOutcome::HandedToMailProgram, {});
    if (r.started && r.exitCode != kNoMailProgram) return finished(MailOutcome::Failed, {});
    const QString draft = writeDraft(message);
    if (draft.isEmpty()) return finished(MailOutcome::Failed, {});
    MainThread::post([draft, finished] {
      finished(Workspace::openUrl(QUrl::fromLocalFile(draft)) ? MailOutcome::DraftOpened : MailOutcome::Failed, {});
    });
  });
}

}  // namespace quova
