// The item table is built once; the buttons of a scrolling row get their frames from their order.
#include "core/window/ArchiveTouchBar.h"

#include <QHash>

namespace quova::ArchiveTouchBar {

namespace {

// Turns the window's conditions into touch bar items in three steps: stateFor reduces them to a
// state number, identifiersForState lists the identifiers of that state, and itemForIdentifier
// looks each one up. The items sit in one constant hash, filled from the small builders below on
// the first lookup. A popover entry holds only the identifier of its scrolling row, so showing it
// open takes a second lookup. Actions are plain names here; nothing in this code calls them.
TouchBarButton button(const char* name, const char* title, const char* image, const char* action, int tag = -1) {
  return {QString::fromLatin1(name), QString::fromLatin1(title), QString::fromLatin1(image), QString::fromLatin1(action), tag, {}};
}

// A button's place in the list fixes its frame, so reordering the list is enough to move it. The
// row's own frame comes from the count: the six buttons of addScrollItem give a view 960 wide.
TouchBarItem row(const char* name, QList<TouchBarButton> buttons) {
  TouchBarItem item;
  item.identifier = identifier(QString::fromLatin1(name));
  item.kind = TouchBarItem::Kind::ScrollRow;
  for (int i = 0; i < buttons.size(); ++i) buttons[i].frame = scrollButtonFrame(i);
  item.frame = scrollRowFrame(int(buttons.size()));
  // The move comes last because the frames and the count above still need the list.
  item.buttons = std::move(buttons);
  return item;
}

// rowName must be the name of a row in the table as well; a misspelt one still builds, but the
// lookup of popoverRow then finds nothing.
TouchBarItem popover(const char* name, const char* image, const char* rowName) {
  TouchBarItem item;
  item.identifier = identifier(QString::fromLatin1(name));
  item.kind = TouchBarItem::Kind::Popover;
  item.image = QString::fromLatin1(image);
  item.popoverRow = identifier(QString::fromLatin1(rowName));
  return item;
}

// The frame stays a null rectangle, since only scrolling rows carry geometry.
TouchBarItem single(const char* name, TouchBarButton b) {
  TouchBarItem item;
  item.identifier = identifier(QString::fromLatin1(name));
  item.kind = TouchBarItem::Kind::Button;
  item.buttons = {std::move(b)};
  return item;
}

const QHash<QString, TouchBarItem>& table() {
  // A local static is initialised once, even with several threads calling, and the later calls
  // return the same hash.
  static const QHash<QString, TouchBarItem> t = [] {
    QHash<QString, TouchBarItem> h;
    // Inserting an identifier that is already there replaces the earlier item silently, so item
    // names must be unique across popovers, rows and single buttons.
    const auto put = [&h](TouchBarItem item) { h.insert(item.identifier, std::move(item)); };
    put(popover("addfilePopoverItem", "touchbar-add", "addScrollItem"));
    put(row("addScrollItem", {button("addFromMacButton", "from this Mac", "", "presentPanelToAddFiles:"),
                              button("addFromiCloudButton", "iCloud", "touchbar-iCloud", "presentPanelToAddFilesFromICloudDrive:"),
                              button("addFromLinkoraButton", "Linkora", "dialog-Linkora", "addFilesFromLinkora:"),
                              button("addFromDropboxButton", "DropBox", "dialog-Dropbox", "addFilesFromDropbox:"),
                              button("addFromGoogleDriveButton", "Google Drive", "dialog-Google Drive", "addFilesFromGoogleDrive:"),
                              button("addFromOneDriveButton", "OneDrive", "dialog-OneDrive", "addFilesFromOneDrive:")}));
    put(popover("unzipPopoverItem", "touchbar-unzip", "unzipScrollItem"));
    put(row("unzipScrollItem",
            {button("unzipToMacButton", "to this Mac", "", "presentPanelToExtractFiles:"),
             button("unzipToiCloudButton", "iCloud", "touchbar-iCloud", "presentPanelToExtractFilesToICloudDrive:"),
             button("unzipToDropboxButton", "DropBox", "dialog-Dropbox", "extractFilesToDropbox:"),
             button("unzipToGoogleDriveButton", "Google Drive", "dialog-Google Drive", "extractFilesToGoogleDrive:"),
             button("unzipToOneDriveButton", "OneDrive", "dialog-OneDrive", "extractFilesToOneDrive:")}));
    put(popover("sharePopoverItem", "touchbar-share", "shareScrollItem"));
    // These buttons share one action, so the tag tells them apart. It follows the numbering of
    // serviceForShareTag, not the position: Google Drive stands first but has tag 1. Change both
    // places together.
    put(row("shareScrollItem",
            {button("shareToGoogleDriveButton", "Google Drive", "dialog-Google Drive", "configureDefaultCloudServiceFromTouchBar:", 1),
             button("shareToLinkoraButton", "Linkora", "dialog-Linkora", "configureDefaultCloudServiceFromTouchBar:", 0),
             button("shareToDropboxButton", "DropBox", "dialog-Dropbox", "configureDefaultCloudServiceFromTouchBar:", 2),
             button("shareToOneDriveButton", "OneDrive", "dialog-OneDrive", "configureDefaultCloudServiceFromTouchBar:", 3)}));
    put(popover("linkPopoverItem", "touchbar-link", "linkScrollItem"));
    put(row("linkScrollItem",
            {button("linkToGoogleDriveButton", "Google Drive", "dialog-Google Drive", "composeMailAndInsertTheLinkUsingGoogleDrive:"),
             button("linkToLinkoraButton", "Linkora", "dialog-Linkora", "composeMailAndInsertTheLinkUsingLinkora:"),
             button("linkToDropboxButton", "DropBox", "dialog-Dropbox", "composeMailAndInsertTheLinkUsingDropbox:"),
             button("linkToOneDriveButton", "OneDrive", "dialog-OneDrive", "composeMailAndInsertTheLinkUsingOneDrive:")}));
    put(single("mailItem", button("mailButton", "", "touchbar-email", "composeMailAndOrderFront:")));
    put(single("shareWithDefaultCloudItem", button("directShareButton", "", "touchbar-share", "chooseFromSharingServicePicker:")));
    put(single("quickLookItem", button("quickLookButton", "", "touchbar-eye", "togglePreviewPanelShown:")));
    put(single("getInfoItem", button("getInfoButton", "", "touchbar-info", "showGetInfoWindow:")));
    put(single("unzipWithDestinationItem", button("unzipWithDestinationButton", "", "touchbar-unzip", "unzipFile")));
    put(single("cancelItem", button("cancelButton", "cancel", "", "cancelTouchBarButtonAction")));
    put(single("deleteZipItem", button("deleteZipButton", "delete", "", "deleteZipArchive")));
    put(single("deleteFileItem", button("deleteFileButton", "delete", "", "deleteFileFromTouchBar")));
    return h;
  }();
  return t;
}

}  // namespace

// Takes the short item name. The table's keys and the lists of identifiersForState both pass
// through here, which keeps them matching; an already prefixed name would get the prefix twice.
QString identifier(const QString& itemName) { return "QXZipArchiveViewController." + itemName; }

// The order of the tests is the priority: a pending deletion hides everything else, so deleteZip
// on an empty archive gives 4, not 0.
int stateFor(const Conditions& c) {
  if (c.deleteZip) return 4;
  if (c.deleteFile) return 5;
  // Tested before the selection, because an empty archive with a count of 0 would otherwise come
  // out as state 1.
  if (c.isEmpty) return 0;
  if (c.selectedCount == 0) return 1;
  return c.filesPaneShown ? 3 : 2;
}

QStringList identifiersForState(int state, bool hasDefaultShareService) {
  QStringList names;
  switch (state) {
    case 4: names = {"cancelItem", "deleteZipItem"}; break;
    case 5: names = {"cancelItem", "deleteFileItem"}; break;
    case 0: names = {"addfilePopoverItem"}; break;
    case 1:
      // With a default service the last place is a plain button item, otherwise the popover that
      // lets the user choose a service.
      names = {"addfilePopoverItem", "unzipPopoverItem", "mailItem", "linkPopoverItem",
               hasDefaultShareService ? "shareWithDefaultCloudItem" : "sharePopoverItem"};
      break;
    case 3: names = {"unzipWithDestinationItem", "quickLookItem", "getInfoItem"}; break;
    case 2: names = {"unzipPopoverItem", "quickLookItem", "getInfoItem"}; break;
    default: break;
  }
  QStringList ids;
  for (const QString& n : names) ids << identifier(n);
  return ids;
}

// Expects the full prefixed identifier; the short "mailItem" is not found. The result is a copy,
// so changing it leaves the table alone.
std::optional<TouchBarItem> itemForIdentifier(const QString& id) {
  const auto it = table().find(id);
  if (it == table().end()) return std::nullopt;
  return *it;
}

// Each button takes a step of 160, its 150 of width and a gap of 10, so this step must agree with
// scrollButtonFrame. The gap after the last button is part of the width.
QRect scrollRowFrame(int buttons) { return QRect(0, 0, 160 * buttons, 44); }
// Button 2 runs from x 320 to 470.
QRect scrollButtonFrame(int index) { return QRect(160 * index, 0, 150, 30); }

// Returns the service's name, which can differ from the button's title ("Dropbox" against
// "DropBox"). Any other tag, the default -1 included, gives an empty string.
QString serviceForShareTag(int tag) {
  switch (tag) {
    case 0: return "Linkora";
    case 1: return "Google Drive";
    case 2: return "Dropbox";
    case 3: return "OneDrive";
    default: return {};
  }
}

}  // namespace quova::ArchiveTouchBar
