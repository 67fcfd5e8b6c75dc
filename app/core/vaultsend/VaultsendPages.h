// The wizard's pages and its back stack: pushed pages are popped by Back and by the pages' OK; the run's
// pages replace the top without pushing; finishing starts over at step one.
#pragma once

#include <QList>

namespace quova {

enum class VaultsendPage {
  StepOne, StepTwo, CloudList, CloudDetail, Encrypt, StepThree,
  Watermark, ReducePhoto, ConvertPdf, CombinePdf, SaveCopy, AutoDelete,
  Finish, Rate, Survey, Thanks
};

class VaultsendPages {
 public:
  VaultsendPages() { reset(); }
  VaultsendPage current() const { return current_; }
  QList<VaultsendPage> stack() const { return stack_; }
  // Shows and pushes.
  void push(VaultsendPage page);
  // Removes the top and shows the new top (step one stays).
  VaultsendPage pop();
  // Shows without pushing.
  void show(VaultsendPage page) { current_ = page; }
  // [step one].
  void reset();

 private:
  QList<VaultsendPage> stack_;
  VaultsendPage current_ = VaultsendPage::StepOne;
};

}  // namespace quova
