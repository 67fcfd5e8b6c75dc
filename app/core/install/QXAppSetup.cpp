// A per-user copy is made beside the target and put in its place only once it is complete, so a failed
// copy leaves the old one. Nothing is ever removed that does not hold our marker.
#include "core/install/QXAppSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>

#include "base/shell/QXLogger.h"
#include "base/shell/ShellSettings.h"
#include "core/install/AdminHelper.h"
#include "core/install/AppFolder.h"
#include "core/install/DesktopIntegration.h"
#include "core/install/ServiceMenus.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {

// Installs, updates and removes the application for one user or, through the administrator helper,
// for all. The target path is worked out once from the settings, and the install and uninstall
// paths branch on whether it is the system place. Folder copies and marked removals for a single
// user run on a worker thread while the caller waits in an event loop. The recorded "localVersion"
// decides whether the set-up runs: it is compared with the program's version, and equal versions
// skip it. File work is refused where a folder stands that lacks our marker.
QString localized(const char* text) { return StringsTable::localized(QString::fromUtf8(text)); }

// Runs `work` on a worker thread while the main thread's event loop turns.
template <typename F>
bool awaitWork(F work) {
  bool result = false;
  std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  // The finished signal crosses threads, so quit() is queued to this thread; a worker that ends
  // just before exec() still stops the loop. User input is held back meanwhile, so a click cannot
  // start a second installation during the copy.
  if (!thread->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  thread->wait();
  return result;
}

bool isSystemLocation(const QString& target) {
  // The comparison is of cleaned text: a trailing slash does not matter, but symbolic links are
  // not resolved.
  return QDir::cleanPath(target) == QDir::cleanPath(AdminHelper::systemLocation());
}

// Asks before a privileged step; true for "Authenticate".
bool askToAuthenticate() {
  const int answer = Prompter::shared().runAlert({localized("The item Quova can't be moved."),
                                                  localized("because Applications can't be modified."),
                                                  {localized("Authenticate"), localized("Cancel")}});
  return answer == kAlertFirstButton;
}

}  // namespace

QXAppSetup& QXAppSetup::appSetup() {
  static QXAppSetup setup;
  return setup;
}

QXAppSetup::QXAppSetup() {
  launcher_ = [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); };
  terminate_ = [] { QCoreApplication::quit(); };
}

void QXAppSetup::terminate() {
  if (terminate_) terminate_();
}

QString QXAppSetup::pathToRunningApp() const { return ShellSettings::bundlePath(); }

QString QXAppSetup::pathToAppInApplicationsFolder() const {
  // The copy's folder name is ours, whatever the running folder is called.
  const QString set = QDir::cleanPath(ShellSettings::installedLocation());
  // With an installed location of /a/apps/Other/, cleaning drops the slash, path() gives /a/apps,
  // and our folder name is put after it. Without the cleaning, path() would give /a/apps/Other.
  return QFileInfo(set).path() + "/" + AppFolder::kInstalledName;
}

bool QXAppSetup::isAppInstalledInApplications() const {
  const QString running = QDir::cleanPath(pathToRunningApp());
  // A copy in the system place counts as installed even when the settings name a per-user
  // location.
  for (const QString& place : {pathToAppInApplicationsFolder(), AdminHelper::systemLocation()})
    if (running == QDir::cleanPath(place)) return true;
  return false;
}

bool QXAppSetup::installsForEveryUser() const { return isSystemLocation(pathToAppInApplicationsFolder()); }

