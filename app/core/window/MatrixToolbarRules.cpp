// The facts are read from the document and the view controller each time the toolbar is validated.
#include "core/window/MatrixToolbarRules.h"

#include "core/window/QXZipArchiveViewController.h"

namespace quova {

MatrixToolbarFacts matrixToolbarFacts(const QXZipArchiveViewController& controller) {
  MatrixToolbarFacts f;
  const QXZipArchive* archive = controller.zipArchive();
  const auto info = archive ? archive->supportInfo() : nullptr;
  f.supportsAddFiles = info && info->supportsAddFiles();
  f.supportsExtractFiles = info && info->supportsExtractFiles();
  f.emailAfterSuccessfulAdd = controller.emailAfterSuccessfulAdd();
  f.archiveWasntBurned = controller.archiveWasntBurned();
  f.spansMultipleFiles = archive && archive->spansMultipleFiles();
  f.isEmpty = !archive || archive->isEmpty();
  f.itemCount = archive ? archive->itemCount() : 0;
  return f;
}

std::optional<bool> matrixToolbarItemEnabled(const QString& label, const MatrixToolbarFacts& f) {
  if (label == QLatin1String("Add from"))
    return f.supportsAddFiles && !f.emailAfterSuccessfulAdd && f.archiveWasntBurned;
  if (label == QLatin1String("Unzip to"))
    return f.supportsExtractFiles && f.itemCount != 0 && !f.emailAfterSuccessfulAdd;
  if (label == QLatin1String("Email")) return !f.spansMultipleFiles && !f.emailAfterSuccessfulAdd && !f.isEmpty;
  return std::nullopt;
}

}  // namespace quova
