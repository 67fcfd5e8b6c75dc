// Pictures of files for the views, in place of the desktop's thumbnail service: an image file is read
// scaled down by QImageReader, a PDF gives its first page through QtPdf, and a text file gives its first
// lines drawn on a white page. Every call is synchronous and may run on any thread; the callers run them
// on worker threads and hand the images to the main thread.
#pragma once

#include <QImage>
#include <QString>

namespace quova::Thumbnailer {

// The thumbnail of the file, fitting size x size pixels; a null image when none can be made (an
// unreadable or damaged file, an empty file, a kind we cannot draw).
QImage thumbnail(const QString& path, int size = 256);
// Whether the file's type, by its extension, is an image or a PDF.
bool isImageOrPdf(const QString& path);
// The thumbnail tried at 512, then 128, 64 and 32 pixels; the first one made, centred on a clear
// 512 x 512 image; null when none is made.
QImage imageWithPreview(const QString& path);

}  // namespace quova::Thumbnailer