int QXAppSetup::getNumOfAppDuplicateInstalledInApplications() const {
  const QDir parent(QFileInfo(pathToAppInApplicationsFolder()).path());
  if (!parent.exists()) return 0;
  int n = 0;
  // Hidden and system entries count too, and so do plain files; the match is case-sensitive.
  for (const QString& name : parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    if (name.contains("Quova Mac")) ++n;
  return n;
}

QString QXAppSetup::appVersion() const {
  const QString v = QCoreApplication::applicationVersion();
  return v.isEmpty() ? QStringLiteral(QUOVA_APP_VERSION) : v;
}

QString QXAppSetup::localVersion() const { return UserDefaults::standard().stringForKey("localVersion"); }

void QXAppSetup::updateVersion() {
  UserDefaults::standard().setObject("localVersion", appVersion());
  UserDefaults::standard().synchronize();
}

int QXAppSetup::compareVersions(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype si = i, sj = j;
      while (i < a.size() && a[i].isDigit()) ++i;
      while (j < b.size() && b[j].isDigit()) ++j;
      // Digit runs stay text, so a very long number cannot overflow. "1.10" against "1.9" reaches
      // "10" and "9", and the longer run wins: 1.
      QString x = a.mid(si, i - si), y = b.mid(sj, j - sj);
      while (x.size() > 1 && x.startsWith('0')) x.remove(0, 1);
      while (y.size() > 1 && y.startsWith('0')) y.remove(0, 1);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // With leading zeros gone and lengths equal, text order is numeric order. "1.02" and "1.2"
      // therefore compare equal, though i and j now differ.
      if (const int c = x.compare(y)) return c < 0 ? -1 : 1;
    } else {
      if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      ++i, ++j;
    }
  }
  // With all before it equal, the text that has something left is the newer: "1.2.1" comes after
  // "1.2", and so does "1.2b".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int QXAppSetup::appInstallPattern() const {
  const QString recorded = localVersion();
  if (recorded.isEmpty()) return 0;
  const int c = compareVersions(appVersion(), recorded);
  // With "1.9" recorded, program version "1.9" gives 1, "1.10" gives 2 and "1.8" gives 3.
  return c == 0 ? 1 : c > 0 ? 2 : 3;
}

void QXAppSetup::showErrorAlert(const QString& description) {
  QXLog_(QString("Install error: %1").arg(description));
  Prompter::shared().runAlert({localized("Error installing application to the applications folder."), description, {"OK"}});
}

bool QXAppSetup::installInApplications() { return installAppInApplicationsFolder(pathToRunningApp()); }

bool QXAppSetup::installAppInApplicationsFolder(const QString& source) {
  const QString target = pathToAppInApplicationsFolder();
  // Canonical paths resolve links, so a source reached through a link to the installed copy is
  // recognised and not copied over itself.
  if (QDir::cleanPath(QFileInfo(source).canonicalFilePath()) == QDir::cleanPath(QFileInfo(target).canonicalFilePath()))
    return true;  // already the installed copy
  const QFileInfo existing(target);
  // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
  if ((existing.exists() || existing.isSymLink()) && !AppFolder::isMarked(target)) {
    showErrorAlert(QString("%1 is not a Quova application folder; it was left as it is.").arg(target));
    return false;
  }
  if (isSystemLocation(target)) {
    // What is missing is said before anyone is asked to authenticate.
    if (QString why; !AdminHelper::canRun(&why)) {
      showErrorAlert(why);
      return false;
    }
    if (!askToAuthenticate()) return false;
    const AdminHelper::Result r = AdminHelper::run({"install", QFileInfo(source).canonicalFilePath()});
    // A cancel is the user's own choice and gets no alert; the caller just sees false.
    if (r.cancelled) return false;
    if (!r.ok) showErrorAlert(r.error);
    return r.ok;
  }
  const QString parent = QFileInfo(target).path();
  // Both working folders sit beside the target, so the renames below need not cross file systems.
  // The process id keeps two running programs from using the same names.
  const QString staging = parent + "/.Quova.installing-" + QString::number(QCoreApplication::applicationPid());
  const QString old = parent + "/.Quova.old-" + QString::number(QCoreApplication::applicationPid());
  QString error;
  // The worker writes `error`, and this thread reads it only after awaitWork() has joined the
  // worker, so no lock is needed.
  const bool ok = awaitWork([&] {
    if (!QDir().mkpath(parent)) {
      error = QString("Could not create the folder %1.").arg(parent);
      return false;
    }
    // Clears what an earlier process with the same id may have left.
    QDir(staging).removeRecursively();
    if (!AppFolder::copy(source, staging, &error)) {
      QDir(staging).removeRecursively();
      return false;
    }
    // QDir::rename() does not replace an existing folder, so the old copy has to step aside before
    // the new one can take its name.
    if (QFileInfo::exists(target) && !QDir().rename(target, old)) {
      error = QString("Could not replace %1.").arg(target);
      QDir(staging).removeRecursively();
      return false;
    }
    if (!QDir().rename(staging, target)) {
      error = QString("Could not move the copy to %1.").arg(target);
      // Puts the old copy back. On a first installation there is none, and this rename fails
      // without effect.
      QDir().rename(old, target);
      QDir(staging).removeRecursively();
      return false;
    }
    // The old copy goes only now that the new one stands under the target name.
    QDir(old).removeRecursively();
    return true;
  });
  if (!ok) showErrorAlert(error);
  return ok;
}

