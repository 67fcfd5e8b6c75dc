// The action pane's layout as plain numbers: the constants of its layout handles for every state of the
// four options (encrypt, resize photos, convert images, watermark) and of the install block, and
// whether the apply-to-all button shows. Each option's row grows by 32 points for its detail controls
// when it is on; the watermark row's detail pushes the apply button from 3 (4 when another option is
// on) to 35; the 90-point install block is added and removed at most once each way.
#pragma once

namespace quova {

struct ActionPaneOptions {
  bool encrypt = false, resizePhotos = false, convertImage = false, watermark = false;
  int countOn() const { return int(encrypt) + int(resizePhotos) + int(convertImage) + int(watermark); }
};

struct ActionPaneLayout {
  static constexpr double kOptionStep = 32;
  static constexpr double kInstallBlock = 90;
  // The scroll content's height with every option off and no install block.
  static constexpr double kBaseContentHeight = 372;

  double convertLabelTop = 60;
  double resizePhotosTop = 0, convertImageTop = 0, addWatermarkTop = 0;
  double applyButtonTop = 3;
  double lineTop = 5;
  double shareOrSaveTop = -70;
  double scrollViewContentHeight = kBaseContentHeight;
  bool applyAllHidden = true;
  bool expandForInstall = false;

  // The layout of one option turned on or off, the other options as they stand in `o`.
  void toggleEncrypt(bool on, const ActionPaneOptions& o);
  void toggleResizePhotos(bool on, const ActionPaneOptions& o);
  void toggleConvertImage(bool on, const ActionPaneOptions& o);
  void toggleAddWatermark(bool on);
  void toggleNeedInstallFromZip(bool on);
  void toggleApplyAllButton(const ActionPaneOptions& o);
  // A check box was clicked: the content grows (on) or shrinks by one option step.
  void increaseScrollContentHeight(bool on) { scrollViewContentHeight += on ? kOptionStep : -kOptionStep; }
  void increaseScrollContentHeightForInstall(bool on);
  // Before every option is turned off: the content loses the steps of those that are on.
  void updateScrollFrame(const ActionPaneOptions& o);
  // Every option's and the install block's layout for the state, then the apply button's.
  void layOut(const ActionPaneOptions& o, bool needInstallFromZip);
};

}  // namespace quova
