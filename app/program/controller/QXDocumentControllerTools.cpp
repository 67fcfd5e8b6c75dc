// The tools' entry points of the document controller: backup jobs and their recent list, the deletion
// schedule, the duplicate finder and the secure-sharing wizard; and the split-archive name test. The
// delayed steps are main-thread timers of the shared clock, holding the controller weakly.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <limits>

#include "base/shell/QXLogger.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "program/controller/QXDocumentController.h"

namespace quova {
namespace {

using std::chrono::milliseconds;

// The system's string-to-integer reading: leading digits (after blanks and a sign), 0 when none; a
// number too large for the type stays at the type's largest value.
long long leadingInteger(const QString& s) {
  // "01" and "001" both give 1. A text without digits gives 0 just as "0" does, so callers cannot
  // tell the two apart.
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  bool negative = false;
  // Either sign is stepped over; only a minus is remembered.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i].unicode() - '0';
    // The bound is tested before the multiplication, because overflow of a signed number is
    // undefined. Once v has reached kMax, each further digit fails the test again and keeps it
    // there.
    v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
  }
  return negative ? -v : v;
}

QString extensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf('.');
  // A name without a dot, or with its only dot in front like ".zip", has no extension. For
  // "a.part1.rar" the last dot counts and the answer is "rar".
  return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString withoutExtension(const QString& path) {
  const QString e = extensionOf(path);
  // The extra character is the dot: "a.zip" loses 3 + 1 characters and becomes "a". Without an
  // extension the path comes back unchanged.
  return e.isEmpty() ? path : path.chopped(e.size() + 1);
}

void showAlertLater(milliseconds delay, AlertRequest alert) {
  // The alert is copied into the step, which runs after the caller has returned.
  Clock::shared().performAfter(delay, [alert] { Prompter::shared().runAlert(alert); });
}

PanelRequest jobPanel() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Open;
  request.title = "Choose a Quova Job";
  request.allowedExtensions = {"qjf"};
  return request;
}

const char* sourceFor(QXDocumentController::Sender sender, bool noneForOther) {
  // A sender that is neither button nor menu item gets an empty tag when noneForOther is true, as
  // for running a job, and counts as the Tools menu otherwise, as for the wizard.
  if (sender == QXDocumentController::Sender::Button) return QXDocumentController::kSourceRibbon;
  if (sender == QXDocumentController::Sender::MenuItem || !noneForOther) return QXDocumentController::kSourceToolsMenu;
  return "";
}

}  // namespace

bool QXDocumentController::isSplitFileOrExistSplitFile(const QString& path) {
  const QString e = extensionOf(path);
  const QString b = withoutExtension(path);
  QString candidate;
  // The first part of a split archive lies beside the last one: "a.zip" looks for "a.z01",
  // "a.zipx" for "a.zx01".
  if (e == "zip") candidate = b + ".z01";
  else if (e == "zipx") candidate = b + ".zx01";
  bool yes = false;
  if (e.compare("rar", Qt::CaseInsensitive) == 0) {
    const QString x = extensionOf(b);
    if (x.size() >= 4 && x.startsWith("part")) {
      // Takes "a.part1.rar": the inner extension is "part1" and the number after "part" is 1. With
      // "a.part.rar" there is no number, so it is not a split name.
      yes = leadingInteger(x.mid(4)) != 0;
    } else if (x.startsWith("r")) {
      // "00" is tested by itself because its number is 0, which otherwise means no digits. So
      // "a.r00.rar" counts, while "a.report.rar" does not.
      yes = leadingInteger(x.mid(1)) != 0 || x.mid(1) == "00";
    }
  }
  // Here the number is the outer extension: "a.7z.001" has "7z" inside and reads as 1.
  if (extensionOf(b) == "7z" && leadingInteger(e) != 0) yes = true;
  // For RAR and 7z the name alone decides; for zip and zipx the sibling part must be there as a
  // file, and a folder of that name does not count.
  return yes || (!candidate.isEmpty() && QFileInfo(candidate).isFile());
}

