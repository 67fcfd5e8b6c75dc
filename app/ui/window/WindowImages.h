// The window's own pictures (our SVGs, compiled into the program) drawn at the size asked for, the
// archive icons by kind with the MIME type's theme icon for a kind we have no picture of, and the
// window's light or dark look, taken from the palette: dark when the Window colour's lightness is
// below 128.
#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace quova {

// Null when there is no picture of that name.
QPixmap windowImage(const QString& name, const QSize& size, qreal devicePixelRatio = 1);
QIcon windowIcon(const QString& name, const QSize& size = QSize(24, 24));
// The picture's own size (empty when there is no picture of that name).
QSize windowImageSize(const QString& name);
// A line picture for a button: as drawn in the light look; in the dark look in the palette's button
// text colour, its shape kept (the pictures' grey lines vanish on a dark button).
QIcon windowGlyph(const QString& name, const QPalette& palette, const QSize& size = QSize(24, 24));
// The archive icon of a path ("file-512-KIND.png" by its kind), else its MIME type's theme icon.
QPixmap archiveIconForPath(const QString& path, int size);
bool isDarkPalette(const QPalette& palette);
// The border colour of the panes: black in the dark look, light grey otherwise.
QColor paneBorderColor(const QPalette& palette);

}  // namespace quova
