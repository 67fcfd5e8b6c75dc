// The times come from the shared clock, so tests fix them. A folder name already taken (two shares in
// one millisecond) moves on to the next millisecond rather than sharing the folder; each share folder is
// recorded and goes at the next launch.
#include "core/sharing/ShareNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/shell/TemporaryFolders.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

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
  return TemporaryFolders::makeRecordedTimeFolder("PickerDownloadAndUploadSubFolder", error);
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
