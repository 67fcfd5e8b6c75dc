// Each step makes its operation on the copies, in place, and runs it on the caller's thread; the
// operation shows its own failure on the archive's window.
#include "core/sharing/PictureStepsInstaller.h"

#include "core/documents/PictureSteps.h"
#include "core/sharing/QXAddWatermarkOperation.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "core/sharing/QXResizeOperation.h"

namespace quova {

// Fills the table of picture steps with functions that run the real operations. It takes the
// current table, replaces the resize, watermark and convert entries together with their file
// filters, and stores the table again, so entries it does not touch survive. Each step builds an
// operation, sets it up, runs it to its end on the calling thread and returns the outcome.
void installPictureSteps() {
  PictureSteps steps = PictureSteps::current();
  steps.resizeImageFiles = &QXResizeOperation::imageFilesInFiles;
  steps.resize = [](QXZipArchive* archive, const QStringList& images, int quality, const QString& basePath) {
    auto op = std::make_shared<QXResizeOperation>(archive, images, quality);
    op->setBasePath(basePath);
    // Without this the results would go into a new folder and the caller's files would stay
    // unchanged.
    op->setOverwriteFiles(true);
    return op->runHere();
  };
  steps.watermarkFiles = &QXAddWatermarkOperation::imageAndPdfFilesInFiles;
  steps.watermark = [](QXZipArchive* archive, const QStringList& files, int placement, int direction,
                       const QString& text, const QColor& color, const QFont& font, const QString& basePath) {
    auto op = std::make_shared<QXAddWatermarkOperation>(archive, files, placement, direction, text, color, font);
    op->setBasePath(basePath);
    op->setOverwriteFiles(true);
    return op->runHere();
  };
  steps.convertImageFiles = &QXImageConvertOperation::imageFilesInFiles;
  steps.convert = [](QXZipArchive* archive, const QStringList& images, bool needConvert, int option,
                     const QString& basePath) {
    auto op = std::make_shared<QXImageConvertOperation>(archive, images);
    op->setBasePath(basePath);
    op->setConvertOption(option);
    op->setNeedConvertImage(needConvert);
    // Run in a statement of its own, so that madeFrom() is read after the work and not before it.
    const bool ok = op->runHere();
    return ConvertedPictures(ok, op->madeFrom());
  };
  PictureSteps::set(std::move(steps));
}

}  // namespace quova
