// Dragging entries out of any content view. Inside Quova the drag carries a private
// "application/x-quova-entries" type (the archive's path and the entries' paths): the target asks for
// the promised names with its folder, and the drag's end queues one extraction of the entries into that
// folder, never revealing it. Outside, the drag promises "text/uri-list" with Copy only: when the file
// manager asks for it, the entries are extracted by the extract operation into a new private
// "qvQL.XXXXXX" folder while a nested loop that takes no user input keeps the window painting, and the
// copies' file URLs are the answer (empty when the extraction failed; the operation shows its alert).
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "core/documents/QXZipEntry.h"

class QWidget;

namespace quova {

class QXZipArchive;
class ViewActions;

class EntryDragData : public QMimeData {
  Q_OBJECT
 public:
  static constexpr const char* kEntriesType = "application/x-quova-entries";
  EntryDragData(QXZipArchive* archive, EntryList entries);
  const EntryList& entries() const { return entries_; }

  QStringList formats() const override;
  bool hasFormat(const QString& type) const override;
  // The extracted copies' URLs, made on the first request (the file manager's drop).
  QList<QUrl> promisedUrls() const;

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override;

 private:
  QPointer<QXZipArchive> archive_;
  EntryList entries_;
  mutable bool made_ = false;
  mutable QList<QUrl> urls_;
};

class EntryDrag {
 public:
  EntryDrag(QXZipArchive* archive, ViewActions* actions, EntryList entries);

  // Promise hooks. A target inside Quova asks for the names with its folder; answers the entries' paths.
  QStringList namesOfPromisedFilesDroppedAtDestination(const QString& folder);
  // The drag has ended: the entries go into the folder the target named, if it named one.
  void draggedImageEnded();
  QString dropPath() const { return dropPath_; }
  EntryDragData* makeData() const;
  // Runs the drag from the view (Copy only); the end hook runs when it returns.
  void exec(QWidget* source);

  // The folder a target inside Quova gives for a drop of this type (the drop's side of the promise).
  static bool isEntryDrag(const QMimeData* data);

 private:
  QXZipArchive* archive_;
  ViewActions* actions_;
  EntryList entries_;
  QString dropPath_;
};

}  // namespace quova
