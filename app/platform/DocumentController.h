// The base of the application's document controller, in place of the desktop framework's: the list of
// registered documents, opening a file through the subclass's document maker, and the recent-documents
// list kept in the user defaults ("RecentDocuments", newest first).
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "platform/Document.h"

namespace quova {

class DocumentController : public QObject {
  Q_OBJECT

 public:
  explicit DocumentController(QObject* parent = nullptr) : QObject(parent) {}
  ~DocumentController() override;

  QList<Document*> documents() const { return documents_; }
  // Registers the document; the controller owns it from then on.
  virtual void addDocument(Document* document);
  void removeDocument(Document* document);
  Document* documentForPath(const QString& path) const;

  virtual QString typeForContentsOfFile(const QString& path) const;
  // Makes an unread document of the class for the type; null when the type has no class.
  virtual Document* makeDocument(const QString& type) = 0;
  // The framework's open: an already open document comes forward; otherwise make, read, register and,
  // when displayed, make and show its windows.
  Document* openDocumentWithFile(const QString& path, bool display, QString* error);

  void noteNewRecentDocument(const QString& path);
  // A recent document's file was renamed: its entry keeps its place under the new path.
  void renameRecentDocument(const QString& oldPath, const QString& newPath);
  QStringList recentDocuments() const;
  static constexpr int kMaxRecent = 10;

  // Closes every document without asking.
  void closeAllDocuments();

 signals:
  void documentAdded(quova::Document* document);
  void documentRemoved(quova::Document* document);

 private:
  QList<Document*> documents_;
};

}  // namespace quova
