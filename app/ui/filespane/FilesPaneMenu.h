// The context menu of the files pane's views: open, Quick Look, Get Info, rename, delete, the deletion
// schedule, add to the archive, paste, share link and the sort items, each enabled, titled and shown as
// the controller's validation says when the menu is made.
#pragma once

#include <QMenu>

namespace quova {

class FilesPaneView;

class FilesPaneMenu {
 public:
  // Sort items: their tags and titles.
  struct SortItem {
    int tag;
    const char* title;
  };
  static const QList<SortItem>& sortItems();
  // A new menu for the pane's current selection (the caller owns it).
  static QMenu* make(FilesPaneView* pane, QWidget* parent);
};

}  // namespace quova
