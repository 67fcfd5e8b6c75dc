// The share picker in place of the platform's: a menu under the sender with the shared file's name,
// "Copy Link" (the clipboard, with the "copied" alert) and "E-mail Link…" (a new message whose text is
// "...has files to share with you." with the name and the link). Under the action pane's "Share
// elsewhere" button it opens 4 points left of the button's right edge, one button's height higher;
// under any other sender at its bottom left; with no sender at the pointer.
#pragma once

#include <QRect>
#include <QString>

class QMenu;
class QWidget;

namespace quova::SystemSharePicker {

QString shareText(const QString& fileName, const QString& link);
// The rectangle the menu opens under, in the sender's coordinates.
QRect anchorRect(const QWidget* sender);
// The menu, shown; it goes when closed.
QMenu* show(QWidget* sender, const QString& link, const QString& fileName);

}  // namespace quova::SystemSharePicker
