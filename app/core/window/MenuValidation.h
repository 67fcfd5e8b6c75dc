// Whether a menu or toolbar command of the archive window is enabled, with the title, hidden state,
// check mark and account submenu it takes, as one pure function of the command's action name and what
// the window knows: the archive's abilities and state, the selection, the file names on the clipboard
// and the default share service. The window gathers the state once per pass and applies the answers
// to its QActions; nothing here reads a widget or changes the window.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

struct MenuValidationState {
  // The archive's format.
  bool supportsAddFiles = false, supportsExtractFiles = false, supportsDeleteFiles = false, supportsRenameFiles = false,
       supportsEncryptArchive = false;
  // The archive.
  qint64 itemCount = 0;
  bool isEmpty = true, isSplit = false, spansMultipleFiles = false, isUnsavedTmpArchive = false, isCloudFile = false,
       isLha = false;
  // The window.
  bool emailAfterSuccessfulAdd = false, archiveWasntBurned = true, isSelectedFolder = false;
  bool canGoBack = false, canGoForward = false, canGoToParentFolder = false;
  // The selection: its size, whether it holds the root, and its first entry.
  int selectedCount = 0;
  bool rootSelected = false;
  QString firstFilename, firstPath;
  bool firstIsFolder = false, firstIsBundle = false;
  // Whether the selection can be combined into one PDF.
  bool selectionConvertsToPdf = false;
  // The key of the first sort descriptor ("" unsorted).
  QString sortKey;
  // File names on the clipboard.
  int clipboardFileCount = 0;
  bool hasDefaultShareService = false;
};

struct MenuValidationAnswer {
  bool enabled = true;
  std::optional<QString> title;
  std::optional<bool> hidden;
  std::optional<bool> checked;
  // Set for a cloud command: the service and the action of its per-account items.
  QString submenuService, submenuAction;
  // The Share via Clipboard item takes the clipboard-sharing submenu; the Open With item the
  // applications for this extension.
  bool clipboardShareSubmenu = false;
  std::optional<QString> openWithExtension;
  // An existing submenu goes first.
  bool removeSubmenu = false;
};

namespace MenuValidation {

// `tag`: the item's tag (the sort of an arrange item); `hasRepresentedObject`: an Open With submenu
// item (an application) rather than the Open With item itself.
MenuValidationAnswer validateMenuItem(const QString& action, qint64 tag, bool hasRepresentedObject,
                                      const MenuValidationState& state);
// A toolbar item; nullopt: the inherited answer.
std::optional<bool> validateToolbarItem(const QString& action, const MenuValidationState& state);
// The toolbar's allowed items in order (then the separator, space and flexible space).
const QStringList& toolbarAllowedItemIdentifiers();

}  // namespace MenuValidation
}  // namespace quova
