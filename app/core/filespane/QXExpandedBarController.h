// The state of the bar above the files pane: the shown folder's name, the path bar's cells (the
// ancestors' names, root first) and whether it is hidden, whether the bar marks the files pane as the
// active pane, and which of the maximise button and the image standing for the archive pane shows.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace quova {

class QXExpandedBarController : public QObject {
  Q_OBJECT
 public:
  explicit QXExpandedBarController(QObject* parent = nullptr) : QObject(parent) {}

  QString activeNodeName() const { return activeNodeName_; }
  void setActiveNodeName(const QString& name);
  QStringList pathCells() const { return pathCells_; }
  bool pathBarHidden() const { return pathBarHidden_; }
  void setPathCells(const QStringList& cells, bool hidden);
  bool selectedBackground() const { return selected_; }
  // NO while the files pane is maximised (the maximise button hidden) changes nothing.
  void showSelectedBackground(bool selected);
  bool maxButtonHidden() const { return maxButtonHidden_; }
  bool maxImageHidden() const { return !maxButtonHidden_; }
  // Hides the max-mode image and shows the maximise button.
  void hideTheMaxZipImageView();
  void setMaxMode(bool maximised);

  // Set by the window: to the maximised files pane.
  std::function<void()> maxModeFromExpandedModeBlock;
  // Set by the window: back beside the archive pane (the max-mode image's click).
  std::function<void()> expandedModeBlock;

 signals:
  void changed();
  // The bar's buttons, for the pane.
  void goBackClicked();
  void pathCellClicked(int index);
  void gotoMaxModeClicked();

 private:
  QString activeNodeName_;
  QStringList pathCells_;
  bool pathBarHidden_ = true;
  bool selected_ = false;
  bool maxButtonHidden_ = false;
};

}  // namespace quova
