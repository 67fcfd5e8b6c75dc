// The pictures the preview operations make for entries: a preview image (any kind of file) and a preview
// icon (images and PDFs, whose picture also serves as their icon). They are kept beside the tree, by
// entry, for as long as the entry lives; setting them raises the entry's image version and tells the
// tree's observers that "imageVersion" changed, so each view redraws that one row. Main thread for
// changes; the queries may be asked from any thread.
#pragma once

#include <QImage>

#include "core/documents/QXZipEntry.h"

namespace quova::EntryPreviewImages {

QImage previewImage(const QXZipEntry* entry);
QImage previewIcon(const QXZipEntry* entry);
bool hasPreviewImage(const QXZipEntry* entry);
// Main thread. A null icon leaves the entry's icon as it was.
void setPreview(const EntryPtr& entry, const QImage& image, const QImage& icon);
// Forgets every picture (tests).
void clearAll();

}  // namespace quova::EntryPreviewImages
