// What the program's archive window asks of the application around it. Showing a bundle's contents
// reads the bundle's children for real, as an operation on the archive's queue, combining entries into
// one PDF extracts and converts them there, the default share service comes from the cloud registry,
// the files pane's deletion schedule item runs the schedule's dialog, the copy-link and link-mail
// commands share the archive's link, and the sidebar reads the document controller's open and recent
// documents and downloads through its cloud archives, the burn sheet burns the archive; the rest keeps the
// base host's answers.
#pragma once

#include <QPointer>
#include <map>
#include <memory>

#include "core/window/WindowHost.h"

namespace quova {

class QXPickerWindowController;
class QXZipArchive;

class ProgramWindowHost final : public WindowHost {
 public:
  explicit ProgramWindowHost(QXZipArchive* archive);
  // Reads the children below the path with the insides of bundles as ordinary entries; done runs on
  // the main thread once they are in the tree (also when the read failed or the archive went).
  void forceLoadChildren(const QString& path, std::function<void()> done) override;
  // Through the application delegate's check and its alert (the window's own check without one).
  bool checkInternetConnect() override;
  // The cloud of the registry's default share service ("" when none).
  QString defaultCloudServiceName() const override;
  // The registry's name of the account the archive was opened from ("" for a local archive).
  QString archiveCloudServiceName() const override;
  // The cloud file is kept with the document controller's cloud archives.
  std::optional<PickerItemRef> archiveCloudFile() const override;
  void setArchiveCloudFile(const PickerItemRef& file, const QDateTime& modificationDateWhenOpen) override;
  // Extracts each entry into a private folder of its own (queue thread) and combines the fetched files,
  // in the selection's order (a folder gives its pictures and PDF files by name), into one PDF.
  void combineToPdf(const EntryList& entries, std::function<void(const QString& pdf, const QString& error)> done) override;
  // Downloads the files pane's cloud items into a private folder on the archive's queue, combines
  // them in the selection's order and uploads the PDF into the folder; a failed or cancelled download
  // ends there with its own alert, uploading nothing (ArchiveWindowCloudPdf.cpp).
  void combineCloudItemsToPdf(const QList<std::shared_ptr<QXBaseNode>>& items,
                              const std::shared_ptr<QXBaseNode>& folder) override;
  // Runs the job with a window, once the user has seen what it reads and writes and agreed.
  void runJobFileFromArchive(const QString& path) override;
  // Through the document controller's recent documents.
  void noteRecentDocument(const QString& path) override;
  void renameRecentDocument(const QString& oldPath, const QString& newPath) override;
  // For an archive opened from a cloud account: the recent cloud file entry of its copy goes, or
  // follows the new name, and the cloud file is deleted or renamed; done has the service's error.
  void deleteArchiveCloudCopy(const QString& path, std::function<void(const QString& error)> done) override;
  void renameArchiveCloudCopy(const QString& oldPath, const QString& newPath,
                              std::function<void(const QString& error)> done) override;
  // Pictures of one folder.
  bool supportConvertToPdf(const QStringList& paths) const override;
  // The sidebar's reads of the document controller, and opening in a window of its own.
  QStringList openDocumentPaths() const override;
  QString keyWindowArchivePath() const override;
  QStringList recentDocumentPaths() const override;
  void openDocumentInNewWindow(const QString& path) override;
  void newDocument() override;
  // Cloud roots are picker items.
  std::shared_ptr<QXBaseNode> cloudRootNode(const std::shared_ptr<Stratoline::CloudService>& service) override;
  // The application's quit no longer waits for this window's upload.
  void abandonQuitAfterSave() override;
  // The deletion schedule's dialog of the files pane's selected items.
  void showDeletionScheduleDialog(const QList<DeletionNode>& nodes) override;
  // The burn sheet over the archive's window.
  void beginBurnSheet(std::function<void(int)> done) override;
  // The copy-link commands go to the archive's window (through its view controller), the filter
  // button to the preferences' Filter page; the rest keep the window's defaults.
  void toolbarMenuCommand(const QString& action, const QString& title) override;
  // Through the analytics bridge.
  void trackEvent(const QString& event, const QVariantMap& data) override;
  // The cloud's picker over the archive's window, one kept per cloud for every showing.
  void runCloudPicker(QXZipArchive* archive, const CloudPickRequest& request,
                      std::function<void(const CloudPickAnswer&)> done) override;
  // Through the document controller, which then knows the copy's cloud file.
  bool openUploadedCloudArchive(const QString& path, const PickerItemRef& folder, const PickerItemRef& file,
                                const std::optional<QDateTime>& date) override;
  // The files pane's cloud nodes are picker items.
  std::optional<PickerItemRef> cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const override;
  // The archive file uploaded over its cloud file, into the folder that holds it.
  void uploadArchiveToCloud(std::function<void(bool success, bool cancelledByUser)> done) override;
  ~ProgramWindowHost() override;

 private:
  QPointer<QXZipArchive> archive_;
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
};

}  // namespace quova
