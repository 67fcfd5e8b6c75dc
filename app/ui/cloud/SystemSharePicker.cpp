// The e-mail goes through the mail composer; the clipboard through the link actions.
#include "ui/cloud/SystemSharePicker.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "core/cloud/PickerItemLinkActions.h"
#include "platform/MailComposer.h"

namespace quova::SystemSharePicker {

// Builds the share menu and pops it up without waiting: show() returns while the menu is still
// open, and its actions run later on the link and name captured in their lambdas.
QString shareText(const QString& fileName, const QString& link) {
  return QString("...has files to share with you.\n\n%1:\n%2").arg(fileName, link);
}

QRect anchorRect(const QWidget* sender) {
  if (!sender) return {};
  QRect r = sender->rect();
  if (sender->objectName() == "shareElseButton") {
    // A 100 by 30 button gives left 96 and top -30, so the menu opens at (96, 0), level with the
    // button's top.
    r.moveLeft(r.width() - 4);
    r.moveTop(r.y() - r.height());
  }
  return r;
}

QMenu* show(QWidget* sender, const QString& link, const QString& fileName) {
  auto* menu = new QMenu(sender);
  menu->setObjectName("shareMenu");
  menu->setTitle(fileName);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* title = menu->addAction(fileName);
  title->setEnabled(false);
  menu->addSeparator();
  QAction* copy = menu->addAction(QObject::tr("Copy Link"));
  copy->setObjectName("shareCopyLink");
  copy->setData(link);
  QObject::connect(copy, &QAction::triggered, menu, [link] { PickerItemLinkActions::copySelfAsLink(link); });
  QAction* mail = menu->addAction(QObject::tr("E-mail Link…"));
  mail->setObjectName("shareEmailLink");
  QObject::connect(mail, &QAction::triggered, menu, [link, fileName] {
    MailComposer::shared().compose({QString(), shareText(fileName, link), {}});
  });
  if (sender) {
    const QRect r = anchorRect(sender);
    // QRect's bottom is top + height - 1, so one more pixel puts the menu just below the rectangle
    // instead of over its last row.
    menu->popup(sender->mapToGlobal(r.bottomLeft() + QPoint(0, 1)));
  } else {
    menu->popup(QCursor::pos());
  }
  return menu;
}

}  // namespace quova::SystemSharePicker
