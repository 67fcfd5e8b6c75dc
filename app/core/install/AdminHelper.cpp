// pkexec is found on PATH; a missing one is an error, never a silent success.
#include "core/install/AdminHelper.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/shell/QXLogger.h"
#include "base/shell/ShellSettings.h"
#include "platform/UserDefaults.h"

namespace quova::AdminHelper {

// An empty setting counts as none. The helper's path and the message in canRun() both build on
// this value, so a changed setting moves them together.
QString systemLocation() {
  const QString set = UserDefaults::standard().stringForKey("QuovaSystemLocation");
  return set.isEmpty() ? QString::fromLatin1(kSystemLocation) : set;
}

QString helperPath() {
  const QString system = systemLocation() + "/bin/quova-admin-helper";
  if (QFileInfo(system).isExecutable()) return system;
  // This path is returned without a check, so a helper missing here shows only when pkexec is run.
  return ShellSettings::bundlePath() + "/bin/quova-admin-helper";
}

bool canRun(QString* why) {
  QString missing;
  if (QStandardPaths::findExecutable("pkexec").isEmpty())
    missing = QString("Installing Quova in %1 needs pkexec (Debian's package pkexec, with polkit), which is not installed.")
                  .arg(systemLocation());
  // Written on success too, where it clears any text left from an earlier call.
  if (why != nullptr) *why = missing;
  return missing.isEmpty();
}

Result interpret(int exitStatus, const QByteArray& output) {
  Result r;
  if (exitStatus == 126) return r.cancelled = true, r;
  QString last;
  for (const QByteArray& line : output.split('\n'))
    if (!line.trimmed().isEmpty()) last = QString::fromUtf8(line.trimmed());
  // Both conditions are needed: "ok" with status 1 falls through and is reported as a failure with
  // status 1.
  if (exitStatus == 0 && last == "ok") return r.ok = true, r;
  if (last.startsWith("error: ")) r.error = last.mid(7);
  else if (exitStatus == 127) r.error = "The administrator could not be asked (no authentication agent, or the helper is missing).";
  else r.error = QString("The administrator helper ended with status %1.").arg(exitStatus);
  return r;
}

Result run(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QEventLoop loop;
  // Both connections are made before start(), which may already report a failure while it runs.
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });
  p.start("pkexec", QStringList{helperPath()} + args);
  // A quit() sent before exec() is lost, so entering the loop after a failed start would wait
  // forever. User input stays queued until the helper has ended.
  if (p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (p.error() == QProcess::FailedToStart) {
    Result r;
    r.error = "pkexec could not be started: " + p.errorString();
    QXLog_(r.error);
    return r;
  }
  // A crash has no exit code of its own; -1 keeps it from being read as success or as a cancelled
  // authentication.
  const Result r = interpret(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput());
  if (!r.ok && !r.cancelled) QXLog_(QString("The administrator helper failed: %1").arg(r.error));
  return r;
}

}  // namespace quova::AdminHelper
