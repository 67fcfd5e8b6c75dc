// The window's cloud save and unzip commands: each settles the cloud and account it works with, shows
// that cloud's picker in save or unzip mode, and hands a confirmed answer to the cloud writes. A sender
// without an account of its own takes the cloud's only account, or a new identifier when it has none
// (the toolbar asks first when there are several); a submenu's parent (an empty account) does nothing.
#include <QFileInfo>
#include <QPointer>

#include "core/window/CloudCommandNames.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"

namespace quova {

namespace {

struct CloudCommand {
  bool save = false;
  QString cloudName;
};

std::optional<CloudCommand> cloudCommandOf(const QString& action) {
  using CloudCommandNames::cloudOf;
  if (const QString cloud = cloudOf(action, "saveFilesTo", {":", "SubMenuItem:"}); !cloud.isEmpty())
    return CloudCommand{true, cloud};
  if (const QString cloud = cloudOf(action, "extractFilesTo", {":", "SubMenuItem:", "FromToolbarItem:"}); !cloud.isEmpty())
    return CloudCommand{false, cloud};
  return std::nullopt;
}

}  // namespace

QString QXZipArchiveViewController::cloudNameOfCommand(const QString& action) {
  const std::optional<CloudCommand> command = cloudCommandOf(action);
  return command ? command->cloudName : QString();
}

bool QXZipArchiveViewController::performCloudCommand(const QString& action, const QString& accountIdentifier,
                                                     bool fromMenuItem, const QString& menuTitle,
                                                     const QString& parentMenuTitle) {
  const std::optional<CloudCommand> command = cloudCommandOf(action);
  if (!command) return false;
  const bool linkora = command->cloudName == "Linkora";
  if (command->save && unsupportSplitFileCheck()) return true;
  isLinkoraUpload = linkora;
  QString account;
  if (!linkora) {
    // A menu item's own account (a null one: the item has none to give).
    account = fromMenuItem && !accountIdentifier.isNull() ? accountIdentifier : CloudCommandNames::defaultAccount(command->cloudName);
    // The parent of an account submenu.
    if (account.isEmpty()) return true;
  }
  if (command->save) {
    presentPanelToSaveFilesToCloud(command->cloudName, account);
    return true;
  }
  QString source;
  if (action.endsWith("FromToolbarItem:")) source = "Ribbon";
  else if (fromMenuItem) source = extractSourceForMenu(true, menuTitle, linkora ? QString() : parentMenuTitle, !linkora);
  presentPanelToExtractFilesToCloud(command->cloudName, account, source);
  return true;
}

void QXZipArchiveViewController::presentPanelToSaveFilesToCloud(const QString& cloudName, const QString& accountIdentifier) {
  if (!collaborators_->checkInternetConnect()) return;
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->runCloudPicker(archive_, {cloudName, accountIdentifier, 3, true, {}},
                                 [self](const WindowHost::CloudPickAnswer& answer) {
                                   if (!self || !self->alive_ || answer.code != 3 || answer.saveName.isEmpty()) return;
                                   const std::optional<PickerItemRef> target =
                                       answer.selected.isEmpty() ? answer.shownFolder : answer.selected.first();
                                   if (!target) return;
                                   self->saveToCloudDestination({answer.saveName, answer.password, answer.filterIndex}, *target);
                                 });
}

void QXZipArchiveViewController::presentPanelToExtractFilesToCloud(const QString& cloudName, const QString& accountIdentifier,
                                                                   const QString& extractSource) {
  if (!collaborators_->checkInternetConnect()) return;
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->runCloudPicker(
      archive_, {cloudName, accountIdentifier, 4, canExtractSelected(), {}},
      [self, extractSource](const WindowHost::CloudPickAnswer& answer) {
        if (!self || !self->alive_ || answer.code != 4) return;
        EntryList entries;
        if (answer.unzipSelectionIndex == 1) {
          entries = self->entriesForUnzipChoice(1);
        } else if (answer.unzipSelectionIndex == 0) {
          if (EntryObjectController* shown = self->currentViewObjectController())
            for (QXZipEntry* e : shown->content()) entries << e->shared_from_this();
        }
        const std::optional<PickerItemRef> target = answer.selected.isEmpty() ? answer.shownFolder : answer.selected.first();
        if (!target || entries.isEmpty()) return;
        self->extractFilesToCloudFolder(entries, *target);
        self->trackExtractOperationWithExtractSource(extractSource);
      });
}

}  // namespace quova
