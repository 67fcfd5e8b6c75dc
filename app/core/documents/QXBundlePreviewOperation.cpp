// The bundle's folder is found below the operation's one extraction folder by the bundle's own path
// inside the archive. The picture is handed to the main thread without waiting.
#include "core/documents/QXBundlePreviewOperation.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "core/documents/DocumentLog.h"
#include "core/documents/EntryPreviewImages.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

// The members are collected once, at construction. filesToExtract hands out these same objects, so
// the root that extractEntry writes into them can be read back after the run.
QXBundlePreviewOperation::QXBundlePreviewOperation(QXZipArchive* archive, const EntryPtr& bundleEntry)
    : PreviewQueueOperation(archive), bundle_(bundleEntry) {
  files_ = findFilesToExtract();
}

ExtractEntryList QXBundlePreviewOperation::findFilesToExtract() {
  ExtractEntryList out;
  if (!bundle_ || !bundle_->isFolder() || !zipArchive()) return out;
  // The cast relies on the isFolder check above. Any entry that is not a folder gives an empty
  // list.
  for (const EntryPtr& member : zipArchive()->scanForRequiredBundleFilesIn(static_cast<const QXZipFolder*>(bundle_.get()))) {
    auto e = std::make_shared<QXExtractEntry>();
    e->archiveEntry = member;
    e->path = member->path();
    e->isFolder = member->isFolder();
    out << e;
  }
  return out;
}

QImage QXBundlePreviewOperation::bundleLockImage() {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 96), 22, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, so this is the upper half circle, ending at y 96.
  // The two lines carry it down to 120, and the body, starting at 116 and painted later, covers
  // their ends.
  p.drawArc(QRectF(78, 36, 100, 120), 0, 180 * 16);
  p.drawLine(QPointF(78, 96), QPointF(78, 120));
  p.drawLine(QPointF(178, 96), QPointF(178, 120));
  QPainterPath body;
  body.addRoundedRect(QRectF(48, 116, 160, 116), 18, 18);
  p.fillPath(body, QColor(214, 168, 60));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 70, 30));
  p.drawEllipse(QPointF(128, 164), 14, 14);
  p.drawRect(QRectF(122, 164, 12, 36));
  return image;
}

void QXBundlePreviewOperation::operateOnArchive(QXZipArchive* archive) {
  PreviewQueueOperation::operateOnArchive(archive);
  QImage image;
  if (encrypted_.load() && userCancelled_.load()) {
    image = bundleLockImage();
  } else if (!files_.isEmpty()) {
    // All members share one extraction folder, so the first one's root serves for the whole
    // bundle.
    const QString folder = files_.first()->extractToRoot;
    // cleanPath resolves ".." before the prefix test below. The slash in that test matters:
    // without it "/tmp/x12" would pass as lying inside "/tmp/x1".
    const QString bundlePath = QDir::cleanPath(folder + "/" + bundle_->path());
    QXLog_(QString("Bundle path is %1").arg(bundlePath));
    // A stored name's ".." must not lead the picture to a file beside the copies.
    if (bundle_->isBundle() && !folder.isEmpty() && bundlePath.startsWith(QDir::cleanPath(folder) + "/")) {
      QString thumbnail = bundlePath;
      if (!thumbnail.endsWith('/')) thumbnail += '/';
      thumbnail += "QuickLook/Thumbnail.jpg";
      if (QFileInfo(thumbnail).isFile()) image.load(thumbnail);
    }
  }
  if (!image.isNull() && !cancelledFromOutside()) {
    const EntryPtr target = bundle_;
    // Entry and image are captured by value because the call runs later, when this operation may
    // no longer exist.
    hopLater([target, image] { EntryPreviewImages::setPreview(target, image, image); });
  }
  // The picture is in memory by now, so the copies can go without waiting for the main thread.
  releaseTemporaryFiles();
}

std::optional<int> QXBundlePreviewOperation::passwordForFilename(std::optional<std::string>& out,
                                                                const std::string& stdName, int) {
  encrypted_.store(true);
  if (userCancelled_.load() || cancelledFromOutside()) return 2;
  const QString name = QString::fromStdString(stdName);
  const QString known = password();
  {
    std::lock_guard lock(nameMutex_);
    // The known password is offered once per name; the same name asked again means it did not fit,
    // and the sheet opens. Only the last name is remembered, so the order a, b, a offers it for
    // "a" twice. The lock ends before the sheet opens and is not held while the user types.
    if (!known.isEmpty() && (!triedAny_ || name != lastTriedName_)) {
      triedAny_ = true;
      lastTriedName_ = name;
      out = known.toStdString();
      return 1;
    }
  }
  const int code = askPasswordSheetMarked();
  if (code != 1) {
    // Makes the check at the top refuse each later request, and lets operateOnArchive choose the
    // padlock.
    userCancelled_.store(true);
    return 2;
  }
  const QString typed = password();
  out = typed.toStdString();
  if (const auto current = currentOperateEntry(); current && current->archiveEntry && current->archiveEntry->filename() == name)
    current->archiveEntry->setPassword(typed);
  return 1;
}

}  // namespace quova