void QXAppSetup::setInstallInfo(std::function<void()> done) {
  if (appInstallPattern() == 1) {
    if (done) done();
    return;
  }
  if (getNumOfAppDuplicateInstalledInApplications() > 0) {
    const int answer = Prompter::shared().runAlert(
        {localized("\"Quova\" is already installed"),
         localized("Please uninstall \"Quova\" first, otherwise some functions may be affected."),
         {"OK", localized("Cancel")}});
    // "OK" quits so that the user can uninstall first: `done` is not called and no version is
    // recorded, so the next start asks again. "Cancel" goes on with the set-up.
    if (answer == kAlertFirstButton) {
      terminate();
      return;
    }
  }
  // From here appInstallPattern() gives 1, so a later call returns at once, whatever the steps
  // below came to.
  updateVersion();
  // The entry and our types come first: the defaults name the entry.
  installInDock();
  setupDefaultApplicationForHandledExtensions();
  // The outcome is dropped on purpose of the signature: `done` runs after a failed menu
  // installation as well.
  installContextMenu([done](bool) {
    if (done) done();
  });
}

void QXAppSetup::setupDefaultApplicationForHandledExtensions() { DesktopIntegration::setDefaults(); }

void QXAppSetup::installInDock() {
  // A program running from elsewhere, such as an unpacked folder, still registers the installed
  // location and not its own.
  const QString copy = isAppInstalledInApplications() ? pathToRunningApp() : pathToAppInApplicationsFolder();
  DesktopIntegration::installMimePackage(copy);
  // An entry that already names this copy is left untouched; the MIME package above is installed
  // on every call.
  if (DesktopIntegration::entryNamesCopy(copy)) return;
  QString error;
  if (!DesktopIntegration::writeEntry(copy, &error)) QXLog_(error);
}

void QXAppSetup::installContextMenu(std::function<void(bool)> done) {
  ServiceMenus::install(pathToRunningApp() + "/share/quova/services.zip", std::move(done));
}

void QXAppSetup::launchInstalledAppAndTerminate() {
  // The release hook runs before the launch, so what it gives up is already free when the new
  // process starts.
  if (release_) release_();
  launcher_(pathToAppInApplicationsFolder() + "/bin/quova", {});
  terminate();
}

bool QXAppSetup::uninstallFromApplications() {
  const QString target = isAppInstalledInApplications() ? QDir::cleanPath(pathToRunningApp()) : pathToAppInApplicationsFolder();
  const QFileInfo info(target);
  // Nothing there counts as uninstalled, so a repeated call succeeds.
  if (!info.exists() && !info.isSymLink()) return true;
  if (!AppFolder::isMarked(target)) {
    showErrorAlert(QString("%1 is not a Quova application folder; it was left as it is.").arg(target));
    return false;
  }
  if (isSystemLocation(target)) {
    if (QString why; !AdminHelper::canRun(&why)) {
      showErrorAlert(why);
      return false;
    }
    // The helper is given no path: it knows its own target.
    const AdminHelper::Result r = AdminHelper::run({"remove"});
    if (r.cancelled) return false;
    if (!r.ok) showErrorAlert(r.error);
    return r.ok;
  }
  QString error;
  const bool ok = awaitWork([&] { return AppFolder::removeMarked(target, &error); });
  if (!ok) showErrorAlert(error);
  return ok;
}

void QXAppSetup::uninstallFromDock() { DesktopIntegration::removeAll(); }

void QXAppSetup::uninstallContextMenu() { ServiceMenus::uninstall(); }

void QXAppSetup::cleanup() { UserDefaults::standard().removeObject("firstUseAskMeNextTime"); }

void QXAppSetup::uninstallQuovaV2() {
  const QString older = QFileInfo(pathToAppInApplicationsFolder()).path() + "/Quova Mac";
  // A folder of that name without our marker is left alone, and a failed removal is only logged,
  // with no alert.
  if (!QFileInfo::exists(older) || !AppFolder::isMarked(older)) return;
  QString error;
  if (!AppFolder::removeMarked(older, &error)) QXLog_(error);
}

}  // namespace quova