// ---- backup jobs ----

void QXDocumentController::runBackup(const QString& jobPath, bool showWindow, const QString& source) {
  addRecentBackup(jobPath);
  if (QFileInfo::exists(jobPath)) {
    QXLog_(QString("%1 (Line: %2) Running job %3 from %4").arg(Q_FUNC_INFO).arg(__LINE__).arg(jobPath, source));
    ToolHost::shared().runBackup(jobPath, showWindow, source);
    return;
  }
  // The entry added at the top is taken out again, as the file is not there. The alert goes
  // through the clock so that the caller, such as an open in route, returns first.
  removeRecentBackup(jobPath);
  showAlertLater(milliseconds(0),
                 {"Quova",
                  QString("Quova could not complete the requested action because the following file could not be "
                          "found:\n\n'%1'.")
                      .arg(jobPath),
                  {},
                  AlertRequest::Style::Warning});
}

void QXDocumentController::presentPanelToCreateBackupJob(Sender sender) {
  ToolHost::shared().openBackupWizard(QString(), sourceFor(sender, false), true);
}

void QXDocumentController::presentPanelToRunBackupJob(Sender sender) {
  const QString source = sourceFor(sender, true);
  const PanelResult result = Panels::shared().runModal(jobPanel());
  if (!result.accepted || result.paths.isEmpty()) return;
  const QString path = result.paths.first();
  QPointer<QXDocumentController> self(this);
  Clock::shared().performAfter(milliseconds(500), [self, path, source] {
    if (!self) return;
    // Leaving full screen can take another half second, so the controller is checked once more
    // before the run.
    self->leaveFullScreenThen([self, path, source] {
      if (self) self->runBackup(path, true, source);
    });
  });
}

void QXDocumentController::presentPanelToEditBackupJob(Sender sender) {
  const PanelResult result = Panels::shared().runModal(jobPanel());
  if (!result.accepted || result.paths.isEmpty()) return;
  const QString path = result.paths.first();
  // A false answer is taken to mean that the file is no valid job; it then leaves the recent list
  // and the alert follows a second later.
  if (ToolHost::shared().openBackupWizard(path, sourceFor(sender, false), true)) return;
  removeRecentBackup(path);
  showAlertLater(milliseconds(1000),
                 {"Quova", QString("'%1' does not appear to be a valid job specifications file.").arg(path), {},
                  AlertRequest::Style::Warning});
}

void QXDocumentController::leaveFullScreenThen(std::function<void()> then) {
  QWidget* w = mainWindow();
  if (w == nullptr || !w->isFullScreen()) {
    // Outside full screen the step runs at once, before this method returns; otherwise it runs
    // later, and not at all if the controller has gone meanwhile.
    then();
    return;
  }
  w->showNormal();
  QPointer<QXDocumentController> self(this);
  Clock::shared().performAfter(milliseconds(500), [self, then = std::move(then)] {
    if (self) then();
  });
}

QStringList QXDocumentController::recentBackups() {
  return UserDefaults::standard().stringArrayForKey("RecentBackupFiles");
}

void QXDocumentController::storeRecentBackupsLater(const QStringList& list) {
  QPointer<QXDocumentController> self(this);
  Clock::shared().performAfter(milliseconds(1000), [self, list] {
    // The defaults are written even if the controller has gone; only the signal needs it.
    UserDefaults::standard().setObject("RecentBackupFiles", list);
    if (self) emit self->recentBackupsChanged();
  });
}

void QXDocumentController::addRecentBackup(const QString& jobPath) {
  QStringList list = recentBackups();
  // A job already listed keeps its place, and neither a store nor a signal follows.
  if (list.contains(jobPath)) return;
  // The oldest entry is first and the newest last: with 8 entries the first is dropped before the
  // new one is added, so the list stays at 8.
  if (list.size() >= kMaxRecentBackups) list.removeFirst();
  list << jobPath;
  // The list is read back from the defaults before the delayed store; keep it there at once too, so a
  // second job run within the second does not lose the first.
  UserDefaults::standard().setObject("RecentBackupFiles", list);
  storeRecentBackupsLater(list);
}

