// The window's add and unzip panels: each is a window-modal panel of the shared Panels, started in the
// folder last used for its place (this computer or the cloud drive) and remembering the one it ends in.
// The add panel is the choose-files controller's, with the encryption accessory, and hands the chosen
// files to the view controller's add; the unzip panel carries the unzip accessory (all or the selected
// entries, reveal when done) and hands the entries and the chosen folder to its extract.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/documents/QXChooseFilesForAddController.h"
#include "core/documents/QXUnzipAccessoryViewController.h"

namespace quova {

class QXZipArchiveViewController;

class ArchivePanelCommands : public QObject {
  Q_OBJECT
 public:
  ArchivePanelCommands(QXZipArchiveViewController* controller, QWidget* window);

  // basePath: "" for this computer, the cloud drive's base path for it.
  void presentPanelToAddFiles(const QString& basePath = {});
  void presentPanelToAddFilesFromICloudDrive();
  // source: the usage source of the unzip ("" when it came from no menu).
  void presentPanelToExtractFiles(const QString& source);
  void presentPanelToExtractFilesToICloudDrive(const QString& source);
  void presentPanelToExtractFilesWithDestination(const QString& basePath, const QString& source);

  QXChooseFilesForAddController* chooseAddController() const { return chooser_; }
  // The accessory of the unzip panel while it runs (tests fill it in).
  QXUnzipAccessoryViewController* unzipAccessory() const { return accessory_; }

 private:
  QXZipArchiveViewController* controller_;
  QPointer<QWidget> window_;
  QPointer<QXUnzipAccessoryViewController> accessory_;
  std::unique_ptr<QXChooseFilesForAddDelegate> addDelegate_;
  QXChooseFilesForAddController* chooser_;
};

}  // namespace quova
