// mkdtemp makes each folder (mode 0700, unique name). A recorded name is only ever a plain last path
// component, and clean-up removes only entries of that exact name directly in the directory.
#include "base/shell/TemporaryFolders.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include "platform/Clock.h"
#include "platform/PrivateTempDir.h"
#include "platform/UserDefaults.h"

namespace quova::TemporaryFolders {
namespace {

constexpr auto kKey = "TemporaryDirectories";

QString makeIn(const QString& parent, const QString& templ) {
  if (parent.isEmpty() || templ.contains('/') || !templ.endsWith('X')) return {};
  QByteArray path = QFile::encodeName(parent + "/" + templ);
  if (::mkdtemp(path.data()) == nullptr) return {};
  return QFile::decodeName(path);
}

bool plainName(const QString& name) {
  return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

void record(const QString& name) {
  UserDefaults::standard().update(kKey, [&](const QVariant& v) {
    QStringList names = v.toStringList();
    names << name;
    return QVariant(names);
  });
}

void removeEntry(const QString& p) {
  const QFileInfo info(p);
  if (info.isDir() && !info.isSymLink()) QDir(p).removeRecursively();
  else QFile::remove(p);
}

QString joinFile(const QString& folder, const QString& name, const QString& extension) {
  if (folder.isEmpty()) return {};
  return folder + "/" + name + "." + extension;
}

}  // namespace

QString directory() { return PrivateTempDir::path(); }

QString newArchivesFolder() {
  const QString base = directory();
  return QDir(base.isEmpty() ? QDir::tempPath() : base).filePath("QuovaNewZipTempSubFolder");
}

QString pathForTemporaryFolderWithTemplate(const QString& templ) {
  const QString folder = makeIn(directory(), templ);
  if (folder.isEmpty()) return {};
  record(QFileInfo(folder).fileName());
  return folder;
}

QString makeTimeFolder(const QString& parent, QString* error) {
  if (parent.isEmpty() || !QDir().mkpath(parent)) {
    if (error) *error = QObject::tr("The folder \"%1\" could not be made.").arg(parent);
    return {};
  }
  qint64 ms = Clock::shared().now().toMSecsSinceEpoch();
  for (int attempt = 0; attempt < 1000; ++attempt, ++ms) {
    const QString folder = parent + "/" + QString::number(double(ms) / 1000.0, 'f', 3);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) return folder;
    if (errno != EEXIST) {
      if (error) *error = folder + ": " + QString::fromLocal8Bit(strerror(errno));
      return {};
    }
  }
  if (error) *error = QObject::tr("The folder \"%1\" could not be made.").arg(parent);
  return {};
}

QString makeRecordedTimeFolder(const QString& subfolder, QString* error) {
  const QString base = directory();
  if (base.isEmpty() || !plainName(subfolder)) {
    if (error) *error = QObject::tr("The temporary folder is not safe to use.");
    return {};
  }
  const QString folder = makeTimeFolder(base + "/" + subfolder, error);
  if (!folder.isEmpty()) record(subfolder + "/" + QFileInfo(folder).fileName());
  return folder;
}

QString pathForTemporaryFileWithName(const QString& name, const QString& extension, const QString& folderTemplate) {
  return joinFile(pathForTemporaryFolderWithTemplate(folderTemplate), name, extension);
}

QString pathForTemporaryFolderWithSubfolder(const QString& subfolder, const QString& templ) {
  const QString base = directory();
  if (base.isEmpty() || subfolder.isEmpty() || subfolder.contains("..")) return {};
  const QString parent = base + "/" + subfolder;
  if (!QFileInfo::exists(parent) && !QDir().mkpath(parent)) return {};
  return makeIn(parent, templ);
}

QString pathForTemporaryFileWithName(const QString& name, const QString& extension, const QString& subfolder,
                                     const QString& folderTemplate) {
  return joinFile(pathForTemporaryFolderWithSubfolder(subfolder, folderTemplate), name, extension);
}

void clearRecorded() {
  UserDefaults& d = UserDefaults::standard();
  if (!d.contains(kKey)) return;
  const QStringList names = d.stringArrayForKey(kKey);
  const QString base = directory();
  if (!base.isEmpty()) {
    const QStringList present = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : present)
      if (names.contains(entry)) removeEntry(base + "/" + entry);
    // "SUBFOLDER/NAME": both plain names, the subfolder a real folder of the directory.
    for (const QString& name : names) {
      const qsizetype slash = name.indexOf('/');
      if (slash < 0) continue;
      const QString sub = name.left(slash), leaf = name.mid(slash + 1);
      if (!plainName(sub) || !plainName(leaf)) continue;
      const QFileInfo parent(base + "/" + sub);
      if (!parent.isDir() || parent.isSymLink()) continue;
      if (QDir(parent.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).contains(leaf))
        removeEntry(parent.filePath() + "/" + leaf);
    }
  }
  d.removeObject(kKey);
}

}  // namespace quova::TemporaryFolders
