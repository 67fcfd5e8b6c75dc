// Days and dates of the deletion schedule's windows: a number of days N stands for 23:59 local time of
// the day N days after today; typed numbers above the highest accepted count are brought down to it.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quova {

struct DeletionExpiry {
  static constexpr int kMaxDays = 1825;
  static constexpr int kDialogDays = 30;  // what the add dialog starts at

  // 23:59 of today plus `days` (today as the shared clock says).
  static QDateTime expireDateForDays(int days);
  // The day key ("M-d-yyyy") of that date.
  static QString dateStringForDays(int days);
  // The field's text after a keystroke: "1825" for any number of 1826 or more, else as typed.
  static QString cappedDaysText(const QString& typed);
  // The field's number, or nothing when it is empty (or not a number).
  static std::optional<int> daysFromText(const QString& text);

  static QString emptyDaysText() { return QStringLiteral("Expiration days cannot be empty."); }
  static QString removeQuestionText() {
    return QStringLiteral("Are you sure you want to remove the file/folder from the deletion schedule?");
  }
  static QString removeYes() { return QStringLiteral("Yes, remove it from the deletion schedule"); }
  static QString removeNo() { return QStringLiteral("No, leave it in the deletion schedule"); }
};

}  // namespace quova
