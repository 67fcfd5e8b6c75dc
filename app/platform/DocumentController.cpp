// Documents are compared by their file's device and inode when both exist, so two spellings of one path
// find the same document.
#include "platform/DocumentController.h"

#include <utility>

#include <sys/stat.h>

#include <QFile>

#include "platform/MimeRegistry.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Holds the open documents and decides how long they live, and keeps the recent paths in the user
// defaults. openDocumentWithFile looks for an open document first, then makes and reads one, and
// lists it only after the reading succeeded. A document leaves through its closed signal, which
// leads to removeDocument. The destructor goes round that path and deletes windows and documents
// directly. Where either file cannot be examined, paths are compared as plain text.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa, sb;
  if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

}  // namespace

DocumentController::~DocumentController() {
  // A document's end may run posted work, where another document may close: none reaches us any more.
  const QList<Document*> documents = std::exchange(documents_, {});
  for (Document* d : documents) disconnect(d, nullptr, this, nullptr);
  // A window never outlives its document: it would reach the document's object after its end.
  for (Document* d : documents) {
    for (QWidget* w : d->windows()) delete w;
    delete d;
  }
}

void DocumentController::addDocument(Document* document) {
  // Refusing a document already listed also keeps its closed signal from being connected twice.
  if (document == nullptr || documents_.contains(document)) return;
  document->setParent(this);
  documents_ << document;
  connect(document, &Document::closed, this, [this](Document* d) { removeDocument(d); });
  emit documentAdded(document);
}

void DocumentController::removeDocument(Document* document) {
  // A document no longer listed is ignored, so it is announced and deleted only once.
  if (!documents_.removeOne(document)) return;
  disconnect(document, nullptr, this, nullptr);
  emit documentRemoved(document);
  // The call can come from within the document's own close(), which must still return, so the
  // deletion waits for the event loop.
  document->deleteLater();
}

Document* DocumentController::documentForPath(const QString& path) const {
  for (Document* d : documents_)
    if (!d->filePath().isEmpty() && sameFile(d->filePath(), path)) return d;
  return nullptr;
}

QString DocumentController::typeForContentsOfFile(const QString& path) const { return MimeRegistry::typeForFile(path); }

Document* DocumentController::openDocumentWithFile(const QString& path, bool display, QString* error) {
  if (Document* open = documentForPath(path)) {
    if (display) open->showWindows();
    return open;
  }
  const QString type = typeForContentsOfFile(path);
  Document* d = makeDocument(type);
  if (d == nullptr) {
    if (error) *error = "The document could not be opened.";
    return nullptr;
  }
  if (!d->readFromFile(path, type, error)) {
    // Not yet registered, the document has no other owner here and can be deleted at once.
    delete d;
    return nullptr;
  }
  addDocument(d);
  if (display) {
    d->makeWindowControllers();
    d->showWindows();
  }
  return d;
}

void DocumentController::noteNewRecentDocument(const QString& path) {
  UserDefaults::standard().update("RecentDocuments", [&](const QVariant& v) {
    QStringList l = v.toStringList();
    // Removing the path first moves a known entry to the front: noting c in a, b, c gives c, a, b.
    l.removeAll(path);
    l.prepend(path);
    while (l.size() > kMaxRecent) l.removeLast();
    return QVariant(l);
  });
}

void DocumentController::renameRecentDocument(const QString& oldPath, const QString& newPath) {
  UserDefaults::standard().update("RecentDocuments", [&](const QVariant& v) {
    QStringList l = v.toStringList();
    // Without this, renaming onto a listed path would list it twice: in a, b, c, renaming a to c
    // gives c, b.
    l.removeAll(newPath);
    for (QString& p : l)
      if (p == oldPath) p = newPath;
    return QVariant(l);
  });
}

QStringList DocumentController::recentDocuments() const { return UserDefaults::standard().stringArrayForKey("RecentDocuments"); }

void DocumentController::closeAllDocuments() {
  // Iterates over a copy, since each document that closes is taken out of documents_ during the
  // loop. One whose window refuses to close stays listed.
  for (Document* d : QList<Document*>(documents_)) d->close();
}

}  // namespace quova
