// The document controller's cloud archives and recent documents: an archive in a cloud account is
// downloaded (one download at a time, on the controller's queue) into "PickerDownloadAndUploadSubFolder"
// of the temporary directory and opened as a copy that knows its cloud file; each download is recorded
// in "kRecentCloudFilesArray" (one entry per cloud file: entry identifier -> cloud name, the copy's URL,
// the account, "NewDownload" or "OldDownload", the parent folder's identifier). A copy reopened from a
// recent list is looked up in its account and downloaded again. Every name and account that goes into a
// path is made one safe component first. The recent-documents list never shows an untitled archive and
// keeps a refreshed cloud copy in its older copy's place; clearing it keeps what open cloud archives and
// running downloads still use.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "core/cloud/QXPickerItem.h"
#include "program/controller/CloudFileLink.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/cloud/CloudWindows.h"

class QAction;

namespace quova {

class Document;
class QXDocumentController;
class QXDownloadFromCloudOperation;

class CloudArchives {
 public:
  explicit CloudArchives(QXDocumentController& controller);
  ~CloudArchives();

  // ---- the cloud open commands ----
  static QStringList cloudNames() { return {"Linkora", "Dropbox", "Google Drive", "OneDrive"}; }
  // The open command of a cloud for an account (a submenu parent's empty identifier does nothing;
  // Linkora has no accounts).
  void openDocumentFromCloud(const QString& cloudName, const QString& accountIdentifier);
  // Gives a multi-account command its account, or a submenu of the accounts whose items call `open`.
  void configMenuItemWithMultiAccountSupport(QAction* item, const QString& cloudName);
  void downloadAndOpenFilesFromCloud(const QList<PickerItemRef>& items);
  // The search for a recent cloud file that is fetched again: a walk down from `item` that enters each
  // folder once, so a folder listing itself or one above it ends the walk.
  void loadNeedDownloadCloudRecentFile(const PickerItemRef& item, const QString& entryId, const QString& parentId,
                                       const PickerItemRef& root);

  // ---- recent documents ----
  // A copy inside "PickerDownloadAndUploadSubFolder" was opened again: fetch it afresh.
  void reDownloadRecentCloudFile(const QString& path);
  // Whether the recent cloud copy at the path is recorded with an account that is signed in, so that
  // reDownloadRecentCloudFile fetches it again; no service is made for the asking.
  static bool recentCopyIsSignedIn(const QString& path);
  void noteNewRecentDocument(Document* document);
  void clearRecentDocuments();

  static QVariantList recentCloudFiles();
  static void setRecentCloudFiles(const QVariantList& list);
  static QString downloadFolder();
  // The text form of a file's URL, as entries keep it.
  static QString urlText(const QString& path);

  // The cloud file a document was downloaded from (empty entryId: not a cloud file); a document
  // that goes is forgotten.
  void setCloudFile(Document* document, const CloudFileLink& link);
  CloudFileLink cloudFile(const Document* document) const { return links_.value(document); }

  // The picker and the progress window (unset: the program's picker window and progress window); not owned.
  void setPicker(CloudPicker* picker) { picker_ = picker; }
  void setProgressWindow(DownloadProgressWindow* window) { progress_ = window; }
  DownloadProgressWindow& progressWindow() { return progress_ != nullptr ? *progress_ : programProgress_; }

 private:
  // The folders one search has entered, by entry identifier ("" for the account's root).
  using Visited = std::shared_ptr<QSet<QString>>;
  void searchFolder(const PickerItemRef& item, const QString& entryId, const QString& parentId,
                    const PickerItemRef& root, const Visited& visited);
  void downloadFinished(QXDownloadFromCloudOperation* op);
  void recordAndOpen(const PickerItemRef& item, const QString& downloaded, const QString& accountText);
  static QString makeTimeFolder(const QString& parent);
  CloudPicker& picker() { return picker_ != nullptr ? *picker_ : programPicker_; }

  QXDocumentController& controller_;
  CloudPicker* picker_ = nullptr;
  DownloadProgressWindow* progress_ = nullptr;
  ProgramCloudPicker programPicker_;
  ProgramProgressWindow programProgress_;
  QHash<const Document*, CloudFileLink> links_;
  QHash<const Document*, QMetaObject::Connection> watches_;
};

}  // namespace quova
