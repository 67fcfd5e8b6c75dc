// Recent documents: the system list lives in the defaults ("RecentDocuments", newest first).
#include "shell/CloudArchives.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "shell/QXDocumentController.h"
#include "shell/QXDraggedFile.h"
#include "shell/QXLogger.h"
#include "shell/TemporaryFolders.h"

namespace quova {

QVariantList CloudArchives::recentCloudFiles() {
  return UserDefaults::standard().arrayForKey("kRecentCloudFilesArray");
}

void CloudArchives::setRecentCloudFiles(const QVariantList& list) {
  UserDefaults::standard().setObject("kRecentCloudFilesArray", list);
}

QString CloudArchives::downloadFolder() {
  const QString temp = TemporaryFolders::directory();
  return temp.isEmpty() ? QString() : temp + "/PickerDownloadAndUploadSubFolder";
}

void CloudArchives::reDownloadRecentCloudFile(const QString& path) {
  QXLog_(QString("%1 (Line: %2) Fetching again: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
}

void CloudArchives::noteNewRecentDocument(Document* document) {
  if (document == nullptr || qobject_cast<QXDraggedFile*>(document) != nullptr) return;
  const QString path = document->filePath();
  if (!QFileInfo::exists(path)) return;
  const QString temp = TemporaryFolders::directory();
  if (!temp.isEmpty() && path.contains(temp) && path.contains("QuovaNewZipTempSubFolder")) return;
  if (path.contains("/-Tmp-/")) return;
  controller_.DocumentController::noteNewRecentDocument(path);
}

void CloudArchives::clearRecentDocuments() {
  UserDefaults::standard().setObject("RecentDocuments", QStringList());
  emit controller_.recentDocumentsCleared();
}

}  // namespace quova
