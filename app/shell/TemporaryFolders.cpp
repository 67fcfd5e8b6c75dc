// mkdtemp makes each folder (mode 0700, unique name). A recorded name is only ever a plain last path
// component, and clean-up removes only entries of that exact name directly in the directory.
#include "shell/TemporaryFolders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/PrivateTempDir.h"
#include "platform/UserDefaults.h"

namespace quova::TemporaryFolders {
namespace {

// Builds work folders with mkdtemp and keeps the names of those made directly in the private
// directory in a defaults list, which clearRecorded later compares with what is on disk. The file
// variants make the folder through the folder functions and append a name to its path. An empty
// string means failure throughout, and it passes from the folder step to the file step.
constexpr auto kKey = "TemporaryDirectories";

QString makeIn(const QString& parent, const QString& templ) {
  if (parent.isEmpty() || templ.contains('/') || !templ.endsWith('X')) return {};
  // mkdtemp overwrites the trailing X characters in this buffer, so the buffer holds the real name
  // afterwards. The refusal of "/" above keeps the folder directly inside parent.
  QByteArray path = QFile::encodeName(parent + "/" + templ);
  if (::mkdtemp(path.data()) == nullptr) return {};
  return QFile::decodeName(path);
}

// Only composes the path and creates no file: "/t/qvFO.a1B2c3", "list" and "txt" give
// "/t/qvFO.a1B2c3/list.txt".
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
  const QString name = QFileInfo(folder).fileName();
  // The name is added inside update, on the value handed to it; a separate read and write could
  // lose a name that another maker adds in between.
  UserDefaults::standard().update(kKey, [&](const QVariant& v) {
    QStringList names = v.toStringList();
    names << name;
    return QVariant(names);
  });
  return folder;
}

QString pathForTemporaryFileWithName(const QString& name, const QString& extension, const QString& folderTemplate) {
  return joinFile(pathForTemporaryFolderWithTemplate(folderTemplate), name, extension);
}

QString pathForTemporaryFolderWithSubfolder(const QString& subfolder, const QString& templ) {
  const QString base = directory();
  // Any ".." is refused, even inside a name such as "a..b", so the subfolder cannot climb out of
  // base. A "/" is allowed, and mkpath makes the levels in between.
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
    for (const QString& entry : present) {
      // Recorded names are only compared with entries found on disk and never joined into a path,
      // so a record such as "../x" matches nothing.
      if (!names.contains(entry)) continue;
      const QString p = base + "/" + entry;
      const QFileInfo info(p);
      // isDir follows a symbolic link, hence the second test: a link is removed as a link and its
      // target stays.
      if (info.isDir() && !info.isSymLink()) QDir(p).removeRecursively();
      else QFile::remove(p);
    }
  }
  d.removeObject(kKey);
}

}  // namespace quova::TemporaryFolders
