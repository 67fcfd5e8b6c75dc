// The zip bar's widget, 87 pixels tall over the archive pane: in status mode the archive's icon, its
// name and where it lies (the description), both elided in the middle to the width left to them (the
// description's link shows the archive in its folder), the graph of compressed against uncompressed
// size, the path bar (flat buttons, one a folder) and the back button; in progress mode the operation's
// caption, the progress bar and Cancel; in burn mode the disc usage and the disc size in place of the
// graph. It draws the controller's state and turns clicks into its calls.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "core/window/WindowValueTransformers.h"
#include "ui/window/QXBurnButton.h"
#include "ui/window/QXDiscView.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quova {

class QXZipArchive;
class QXZipBarController;
class QXZipArchiveViewController;
class QXBarGraphView;
class QXDragAndDropImageView;
class QXTexturedPopupButton;

// The progress bar drawn from its three background and three fill slices.
class SlicedProgressBar final : public QWidget {
  Q_OBJECT
 public:
  explicit SlicedProgressBar(QWidget* parent = nullptr);
  void setValue(double value);  // 0 to 1
  double value() const { return value_; }
  QSize sizeHint() const override { return {200, 10}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double value_ = 0;
  // The background's and the mercury's left, middle and right pieces, drawn for this height and ratio.
  std::array<QPixmap, 6> pieces_;
  int piecesHeight_ = -1;
  qreal piecesRatio_ = 0;
};

class ZipBarView final : public QWidget {
  Q_OBJECT
 public:
  ZipBarView(QXZipArchiveViewController* viewController, QWidget* parent = nullptr);
  static constexpr int kHeight = 87;

  QToolButton* backButton() const { return back_; }
  QPushButton* cancelButton() const { return cancel_; }
  QXBurnButton* burnButton() const { return burn_; }
  QXDiscView* discView() const { return disc_; }
  QXTexturedPopupButton* discSizeSelector() const { return discSize_; }
  QXBarGraphView* graph() const { return graph_; }
  QList<QToolButton*> pathCells() const;
  QLabel* description() const { return description_; }
  QLabel* activeEntryName() const { return activeName_; }
  // The status and progress backgrounds, which hand file drags to the window.
  QXDragAndDropImageView* statusBackground() const { return statusBackground_; }
  QXDragAndDropImageView* progressBackground() const { return progressBackground_; }
  // Draws the controller's state again.
  void refresh();
  // Follows the description's link, the archive's path: shows the archive in its folder (the file
  // manager's by default).
  std::function<void(const QString& archivePath)> revealArchive;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The status page's icon, name, description, sizes and path cells.
  void refreshStatusPage();

  QXZipArchiveViewController* vc_;
  QXZipBarController* bar_;
  QXZipArchive* archive_;
  QStackedWidget* pages_;
  QXDragAndDropImageView* statusBackground_;
  QXDragAndDropImageView* progressBackground_;
  QLabel* icon_;
  QLabel* description_;
  QLabel* activeName_;
  QWidget* stats_;
  QXBarGraphView* graph_;
  QLabel* sizesText_;
  QWidget* burnView_;
  QXDiscView* disc_;
  QXTexturedPopupButton* discSize_;
  QXBurnButton* burn_;
  QWidget* pathBar_;
  QHBoxLayout* pathLayout_;
  QList<QToolButton*> cells_;
  std::optional<AttributedFilename> shownName_;
  std::optional<ArchiveDescription> shownDescription_;
  // Sets the name, elided in the middle to the label's width (the whole name then in the tool tip).
  void showName();
  // Sets the description, its lines elided to the label's width, and the folder as its tool tip.
  void showDescription();
  QToolButton* back_;
  QLabel* operation_;
  SlicedProgressBar* progress_;
  QLabel* progressText_;
  QPushButton* cancel_;
};

}  // namespace quova
