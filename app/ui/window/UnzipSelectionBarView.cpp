// The destination menu holds the places an unzip can go; the further actions are the controller's list.
#include "ui/window/UnzipSelectionBarView.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "core/window/UnzipSelectionBarController.h"
#include "platform/MnemonicTitles.h"
#include "ui/window/WindowImages.h"

namespace quova {

// Shows the selection's text beside two buttons and leaves the decisions to the controller. A
// click travels through the button group to segmentClicked, which asks the controller what it
// means and opens a menu for two of the answers. A chosen menu entry goes back to the controller,
// a destination by its index and a further action by its title. The controller's changed signal
// runs refresh, which brings the text and the second menu up to date.
UnzipSelectionBarView::UnzipSelectionBarView(UnzipSelectionBarController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName("unzipSelectionBar");
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setObjectName("selectionText");
  row->addWidget(label_, 1);
  unzip_ = new QToolButton(this);
  unzip_->setObjectName("unzipSegment");
  unzip_->setText(tr("Unzip"));
  unzip_->setAccessibleName(tr("Unzip"));
  more_ = new QToolButton(this);
  more_->setObjectName("moreSegment");
  more_->setText(tr("More"));
  more_->setAccessibleName(tr("More actions"));
  segments_ = new QButtonGroup(this);
  // The ids 0 and 1 are the segment numbers that idClicked delivers and segmentClicked hands to
  // the controller.
  segments_->addButton(unzip_, 0);
  segments_->addButton(more_, 1);
  connect(segments_, &QButtonGroup::idClicked, this, &UnzipSelectionBarView::segmentClicked);
  row->addWidget(unzip_);
  row->addWidget(more_);
  unzipMenu_ = new QMenu(this);
  unzipMenu_->setObjectName("unzipMenu");
  for (const QString& place : UnzipSelectionBarController::destinationMenu()) unzipMenu_->addAction(place);
  // The index is the place's position in destinationMenu(), so this menu must keep that order and
  // hold no other entries.
  connect(unzipMenu_, &QMenu::triggered, this,
          [this](QAction* a) { controller_->destinationChosen(int(unzipMenu_->actions().indexOf(a))); });
  moreMenu_ = new QMenu(this);
  moreMenu_->setObjectName("moreActionMenu");
  connect(moreMenu_, &QMenu::triggered, this, [this](QAction* a) { controller_->moreActionChosen(MnemonicTitles::plain(a->text())); });
  // popup() returns at once, unlike exec(), so the click handler does not wait for the menu to
  // close.
  popUp = [](QMenu* menu, QPoint at) { menu->popup(at); };
  connect(controller_, &UnzipSelectionBarController::changed, this, &UnzipSelectionBarView::refresh);
  refresh();
}

void UnzipSelectionBarView::segmentClicked(int segment) {
  switch (controller_->segmentButtonClick(segment)) {
    case UnzipSelectionBarController::Click::ShowUnzipMenu:
      // geometry() is in the bar's coordinates, so it is the bar, not the button, that maps the
      // point to the screen.
      popUp(unzipMenu_, mapToGlobal(unzip_->geometry().bottomLeft() + QPoint(2, 2)));
      break;
    case UnzipSelectionBarController::Click::ShowMoreActionMenu:
      refresh();
      popUp(moreMenu_, mapToGlobal(QPoint(more_->geometry().x() + 2, more_->geometry().bottom() + 2)));
      break;
    default: break;
  }
}

void UnzipSelectionBarView::refresh() {
  label_->setText(controller_->selectionText());
  // The menu is made again only when its items changed: each change of the selection refreshes the bar.
  const QStringList items = controller_->moreActionMenu();
  const QList<QAction*> shown = moreMenu_->actions();
  // The sizes are compared first because std::equal takes no end for the second list and would
  // read past a shorter one.
  if (shown.size() == items.size() &&
      std::equal(shown.begin(), shown.end(), items.begin(), [](const QAction* a, const QString& t) { return MnemonicTitles::plain(a->text()) == t; }))
    return;
  // clear() deletes the actions the menu owns, so no pointer to one may be kept across a refresh.
  moreMenu_->clear();
  for (const QString& item : items) moreMenu_->addAction(item);
}

void UnzipSelectionBarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(paneBorderColor(palette()));
  p.drawLine(rect().topLeft(), rect().topRight());
}

}  // namespace quova
