// Makes the archive window the window of every archive document the program opens, and registers the
// window's value transformers. Called once at start-up, on the main thread.
#pragma once

class QWidget;

namespace quova {

class QXZipArchive;

void installArchiveWindow();
// The window of one document (the window maker the document asks).
QWidget* makeArchiveWindow(QXZipArchive* archive);

}  // namespace quova
