// Step one has no back control; a pop there keeps it.
#include "core/vaultsend/VaultsendPages.h"

namespace quova {

void VaultsendPages::push(VaultsendPage page) {
  stack_ << page;
  current_ = page;
}

VaultsendPage VaultsendPages::pop() {
  if (stack_.size() > 1) stack_.removeLast();
  current_ = stack_.last();
  return current_;
}

void VaultsendPages::reset() {
  stack_ = {VaultsendPage::StepOne};
  current_ = VaultsendPage::StepOne;
}

}  // namespace quova
