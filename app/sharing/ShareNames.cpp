// The times come from the shared clock, so tests fix them. A folder name already taken (two shares in
// one millisecond) moves on to the next millisecond rather than sharing the folder.
#include "sharing/ShareNames.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "shell/TemporaryFolders.h"

namespace quova::ShareNames {
namespace {

void alert(const QString& text) {
  AlertRequest a;
  a.message = QObject::tr("The file could not be prepared for sharing.");
  a.informativeText = text;
  Prompter::shared().runAlert(a);
}

QString withExtension(const QString& base, const QString& suffix) {
  return suffix.isEmpty() ? base : base + "." + suffix;
}

}  // namespace

QString suggestedShareName(const QString& originalName) {
  const QString when = Clock::shared().now().toLocalTime().toString("yyyy-MM-dd HH-mm");
  return withExtension("Quova Shared File " + when, QFileInfo(originalName).suffix());
}

QString uniqueLinkoraName(const QString& originalName) {
  const QFileInfo info(originalName);
  const QString when = Clock::shared().now().toLocalTime().toString("yyyyMMdd HHmmss");
  return withExtension(info.completeBaseName() + "_" + when, info.suffix());
}

QString makeShareFolder(QString* error) {
  const QString base = TemporaryFolders::directory();
  const QString parent = base.isEmpty() ? QString() : base + "/PickerDownloadAndUploadSubFolder";
  if (parent.isEmpty() || !QDir().mkpath(parent)) {
    if (error) *error = QObject::tr("The folder for shared files could not be made.");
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
  if (error) *error = QObject::tr("The folder for shared files could not be made.");
  return {};
}

QString copyForShare(const QString& path, const QString& name) {
  QString error;
  const QString folder = makeShareFolder(&error);
  if (folder.isEmpty()) {
    alert(error);
    return {};
  }
  // One name component: the copy stays in its folder.
  const QString target = folder + "/" + QFileInfo(name).fileName();
  QFile source(path);
  if (!source.copy(target)) {
    alert(path + ": " + source.errorString());
    return {};
  }
  return target;
}

QString makeUniqueFileNameForUploadToLinkoraWithOriginalPath(const QString& path) {
  return copyForShare(path, uniqueLinkoraName(QFileInfo(path).fileName()));
}

}  // namespace quova::ShareNames
