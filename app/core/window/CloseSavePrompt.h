// The question asked when the window of a new archive that was never saved closes: Don't Save (0),
// Cancel (1) or Save (2). The view controller keeps one for the window's life; the widgets give the
// dialog (QXCloseSaveWindowController).
#pragma once

namespace quova {

class CloseSavePrompt {
 public:
  enum Answer { DontSave = 0, Cancel = 1, Save = 2 };
  virtual ~CloseSavePrompt() = default;
  // Runs the question modally and answers its code; each run starts with isSaveClose() false.
  virtual int showModal() = 0;
  // Whether the last run ended with Save (the save that follows then ends a close).
  virtual bool isSaveClose() const = 0;
  virtual void setIsSaveClose(bool saveClose) = 0;
  // The warning that files were moved into the archive, shown or hidden before a run.
  virtual void setMovedFileWarningShown(bool shown) = 0;
  virtual bool movedFileWarningShown() const = 0;
};

}  // namespace quova
