// Pictures are rendered from the SVG each time they are asked for at a new size; Qt's pixmap cache
// keeps the results.
#include "ui/window/WindowImages.h"

#include <QFile>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "core/window/WindowValueTransformers.h"

// The pictures live in this static library's resource, which the linker keeps only when asked for.
static void initWindowImages() {
  // The initialiser of a local static runs once, so each function that reads a picture can call
  // this first. Q_INIT_RESOURCE does not work inside a namespace, which is why the function stands
  // outside quova.
  static const bool done = [] {
    Q_INIT_RESOURCE(window_images);
    return true;
  }();
  (void)done;
}

namespace quova {

QPixmap windowImage(const QString& name, const QSize& size, qreal dpr) {
  initWindowImages();
  QString base = name;
  // A name with or without ".png" leads to the same SVG and the same cache key.
  if (base.endsWith(".png")) base.chop(4);
  const QString file = ":/images/" + base + ".svg";
  const QString key = QString("qv-%1-%2x%3@%4").arg(base).arg(size.width()).arg(size.height()).arg(dpr);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return pm;
  if (!QFile::exists(file)) return {};
  QSvgRenderer renderer(file);
  // The pixmap is made in device pixels: 24 by 24 at ratio 2 gives 48 by 48. The ratio is set only
  // after rendering, so the picture is drawn over all of those pixels.
  pm = QPixmap(size * dpr);
  pm.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is changed and put in the cache.
    QPainter p(&pm);
    renderer.render(&p);
  }
  pm.setDevicePixelRatio(dpr);
  QPixmapCache::insert(key, pm);
  return pm;
}

QSize windowImageSize(const QString& name) {
  initWindowImages();
  const QString file = ":/images/" + name + ".svg";
  return QFile::exists(file) ? QSvgRenderer(file).defaultSize() : QSize();
}

QIcon windowIcon(const QString& name, const QSize& size) {
  QIcon icon;
  for (qreal dpr : {1.0, 2.0}) icon.addPixmap(windowImage(name, size, dpr));
  return icon;
}

QIcon windowGlyph(const QString& name, const QPalette& palette, const QSize& size) {
  if (!isDarkPalette(palette)) return windowIcon(name, size);
  QIcon icon;
  for (qreal dpr : {1.0, 2.0}) {
    QPixmap pm = windowImage(name, size, dpr);  // painting detaches it from the cached copy
    if (pm.isNull()) continue;
    QPainter p(&pm);
    // SourceIn takes the colour from the fill and the coverage from the picture, so transparent
    // pixels stay transparent and soft edges stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter counts in device-independent units here: the 48 pixel pixmap at ratio 2 is
    // covered by a 24 by 24 rectangle.
    p.fillRect(QRectF(QPointF(0, 0), pm.deviceIndependentSize()), palette.color(QPalette::ButtonText));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QPixmap archiveIconForPath(const QString& path, int size) {
  QPixmap pm = windowImage(archiveIconResourceForPath(path), QSize(size, size));
  if (!pm.isNull()) return pm;
  // MatchExtension goes by the name alone, so the file is not read and need not exist.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme("package-x-generic")).pixmap(size, size);
}

bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor paneBorderColor(const QPalette& palette) { return isDarkPalette(palette) ? QColor(Qt::black) : QColor(Qt::lightGray); }

}  // namespace quova
