// What the document controller asks of an archive document and of its window's view controller. The
// controller's own answer is ProgramArchiveSeam, over the program's archive documents and windows;
// tests put a recording double in its place (controller/tests/StandInArchiveSeam.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Stratoline {
class CloudService;
}

namespace quova {

class Document;

// The cloud file an archive document was downloaded from and the folder it lies in.
struct CloudFileLink {
  std::shared_ptr<Stratoline::CloudService> service;
  QString cloudName;  // "Linkora", "Dropbox", "Google Drive" or "OneDrive"
  QString entryId;
  QString name;
  QString parentId;
  QDateTime modificationDateWhenOpen;
};

class ArchiveDocumentSeam {
 public:
  virtual ~ArchiveDocumentSeam() = default;

  // An unread archive document.
  virtual Document* makeArchive() = 0;
  virtual bool isArchive(const Document* document) const = 0;
  // Gives the document a new, empty archive of the extension's format at the path.
  virtual void createWithName(Document* document, const QString& path, const QString& extension) = 0;
  // A fresh engine archive object for the document's file.
  virtual void initWithPath(Document* document, const QString& path) = 0;
  virtual void loadAllFiles(Document* document) = 0;
  virtual void setDisplayed(Document* document, bool displayed) = 0;
  virtual void setCreatedFromJob(Document* document, bool fromJob) = 0;
  virtual bool burnedToDisc(const Document* document) const = 0;

  // The view controller of the document's window (false when it has none).
  virtual bool hasViewController(const Document* document) const = 0;
  // An empty, local, untitled archive in "QuovaNewZipTempSubFolder".
  virtual bool isTempArchive(const Document* document) const = 0;
  virtual void updateSelectedSegmentAndMainMenuViewTypeStateWithType(Document* document, int type) = 0;
  virtual void setViewType(Document* document, int type) = 0;
  // Sends the view selector of the type (0 icons, 1 list, 2 tree, 3 flow, 4 flat).
  virtual void showView(Document* document, int type) = 0;
  virtual void configureToolBarItemsState(Document* document) = 0;
  // Shows the window, adds the files (resizing images for a quality above 0) and e-mails the archive.
  virtual void emailAfterAdding(Document* document, const QStringList& files, const QString& baseURL,
                                const QString& password, int imageQuality) = 0;

  // Adds files to the archive as an operation on its queue; `done` runs on the main thread.
  virtual void addFiles(Document* document, const QStringList& files, const QString& basePath,
                        std::function<void(bool success)> done) = 0;

  // The document came from a cloud download: it knows its file and folder and reports the download.
  virtual void setCloudFile(Document* document, const CloudFileLink& link) = 0;
  // The cloud file of a document (empty entryId: not a cloud file).
  virtual CloudFileLink cloudFile(const Document* document) const = 0;
};

}  // namespace quova
