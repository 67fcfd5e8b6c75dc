// The picker's modes as one table: what each mode lets the user pick, whether several items may be
// chosen, its bottom panel, its confirm action and the code that action ends the sheet with. Mode 2 is
// no mode (only the common reset); mode 5 is browse only, which the picker sets itself.
#pragma once

#include <QString>

namespace quova::picker {

enum Mode : int {
  kModeAddFiles = 0, kModeOpen = 1, kModeNone = 2, kModeSave = 3, kModeUnzip = 4,
  kModeBrowseOnly = 5, kModeJobFolder = 6, kModeJobItems = 7, kModeDffFolders = 8,
};

enum Code : int {
  kCodeCancel = 0, kCodeAddFiles = 1, kCodeOpen = 2, kCodeSave = 3, kCodeUnzip = 4,
  kCodeJobFolder = 5, kCodeJobItems = 6, kCodeDffFolders = 7,
};
// The touch bar's Cancel ends a sheet with the platform's stop response; owners take it as cancel.
constexpr int kStopResponse = -1000;

enum class Files { Unchanged, All, Openable, FoldersOnly };

struct ModeRow {
  int mode;
  Files files;
  bool multiple;
  QString panel;    // "" for unchanged
  QString confirm;  // "" for none
  int code;         // -1 for none
};

// The row of a mode; nullptr for a number that is no mode.
const ModeRow* modeRow(int mode);
// The mode whose confirm action ends with the code (-1 for none).
int modeOfCode(int code);

}  // namespace quova::picker
