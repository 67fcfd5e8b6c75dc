/*
 * Decides what may be picked and what a finished sheet returns, using only the arguments passed
 * in. The file test serves single rows, the list filter corrects a proposed selection, and the
 * last function turns the final selection into the result for a code.
 */
#include "core/picker/PickerSelection.h"

#include "core/picker/PickerModes.h"

namespace quova::picker {

bool itemTypeIsAllows(const PickerItemRef& item, bool allowsOtherFileTypes, const std::optional<QStringList>& allowedFileTypes) {
  if (allowsOtherFileTypes || !item.isLeaf()) return true;
  if (!allowedFileTypes) return false;
  // The text after the name's last dot, as QFileInfo::suffix() gives it, without a file-info a row
  // (the views ask this of every row they lay out).
  const QString& name = item.name();
  const qsizetype dot = name.lastIndexOf(u'.');
  // "a.tar.gz" gives "gz"; a name without a dot gives an empty suffix. The view points into name,
  // so it must not outlive it.
  const QStringView suffix = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
  for (const QString& type : *allowedFileTypes)
    if (suffix.compare(type, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QList<int> listSelectionForProposed(const QList<int>& proposed, const QList<int>& current, bool openMode,
                                    const std::function<bool(int)>& allowed, const std::function<bool(int)>& isFolder) {
  QList<int> kept;
  for (int row : proposed)
    if (allowed(row)) kept << row;
  if (!openMode) return kept;
  int folderRow = -1;
  for (int row : kept)
    if (isFolder(row)) {
      folderRow = row;
      break;
    }
  // A folder proposed on its own is kept. With folder row 2 and file row 5 proposed together, the
  // row that was not selected before decides: from current 2 the result is 5, the folder giving
  // way.
  if (folderRow == -1 || proposed.size() < 2) return kept;
  if (current.contains(folderRow)) {
    kept.removeAll(folderRow);
    return kept;
  }
  // From current 5, adding folder row 2 changes nothing.
  return current;
}

std::optional<QList<PickerItemRef>> selectedObjectsFor(int code, const PickInput& in) {
  const QList<PickerItemRef> folder = in.currentFolder ? QList<PickerItemRef>{*in.currentFolder} : QList<PickerItemRef>{};
  const bool single = code == kCodeSave || code == kCodeUnzip || code == kCodeJobFolder;
  if (in.view == View::List) {
    // With nothing selected, the list view stands for all its allowed rows.
    if (code == kCodeAddFiles || code == kCodeOpen || code == kCodeJobItems)
      return in.selected.isEmpty() ? in.allAllowed : in.selected;
    if (single) return in.selected.isEmpty() ? QList<PickerItemRef>{} : QList<PickerItemRef>{in.selected.first()};
    if (code == kCodeDffFolders) return in.selected.isEmpty() ? folder : in.selected;
    return std::nullopt;
  }
  // Must precede the general return below, or the column view would hand over its whole selection
  // for a code that takes one object.
  if (in.view == View::Columns && single)
    return in.selected.isEmpty() ? QList<PickerItemRef>{} : QList<PickerItemRef>{in.selected.first()};
  if (!in.selected.isEmpty()) return in.selected;
  // The open code is absent here, so outside the list view an empty selection opens nothing.
  if (code == kCodeAddFiles || code == kCodeJobItems) return in.all;
  if (code == kCodeDffFolders) return folder;
  return QList<PickerItemRef>{};
}

}  // namespace quova::picker
