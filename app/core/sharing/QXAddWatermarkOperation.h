// Puts the text watermark on every picture and PDF file among files and folders. In place
// (overwriteFiles) each file is replaced where it lies; otherwise every file, marked or copied, is
// written into a new "qvRO.XXXXXX" folder with the same layout (PDF files too), and filePaths and
// basePath then name it. Other files are left alone (or copied). A write that fails ends the run with
// success NO, and a new folder is removed; cancelling is noticed between files.
#pragma once

#include <QStringList>

#include "core/sharing/PictureOperation.h"
#include "core/sharing/WatermarkPainter.h"

namespace quova {

class QXAddWatermarkOperation : public PictureOperation {
 public:
  QXAddWatermarkOperation(QXZipArchive* archive, QStringList files, int placement, int direction, QString text,
                          QColor color, QFont font);

  QString caption() const override;
  static QStringList imageAndPdfFilesInFiles(const QStringList& files);

  QStringList filePaths() const { return paths(); }

 protected:
  bool work() override;

 private:
  const WatermarkText mark_;
};

}  // namespace quova
