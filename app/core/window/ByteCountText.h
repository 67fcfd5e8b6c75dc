// Byte counts as people read them: the count is scaled by 1024 up to GB (1024 GB and more stay in GB),
// written with no decimal from 100 on or for a whole number and with one below, and followed by its
// unit. The styles leave out the unit or the number, or append the exact count with "," between
// groups of three digits. The exact count is the 64-bit integer, never the float the scaled number
// goes through.
#pragma once

#include <QString>
#include <cstdint>

namespace quova {

enum class ByteCountStyle { Plain, NumberOnly, UnitOnly, FullBytes };

QString readableByteCount(int64_t bytes, ByteCountStyle style);
// The count with "," between groups of three digits.
QString groupedDecimal(int64_t value);

}  // namespace quova
