// The record is read and written under the store's lock. Time folders are made exclusively (a name
// taken gives a later one), so two downloads of one instant never share a cache folder.
#include "core/cloud/CloudArchiveCache.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/cloud/SafeNames.h"
#include "platform/UserDefaults.h"

namespace quova::CloudArchiveCache {

namespace {

QString urlText(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }
QVariant element(const QString& key, const QStringList& values) { return QVariantMap{{key, values}}; }

bool statOf(const QString& path, struct stat* st) { return ::stat(QFile::encodeName(path).constData(), st) == 0; }

bool usedByAny(const QString& path, const QStringList& openDocuments) {
  for (const QString& open : openDocuments)
    if (isSameFile(open, path)) return true;
  return false;
}

}  // namespace

bool removeEarlierCopy(const QString& path, const QStringList& openDocuments) {
  if (path.isEmpty() || !isInsideCloudFolder(path) || usedByAny(path, openDocuments)) return false;
  return QFile::remove(path);
}

QString folder() {
  const QString temp = TemporaryFolders::directory();
  return temp.isEmpty() ? QString() : temp + "/PickerDownloadAndUploadSubFolder";
}

bool isSameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  return statOf(a, &sa) && statOf(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isInsideCloudFolder(const QString& path) {
  struct stat root {};
  const QString base = folder();
  if (base.isEmpty() || !statOf(base, &root)) return false;
  // The folder that holds the file, with every link resolved; then up to "/".
  QString at = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
  while (!at.isEmpty()) {
    struct stat st {};
    if (statOf(at, &st) && st.st_dev == root.st_dev && st.st_ino == root.st_ino) return true;
    if (at == "/") break;
    at = QFileInfo(at).path();
  }
  return false;
}

QString moveIntoCache(const QString& cloudName, const QString& accountLabel, const QString& file) {
  // cloud name / account / time / cloud name, each one safe component.
  const QString base = folder();
  const QString timeFolder = base.isEmpty() ? QString()
                                            : TemporaryFolders::makeTimeFolder(base + "/" + SafeNames::component(cloudName) + "/" +
                                                                               SafeNames::component(accountLabel));
  const QString finalFolder = timeFolder.isEmpty() ? QString() : timeFolder + "/" + SafeNames::component(cloudName);
  const QString target = finalFolder + "/" + SafeNames::component(QFileInfo(file).fileName());
  if (finalFolder.isEmpty() || !QDir().mkdir(finalFolder) || !QFile::rename(file, target)) return {};
  QDir().rmdir(QFileInfo(file).absolutePath());  // the emptied work folder
  return target;
}

Recorded recordAndCache(const PickerItemRef& item, const QString& downloaded, const QString& accountLabel,
                        const QStringList& openDocuments) {
  using RecentCloudFiles::keyOf;
  using RecentCloudFiles::valuesOf;
  const QString entryId = item.entryId();
  const QString parentId = item.parentId();
  const QString cloudName = QXSingletonCloudServiceDictionary::getCloudServiceName(item.cloudService());
  auto store = RecentCloudFilesStore::shared();
  auto hold = store->hold();  // no other change between this read and the write
  QVariantList list = store->records();
  qsizetype at = -1;
  for (qsizetype i = 0; i < list.size() && at < 0; ++i)
    if (keyOf(list[i]) == entryId && valuesOf(list[i]).value(0) == cloudName) at = i;
  Recorded out{downloaded, QFileInfo(downloaded).lastModified(), "NewDownload", {}};
  if (at >= 0) {
    const QString previous = QUrl(valuesOf(list[at]).value(1)).toLocalFile();
    if (QFileInfo::exists(previous) && !isSameFile(previous, downloaded) && !removeEarlierCopy(previous, openDocuments) &&
        isInsideCloudFolder(previous))
      out.keptEarlier = previous;
    out.state = "OldDownload";
    list[at] = element(entryId, {cloudName, urlText(downloaded), accountLabel, out.state, parentId});
  } else {
    list << element(entryId, {cloudName, urlText(downloaded), accountLabel, out.state, parentId});
    at = list.size() - 1;
  }

  if (const QString cached = moveIntoCache(cloudName, accountLabel, downloaded); !cached.isEmpty()) {
    out.copy = cached;
    out.modified = QFileInfo(out.copy).lastModified();
    list[at] = element(entryId, {cloudName, urlText(out.copy), accountLabel, out.state, parentId});
  }
  store->setRecords(list);
  UserDefaults::standard().synchronize();
  return out;
}

}  // namespace quova::CloudArchiveCache
