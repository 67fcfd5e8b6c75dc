// The archive window's touch bar as data: which state the window is in, the items each state shows,
// and every item's kind, title, image, action and tag, with the geometry of the scrolling rows of the
// popover items. The platform shows no touch bar; the window builds the platform's bar from this
// table when one is available (the test fake), and tests press items through it.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

struct TouchBarButton {
  QString name;    // the button accessor's name ("addFromMacButton")
  QString title;   // "" for an image-only button
  QString image;   // "" for a title-only button
  QString action;  // the action's name ("presentPanelToAddFiles:")
  int tag = -1;
  QRect frame;  // in its row, for buttons of scrolling rows
};

struct TouchBarItem {
  enum class Kind { Popover, ScrollRow, Button };
  QString identifier;
  Kind kind = Kind::Button;
  QString image;               // a popover's collapsed image
  QString popoverRow;          // a popover's scrolling row
  QList<TouchBarButton> buttons;  // a row's buttons, or the one button of a button item
  QRect frame;                 // a scrolling row's view
};

namespace ArchiveTouchBar {

constexpr const char* kCustomizationIdentifier = "QXZipArchiveViewController.maintouchBar";
QString identifier(const QString& itemName);

struct Conditions {
  bool deleteZip = false, deleteFile = false, isEmpty = false;
  int selectedCount = 0;
  bool filesPaneShown = false;
};
// The state: 4 deleting the archive, 5 deleting entries, 0 an empty archive, 1 nothing selected, 3
// entries selected beside the files pane, 2 entries selected.
int stateFor(const Conditions& conditions);
// The items of a state in order (none outside 0 to 5); the fifth item of state 1 shares directly
// when there is a default share service.
QStringList identifiersForState(int state, bool hasDefaultShareService);
// The item of an identifier; none for any other.
std::optional<TouchBarItem> itemForIdentifier(const QString& identifier);
// A scrolling row of n buttons: its view's frame and the frame of button i.
QRect scrollRowFrame(int buttons);
QRect scrollButtonFrame(int index);
// The service a share button's tag names.
QString serviceForShareTag(int tag);

}  // namespace ArchiveTouchBar

}  // namespace quova
