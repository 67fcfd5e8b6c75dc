// The hook only builds the window; the document frames, shows and loads it.
#include "ui/window/ArchiveWindowInstall.h"

#include "core/window/WindowValueTransformers.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace quova {

QWidget* makeArchiveWindow(QXZipArchive* archive) { return new QXZipArchiveWindow(archive); }

void installArchiveWindow() { registerWindowValueTransformers(); }

}  // namespace quova
