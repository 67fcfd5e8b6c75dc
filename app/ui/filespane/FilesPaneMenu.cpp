// Each action carries the controller's action name as its object name, which the validation reads.
#include "ui/filespane/FilesPaneMenu.h"

#include "core/filespane/QXFileExpandedViewController.h"
#include "ui/filespane/FilesPaneView.h"

namespace quova {

// Builds a fresh context menu for a pane, asking the controller about each entry as it is added.
// The entries are therefore a snapshot: a later change of the selection does not alter a menu
// already made. Choosing an entry calls the controller, or the pane where a window or panel of its
// own is involved. The sort entries share one action name and are told apart by the tags listed
// here.
const QList<FilesPaneMenu::SortItem>& FilesPaneMenu::sortItems() {
  static const QList<SortItem> items = {{1, "Name"}, {2, "Date Modified"}, {4, "Size"},
                                        {5, "Kind"}, {7, "Compressed Size"}, {0, "Encrypted"}};
  return items;
}

QMenu* FilesPaneMenu::make(FilesPaneView* pane, QWidget* parent) {
  QXFileExpandedViewController* c = pane->controller();
  auto* menu = new QMenu(parent);
  menu->setObjectName("filesPaneContextMenu");
  // The title passed in is only a fallback: a title from the validation wins. The default tag of
  // -1 stands for entries that are not sort items.
  auto add = [&](QMenu* into, const QString& action, const QString& title, std::function<void()> run, int tag = -1) {
    const auto state = c->validateMenuItem(action, tag);
    QAction* a = into->addAction(state.title.isEmpty() ? title : state.title);
    a->setObjectName(action);
    a->setEnabled(state.enabled);
    a->setVisible(state.visible);
    // The checked state is optional: when the validation leaves it unset, the entry does not
    // become checkable at all, which differs from being unchecked.
    if (state.checked) {
      a->setCheckable(true);
      a->setChecked(*state.checked);
    }
    // With the pane as the context object the connection ends when the pane is destroyed, so a
    // handler cannot run with a dangling pane pointer.
    QObject::connect(a, &QAction::triggered, pane, std::move(run));
    return a;
  };
  add(menu, "openSelectionInExpanded", QObject::tr("Open"), [c] { c->openSelectionInExpanded(); });
  add(menu, "togglePreviewPanelShownInExpandedMode", QObject::tr("Quick Look"), [pane] { pane->togglePreview(); });
  add(menu, "showGetInfoWindow", QObject::tr("Get Info"), [pane] { pane->showGetInfoWindow(); });
  menu->addSeparator();
  add(menu, "presentPanelToRenameFilesInExpandedMode", QObject::tr("Rename\u2026"),
      [c] { c->presentPanelToRenameFilesInExpandedMode(); });
  add(menu, "presentPanelToDeleteFilesInExpandedMode", c->isCloudFile() ? QObject::tr("Delete") : QObject::tr("Move to Trash"),
      [c] { c->presentPanelToDeleteFilesInExpandedMode(); });
  add(menu, "presentPaneltoConfigScheduleDeletion", "Add to the Deletion Schedule",
      [c] { c->presentPaneltoConfigScheduleDeletion(); });
  menu->addSeparator();
  add(menu, "addToZipFromLocal", QObject::tr("Add to Archive"), [c] { c->addToZipFromLocal(); });
  add(menu, "convertToOnePdf", QObject::tr("Combine into One PDF"), [c] { c->convertToOnePdf(); });
  add(menu, "pasteItem", "Paste Item", [c] { c->pasteItem(); });
  add(menu, "getShareableLinks", QObject::tr("Share Link\u2026"), [pane] { pane->getShareableLinks(); });
  menu->addSeparator();
  QMenu* sort = menu->addMenu(QObject::tr("Sort By"));
  sort->setObjectName("sortMenu");
  for (const SortItem& item : sortItems()) {
    const int tag = item.tag;
    // The tag is used three times: to validate the entry, to sort when it is chosen, and as the
    // action's data. It is not the position in the list: "Size", the third item, has tag 4.
    add(sort, "arrangeFileEntries", QObject::tr(item.title), [c, tag] { c->sortListViewByMenuItemTag(tag); }, tag)
        ->setData(tag);
  }
  return menu;
}

}  // namespace quova