void QXDocumentController::removeRecentBackup(const QString& jobPath) {
  QStringList list = recentBackups();
  // When the path was not listed nothing has changed, so nothing is stored or signalled.
  if (!list.removeOne(jobPath)) return;
  UserDefaults::standard().setObject("RecentBackupFiles", list);
  storeRecentBackupsLater(list);
}

void QXDocumentController::clearRecentBackup() {
  UserDefaults::standard().setObject("RecentBackupFiles", QStringList());
  emit recentBackupsChanged();
}

// ---- the deletion schedule ----

void QXDocumentController::presentPanelToEditScheduleForDeletion() {
  ToolHost::shared().showScheduleForDeletionWindow();
}

void QXDocumentController::runScheduleForDeletion() {
  QPointer<QXDocumentController> self(this);
  ToolHost::shared().doScheduleForDeletion([self](const QMap<QString, QString>& failed) {
    ToolHost& tools = ToolHost::shared();
    // With no failures null is passed, so there are no entries to hold back; the branches below
    // pass the failed ones when those must stay.
    if (failed.isEmpty()) {
      tools.removeScheduledItemsBeforeCurrentTime(nullptr);
      return;
    }
    QString text;
    // The alert lists only the keys, one to a line; the reasons are the values and go to
    // addFailedInfo.
    for (auto it = failed.begin(); it != failed.end(); ++it) text += it.key() + "\n";
    // The run is not over until its alert has been answered.
    if (self) ++self->deletionAlertsDue_;
    // The count was raised before this wait, so isBusy stays true through the second and the
    // alert, until it is lowered at the end.
    Clock::shared().performAfter(milliseconds(1000), [self, failed, text] {
      ToolHost& t = ToolHost::shared();
      // An alert no one answers (a headless instance's) keeps what failed, with its reasons, for the
      // failed-items window of a later start.
      const bool unattended = !Prompter::shared().hasUser();
      const int answer = Prompter::shared().runAlert(
          {"Failed to delete files/folders in the Deletion Schedule list.", text, {"Ignore", "Details"},
           AlertRequest::Style::Warning});
      // An unattended first-button answer is not a real "Ignore": the failures are kept as for
      // "Details", but no window opens. A user's "Ignore" lets them go.
      if (answer == kAlertFirstButton && unattended) {
        t.removeScheduledItemsBeforeCurrentTime(&failed);
        t.addFailedInfo(failed);
      } else if (answer == kAlertFirstButton) {
        t.removeScheduledItemsBeforeCurrentTime(nullptr);
      } else {
        t.removeScheduledItemsBeforeCurrentTime(&failed);
        t.addFailedInfo(failed);
        t.showScheduleForDeletionFailedDetailWindow();
      }
      if (self) --self->deletionAlertsDue_;
    });
  });
}

// ---- the duplicate finder ----

void QXDocumentController::presentPanelToDuplicateFileFinder() { ToolHost::shared().showDuplicateFileFinderWindow(); }

void QXDocumentController::runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString&)> ended) {
  ToolHost::shared().runDuplicateFileFinder(taskPath, std::move(ended));
}

// ---- secure sharing ----

void QXDocumentController::presentPanelToRunVaultsend() { startVaultsendFromScriptWithFiles({}); }

void QXDocumentController::startVaultsendFromScriptWithFiles(const QStringList& files) {
  // An open wizard keeps its own files and only comes to the front.
  ToolHost::shared().showVaultsendWizard(!vaultsendOpen_, vaultsendOpen_ ? QStringList() : files);
  vaultsendOpen_ = true;
}

}  // namespace quova
