// The hook only builds the window; the document frames, shows and loads it.
#include "window/widgets/ArchiveWindowInstall.h"

#include "window/WindowValueTransformers.h"
#include "window/widgets/QXZipArchiveWindow.h"

namespace quova {

QWidget* makeArchiveWindow(QXZipArchive* archive) { return new QXZipArchiveWindow(archive); }

void installArchiveWindow() { registerWindowValueTransformers(); }

}  // namespace quova
