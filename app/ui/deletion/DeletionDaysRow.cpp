// The field's text is capped in place (its cursor kept at the end) before the stepper and label follow.
#include "ui/deletion/DeletionDaysRow.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/deletion/DeletionExpiry.h"
#include "ui/common/QXIntOnlyTextField.h"

namespace quova {

// Keeps a days field, a pair of arrows and an expiry label on the same number. Typing arrives in
// typed() and the arrows in stepped(); both refresh the label and emit daysChanged(). setDays()
// sets all three without that signal, and since setText() does not emit textEdited, no update sets
// off another.
DaysStepper::DaysStepper(QWidget* parent) : QWidget(parent) {
  setObjectName("expireDateStepper");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  up_->setObjectName("stepUp");
  up_->setAccessibleName("One Day More");
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  down_->setObjectName("stepDown");
  down_->setAccessibleName("One Day Less");
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(18, 11);
    // A held arrow repeats clicked, and each repeat is one step.
    b->setAutoRepeat(true);
    column->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

// Clamps and emits nothing, so the row can set the stepper without being called back.
void DaysStepper::setValue(int value) { value_ = std::clamp(value, 0, DeletionExpiry::kMaxDays); }

// Speaks up only if the clamped value is new: at 0, a step of -1 ends at 0 again and nothing is
// emitted.
void DaysStepper::step(int by) {
  const int before = value_;
  setValue(value_ + by);
  if (value_ != before) emit stepped(value_);
}

DeletionDaysRow::DeletionDaysRow(const QString& lead, const QString& labelSuffix, QWidget* parent) : QWidget(parent), suffix_(labelSuffix) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  field_ = new QXIntOnlyTextField(this);
  field_->setObjectName("expireDateTextField");
  // The arrows go down to 0, so the field has to accept it too.
  field_->setZeroValid(true);
  field_->setMaxLength(8);
  field_->setFixedWidth(60);
  field_->setAlignment(Qt::AlignRight);
  field_->setAccessibleName("Days");
  stepper_ = new DaysStepper(this);
  auto* days = new QLabel(lead, this);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setObjectName("expireDateLabel");
  row->addWidget(field_);
  row->addWidget(stepper_);
  // The lead and the date read as one phrase: one space apart, not the layout's gap.
  auto* phrase = new QHBoxLayout;
  phrase->setSpacing(days->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  phrase->addWidget(days);
  phrase->addWidget(label_, 1);
  row->addLayout(phrase, 1);
  connect(field_, &QLineEdit::textEdited, this, &DeletionDaysRow::typed);
  connect(stepper_, &DaysStepper::stepped, this, &DeletionDaysRow::stepped);
}

// Only the stepper clamps; the field and label take the number as given, so callers pass 0 to
// kMaxDays.
void DeletionDaysRow::setDays(int days) {
  field_->setText(QString::number(days));
  stepper_->setValue(days);
  showLabelFor(days);
}

// Puts a text in the date's place; expireDate_ stays as it was.
void DeletionDaysRow::setLabelKey(const QString& key) { label_->setText(key + suffix_); }
void DeletionDaysRow::clearLabel() { label_->clear(); }

void DeletionDaysRow::showLabelFor(int days) {
  expireDate_ = DeletionExpiry::expireDateForDays(days);
  label_->setText(DeletionExpiry::dateStringForDays(days) + suffix_);
}

void DeletionDaysRow::typed() {
  const QString capped = DeletionExpiry::cappedDaysText(field_->text());
  // setText() sends the cursor to the end, so it is skipped when nothing was capped; otherwise
  // each edit in the middle would lose its place.
  if (capped != field_->text()) field_->setText(capped);
  // Text that yields no number counts as 0 for the stepper and label, while the field keeps it.
  const int days = DeletionExpiry::daysFromText(capped).value_or(0);
  stepper_->setValue(days);
  showLabelFor(days);
  emit daysChanged();
}

// The stepper has already clamped the value, so it needs no capping here.
void DeletionDaysRow::stepped(int value) {
  field_->setText(QString::number(value));
  showLabelFor(value);
  emit daysChanged();
}

}  // namespace quova
