// The width with text is the toolbar's size hint in the text-under-icon style: measured by showing
// that style for a moment (no paint comes in between), kept until an item, the font or the style
// changes (measured again once the toolbar has handled the change), and compared with the toolbar's
// own width at each resize.
#include "ui/window/ToolbarFit.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QToolBar>

namespace quova {

ToolbarFit* ToolbarFit::follow(QToolBar* toolbar) {
  auto* fit = new ToolbarFit(toolbar);
  toolbar->installEventFilter(fit);
  fit->fit();
  return fit;
}

ToolbarFit::ToolbarFit(QToolBar* toolbar) : QObject(toolbar), toolbar_(toolbar) {}

void ToolbarFit::fit() {
  if (fitting_) return;
  fitting_ = true;
  if (withTextWidth_ < 0) {
    shownItems_ = shownItems();
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (QLayout* l = toolbar_->layout()) l->invalidate();
    withTextWidth_ = toolbar_->sizeHint().width();
  }
  const Qt::ToolButtonStyle style = withTextWidth_ <= toolbar_->width() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
  if (toolbar_->toolButtonStyle() != style) toolbar_->setToolButtonStyle(style);
  fitting_ = false;
}

QString ToolbarFit::shownItems() const {
  QString items;
  for (const QAction* a : toolbar_->actions())
    if (a->isVisible()) items += a->text() + '\n';
  return items;
}

bool ToolbarFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == toolbar_) {
    switch (event->type()) {
      case QEvent::ActionChanged:
        // Enabling and disabling an item (each validation does) changes nothing of its width.
        if (shownItems() == shownItems_) break;
        [[fallthrough]];
      case QEvent::ActionAdded:
      case QEvent::ActionRemoved:
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::Show:  // polished now: measured before, its items may have had other sizes
        if (fitting_) break;
        withTextWidth_ = -1;
        // Measured once the toolbar has made (or dropped) the item's button.
        QMetaObject::invokeMethod(this, &ToolbarFit::fit, Qt::QueuedConnection);
        break;
      case QEvent::Resize:
        fit();
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quova
