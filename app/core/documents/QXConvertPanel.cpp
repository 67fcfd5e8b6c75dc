// A scripted panel (tests) answers a path as typed; the same name correction as the shown panel's then
// gives the path the format's extension.
#include "core/documents/QXConvertPanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "base/shell/PanelFolders.h"
#include "core/documents/ArchiveSavePanel.h"
#include "core/documents/QXSaveAccessoryController.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"

namespace quova {

// Asks where and in which format an archive is to be saved, leaving the choices in the object's
// fields and answering 1 when accepted, otherwise 0. runModal blocks and also collects the
// conversion options, while runModalSaveToMyMacForWindow reports through its callback once the
// sheet ends. Both correct the chosen name to the chosen format's extension. The sheet way calls
// shared_from_this, so the object must already be owned by a shared_ptr.
QString QXConvertPanel::extensionForSaveIndex(int index) const {
  if (index == 0) return QStringLiteral("zip");
  if (index == 1) return QStringLiteral("zipx");
  if (index == 2 && archive_) return QFileInfo(archive_->filePath()).suffix().toLower();
  return {};
}

void QXConvertPanel::saveAccessorySelectIndexChange(int index) {
  const QString ext = extensionForSaveIndex(index);
  // An index outside 0 to 2, or index 2 for a file without a suffix, keeps the earlier choice.
  // Index 2 for "Photos.LHA" gives "lha".
  if (ext.isEmpty()) return;
  chosenExtension_ = ext;
}

int QXConvertPanel::runModal() {
  PanelRequest request;
  request.title = QObject::tr("Convert Zip File");
  request.prompt = QObject::tr("Convert");
  if (!customDirPath_.isEmpty()) {
    request.directory = customDirPath_;
    // Cleared as soon as it is used, so it serves one run, cancelled or not.
    customDirPath_.clear();
  }
  // Only the last suffix goes: "a.b.zip" suggests "a.b".
  if (archive_) request.fileName = QFileInfo(archive_->filePath()).completeBaseName();
  auto* accessory = new QXZipAndEmailAccessoryViewController;
  accessory->setFilterOptional(true);
  // Once the accessory has a parent it is deleted along with it, so every later use checks this
  // pointer first.
  QPointer<QXZipAndEmailAccessoryViewController> held(accessory);
  request.accessory = accessory;
  auto take = [this](QXZipAndEmailAccessoryViewController* a) {
    // With encryption off or the passwords differing, the stored password is empty, which also
    // wipes one from an earlier run.
    password_ = a->encrypt() && a->passwordsMatch() ? a->password() : QString();
    convertType_ = a->selectedArchiveType();
    convertExtension_ = a->selectedArchiveTypeExtension();
    resizeOption_ = a->imageQualitySelectionIndex();
    filterIndex_ = a->selectFilterIndex();
  };
  // The values are read while the panel accepts, before the panel (and its accessory) goes.
  request.validate = [held, take](const QString&, QString* why) {
    if (!held) return true;
    if (!held->passwordsMatch()) {
      if (why) *why = QObject::tr("The passwords do not match.");
      return false;
    }
    take(held);
    return true;
  };
  accessory->setSelectedFormatIndex = [held](int index) {
    // The order must match the accessory's format indexes, since the index picks the extension
    // directly.
    static const QStringList kTypes{"zip", "zipx", "lha"};
    if (index < 0 || index >= kTypes.size() || !held) return;
    // The save panel is looked up among the ancestors at each change, because the accessory has no
    // parent until a panel takes it in. Without one the loop ends and nothing is set.
    for (QWidget* w = held->parentWidget(); w; w = w->parentWidget())
      if (auto* save = qobject_cast<ArchiveSavePanel*>(w)) save->setAllowedExtensions({kTypes[index]});
  };
  request = savePanelRequest(request);
  const PanelResult result = Panels::shared().runModal(request);
  int answer = 0;
  if (result.accepted && !result.paths.isEmpty()) {
    // A scripted panel never ran the panel's accept.
    if (held) {
      if (!held->passwordsMatch()) {
        // This early return skips the cleanup at the end, so the accessory is deleted here.
        delete held.data();
        return 0;
      }
      take(held);
    }
    const QFileInfo chosen(result.paths.first());
    // convertExtension_ was filled by take, either during validation or just above, so it must be
    // read after both.
    archivePath_ = QDir(chosen.path()).filePath(
        ArchiveSavePanel::stringWithValidExtensionForFileName(chosen.fileName(), convertExtension_));
    answer = 1;
  }
  // An accessory that no panel took has no owner to delete it.
  if (held && !held->parent()) delete held.data();
  return answer;
}

void QXConvertPanel::runModalSaveToMyMacForWindow(QWidget* window, std::function<void(int)> done) {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Save;
  request.title = QObject::tr("Save Zip File");
  request.prompt = QObject::tr("Save");
  if (!customDirPath_.isEmpty()) {
    request.directory = PanelFolders::defaultDirctoryURLWithBasePath(customDirPath_).toLocalFile();
  } else {
    const QString remembered = UserDefaults::standard().urlForKey("PrefsNewFileSaveLocation").toLocalFile();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) request.directory = remembered;
  }
  const QString file = archive_ ? archive_->filePath() : QString();
  const QFileInfo info(file);
  if (!info.suffix().isEmpty()) request.allowedExtensions = {info.suffix().toLower()};
  request.fileName = info.completeBaseName();
  auto* accessory = new QXSaveAccessoryController;
  accessory->configWithArchiveName(info.fileName());
  saveAccessory_ = accessory;
  // The change callback reports only later changes, so the popup's initial choice is read here.
  // Otherwise accepting at once would use an extension left from before.
  chosenExtension_ = extensionForSaveIndex(accessory->saveTypePopupButton()->currentIndex());
  request.accessory = accessory;
  auto self = shared_from_this();
  // The callbacks hold the object weakly, so they don't prolong its life; the sheet's completion
  // below holds it strongly until the answer is in.
  std::weak_ptr<QXConvertPanel> weak = self;
  accessory->saveAccessorySelectIndexChange = [weak, accessory](int index) {
    auto panel = weak.lock();
    if (!panel) return;
    panel->saveAccessorySelectIndexChange(index);
    for (QWidget* w = accessory->parentWidget(); w; w = w->parentWidget())
      if (auto* save = qobject_cast<ArchiveSavePanel*>(w)) save->setAllowedExtensions({panel->chosenExtension_});
  };
  // Passed as a function, so the extension is looked up when asked for and follows the popup.
  request = savePanelRequest(request, [weak] {
    auto panel = weak.lock();
    return panel ? panel->chosenExtension_ : QString();
  });
  Panels::shared().beginSheet(window, request, [self, accessory = QPointer<QXSaveAccessoryController>(accessory),
                                                done = std::move(done)](PanelResult result) {
    int answer = 0;
    if (result.accepted && !result.paths.isEmpty()) {
      const QFileInfo chosen(result.paths.first());
      const QString name = ArchiveSavePanel::stringWithValidExtensionForFileName(chosen.fileName(), self->chosenExtension_);
      self->archivePath_ = QDir(chosen.path()).filePath(name);
      // When the result names no folder, the chosen file's own folder is remembered.
      self->directory_ = result.directory.isEmpty() ? chosen.path() : result.directory;
      self->saveAsType_ = accessory ? accessory->selectedArchiveType() : QString();
      if (!self->customDirPath_.isEmpty())
        PanelFolders::saveDefaultDirctoryURL(QUrl::fromLocalFile(self->directory_), self->customDirPath_);
      else
        UserDefaults::standard().setUrl("PrefsNewFileSaveLocation", QUrl::fromLocalFile(self->directory_));
      answer = 1;
    }
    // A scripted panel never took the accessory.
    if (accessory && !accessory->parent()) delete accessory.data();
    // Cleared only now, unlike in runModal, because the branch above still needs it to decide
    // where the folder is remembered. A cancelled sheet clears it too.
    self->customDirPath_.clear();
    if (done) done(answer);
  });
}

}  // namespace quova
