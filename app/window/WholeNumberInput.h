// Whole-number input: whether a partial string typed into a whole-number field stands. Empty stands;
// otherwise it must be one whole number and nothing after it, and 0 only where zero is allowed. A
// refused string beeps; no replacement and no error text are proposed.
#pragma once

#include <QString>

namespace quova {

bool wholeNumberPartialStringIsValid(const QString& partial, bool zeroValid);

}  // namespace quova
