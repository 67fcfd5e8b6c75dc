// Kind icons are looked up once per kind; padlocks are drawn once per look and size.
#include "ui/views/EntryPictures.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "core/documents/EntryPreviewImages.h"
#include "core/documents/QXZipEntry.h"

namespace quova::EntryPictures {

// The icons are kept until the program ends. The "/" separates a folder from a file with the same
// icon name, or with none, since their fallbacks differ; a bundle counts as a file.
QIcon kindIcon(const QXZipEntry& entry, const QString& iconName) {
  static QHash<QString, QIcon> icons;
  const bool folder = entry.isFolder() && !entry.isBundle();
  const QString name = iconName.isEmpty() ? entry.fileTypeIconName() : iconName;
  const QString key = name + (folder ? "/" : "");
  auto it = icons.find(key);
  if (it == icons.end()) {
    const QIcon fallback = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    it = icons.insert(key, name.isEmpty() ? fallback : QIcon::fromTheme(name, fallback));
  }
  return *it;
}

namespace {
// The longer side becomes `size`, so the result need not be square: 400x200 at 100 gives 100x50.
// Smaller images are enlarged.
QPixmap fitted(const QImage& image, int size) {
  return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
}  // namespace

QPixmap icon(const QXZipEntry& entry, int size, const QString& iconName) {
  // A preview belongs to one entry, not to its kind, so it is tried first and stays out of the
  // pixmap cache below; it is scaled at every call.
  const QImage preview = EntryPreviewImages::previewIcon(&entry);
  if (!preview.isNull()) return fitted(preview, size);
  // Rows are painted often: a kind's pixmap is made once per size.
  static QHash<QString, QPixmap> pixmaps;
  const bool folder = entry.isFolder() && !entry.isBundle();
  const QString name = iconName.isEmpty() ? entry.fileTypeIconName() : iconName;
  const QString key = name + (folder ? "/" : "") + QString::number(size);
  auto it = pixmaps.find(key);
  // The name already found is passed on, so kindIcon() asks the entry again only when that name is
  // empty.
  if (it == pixmaps.end()) it = pixmaps.insert(key, kindIcon(entry, name).pixmap(size, size));
  return *it;
}

QPixmap picture(const QXZipEntry& entry, int size, const QString& iconName) {
  const QImage preview = EntryPreviewImages::previewImage(&entry);
  if (!preview.isNull()) return fitted(preview, size);
  // icon() tries the preview icon before the kind icon, so that small preview is the second choice
  // here.
  return icon(entry, size, iconName);
}

QPixmap padlockPicture(bool open, QSize size) {
  static QHash<QString, QPixmap> cache;
  const QString key = QString("%1 %2x%3").arg(open).arg(size.width()).arg(size.height());
  if (auto it = cache.find(key); it != cache.end()) return *it;
  QPixmap pixmap(size);
  // A new pixmap's content is undefined, so it must be cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  const QRectF body(0.5, h * 0.45, w - 1, h * 0.55 - 0.5);
  QPen shackle(QColor(110, 110, 116), std::max(1.0, w / 6));
  p.setPen(shackle);
  // Angles are in sixteenths of a degree, so 180 * 16 draws the upper half. At 8x9 the arc's ends
  // lie at y 4.1 and the body starts at 4.05; the body is filled afterwards and covers them. The
  // open shackle is shifted 2 right and 0.9 up.
  const QRectF arc(w * 0.2, 0.5, w * 0.6, h * 0.8);
  if (open)
    p.drawArc(arc.translated(w * 0.25, -h * 0.1), 0, 180 * 16);
  else
    p.drawArc(arc, 0, 180 * 16);
  QPainterPath path;
  path.addRoundedRect(body, w / 6, w / 6);
  p.fillPath(path, open ? QColor(120, 170, 90) : QColor(210, 160, 50));
  return *cache.insert(key, pixmap);
}

QPixmap padlock(const QXZipEntry& entry, QSize size) {
  const QString name = entry.lockImage();
  if (name.isEmpty()) return {};
  // Either sign is enough for the open padlock: the entry is decrypted, or its lock image name
  // contains "unlock" in any case.
  return padlockPicture(entry.isDecrypted() || name.contains("unlock", Qt::CaseInsensitive), size);
}

}  // namespace quova::EntryPictures
