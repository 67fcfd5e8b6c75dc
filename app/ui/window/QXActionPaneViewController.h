// The action pane beside the archive pane: one-click unzip with its destination menu, the four options
// for added files (encrypt, resize photos, convert images, watermark) with apply to all, the named
// filter the adds use, the install block when the archive holds installers, and the save and share
// menus. The options are written into the view controller's mirror (ActionPaneState), which also
// holds what the archive allows; the layout's numbers come from ActionPaneLayout and the destination
// from OneClickDestination. The pane only turns clicks into their calls.
#pragma once

#include <QPointer>
#include <memory>

#include "core/window/ActionPaneLayout.h"
#include "core/window/OneClickDestination.h"
#include "core/window/WindowHost.h"
#include "ui/window/QXActionPaneView.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace Stratoline {
class CloudService;
}

namespace quova {

class FilterPopup;
class OcuSegmentedControl;
class QXZipArchiveViewController;

class QXActionPaneViewController final : public QXActionPaneView {
  Q_OBJECT
 public:
  explicit QXActionPaneViewController(QXZipArchiveViewController* vc, QWidget* parent = nullptr);
  ~QXActionPaneViewController() override;

  const ActionPaneLayout& layout() const { return layout_; }
  OneClickDestination& destination() { return destination_; }
  FilterPopup* filterSelectButton() const { return filter_; }
  QPushButton* applyAllButton() const { return applyAll_; }
  QCheckBox* encryptCheckBox() const { return encrypt_; }
  QCheckBox* resizePhotosCheckBox() const { return resize_; }
  QCheckBox* convertImageCheckBox() const { return convert_; }
  QCheckBox* addWatermarkCheckBox() const { return watermark_; }
  OcuSegmentedControl* ocuSegmentControl() const { return ocu_; }
  QLabel* ocuLabel() const { return ocuLabel_; }
  QMenu* ocuMenu() const { return ocuMenu_; }
  QMenu* saveMenu() const { return saveMenu_; }
  QMenu* shareMenu() const { return shareMenu_; }
  QPushButton* installButton() const { return install_; }
  QWidget* scrollContent() const { return content_; }

  // Follows the mirror after the view controller changed it (options, support flags, installers, the
  // filter chosen elsewhere).
  void sync();
  // One-click unzip to the destination shown.
  void oneClickUnzip();
  // Shows the one-click control (not for a new, unsaved archive) and, in the next turn, the
  // destination from the preferences again.
  void showOcuMenu();
  void updateOcuSetting();
  // An item of the destination menu, by its tag.
  void ocuPathSelectAction(int tag);
  // Before the destination menu opens.
  void menuWillOpen();
  void showPanelAndDoOcu();
  void selectLastUnzipFolder();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void relayout();
  void updateLook();
  void optionClicked(bool ActionPaneState::*flag, bool on);
  void applyOptionLayout(bool ActionPaneState::*flag);
  ActionPaneOptions options() const;
  ActionPaneState& state() const;
  void rebuildOcuMenu();
  void ocuToLocal(const QString& destination);
  void ocuToCloud(const std::shared_ptr<Stratoline::CloudService>& service, const QString& path);
  void popUp(QMenu* menu, QWidget* sender);
  bool isNewUntitledArchive() const;

  QPointer<QXZipArchiveViewController> vc_;
  ActionPaneLayout layout_;
  OneClickDestination destination_;
  ActionPaneState shown_;
  bool choosingFolder_ = false;

  QWidget* titleBackground_ = nullptr;
  QLabel* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* ocuLabel_ = nullptr;
  OcuSegmentedControl* ocu_ = nullptr;
  QMenu* ocuMenu_ = nullptr;
  QLabel* convertLabel_ = nullptr;
  QCheckBox* encrypt_ = nullptr;
  QToolButton* encryptDetail_ = nullptr;
  QCheckBox* resize_ = nullptr;
  QComboBox* resizeSizes_ = nullptr;
  QCheckBox* convert_ = nullptr;
  QComboBox* convertTypes_ = nullptr;
  QCheckBox* watermark_ = nullptr;
  QLabel* watermarkDetail_ = nullptr;
  QPushButton* applyAll_ = nullptr;
  QFrame* line_ = nullptr;
  QLabel* filterLabel_ = nullptr;
  FilterPopup* filter_ = nullptr;
  QToolButton* filterPreference_ = nullptr;
  QLabel* installText_ = nullptr;
  QPushButton* install_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* share_ = nullptr;
  QPushButton* shareElse_ = nullptr;
  QMenu* saveMenu_ = nullptr;
  QMenu* shareMenu_ = nullptr;
};

}  // namespace quova
