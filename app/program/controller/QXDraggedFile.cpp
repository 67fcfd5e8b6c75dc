// The made object only tells the caller that the open "succeeded"; the caller deletes it.
#include "program/controller/QXDraggedFile.h"

#include "program/controller/QXAppDelegate.h"

namespace quova {

QXDraggedFile* QXDraggedFile::initWithURL(const QString& path) {
  auto* f = new QXDraggedFile;
  f->setFilePath(path);
  if (QXAppDelegate* d = QXAppDelegate::instance()) d->pushOpenDeferredArchiveURL(path);
  return f;
}

QXDraggedFile* QXDraggedFile::initWithContentsOfURL(const QString& path, const QString& type) {
  auto* f = new QXDraggedFile;
  f->setFilePath(path);
  f->setFileType(type);
  if (QXAppDelegate* d = QXAppDelegate::instance()) d->pushDragAndDropOperationFilename(path);
  return f;
}

}  // namespace quova
