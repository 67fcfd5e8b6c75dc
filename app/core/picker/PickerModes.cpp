/*
 * Holds one fixed row per mode and looks rows up in two ways: by mode number, used directly as the
 * position, and by confirm code, found by a search.
 */
#include "core/picker/PickerModes.h"

#include <array>

namespace quova::picker {
namespace {

// Row i must describe mode i, because modeRow() indexes without comparing the mode field. The
// table is static, so pointers into it stay valid.
const std::array<ModeRow, 9>& rows() {
  static const std::array<ModeRow, 9> table = {{
      {kModeAddFiles, Files::All, true, "addFilesView", "addFilesFromCloud:", kCodeAddFiles},
      {kModeOpen, Files::Openable, true, "openView", "openZipFromCloud:", kCodeOpen},
      {kModeNone, Files::Unchanged, false, "", "", -1},
      {kModeSave, Files::FoldersOnly, false, "saveZipView", "saveZipToCloud:", kCodeSave},
      {kModeUnzip, Files::FoldersOnly, false, "unzipView", "unzipFilesFromCloud:", kCodeUnzip},
      {kModeBrowseOnly, Files::Unchanged, false, "onlyCancelView", "", -1},
      {kModeJobFolder, Files::FoldersOnly, false, "saveJobView", "selectJobSaveFolder:", kCodeJobFolder},
      {kModeJobItems, Files::All, true, "addFromJobView", "addFilesToJob:", kCodeJobItems},
      {kModeDffFolders, Files::FoldersOnly, true, "addToDFFView", "addFoldersToDFF:", kCodeDffFolders},
  }};
  return table;
}

}  // namespace

const ModeRow* modeRow(int mode) {
  if (mode < 0 || mode >= int(rows().size())) return nullptr;
  return &rows()[size_t(mode)];
}

int modeOfCode(int code) {
  for (const ModeRow& r : rows())
    if (r.code == code && code >= 0) return r.mode;
  return -1;
}

}  // namespace quova::picker
