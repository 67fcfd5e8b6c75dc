// The tables as data; the model only picks the rows of the current type.
#include "core/filespane/FilesPaneTouchBarModel.h"

#include <QHash>

namespace quova {

// Describes the bar through two static tables linked by name, one of items and one of buttons.
// reset picks the item names for a type, and data resolves each name through the tables when a
// view asks for a role. An item leads to its content by name, and a popover needs one more step
// through its scroller to reach buttons. A name missing from a table yields empty values, so a
// misspelt entry shows up as a blank item and not as an error.
QStringList FilesPaneTouchBarModel::itemNames(int type, bool hasDefaultShareService) {
  switch (type) {
    case 0: return {"addfilePopoverItem"};
    case 1:
      // The fifth place depends on the default service: with one, a single button shares directly;
      // without one, a popover offers a choice of services.
      return {"addfilePopoverItem", "unzipPopoverItem", "mailItem", "linkPopoverItem",
              hasDefaultShareService ? "shareWithDefaultCloudItem" : "sharePopoverItem"};
    case 2: return {"addWithDestinationItem", "quickLookItem", "getInfoItem"};
    case 3: return {"openItem", "quickLookItem", "getInfoItem"};
  }
  return {};
}

namespace {
// The content holds names, not objects: button names for a custom item or a scroller, the
// scroller's name for a popover. Only popovers carry an image of their own.
struct Item {
  const char* kind;
  QStringList content;
  const char* image = "";
};
const QHash<QString, Item>& items() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const QHash<QString, Item> table = {
      {"quickLookItem", {"custom", {"quickLookButton"}}},
      {"addWithDestinationItem", {"custom", {"addButton"}}},
      {"getInfoItem", {"custom", {"getInfoButton"}}},
      {"openItem", {"custom", {"openButton"}}},
      {"mailItem", {"custom", {"mailButton"}}},
      {"shareWithDefaultCloudItem", {"custom", {"directShareButton"}}},
      {"addfilePopoverItem", {"popover", {"addScrollItem"}, "touchbar-add"}},
      {"unzipPopoverItem", {"popover", {"unzipScrollItem"}, "touchbar-unzip"}},
      {"sharePopoverItem", {"popover", {"shareScrollItem"}, "touchbar-share"}},
      {"linkPopoverItem", {"popover", {"linkScrollItem"}, "touchbar-link"}},
      {"addScrollItem",
       {"scroller",
        {"addFromMacButton", "addFromiCloudButton", "addFromLinkoraButton", "addFromDropboxButton",
         "addFromGoogleDriveButton", "addFromOneDriveButton"}}},
      {"unzipScrollItem",
       {"scroller",
        {"unzipToMacButton", "unzipToiCloudButton", "unzipToDropboxButton", "unzipToGoogleDriveButton",
         "unzipToOneDriveButton"}}},
      {"shareScrollItem",
       {"scroller", {"shareToGoogleDriveButton", "shareToLinkoraButton", "shareToDropboxButton", "shareToOneDriveButton"}}},
      {"linkScrollItem",
       {"scroller", {"linkToGoogleDriveButton", "linkToLinkoraButton", "linkToDropboxButton", "linkToOneDriveButton"}}},
  };
  return table;
}
}  // namespace

QString FilesPaneTouchBarModel::kindOf(const QString& name) { return items().contains(name) ? items()[name].kind : QString(); }
// An unknown name gives an empty list, whose value(0) is an empty string, so chained lookups end
// in empty results.
QStringList FilesPaneTouchBarModel::contentOf(const QString& name) { return items().value(name).content; }
QString FilesPaneTouchBarModel::popoverImage(const QString& name) { return items().value(name).image; }

