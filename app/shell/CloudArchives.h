// The document controller's cloud archives and recent documents: an archive in a cloud account is
// downloaded into "PickerDownloadAndUploadSubFolder" of the temporary directory and opened as a copy that
// knows its cloud file; each download is recorded in "kRecentCloudFilesArray"; a copy reopened from a
// recent list is looked up in its account and downloaded again. The recent-documents list never shows
// an untitled archive and keeps a refreshed cloud copy in its older copy's place.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quova {

class Document;
class QXDocumentController;

class CloudArchives {
 public:
  explicit CloudArchives(QXDocumentController& controller) : controller_(controller) {}

  // A copy inside "PickerDownloadAndUploadSubFolder" was opened again: fetch it afresh.
  void reDownloadRecentCloudFile(const QString& path);
  void noteNewRecentDocument(Document* document);
  void clearRecentDocuments();

  static QVariantList recentCloudFiles();
  static void setRecentCloudFiles(const QVariantList& list);
  static QString downloadFolder();

 private:
  QXDocumentController& controller_;
};

}  // namespace quova
