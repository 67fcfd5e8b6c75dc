// The scaling runs in single precision, so the shown figures round as the readable-size texts always did.
#include "core/window/ByteCountText.h"

namespace quova {

// Formats byte counts, either scaled with a unit or exact with grouped digits. FullBytes uses
// both.
QString groupedDecimal(int64_t value) {
  const bool negative = value < 0;
  // Adding 1 before negating keeps the smallest 64-bit value from overflowing.
  QString digits = QString::number(negative ? -(value + 1) + uint64_t(1) : uint64_t(value));
  // Works from the right, so earlier insertions don't shift later positions: 1234567 becomes
  // 1,234,567.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
  return negative ? "-" + digits : digits;
}

QString readableByteCount(int64_t bytes, ByteCountStyle style) {
  float v = float(bytes);
  // A negative count gives "?" in every style.
  if (v < 0) return "?";
  static const char* const units[] = {"bytes", "KB", "MB", "GB"};
  int u = 0;
  while (v >= 1024.0f && u < 3) {
    v /= 1024.0f;
    ++u;
  }
  // 2048 scales to exactly 2 and shows "2"; 1536 shows "1.5".
  const bool whole = v == float(int64_t(v));
  const QString number = QString::asprintf(v >= 100.0f || whole ? "%.0f" : "%.1f", double(v));
  QString text;
  switch (style) {
    case ByteCountStyle::NumberOnly: return number;
    case ByteCountStyle::UnitOnly: return QString::fromLatin1(units[u]);
    case ByteCountStyle::Plain:
    case ByteCountStyle::FullBytes: text = number + ' ' + QString::fromLatin1(units[u]); break;
  }
  if (style == ByteCountStyle::FullBytes) text = QString("%1 (%2 bytes)").arg(text, groupedDecimal(bytes));
  return text;
}

}  // namespace quova
