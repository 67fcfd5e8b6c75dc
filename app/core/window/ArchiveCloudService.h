// The archive window's cloud support that its cloud commands share: signing a service in (its errors
// retried on OK, ended on Cancel; a cancelled sign-in is silent), a service by its display name, the
// default share service, the cloud folder an upload for a link goes to, time-named local work folders,
// the replace, overwrite and retry prompts' single-file mode, and the reminder to upload a changed cloud
// archive first. One per view controller (QXZipArchiveViewController::cloudService()). Entry points run
// on the main thread, and so does every block handed in, whatever thread the service answers on.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/cloud/CloudServiceVariant.h"
#include "core/cloud/QXPickerItem.h"

namespace quova {

class QXZipArchiveViewController;

class ArchiveCloudService {
 public:
  explicit ArchiveCloudService(QXZipArchiveViewController* controller);

  // The folder below the temporary directory that holds the cloud work and cache folders.
  static QString kPickerDownloadAndUploadTempSubFolder() { return QStringLiteral("PickerDownloadAndUploadSubFolder"); }
  // That folder inside the private temporary directory ("" when there is none).
  static QString pickerTempFolder();

  // Signs the service in; the block runs only after a successful sign-in (Dropbox, Google Drive and
  // OneDrive also register the account).
  void loginCloudService(const CloudServicePtr& service, std::function<void()> completionBlock);
  // The service of the cloud of that display name (the last account registered for it, else the
  // cloud's shared service); null when none.
  CloudServicePtr cloudServiceWithName(const QString& name) const;
  // Makes the service the default share service, signing it in first when needed, then runs the block.
  void configureDefaultCloudService(const CloudServicePtr& service, std::function<void()> completionBlock);

  using FolderBlock = std::function<void(const PickerItemRef& folder)>;
  // The cloud folder a file is uploaded to before its link is shared: Linkora's root, or a new
  // "yyyyMMdd HHmmss" folder inside "Linkora" at the account's root. A signed-out service is signed in
  // and then runs the re-login block instead; a folder that cannot be made ends it silently.
  void getCloudTempFolderWithCloudServiceName(const QString& name, FolderBlock onCloudTempFolderCreatedBlock,
                                              std::function<void()> reLoginCompleteBlock);
  // The same; the re-login block composes the link mail of the service (Dropbox, Google Drive, OneDrive).
  void getCloudTempFolderWithCloudServiceName(const QString& name, FolderBlock onCloudTempFolderCreatedBlock);
  void getLinkoraTempFolderOnCloudTempFolderCreatedBlock(FolderBlock onCloudTempFolderCreatedBlock);
  // The link mail of a cloud after its sign-in (the two-argument form's re-login block, and Linkora's after
  // the root upload's sign-in); the program sets it to its link-mail command; unset: none.
  std::function<void(const QString& cloudName)> composeMailAndInsertTheLinkUsing;

  // A new folder inside dir named by the clock's time in seconds since 1970 with its fraction, made
  // exclusively (a name taken gives a later one); "" with the error when it cannot be made.
  static QString createTempFolderAccordingToTimeWithDir(const QString& dir, QString* error);

  enum class Prompt { Replace, Overwrite, Retry, Other };
  // Single-file mode hides the prompt's apply-to-all (and the retry prompt's skip); both reset it.
  void configureDialogWindowControllerDisplayMode(Prompt controller, bool isSingleFileMode);

  // The reminder before a changed cloud archive's link is shared: unchanged (to the second) gives
  // complete(false) at once; Save uploads the archive over its cloud file, then complete(true) (a
  // failed upload runs nothing); Do not save gives complete(false); Cancel runs nothing.
  void resolveFileVersionConflicLinkWithCloudServiceName(const QString& cloudServiceName,
                                                          std::function<void(bool uploaded)> complete);
  // The same for cloud archives only; any other archive gives complete(false) without reading it.
  void resolveFileVersionConflicToModifiedCloudFileWithCloudServiceName(const QString& cloudServiceName,
                                                                         std::function<void(bool uploaded)> complete);
  // The reminder's alert while it runs ("" otherwise).
  QString alert() const { return alert_; }

  // Root items kept alive while their lookups run.
  const QList<PickerItemRef>& tempRootFolder() const { return tempRootFolder_; }

 private:
  QPointer<QXZipArchiveViewController> controller_;
  QList<PickerItemRef> tempRootFolder_;
  QString alert_;
};

}  // namespace quova
