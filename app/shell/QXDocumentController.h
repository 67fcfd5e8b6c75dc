// The application's one document controller: every file the application is asked to open passes
// through openDocumentWithContentsOfURL, which defers it while the launch has not finished, sends a file
// that is not an archive to the drop batch, and opens an archive as a document. It also makes new
// untitled archives, tells whether the application is busy, and closes the windows for the quit.
#pragma once

#include <functional>

#include "platform/DocumentController.h"
#include "platform/OperationQueue.h"

namespace quova {

class QXDocumentController : public DocumentController {
  Q_OBJECT

 public:
  enum class DocumentClass { Archive, DraggedFile };

  explicit QXDocumentController(QObject* parent = nullptr);
  ~QXDocumentController() override;
  static QXDocumentController* shared();

  bool readyToHandleArchives() const { return ready_; }
  void setReadyToHandleArchives(bool ready) { ready_ = ready; }

  // The routing of every open. A dragged-file answer is handed back to the caller to drop.
  Document* openDocumentWithContentsOfURL(const QString& path, bool display, QString* error);
  DocumentClass documentClassForType(const QString& type) const;
  // Registers the document, except a QXDraggedFile, which is never registered.
  void addDocument(Document* document) override;
  Document* makeDocument(const QString& type) override;

  // A new untitled archive of the default format in its own temporary folder, shown in its window.
  Document* newDocument();
  // Makes the folder (milliseconds since 1970) in "QuovaNewZipTempSubFolder" and the empty "Untitled"
  // file; empty with an error text when the folder cannot be made.
  static QString createTempFilePathAccordingToTimeWithArchiveType(const QString& extension, QString* error);

  bool isBusy() const;
  // Asks each document's window whether it may close; false as soon as one refuses.
  bool tryCloseAllWindows();

  // The controller's own serial queue (cloud downloads); isBusy counts it.
  OperationQueue& operationQueue() { return downloads_; }
  // One-shot: false keeps the next loaded archive from opening its single member at once.
  bool needAutoOpenSingleZipContent() const { return needAutoOpen_; }
  void setNeedAutoOpenSingleZipContent(bool need) { needAutoOpen_ = need; }
  // Makes the archive documents (a stand-in until the archive document exists).
  void setArchiveDocumentMaker(std::function<Document*()> maker) { makeArchive_ = std::move(maker); }
  // Makes the new untitled archive of a path and type; unset, newDocument gives the archive maker's
  // document the path and type.
  void setNewArchiveDocumentMaker(std::function<Document*(const QString& path, const QString& type)> maker) {
    makeNewArchive_ = std::move(maker);
  }

 private:
  bool ready_ = false;
  bool needAutoOpen_ = true;
  OperationQueue downloads_{1};
  std::function<Document*()> makeArchive_;
  std::function<Document*(const QString&, const QString&)> makeNewArchive_;
};

}  // namespace quova
