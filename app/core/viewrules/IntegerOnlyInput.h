// Integer-only input, the rule of the integer-only fields and their formatter: whether a partial string
// typed into such a field stands. Empty stands; otherwise it must be one whole number and nothing after
// it, and 0 only where zero is allowed. A refused string beeps; no replacement and no error text are proposed.
#pragma once

#include <QString>

namespace quova {

bool integerOnlyPartialStringIsValid(const QString& partial, bool zeroValid);

}  // namespace quova
