// The job's watermark settings window: the 3 by 3 placement grid, four text directions, opacity, font
// and colour (through the font and colour dialogs, run by the prompter), date and time stamps and the
// text. It edits the watermark fields of the wizard's state; the wizard runs it and keeps it open while
// OK is pressed with no text.
#pragma once

#include <QDialog>

#include "core/backup/BackupWizardState.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;

namespace quova {

class BackupWatermarkWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit BackupWatermarkWindow(QWidget* parent = nullptr);

  void setValues(const BackupWizardState& state);
  // Writes the window's values into the state's watermark fields.
  void storeInto(BackupWizardState& state) const;
  QLineEdit* textField() const { return text_; }
  QButtonGroup* placements() const { return placement_; }
  QButtonGroup* directions() const { return direction_; }
  QSlider* opacity() const { return opacity_; }

  void fontChooseAction();
  void colorChooseAction();

 private:
  QButtonGroup* placement_;
  QButtonGroup* direction_;
  QSlider* opacity_;
  QCheckBox* date_;
  QCheckBox* time_;
  QLineEdit* text_;
  QString fontName_, fontSize_, fontColor_;
};

}  // namespace quova
