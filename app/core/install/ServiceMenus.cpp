// The archive document lives until its extraction has finished; the finished block hands it back to
// the main thread to be deleted there.
#include "core/install/ServiceMenus.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

#include "base/shell/QXLogger.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"

namespace quova::ServiceMenus {

namespace {

// Keeps our entries in three file manager folders under the user's data folder. Installation
// removes the present entries, then queues a load and an extraction on one archive document. The
// finished block returns to the document's thread, where the new entries get their modes and
// dates, the document is deleted and the caller is told. The entries are found by name prefix on
// disk, with no list kept, so installing, finishing and uninstalling all work on what is there at
// that moment.
QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

void finishItems() {
  const QStringList items = installedItems();
  const QDateTime now = QDateTime::currentDateTime();
  // Walks from the last name to the first, so the first gets the latest time. For A, B and C, C
  // gets now, B a minute later and A two minutes later: newest first is then alphabetical order.
  for (qsizetype i = items.size() - 1, k = 0; i >= 0; --i, ++k) {
    const QString& item = items[i];
    QFile f(item);
    // The file managers run only executable entries.
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // setFileTime() needs an open file; an entry that cannot be opened keeps its date.
    if (f.open(QIODevice::ReadWrite)) {
      f.setFileTime(now.addSecs(60 * k), QFileDevice::FileModificationTime);
      f.close();
    }
  }
}

}  // namespace

QStringList folders() {
  const QString base = dataHome();
  return {base + "/kio/servicemenus", base + "/nautilus/scripts", base + "/nemo/actions"};
}

QStringList installedItems() {
  QStringList names;
  QStringList paths;
  for (const QString& folder : folders())
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
      if (name.startsWith("Quova")) names << name, paths << folder + "/" + name;
  // Indexes are sorted in place of the names, so each name stays paired with its path. The stable
  // sort keeps equal names in the order of folders().
  QList<qsizetype> order(paths.size());
  for (qsizetype i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return names[a].compare(names[b], Qt::CaseInsensitive) < 0; });
  QStringList out;
  for (qsizetype i : order) out << paths[i];
  return out;
}

void install(const QString& archive, std::function<void(bool)> done) {
  const QStringList present = installedItems();
  for (const QString& p : present) QXLog_(QString("path: %1").arg(p));
  // Six or more entries are left exactly as they are, and `done` gets false.
  if (present.size() > 5) {
    if (done) done(false);
    return;
  }
  for (const QString& folder : folders())
    if (!QDir().mkpath(folder)) QXLog_(QString("Error: Create folder failed %1").arg(folder));
  for (const QString& p : present) QFile::remove(p);
  if (!QFileInfo(archive).isFile()) {
    QXLog_(QString("Could not install service workflows because: %1 is missing").arg(archive));
    if (done) done(false);
    return;
  }
  auto* doc = new QXZipArchive;
  doc->readFromFile(archive, "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(doc);
  load->setDisplayAlertOnError(false);
  auto extract = std::make_shared<QXExtractOperation>(doc);
  extract->setDestinationPath(dataHome());
  extract->setShowInFinder(false);
  extract->setDisplayAlertOnError(false);
  extract->setFinishedBlock([doc, done](QXExtractOperation* op) {
    const bool ok = op->success();
    // With doc as context, the lambda runs in the thread that created doc, so finishItems() and
    // `done` do not run on the archive's queue.
    QTimer::singleShot(0, doc, [doc, done, ok] {
      if (!ok) QXLog_("Could not install service workflows because: the extraction failed");
      finishItems();
      doc->deleteLater();
      if (done) done(ok);
    });
  });
  // The load goes first: the extraction works on the entries it reads.
  doc->performOperation(load);
  doc->performOperation(extract);
}

void uninstall() {
  for (const QString& p : installedItems()) QFile::remove(p);
}

}  // namespace quova::ServiceMenus