const QList<FilesPaneTouchBarModel::Button>& FilesPaneTouchBarModel::buttons() {
  // Declared before the table because its rows copy these two target names.
  static const QString pane = "pane", avc = "archive view controller";
  // The fields follow the order of Button. Only the four shareTo rows give a tag, 0 to 3, which
  // tells their common action which service was pressed; the other rows keep -1.
  static const QList<Button> table = {
      {"addButton", "", "touchbar-add", pane, "addToZipFromLocal:"},
      {"quickLookButton", "", "touchbar-eye", pane, "togglePreviewPanelShownInExpandedMode:"},
      {"getInfoButton", "", "touchbar-info", pane, "showGetInfoWindowInExpandedMode:"},
      {"openButton", "Open", "", pane, "openZipFileWithPickWindow"},
      {"addFromMacButton", "from this Mac", "", avc, "presentPanelToAddFiles:"},
      {"addFromiCloudButton", "iCloud", "touchbar-iCloud", avc, "presentPanelToAddFilesFromICloudDrive:"},
      {"addFromLinkoraButton", "Linkora", "dialog-Linkora", avc, "addFilesFromLinkora:"},
      {"addFromDropboxButton", "DropBox", "dialog-Dropbox", avc, "addFilesFromDropbox:"},
      {"addFromGoogleDriveButton", "Google Drive", "dialog-Google Drive", avc, "addFilesFromGoogleDrive:"},
      {"addFromOneDriveButton", "OneDrive", "dialog-OneDrive", avc, "addFilesFromOneDrive:"},
      {"unzipToMacButton", "to this Mac", "", avc, "presentPanelToExtractFiles:"},
      {"unzipToiCloudButton", "iCloud", "touchbar-iCloud", avc, "presentPanelToExtractFilesToICloudDrive:"},
      {"unzipToDropboxButton", "DropBox", "dialog-Dropbox", avc, "extractFilesToDropbox:"},
      {"unzipToGoogleDriveButton", "Google Drive", "dialog-Google Drive", avc, "extractFilesToGoogleDrive:"},
      {"unzipToOneDriveButton", "OneDrive", "dialog-OneDrive", avc, "extractFilesToOneDrive:"},
      {"mailButton", "", "touchbar-email", avc, "composeMailAndOrderFront:"},
      {"shareToLinkoraButton", "Linkora", "dialog-Linkora", avc, "configureDefaultCloudServiceFromTouchBar:", 0},
      {"shareToGoogleDriveButton", "Google Drive", "dialog-Google Drive", avc, "configureDefaultCloudServiceFromTouchBar:", 1},
      {"shareToDropboxButton", "DropBox", "dialog-Dropbox", avc, "configureDefaultCloudServiceFromTouchBar:", 2},
      {"shareToOneDriveButton", "OneDrive", "dialog-OneDrive", avc, "configureDefaultCloudServiceFromTouchBar:", 3},
      {"linkToLinkoraButton", "Linkora", "dialog-Linkora", avc, "composeMailAndInsertTheLinkUsingLinkora:"},
      {"linkToGoogleDriveButton", "Google Drive", "dialog-Google Drive", avc, "composeMailAndInsertTheLinkUsingGoogleDrive:"},
      {"linkToDropboxButton", "DropBox", "dialog-Dropbox", avc, "composeMailAndInsertTheLinkUsingDropbox:"},
      {"linkToOneDriveButton", "OneDrive", "dialog-OneDrive", avc, "composeMailAndInsertTheLinkUsingOneDrive:"},
      {"directShareButton", "", "touchbar-share", avc, "chooseFromSharingServicePicker:"},
  };
  return table;
}

FilesPaneTouchBarModel::Button FilesPaneTouchBarModel::button(const QString& name) {
  // A linear search is enough for a table this short. Without a match the result has empty strings
  // and tag -1.
  for (const Button& b : buttons())
    if (b.name == name) return b;
  return {};
}

void FilesPaneTouchBarModel::reset(int type, bool hasDefaultShareService, bool cloud) {
  // All the state changes between begin and end, so that a view never pairs old rows with the new
  // type or cloud flag.
  beginResetModel();
  type_ = type;
  cloud_ = cloud;
  items_ = itemNames(type, hasDefaultShareService);
  endResetModel();
}

// The list is flat: a valid parent is a row, and rows have no children.
int FilesPaneTouchBarModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant FilesPaneTouchBarModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.size()) return {};
  const QString name = items_[index.row()];
  switch (role) {
    case Qt::DisplayRole: return name;
    // For example, mailItem becomes "QXFileExpandedViewController.mailItem".
    case IdentifierRole: return QString(kPrefix) + name;
    case KindRole: return kindOf(name);
    case ButtonsRole: {
      const QString kind = kindOf(name);
      // A popover takes two steps: unzipPopoverItem gives unzipScrollItem, which gives the five
      // unzip buttons. A custom item takes one: mailItem gives mailButton.
      return kind == "popover" ? contentOf(contentOf(name).value(0)) : contentOf(name);
    }
    // A custom item borrows the image of its first button: quickLookItem leads to quickLookButton
    // and so to "touchbar-eye". openItem gets an empty image, since its button has a title
    // instead.
    case ImageRole: return kindOf(name) == "popover" ? popoverImage(name) : button(contentOf(name).value(0)).image;
    // Only Quick Look is ever disabled, and only in a cloud location.
    case EnabledRole: return name != "quickLookItem" || !cloud_;
  }
  return {};
}

}  // namespace quova
