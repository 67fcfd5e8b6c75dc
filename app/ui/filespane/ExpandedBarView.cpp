// The path buttons are made again whenever the cells change; a click sends the cell's index.
#include "ui/filespane/ExpandedBarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "core/filespane/QXExpandedBarController.h"

namespace quova {

// Lays out a fixed row of widgets once and afterwards only refills it from the controller. The
// clicks go straight to the controller; its changed signal comes back to update(), which copies
// the name, the path cells and the hidden flags into the widgets. The only state kept here is
// maxAllowed_, set from outside, and selected_, which update() stores for paintEvent() to read.
ExpandedBarView::ExpandedBarView(QXExpandedBarController* controller, QWidget* parent)
    : QFrame(parent), controller_(controller) {
  setObjectName("expandedBar");
  setFixedHeight(30);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 6, 2);
  row->setSpacing(4);
  back_ = new QToolButton(this);
  back_->setObjectName("expandedBackButton");
  back_->setAutoRaise(true);
  back_->setArrowType(Qt::LeftArrow);
  back_->setAccessibleName(tr("Back"));
  connect(back_, &QToolButton::clicked, controller_, &QXExpandedBarController::goBackClicked);
  row->addWidget(back_);
  path_ = new QWidget(this);
  path_->setObjectName("pathBar");
  pathRow_ = new QHBoxLayout(path_);
  pathRow_->setContentsMargins(0, 0, 0, 0);
  pathRow_->setSpacing(0);
  row->addWidget(path_);
  name_ = new QLabel(this);
  // As plain text, a folder name such as "<b>x</b>" is shown letter by letter; a label's default
  // format could take it for markup.
  name_->setTextFormat(Qt::PlainText);
  name_->setObjectName("activeNodeName");
  QFont f = name_->font();
  f.setBold(true);
  name_->setFont(f);
  row->addWidget(name_, 1);
  max_ = new QToolButton(this);
  max_->setObjectName("gotoMaxModebutton");
  max_->setAutoRaise(true);
  max_->setText(QString::fromUtf8("\u2922"));
  max_->setAccessibleName(tr("Maximize Files Pane"));
  connect(max_, &QToolButton::clicked, controller_, &QXExpandedBarController::gotoMaxModeClicked);
  row->addWidget(max_);
  connect(controller_, &QXExpandedBarController::changed, this, &ExpandedBarView::update);
  // The signal reports later changes only, so the first contents are fetched here, once all the
  // widgets that update() touches exist.
  update();
}

void ExpandedBarView::setMaxButtonAllowed(bool allowed) {
  maxAllowed_ = allowed;
  update();
}

QList<QToolButton*> ExpandedBarView::pathButtons() const {
  return path_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void ExpandedBarView::update() {
  name_->setText(controller_->activeNodeName());
  max_->setVisible(maxAllowed_ && !controller_->maxButtonHidden());
  const QStringList cells = controller_->pathCells();
  QList<QToolButton*> buttons = pathButtons();
  QStringList shown;
  // The raw cell is compared, not the button's text, which has an arrow added and shows an empty
  // cell as "Cloud".
  for (QToolButton* b : buttons) shown << b->property("cell").toString();
  if (shown != cells) {
    qDeleteAll(buttons);
    for (int i = 0; i < cells.size(); ++i) {
      auto* b = new QToolButton(path_);
      b->setAutoRaise(true);
      b->setProperty("cell", cells[i]);
      b->setText((cells[i].isEmpty() ? tr("Cloud") : cells[i]) + QString::fromUtf8(" \u203A"));
      // The index is copied into the handler and stays right because a change in any cell replaces
      // the whole row of buttons.
      connect(b, &QToolButton::clicked, controller_, [this, i] { emit controller_->pathCellClicked(i); });
      pathRow_->addWidget(b);
    }
  }
  path_->setVisible(!controller_->pathBarHidden());
  selected_ = controller_->selectedBackground();
  // The class's own update() hides the widget's repaint call, so the base class is named; without
  // it a changed selected_ would not be painted.
  QFrame::update();
}

void ExpandedBarView::paintEvent(QPaintEvent* event) {
  // The active pane's bar takes a darker shade of the window's colour, in either look (a palette's
  // Midlight is lighter, and light in a dark look that leaves it unset).
  const QColor window = palette().color(QPalette::Window);
  // A factor of 115 divides the colour's brightness by 1.15, so 230 becomes about 200. The
  // temporary painter ends with this statement, before the base class paints the frame over the
  // fill.
  QPainter(this).fillRect(rect(), selected_ ? window.darker(115) : window);
  QFrame::paintEvent(event);
}

}  // namespace quova
