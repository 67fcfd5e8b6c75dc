// The label follows the window's activation (a key window's selection colours), not the view's focus.
#include "ui/filespane/FileIconDelegate.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "platform/IconItemLabel.h"

namespace quova {

// Splits an item's cell into a centred icon box and a label strip below it, and paints both from
// the model's data. For a 110 by 100 cell at the origin the box is 72 square at (19, 2), and the
// label starts at y 74, where the box ends, 108 wide and 26 high.
QRect FileIconDelegate::iconRect(const QRect& item) {
  return QRect(item.x() + (item.width() - kIcon - 8) / 2, item.y() + 2, kIcon + 8, kIcon + 8);
}

QRect FileIconDelegate::labelRect(const QRect& item) {
  return QRect(item.x() + 1, item.y() + kIcon + 10, item.width() - 2, item.height() - kIcon - 10);
}

void FileIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QRect box = iconRect(option.rect);
  if (selected) {
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    // The inactive group's highlight is used whether the window is active or not; only the label
    // is told of the activation.
    QColor fill = option.palette.color(QPalette::Inactive, QPalette::Highlight);
    fill.setAlpha(110);
    painter->fillPath(path, fill);
  }
  const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
  // Taking 4 pixels off each side of the 72-pixel box leaves the icon its 64.
  if (!icon.isNull()) icon.paint(painter, box.adjusted(4, 4, -4, -4));
  IconLabelState label;
  label.selected = selected;
  label.keyWindow = option.widget ? option.widget->isActiveWindow() : option.state.testFlag(QStyle::State_Active);
  // The callback is optional: while it is unset, no item counts as being edited.
  label.editing = editing && editing(index);
  IconItemLabel::paint(painter, index.data(Qt::DisplayRole).toString(), option.font, labelRect(option.rect),
                       option.palette, label);
  painter->restore();
}

}  // namespace quova
