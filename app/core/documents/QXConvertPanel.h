// The panels that name a new archive made from an open one. The convert panel (a modal save panel
// with the convert accessory) names the new archive and picks its format, picture size, filter and
// password; it accepts only when the two password entries match (or encryption is off). The save-a-copy panel (a window-modal
// save panel with the format accessory) proposes the archive's name without its extension, starts in
// the remembered folder and remembers the folder it accepted; the chosen format's extension is forced
// onto the name, and saveAsArchiveType answers the document type of the chosen format. Owned through
// a shared pointer: a run keeps its panel alive until it has answered.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace quova {

class QXZipArchive;
class QXSaveAccessoryController;
class ArchiveSavePanel;

class QXConvertPanel : public std::enable_shared_from_this<QXConvertPanel> {
 public:
  explicit QXConvertPanel(QXZipArchive* archive = nullptr) : archive_(archive) {}

  // The cloud-drive base path ("Mobile Documents/com~apple~CloudDocs/") whose remembered folder the
  // next run starts in; cleared after each run.
  void setCustomDirPath(const QString& path) { customDirPath_ = path; }
  QString customDirPath() const { return customDirPath_; }

  // The convert panel; 1 after OK (archivePath then carries the chosen format's extension), else 0.
  int runModal();
  QString password() const { return password_; }
  QString selectedArchiveType() const { return convertType_; }
  QString selectedArchiveTypeExtension() const { return convertExtension_; }
  int selectedResizeOption() const { return resizeOption_; }
  qint64 selectFilterIndex() const { return filterIndex_; }

  // The save-a-copy panel as a sheet on the window; done gets 1 after OK, else 0.
  void runModalSaveToMyMacForWindow(QWidget* window, std::function<void(int result)> done);
  // The format accessory's choice: the panel's allowed extensions become "zip", "zipx" or (2) the
  // archive's own extension.
  void saveAccessorySelectIndexChange(int index);

  QString archivePath() const { return archivePath_; }
  QString directoryURL() const { return directory_; }
  QString saveAsArchiveType() const { return saveAsType_; }

  // The extension the format index stands for in the save-a-copy panel ("" for none).
  QString extensionForSaveIndex(int index) const;

 private:
  QXZipArchive* archive_;
  QString customDirPath_, archivePath_, directory_, saveAsType_;
  QPointer<QXSaveAccessoryController> saveAccessory_;
  QString chosenExtension_;
  QString password_, convertType_, convertExtension_;
  int resizeOption_ = 0;
  qint64 filterIndex_ = -1;
};

}  // namespace quova
