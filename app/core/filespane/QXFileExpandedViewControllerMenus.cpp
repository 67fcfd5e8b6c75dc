// The pane's menu validation and the sort of its lists by a sort menu item's tag.
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/filespane/NodeDisplay.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "platform/ClipboardFiles.h"

#include <algorithm>

namespace quova {

// Tags 0 to 7 index the table, and tags 1, 3 and 6 all give "name", as does a tag outside that
// range, so a negative tag never reaches the array. Sorting and the check mark in validateMenuItem
// both map tags here, so the two agree on what a tag means.
QString QXFileExpandedViewController::getEntryKeyNameForMenuItemTag(int tag) {
  static const char* const keys[] = {"isEncrypted", "name", "modificationDate", "name", "uncompressedBytes",
                                     "documentKind", "name", "compressedBytes"};
  return tag >= 0 && tag <= 7 ? QString::fromLatin1(keys[tag]) : QStringLiteral("name");
}

// Sorts both models from one remembered key and direction. Tag 2 sorts by modificationDate
// ascending, tag 2 again makes it descending, and tag 4 then starts uncompressedBytes ascending.
// Tags 4 and 7 share the Size column but not the key, so going from one to the other starts
// ascending again.
void QXFileExpandedViewController::sortListViewByMenuItemTag(int tag) {
  const QString key = getEntryKeyNameForMenuItemTag(tag);
  // The same key again reverses the order; another key starts ascending.
  sortAscending_ = sortKey_ == key ? !sortAscending_ : true;
  // Stored only after the comparison above; set earlier, the key would match itself and the
  // direction would flip on each call.
  sortKey_ = key;
  // Name is also the fallback for a key without a branch below, such as "isEncrypted".
  int column = NodeDisplay::Name;
  if (key == "modificationDate") column = NodeDisplay::DateModified;
  else if (key == "documentKind") column = NodeDisplay::Kind;
  else if (key == "uncompressedBytes" || key == "compressedBytes") column = NodeDisplay::Size;
  const Qt::SortOrder order = sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
  // Both models and the signal get the same column and order, so the list and the tree cannot
  // drift apart.
  arrayModel_.sort(column, order);
  treeModel_.sort(column, order);
  emit sortRequested(column, order);
}

// Each branch sets only the fields its action cares about; the rest, and the whole state of an
// unknown action, keep the defaults of MenuItemState.
QXFileExpandedViewController::MenuItemState QXFileExpandedViewController::validateMenuItem(const QString& action, int tag) {
  MenuItemState state;
  const NodeList sel = selectedObjects();
  // The cloud test comes first, so isSystemPath is asked about local paths only.
  auto systemPath = [](const NodePtr& n) { return !n->isCloudItem() && isSystemPath(n->path()); };
  if (action == "goBack" || action == "goForward" || action == "gotoParentFolder") {
    state.enabled = false;
  } else if (action == "showGetInfoWindow") {
    state.enabled = !sel.isEmpty();
  } else if (action == "togglePreviewPanelShown" || action == "togglePreviewPanelShownInExpandedMode") {
    // The empty test must stay in front, as first() needs at least one element.
    state.enabled = !sel.isEmpty() && !sel.first()->isCloudItem();
    if (sel.size() == 1) state.title = tr("Quick Look \u201C%1\u201D").arg(sel.first()->name());
    else if (!sel.isEmpty()) state.title = tr("Quick Look");
  } else if (action == "openSelectionInExpanded") {
    state.enabled = !sel.isEmpty();
    state.title = sel.size() == 1 ? tr("Open \u201C%1\u201D").arg(sel.first()->name())
                                  : (sel.isEmpty() ? QStringLiteral("Open") : tr("Open"));
  } else if (action == "openSelectionInExpandedWith" || action == "openSelectionWith") {
    // A tag of zero or more enables the item whatever is selected; a negative tag needs exactly
    // one selected item that is not a folder.
    state.enabled = tag >= 0 || (sel.size() == 1 && !sel.first()->isFolder());
  } else if (action == "showPackageContentsInExpanded") {
    state.enabled = sel.size() == 1 && !sel.first()->isCloudItem() && sel.first()->isBundle();
  } else if (action == "presentPanelToRenameFilesInExpandedMode") {
    state.enabled = sel.size() == 1 && sel.first() != rootFolder_ && !systemPath(sel.first());
  } else if (action == "addToZipFromLocal") {
    // The host callback may be unset, so it is tested before it is called.
    state.enabled = host_.archiveSupportsAddFiles && host_.archiveSupportsAddFiles() && !sel.isEmpty();
  } else if (action == "presentPanelToDeleteFilesInExpandedMode") {
    state.enabled = !sel.isEmpty() && !(sel.size() == 1 && systemPath(sel.first()));
  } else if (action == "presentPaneltoConfigScheduleDeletion") {
    // One item or several, each one that can be scheduled.
    const QList<DeletionNode> nodes = scheduleDeletionNodes();
    state.enabled = !nodes.isEmpty();
    // all_of is true for an empty list, so the title is chosen only when there are nodes. With
    // three nodes, two of them scheduled, it is still "Add to".
    if (state.enabled)
      state.title = std::all_of(nodes.begin(), nodes.end(),
                                [](const DeletionNode& n) { return QXScheduleForDeletionHelper::hasDeletionScheduledForNode(n); })
                        ? "Change the Deletion Schedule"
                        : "Add to the Deletion Schedule";
  } else if (action == "arrangeFileEntries") {
    const QString key = getEntryKeyNameForMenuItemTag(tag);
    // Tags 0, 4 and 7 are disabled here. The check mark compares keys and not tags, so tags 1, 3
    // and 6 are all checked while the sort is by name.
    state.enabled = key != "isEncrypted" && key != "uncompressedBytes" && key != "compressedBytes";
    state.checked = !sortKey_.isEmpty() && key == sortKey_;
  } else if (action == "getShareableLinks") {
    state.enabled = isCloudFile_ && sel.size() == 1;
  } else if (action == "pasteItem") {
    const qsizetype n = ClipboardFiles::clipboardPaths().size();
    state.visible = n > 0;
    // One path gives "Paste Item" and three give "Paste 3 Items"; with none the item is hidden and
    // its title stays unset.
    if (n > 0) state.title = n >= 2 ? QString("Paste %1 Items").arg(n) : QStringLiteral("Paste Item");
  } else if (action == "convertToOnePdf") {
    QStringList paths;
    // The host gets the cloud path for a cloud item and the local path otherwise, in selection
    // order.
    for (const NodePtr& n : sel) paths << (n->isCloudItem() ? n->cloudPath() : n->path());
    state.enabled = !sel.isEmpty() && host_.supportConvertToPdf && host_.supportConvertToPdf(paths);
    // An unsupported selection hides the item instead of only greying it out.
    state.visible = state.enabled;
  }
  return state;
}

}  // namespace quova
