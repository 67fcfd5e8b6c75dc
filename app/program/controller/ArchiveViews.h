// What the document controller asks of an archive document's window: its view controller (none for a
// document of another class or one without a window), the view a type shows, and an add of files as
// an operation on the archive's own queue.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quova {

class Document;
class QXZipArchive;
class QXZipArchiveViewController;

namespace ArchiveViews {

QXZipArchive* archive(Document* document);
const QXZipArchive* archive(const Document* document);
QXZipArchiveViewController* viewController(const Document* document);
// An empty, local, untitled archive's window (in "QuovaNewZipTempSubFolder").
bool isTempArchive(const Document* document);
// Sends the view selector of the type (0 icons, 1 list, 2 tree, 3 flow, 4 flat).
void showView(QXZipArchiveViewController& viewController, int type);
// Adds the files (resizing images for a quality above 0, encrypted with a password that is not
// empty) at the archive's root; `done` runs on the main thread. With a filter index (of the user
// default "Filter") only what passes that filter is added, through the window's filter step. A
// document that is not an archive answers false from the event loop.
void addFiles(Document* document, const QStringList& files, const QString& basePath, int imageQuality,
              std::function<void(bool success)> done, const QString& password = {}, qint64 filterIndex = -1);

}  // namespace ArchiveViews
}  // namespace quova
