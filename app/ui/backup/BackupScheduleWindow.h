// The job wizard's schedule sheet: the kind of schedule, its start time, and the daily, weekly and
// monthly settings, with the month selection inline. It edits a JobScheduleSettings; the wizard runs it
// through the prompter and checks the settings when it closes (invalid settings keep it open).
#pragma once

#include <QDialog>

#include "core/backup/BackupJobSchedule.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace quova {

class BackupScheduleWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit BackupScheduleWindow(QWidget* parent = nullptr);

  void setSettings(const JobScheduleSettings& s);
  JobScheduleSettings settings() const;

 private:
  void scheduleTypeSelected();
  void changeMonthScheduleType();

  QComboBox* type_;
  QComboBox* time_;
  QStackedWidget* views_;
  QLineEdit* dailyInterval_;
  QLineEdit* weeklyInterval_;
  QList<QCheckBox*> weekdays_;
  QRadioButton* byDay_;
  QRadioButton* byWeekday_;
  QLineEdit* monthDay_;
  QComboBox* monthWeekday_;
  QComboBox* monthWeek_;
  QList<QCheckBox*> months_;
  QString identifier_;
  QList<int> weekdayOrder_;  // in the order ticked
};

}  // namespace quova
