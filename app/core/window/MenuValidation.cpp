// One table keyed by action name, looked up once per item. The three recurring conditions: add
// allowed, extract allowed and whole-archive sharing allowed.
#include "core/window/MenuValidation.h"

#include <QCoreApplication>
#include <QHash>
#include <functional>

#include "core/window/EntrySortKeys.h"
#include "core/window/InstallerKinds.h"
#include "platform/StringsTable.h"

namespace quova::MenuValidation {

namespace {

using S = MenuValidationState;
using A = MenuValidationAnswer;

bool addAllowed(const S& s) { return s.supportsAddFiles && !s.emailAfterSuccessfulAdd && s.archiveWasntBurned; }
bool extractAllowed(const S& s) { return s.supportsExtractFiles && s.itemCount != 0 && !s.emailAfterSuccessfulAdd; }
bool sharingAllowed(const S& s) { return !s.spansMultipleFiles && !s.emailAfterSuccessfulAdd && !s.isEmpty; }
bool something(const S& s) { return s.selectedCount > 0; }

QString localized(const char* english) { return StringsTable::localized(QString::fromUtf8(english)); }

using Rule = std::function<void(const S&, qint64 tag, bool represented, A&)>;

Rule enabledWhen(std::function<bool(const S&)> f) {
  return [f = std::move(f)](const S& s, qint64, bool, A& a) { a.enabled = f(s); };
}
Rule withSubmenu(std::function<bool(const S&)> f, const char* service, const char* subAction) {
  return [f = std::move(f), service, subAction](const S& s, qint64, bool, A& a) {
    a.submenuService = QString::fromLatin1(service);
    a.submenuAction = QString::fromLatin1(subAction);
    a.enabled = f(s);
  };
}

const QHash<QString, Rule>& rules() {
  static const QHash<QString, Rule> table = [] {
    QHash<QString, Rule> t;
    t["goBack:"] = enabledWhen([](const S& s) { return s.canGoBack; });
    t["goForward:"] = enabledWhen([](const S& s) { return s.canGoForward; });
    t["gotoParentFolder:"] = enabledWhen([](const S& s) { return s.canGoToParentFolder; });
    for (const char* a : {"presentPanelToAddFiles:", "presentPanelToAddFilesFromICloudDrive:", "addFilesFromLinkora:",
                          "addFilesFromGoogleDriveSubMenuItem:", "addFilesFromDropboxSubMenuItem:",
                          "addFilesFromOneDriveSubMenuItem:"})
      t[a] = enabledWhen(addAllowed);
    t["addFilesFromGoogleDrive:"] = withSubmenu(addAllowed, "Google Drive", "addFilesFromGoogleDriveSubMenuItem:");
    t["addFilesFromDropbox:"] = withSubmenu(addAllowed, "Dropbox", "addFilesFromDropboxSubMenuItem:");
    t["addFilesFromOneDrive:"] = withSubmenu(addAllowed, "OneDrive", "addFilesFromOneDriveSubMenuItem:");
    t["presentPanelToEncrypt:"] =
        enabledWhen([](const S& s) { return s.supportsEncryptArchive && !s.isEmpty && s.archiveWasntBurned; });
    for (const char* a : {"presentPanelToExtractFiles:", "presentPanelToExtractFilesToICloudDrive:",
                          "extractFilesToDropboxSubMenuItem:", "extractFilesToOneDriveSubMenuItem:",
                          "extractFilesToGoogleDriveSubMenuItem:"})
      t[a] = enabledWhen(extractAllowed);
    t["extractFilesToDropbox:"] = withSubmenu(extractAllowed, "Dropbox", "extractFilesToDropboxSubMenuItem:");
    t["extractFilesToOneDrive:"] = withSubmenu(extractAllowed, "OneDrive", "extractFilesToOneDriveSubMenuItem:");
    t["extractFilesToGoogleDrive:"] = withSubmenu(extractAllowed, "Google Drive", "extractFilesToGoogleDriveSubMenuItem:");
    t["extractFilesToLinkora:"] = enabledWhen([](const S& s) { return extractAllowed(s) && !s.isSelectedFolder; });
    const std::pair<const char*, const char*> linkCommands[] = {
        {"composeMailAndInsertTheLinkUsingDropbox:", "Dropbox"},
        {"composeMailAndInsertTheLinkUsingOneDrive:", "OneDrive"},
        {"composeMailAndInsertTheLinkUsingGoogleDrive:", "Google Drive"},
        {"composePasteboardAndInsertTheLinkUsingDropbox:", "Dropbox"},
        {"composePasteboardAndInsertTheLinkUsingGoogleDrive:", "Google Drive"},
        {"composePasteboardAndInsertTheLinkUsingOneDrive:", "OneDrive"}};
    static std::vector<QByteArray> subActions;  // the sub-item actions live as long as the table
    for (const auto& [action, service] : linkCommands) {
      QByteArray sub(action);
      sub.chop(1);
      sub += "SubMenuItem:";
      subActions.push_back(sub);
      t[action] = withSubmenu(extractAllowed, service, subActions.back().constData());
    }
    for (const char* a : {"composeMailAndInsertTheLinkUsingDropboxSubMenuItem:",
                          "composePasteboardAndInsertTheLinkUsingGoogleDriveSubMenuItem:",
                          "composeMailAndInsertTheLinkUsingOneDriveSubMenuItem:"})
      t[a] = enabledWhen(extractAllowed);
    for (const char* a : {"composeMailAndOrderFront:", "composeMailAndInsertTheLinkUsingLinkora:",
                          "composePasteboardAndInsertTheLinkUsingLinkora:"})
      t[a] = enabledWhen(sharingAllowed);
    t["composePasteboardAndInsertTheLink:"] = [](const S& s, qint64, bool, A& a) {
      a.removeSubmenu = true;
      if (!s.isCloudFile && !s.hasDefaultShareService) {
        a.title = localized("Share via Clipboard...");
        a.clipboardShareSubmenu = true;
        a.enabled = true;
      } else {
        a.title = localized("Share via Clipboard");
        a.enabled = sharingAllowed(s);
      }
    };
    t["presentBurnSheet:"] = enabledWhen([](const S& s) { return !s.isSplit && !s.isEmpty; });
    t["presentPanelToDeleteZipArchive:"] = enabledWhen([](const S& s) { return !s.isUnsavedTmpArchive; });
    t["presentPanelToDeleteFiles:"] = enabledWhen([](const S& s) {
      return s.supportsDeleteFiles && something(s) && !s.emailAfterSuccessfulAdd && s.archiveWasntBurned && !s.rootSelected;
    });
    t["showGetInfoWindow:"] = enabledWhen(something);
    t["togglePreviewPanelShown:"] = [](const S& s, qint64, bool, A& a) {
      a.enabled = !s.emailAfterSuccessfulAdd && something(s);
      a.title = s.selectedCount == 1 ? localized("Quick Look \"%@\"").replace("%@", s.firstFilename) : localized("Quick Look");
    };
    t["openSelection:"] = [](const S& s, qint64, bool, A& a) {
      a.enabled = something(s);
      if (s.selectedCount == 1)
        a.title = (InstallerKinds::isInstaller(s.firstPath) ? localized("Install \"%@\"") : localized("Open \"%@\""))
                      .replace("%@", s.firstFilename);
      else if (s.selectedCount > 1)
        a.title = localized("Open");
    };
    t["openSelectionWith:"] = [](const S& s, qint64, bool represented, A& a) {
      if (represented) return;  // an application of the submenu
      a.enabled = s.selectedCount == 1 && !s.firstIsFolder;
      if (a.enabled) {
        const qsizetype dot = s.firstFilename.lastIndexOf('.');
        a.openWithExtension = dot > 0 ? s.firstFilename.mid(dot + 1) : QString();
      }
    };
    t["arrangeFileEntries:"] = [](const S& s, qint64 tag, bool, A& a) {
      const QString key = entryKeyNameForMenuItemTag(tag);
      a.enabled = !(s.isLha && key == "isEncrypted");
      a.checked = key == s.sortKey;
    };
    t["presentAddFolderSheet:"] =
        enabledWhen([](const S& s) { return !s.isLha && s.supportsAddFiles && s.archiveWasntBurned; });
    t["showPackageContents:"] = enabledWhen([](const S& s) { return s.selectedCount == 1 && s.firstIsBundle; });
    t["presentPanelToRenameZipArchive:"] = enabledWhen([](const S& s) { return !something(s); });
    t["presentPanelToRenameFiles:"] =
        enabledWhen([](const S& s) { return s.selectedCount == 1 && s.supportsRenameFiles && !s.rootSelected; });
    t["presentPanelToMoveFiles:"] =
        enabledWhen([](const S& s) { return something(s) && s.supportsRenameFiles && !s.rootSelected; });
    t["presentPanelToConvertFiles:"] = enabledWhen(something);
    t["presentPanelToConvertAndMailFiles:"] = enabledWhen(something);
    t["presentPanelToShowDetailedDiagnostic:"] = enabledWhen([](const S& s) { return !s.isEmpty; });
    t["presentPanelToShowDiagnostic:"] = enabledWhen([](const S& s) { return !s.isEmpty; });
    t["pasteItem:"] = [](const S& s, qint64, bool, A& a) {
      a.enabled = true;
      a.hidden = s.clipboardFileCount == 0;
      if (s.clipboardFileCount > 0)
        a.title = s.clipboardFileCount < 2 ? QString("Paste Item") : QString("Paste %1 Items").arg(s.clipboardFileCount);
    };
    t["removeAllFav:"] = enabledWhen([](const S&) { return false; });
    t["convertToOnePdf:"] = [](const S& s, qint64, bool, A& a) {
      a.enabled = s.supportsAddFiles && s.selectionConvertsToPdf;
      a.hidden = !a.enabled;
    };
    t["saveFilesToDropbox:"] = withSubmenu([](const S&) { return true; }, "Dropbox", "saveFilesToDropboxSubMenuItem:");
    t["saveFilesToGoogleDrive:"] =
        withSubmenu([](const S&) { return true; }, "Google Drive", "saveFilesToGoogleDriveSubMenuItem:");
    t["saveFilesToOneDrive:"] = withSubmenu([](const S&) { return true; }, "OneDrive", "saveFilesToOneDriveSubMenuItem:");
    return t;
  }();
  return table;
}

}  // namespace

MenuValidationAnswer validateMenuItem(const QString& action, qint64 tag, bool hasRepresentedObject, const S& state) {
  A answer;
  const auto& table = rules();
  const auto it = table.constFind(action);
  if (it != table.constEnd()) it.value()(state, tag, hasRepresentedObject, answer);
  return answer;
}

std::optional<bool> validateToolbarItem(const QString& action, const S& s) {
  if (action == "presentPanelToAddFiles:" || action == "presentPanelToAddFilesFromCloud:") return addAllowed(s);
  if (action == "presentPanelToExtractFiles:" || action == "presentPanelToExtractFilesToCloud:") return extractAllowed(s);
  if (action == "composeMailAndOrderFront:" || action == "composeMailAndInsertTheLink:") return sharingAllowed(s);
  return std::nullopt;
}

const QStringList& toolbarAllowedItemIdentifiers() {
  static const QStringList ids{
      "kToolBarBackItem",        "kToolBarViewTypeItem",           "kToolBarAddItem",
      "kToolBarAddFromMacItem",  "kToolBarAddFromICloudDriveItem", "kToolBarAddFromLinkoraItem",
      "kToolBarAddFromDropboxItem", "kToolBarAddFromGoogleDriveItem", "kToolBarAddFromOneDriveItem",
      "kToolBarUnzipItem",       "kToolBarUnzipToMacItem",         "kToolBarUnzipToICloudDriveItem",
      "kToolBarUnzipToLinkoraItem", "kToolBarUnzipToDropboxItem",  "kToolBarUnzipToGoogleDriveItem",
      "kToolBarUnzipToOneDriveItem", "kToolBarQuickLookItem",      "kToolBarFileSearchItem",
      "kToolBarEmailItem",       "kToolBarShareItem",              "kToolBarVaultsendItem",
      "kToolBarUserItem",        "NSToolbarSeparatorItem",         "NSToolbarSpaceItem",
      "NSToolbarFlexibleSpaceItem"};
  return ids;
}

}  // namespace quova::MenuValidation
