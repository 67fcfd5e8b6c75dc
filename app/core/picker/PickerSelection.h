// Which items a picker lets the user pick and which objects a confirmed sheet hands its owner, as pure
// rules over rows: the allowed test by the mode's file rule, the list view's filter of a proposed
// selection (in the open mode a folder only alone), and the picked objects per view and code.
#pragma once

#include <QList>
#include <QStringList>
#include <optional>

#include "core/cloud/QXPickerItem.h"

namespace quova::picker {

// Folders always; files when any file may be picked or their lower-cased extension is allowed (no
// list: none).
bool itemTypeIsAllows(const PickerItemRef& item, bool allowsOtherFileTypes, const std::optional<QStringList>& allowedFileTypes);

// The list view's answer to a proposed selection (rows sorted). `isFolder` and `allowed` are asked by row.
QList<int> listSelectionForProposed(const QList<int>& proposed, const QList<int>& current, bool openMode,
                                    const std::function<bool(int)>& allowed, const std::function<bool(int)>& isFolder);

enum class View { Icons = 0, List = 1, Columns = 2 };

// What the views offer when the sheet ends: the selected objects (rows in order), every object the
// view shows (the list view: its rows that the filter allows), and the current folder.
struct PickInput {
  View view = View::List;
  QList<PickerItemRef> selected;
  QList<PickerItemRef> all;
  QList<PickerItemRef> allAllowed;
  std::optional<PickerItemRef> currentFolder;
};

// The picked objects for the code; nullopt leaves selectedObjects as it was.
std::optional<QList<PickerItemRef>> selectedObjectsFor(int code, const PickInput& in);

}  // namespace quova::picker
