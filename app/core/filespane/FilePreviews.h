// The large previews of local image and PDF files (bmp, jpg, png, tiff, jpeg2000, gif, pdf by name;
// jpeg and tif get none), made by the Thumbnailer on a worker at 512, 128, 64 or 32 pixels and stored in
// the node on the main thread with one more image version.
#pragma once

#include <QObject>

#include "core/filespane/QXFileNode.h"

namespace quova::FilePreviews {

// Starts making the node's preview; false when none will come (a folder, another kind of file, a node
// that has one already).
bool make(const FileNodePtr& node);

}  // namespace quova::FilePreviews
