// The schedule sheet's controls. Weekdays are kept in the order they were ticked, as the job file
// lists them; a new monthly schedule starts with every month ticked.
#include "ui/backup/BackupScheduleWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quova {

// Shows a JobScheduleSettings as a type list, a start time and four stacked pages whose numbers
// match the type: 0 empty, 1 daily, 2 weekly, 3 monthly. setSettings loads every page whatever the
// type, and settings reads them all back, so values on a hidden page survive a change of type.
// weekdayOrder_ runs beside the weekday boxes because the boxes alone cannot tell the order of
// ticking. identifier_ has no control and is carried through unchanged.
BackupScheduleWindow::BackupScheduleWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("scheduleWindow");
  setWindowTitle("Schedule");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  type_ = new QComboBox(this);
  type_->setObjectName("scheduleTypePopup");
  type_->addItems({"Not scheduled", "Daily", "Weekly", "Monthly"});
  time_ = new QComboBox(this);
  time_->setObjectName("scheduleTimePopup");
  // Each item's index equals its tag, which lets settings() return currentIndex as timeTag and
  // setSettings clamp to 0..47.
  for (int t = 0; t < 48; ++t) time_->addItem(BackupJobSchedule::timeTitle(t), t);
  form->addRow("Schedule:", type_);
  form->addRow("Start time:", time_);
  layout->addLayout(form);

  views_ = new QStackedWidget(this);
  // An empty page for "Not scheduled" keeps page numbers equal to type numbers; without it Daily
  // would open the weekly page.
  views_->addWidget(new QWidget(views_));

  auto* dailyView = new QWidget(views_);
  auto* dailyForm = new QFormLayout(dailyView);
  dailyInterval_ = new QLineEdit(dailyView);
  dailyInterval_->setObjectName("dailyIntervalTextField");
  // The validator limits typing, not what text() returns: a field left empty comes out of
  // settings() as an empty string, and setText does not go through it.
  dailyInterval_->setValidator(new QIntValidator(0, 9999, dailyInterval_));
  dailyForm->addRow("Every (days):", dailyInterval_);
  views_->addWidget(dailyView);

  auto* weeklyView = new QWidget(views_);
  auto* weeklyLayout = new QGridLayout(weeklyView);
  weeklyInterval_ = new QLineEdit(weeklyView);
  weeklyInterval_->setObjectName("weeklyIntervalTextField");
  weeklyInterval_->setValidator(new QIntValidator(0, 9999, weeklyInterval_));
  weeklyLayout->addWidget(new QLabel("Every (weeks):", weeklyView), 0, 0);
  weeklyLayout->addWidget(weeklyInterval_, 0, 1, 1, 3);
  for (int d = 1; d <= 7; ++d) {
    auto* box = new QCheckBox(BackupJobSchedule::weekdayName(d), weeklyView);
    box->setObjectName(QString("weekday%1").arg(d));
    connect(box, &QCheckBox::toggled, this, [this, d](bool on) {
      // Removing first keeps a day in the list at most once and puts it last when ticked again: 2,
      // 5, then 2 off and on gives 5, 2.
      weekdayOrder_.removeAll(d);
      if (on) weekdayOrder_ << d;
    });
    weekdays_ << box;
    // Four boxes to a row under the interval: day 6 lands in row 1 + 5 / 4 = 2, column 5 % 4 = 1.
    weeklyLayout->addWidget(box, 1 + (d - 1) / 4, (d - 1) % 4);
  }
  views_->addWidget(weeklyView);

  auto* monthlyView = new QWidget(views_);
  auto* monthly = new QGridLayout(monthlyView);
  // The two radio buttons share a parent, so Qt makes them exclusive: checking one unchecks the
  // other.
  byDay_ = new QRadioButton("Day", monthlyView);
  byDay_->setObjectName("monthDayRadioButton");
  byWeekday_ = new QRadioButton("The", monthlyView);
  byWeekday_->setObjectName("monthWeekDayRadioButton");
  monthDay_ = new QLineEdit(monthlyView);
  monthDay_->setObjectName("monthlyDayTextField");
  monthDay_->setValidator(new QIntValidator(0, 99, monthDay_));
  monthWeek_ = new QComboBox(monthlyView);
  monthWeek_->setObjectName("monthlyWeekDaySpecificPopup");
  for (int w = 0; w <= 4; ++w) monthWeek_->addItem(BackupJobSchedule::weekTitle(w), w);
  monthWeekday_ = new QComboBox(monthlyView);
  monthWeekday_->setObjectName("monthlyWeekDayPopup");
  // These items start at day 1, so an index is one less than its day, unlike the week list above,
  // where index and value agree.
  for (int d = 1; d <= 7; ++d) monthWeekday_->addItem(BackupJobSchedule::weekdayName(d), d);
  monthly->addWidget(byDay_, 0, 0);
  monthly->addWidget(monthDay_, 0, 1);
  monthly->addWidget(byWeekday_, 1, 0);
  monthly->addWidget(monthWeek_, 1, 1);
  monthly->addWidget(monthWeekday_, 1, 2);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    auto* box = new QCheckBox(kMonths[m - 1], monthlyView);
    box->setObjectName(QString("month%1").arg(m));
    months_ << box;
    // Six months to a row: month 8 lands in row 2 + 7 / 6 = 3, column 7 % 6 = 1.
    monthly->addWidget(box, 2 + (m - 1) / 6, (m - 1) % 6);
  }
  // One connection serves both buttons, since choosing byWeekday_ unchecks byDay_ and so toggles
  // it too.
  connect(byDay_, &QRadioButton::toggled, this, &BackupScheduleWindow::changeMonthScheduleType);
  views_->addWidget(monthlyView);
  layout->addWidget(views_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  connect(type_, &QComboBox::currentIndexChanged, this, &BackupScheduleWindow::scheduleTypeSelected);
  setSettings({});
}

