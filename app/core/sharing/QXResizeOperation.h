// Makes photos smaller: every picture (by extension) larger than the chosen size box is scaled to fit
// it, proportions kept, and encoded again in its extension's type; everything else is left as it is.
// In place (overwriteFiles) the pictures are replaced; otherwise every file is written, resized or
// copied, into a new "qvRO.XXXXXX" folder with the same layout, and files/basePath then name it. A
// write that fails ends the run with success NO (and a new folder is removed); cancelling is noticed
// between files.
#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

#include "core/sharing/PictureOperation.h"

namespace quova {

class QXResizeOperation : public PictureOperation {
 public:
  QXResizeOperation(QXZipArchive* archive, QStringList files, int imageQuality);

  QString caption() const override;
  static QStringList imageFilesInFiles(const QStringList& files);
  // The box of a size index (1: 2880 x 2304 ... 6: 640 x 480); empty for any other.
  static QSize getResizeRect(int imageQuality);
  // The size a w x h picture is scaled to so that it fits the box.
  static QSize getProportionalRectForImageRect(QSize image, QSize box);
  // The picture scaled into the box, encoded in the extension's type (empty on failure).
  static QByteArray imageDataForImage(const QImage& image, const QString& extension, QSize box, QString* error);

  QStringList files() const { return paths(); }

 protected:
  bool work() override;

 private:
  const int imageQuality_;
};

}  // namespace quova
