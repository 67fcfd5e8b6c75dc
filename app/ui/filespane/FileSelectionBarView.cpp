// Segment 0 is the tool button's face, segment 1 its menu arrow.
#include "ui/filespane/FileSelectionBarView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "core/filespane/FileSelectionBarController.h"

namespace quova {

// Shows the selection's text and a split button whose face and menu entries are all filled from
// the controller. User actions go to the controller directly, and its changed signal runs
// update(), which copies every text, enabled state and visibility again. A palette change takes
// the other way round: changeEvent() tells the controller whether the look is dark, and update()
// later reads that back for the border.
FileSelectionBarView::FileSelectionBarView(FileSelectionBarController* controller, QWidget* parent)
    : QFrame(parent), controller_(controller) {
  setObjectName("fileSelectionBar");
  setFixedHeight(34);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setObjectName("selectionText");
  row->addWidget(text_, 1);
  main_ = new QToolButton(this);
  main_->setObjectName("addToZipSegmentedController");
  main_->setPopupMode(QToolButton::MenuButtonPopup);
  // The button does not take ownership of a menu given to setMenu(), so the menu is made as its
  // child to be deleted with it.
  menu_ = new QMenu(main_);
  menu_->setObjectName("moreActionMenu");
  // The title is empty only until update() sets it, since the main item's wording depends on the
  // controller's state.
  mainItem_ = menu_->addAction(QString());
  updateItem_ = menu_->addAction(tr("Update"));
  freshenItem_ = menu_->addAction(tr("Freshen"));
  moveItem_ = menu_->addAction(tr("Move"));
  // The way's number travels in the action's data, so one handler can serve the three add items
  // and pass the number to addWaySelect().
  updateItem_->setData(FileSelectionBarController::Update);
  freshenItem_->setData(FileSelectionBarController::Freshen);
  moveItem_->setData(FileSelectionBarController::Move);
  main_->setMenu(menu_);
  connect(main_, &QToolButton::clicked, controller_, &FileSelectionBarController::clickMainSegment);
  connect(mainItem_, &QAction::triggered, controller_, &FileSelectionBarController::chooseMainItem);
  for (QAction* a : {updateItem_, freshenItem_, moveItem_})
    connect(a, &QAction::triggered, controller_, [this, a] { controller_->addWaySelect(a->data().toInt()); });
  row->addWidget(main_);
  connect(controller_, &FileSelectionBarController::changed, this, &FileSelectionBarView::update);
  update();
}

void FileSelectionBarView::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // Lightness runs from 0 to 255, so a window colour of 127 counts as dark and one of 128 as
  // light.
  if (event->type() == QEvent::PaletteChange) controller_->updateDarkMode(palette().color(QPalette::Window).lightness() < 128);
}

void FileSelectionBarView::update() {
  text_->setText(controller_->selectionText());
  main_->setText(controller_->segmentLabel());
  main_->setEnabled(controller_->mainSegmentEnabled());
  mainItem_->setText(controller_->menuActionStr());
  mainItem_->setVisible(!controller_->mainItemHidden());
  updateItem_->setVisible(!controller_->updateItemHidden());
  freshenItem_->setVisible(!controller_->freshenItemHidden());
  moveItem_->setVisible(!controller_->moveItemHidden());
  // The selector names this frame by its object name, so the labels and buttons inside it get no
  // border; renaming the object would lose the line.
  setStyleSheet(QString("QFrame#fileSelectionBar { border-top: 1px solid %1; }")
                    .arg(controller_->darkMode() ? "black" : "lightgray"));
}

}  // namespace quova