void BackupScheduleWindow::scheduleTypeSelected() {
  const int t = type_->currentIndex();
  views_->setCurrentIndex(t);
  time_->setEnabled(t != 0);
  // The first use of the monthly view ticks every month.
  if (t == 3 && std::none_of(months_.begin(), months_.end(), [](QCheckBox* b) { return b->isChecked(); }))
    for (QCheckBox* b : months_) b->setChecked(true);
}

void BackupScheduleWindow::changeMonthScheduleType() {
  const bool day = byDay_->isChecked();
  monthDay_->setEnabled(day);
  monthWeek_->setEnabled(!day);
  monthWeekday_->setEnabled(!day);
}

void BackupScheduleWindow::setSettings(const JobScheduleSettings& s) {
  identifier_ = s.identifier;
  time_->setCurrentIndex(std::clamp(s.timeTag, 0, 47));
  dailyInterval_->setText(s.dailyInterval);
  weeklyInterval_->setText(s.weeklyInterval);
  weekdayOrder_.clear();
  // Unticking fires the toggled handlers, which only remove days from the list just cleared.
  for (QCheckBox* b : weekdays_) b->setChecked(false);
  // Only days of the week are kept, in the order they were chosen.
  QList<int> order;
  // Out-of-range days are dropped and the first of any duplicates wins: 3, 9, 3, 1 becomes 3, 1.
  // The range test also keeps the index d - 1 below inside weekdays_.
  for (int d : s.weekdays)
    if (d >= 1 && d <= 7 && !order.contains(d)) order << d;
  for (int d : order) weekdays_[d - 1]->setChecked(true);
  // The ticks above already appended to this list through their handlers; assigning it makes the
  // loaded order hold whatever the signals did.
  weekdayOrder_ = order;
  (s.monthlyByDay ? byDay_ : byWeekday_)->setChecked(true);
  // Called directly because toggled fires only on a change: loading a weekday schedule into a
  // window where byDay_ was already off would leave the fields' enabled state unset.
  changeMonthScheduleType();
  monthDay_->setText(s.monthlyDay);
  monthWeek_->setCurrentIndex(std::clamp(s.monthlyWeek, 0, 4));
  // Days 1..7 become indices 0..6; a stored 0 is clamped to 1 and selects the first item.
  monthWeekday_->setCurrentIndex(std::clamp(s.monthlyWeekday, 1, 7) - 1);
  for (int m = 1; m <= 12; ++m) months_[m - 1]->setChecked(s.months.contains(m));
  // Set after the months, because scheduleTypeSelected looks at their boxes. A monthly schedule
  // loaded with no months therefore comes out with all twelve ticked.
  type_->setCurrentIndex(std::clamp(s.type, 0, 3));
  // Needed when the index did not change and no signal came, as on the first load with type 0, so
  // that the page and the start time's state still follow.
  scheduleTypeSelected();
}

JobScheduleSettings BackupScheduleWindow::settings() const {
  JobScheduleSettings s;
  s.identifier = identifier_;
  s.type = type_->currentIndex();
  s.timeTag = time_->currentIndex();
  s.dailyInterval = dailyInterval_->text();
  s.weeklyInterval = weeklyInterval_->text();
  // Days go out in the order of ticking, not by number: ticking 5 and then 2 gives 5, 2. The
  // months below go out in ascending order.
  for (int d : weekdayOrder_)
    if (weekdays_[d - 1]->isChecked()) s.weekdays << d;
  s.monthlyByDay = byDay_->isChecked();
  s.monthlyDay = monthDay_->text();
  s.monthlyWeek = monthWeek_->currentIndex();
  s.monthlyWeekday = monthWeekday_->currentIndex() + 1;
  for (int m = 1; m <= 12; ++m)
    if (months_[m - 1]->isChecked()) s.months << m;
  return s;
}

}  // namespace quova
