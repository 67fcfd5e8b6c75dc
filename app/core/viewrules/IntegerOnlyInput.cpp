// The scan takes leading white space and a sign, as a number scanner does, then digits.
#include "core/viewrules/IntegerOnlyInput.h"

namespace quova {

bool integerOnlyPartialStringIsValid(const QString& partial, bool zeroValid) {
  if (partial.isEmpty()) return true;
  int i = 0;
  while (i < partial.size() && partial[i].isSpace()) ++i;
  if (i < partial.size() && (partial[i] == '+' || partial[i] == '-')) ++i;
  const int digits = i;
  bool zero = true;
  while (i < partial.size() && partial[i] >= '0' && partial[i] <= '9') {
    if (partial[i] != '0') zero = false;
    ++i;
  }
  if (i == digits || i != partial.size()) return false;
  return zeroValid || !zero;
}

}  // namespace quova
