/*
 * Makes, registers and shows a new archive through the document controller; when no document can
 * be made, it returns false before anything is registered or shown.
 */
#include "program/controller/NewZipDocuments.h"

#include "core/window/QXZipArchiveViewController.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/QXDocumentController.h"

namespace quova {

bool NewZipDocuments::makeArchive(const QString& path, const QString& type, bool burn) {
  Document* d = documents_.newArchiveAt(path, type);
  if (d == nullptr) return false;
  documents_.addDocument(d);
  d->makeWindowControllers();
  d->showWindows();
  // Comes after makeWindowControllers and showWindows; a missing view controller skips the bar,
  // and the result stays true.
  if (burn)
    if (QXZipArchiveViewController* vc = ArchiveViews::viewController(d)) vc->showBurnZipBar(true);
  return true;
}

void NewZipDocuments::newDocument() { documents_.newDocument(); }

}  // namespace quova
