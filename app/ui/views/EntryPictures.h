// The pictures the views draw for an entry: its preview icon when the thumbnailer made one, else the
// theme icon of its kind (a folder or file icon when the theme has none); its preview image for the
// large views; and the padlock of an encrypted entry, closed until its password is known, open after.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace quova {

class QXZipEntry;

namespace EntryPictures {

// `iconName`: the kind's theme icon name when the caller has it (the models cache it), else looked up.
QIcon kindIcon(const QXZipEntry& entry, const QString& iconName = QString());
// The icon at the size asked (the preview icon scaled to fit, or the kind icon).
QPixmap icon(const QXZipEntry& entry, int size, const QString& iconName = QString());
// The preview image scaled to fit, else the icon at that size.
QPixmap picture(const QXZipEntry& entry, int size, const QString& iconName = QString());
// The padlock of the entry at the size asked; a null pixmap when the entry is not encrypted.
QPixmap padlock(const QXZipEntry& entry, QSize size);
// A padlock picture: closed or open.
QPixmap padlockPicture(bool open, QSize size);

}  // namespace EntryPictures
}  // namespace quova
