// The menu pops up from the press itself (no click is waited for), so the button stays down while
// the menu is open and draws its alternate image.
#include "ui/window/QXTexturedPopupButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/MnemonicTitles.h"
#include "ui/window/WindowImages.h"

namespace quova {

QXTexturedPopupButton::QXTexturedPopupButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setImages(image_, alternate_);
}

void QXTexturedPopupButton::setImages(const QString& image, const QString& alternateImage) {
  image_ = image;
  alternate_ = alternateImage;
  const QSize picture = windowImageSize(image_);
  // Without a picture the height stays as it was, and sizeHint() falls back to 96 by 22.
  if (!picture.isEmpty()) setFixedHeight(picture.height());
  update();
}

QSize QXTexturedPopupButton::sizeHint() const {
  const QSize picture = windowImageSize(image_);
  return picture.isEmpty() ? QSize(96, 22) : picture;
}

void QXTexturedPopupButton::setButtonMenu(QMenu* menu) {
  // Only a menu this button owns is dropped, and through deleteLater(), as the call may come from
  // that menu's own signal.
  if (menu_ && menu_ != menu && menu_->parent() == this) menu_->deleteLater();
  menu_ = menu;
  selected_ = nullptr;
  if (!menu) {
    setText({});
    return;
  }
  // Passing the flags on keeps the menu a popup window; setParent() with the parent alone would
  // make it a plain child widget.
  menu->setParent(this, menu->windowFlags());
  for (QAction* a : menu->actions()) a->setCheckable(true);
  connect(menu, &QMenu::triggered, this, &QXTexturedPopupButton::menuItemSelected);
  // The open menu takes the mouse release, so its hiding is what lets the button up.
  connect(menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
  if (QAction* first = menu->actions().value(0)) {
    // This first selection is made without sending menuItemChanged().
    first->setChecked(true);
    selected_ = first;
    setText(MnemonicTitles::plain(first->text()));
  }
}

void QXTexturedPopupButton::select(QAction* item) {
  // Clearing before setting matters when the selected item is picked again: the click has already
  // toggled it off, and this order leaves it checked.
  if (selected_) selected_->setChecked(false);
  selected_ = item;
  if (item) {
    item->setChecked(true);
    setText(MnemonicTitles::plain(item->text()));
  }
  emit menuItemChanged(item);
}

void QXTexturedPopupButton::menuItemSelected(QAction* item) {
  // Set first, so that slots on menuItemChanged() already find manuallySelected() true.
  manual_ = true;
  select(item);
}

void QXTexturedPopupButton::setSelectedMenuItem(QAction* item) { select(item); }

void QXTexturedPopupButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool on = isDown() || isChecked();
  const QRect bounds = rect();
  const qreal ratio = devicePixelRatioF();
  p.drawPixmap(bounds, windowImage(on ? alternate_ : image_, bounds.size(), ratio));
  QFont font = this->font();
  font.setPointSize(11);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(bounds, Qt::AlignCenter, text());
}

void QXTexturedPopupButton::mousePressEvent(QMouseEvent* event) {
  if (!menu_ || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  // The base class is not called on this path, so no click follows. popup() returns at once, and
  // the button stays down until the menu hides.
  event->accept();
  setDown(true);
  menu_->popup(mapToGlobal(QPoint(0, 0)));
}

}  // namespace quova
