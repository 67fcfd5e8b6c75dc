// The days row of the deletion schedule's windows: the whole-number days field, its stepper and the label
// with the expiry day key (followed by a suffix, ")" in the dialog). Stepping writes the number into the
// field; typing caps it at 1825 and moves the stepper; either way the label and the pending expiry date
// follow.
#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QToolButton;

namespace quova {

class QXIntOnlyTextField;

// Up and down arrows over a whole number from 0 to 1825.
class DaysStepper final : public QWidget {
  Q_OBJECT
 public:
  explicit DaysStepper(QWidget* parent = nullptr);
  int value() const { return value_; }
  void setValue(int value);  // clamped, emits nothing
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  void stepped(int value);

 private:
  void step(int by);
  int value_ = 0;
  QToolButton *up_, *down_;
};

class DeletionDaysRow final : public QWidget {
  Q_OBJECT
 public:
  // `lead` is the text between the stepper and the label.
  DeletionDaysRow(const QString& lead, const QString& labelSuffix, QWidget* parent = nullptr);

  QXIntOnlyTextField* daysField() const { return field_; }
  DaysStepper* stepper() const { return stepper_; }
  QLabel* dateLabel() const { return label_; }
  QDateTime expireDate() const { return expireDate_; }

  // Shows `days` in the field, the stepper and the label, and makes it the pending date.
  void setDays(int days);
  // Shows a label of its own (a stored day key) with the suffix.
  void setLabelKey(const QString& key);
  void clearLabel();

 signals:
  void daysChanged();

 private:
  void typed();
  void stepped(int value);
  void showLabelFor(int days);

  QString suffix_;
  QXIntOnlyTextField* field_;
  DaysStepper* stepper_;
  QLabel* label_;
  QDateTime expireDate_;
};

}  // namespace quova
