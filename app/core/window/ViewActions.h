// What the content views ask of the window beyond the view controller: renaming the selected entry
// with a typed name, extracting entries into a folder (the end of a drag out), the Quick Look panel,
// and the answers to drops. The base class is the program's: it renames through the rename operation,
// and hands extractions, drops and the preview window to the view controller's actions.
// The window gets its actions from the factory, which tests replace.
#pragma once

#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>

#include "core/documents/QXZipEntry.h"

class QMimeData;

namespace quova {

class QXZipArchiveViewController;

class ViewActions {
 public:
  explicit ViewActions(QXZipArchiveViewController* controller) : controller_(controller) {}
  virtual ~ViewActions() = default;
  QXZipArchiveViewController* controller() const { return controller_; }

  // Whether the archive's format renames members.
  virtual bool canRename() const;
  // The controller's rename from a view: the first selected entry of the view in use gets the name.
  virtual void renameFiles(const QString& name);
  // Extracts the entries into the folder (a drag's end: never revealed).
  virtual void extractFiles(const EntryList& entries, const QString& destination, bool showInFinder);
  virtual void togglePreviewPanelShown();
  // Drops onto a view: the action a drag over it gets (IgnoreAction: refused), and the drop (true: taken).
  virtual Qt::DropAction draggingEntered(const QMimeData* data, Qt::DropActions allowed);
  virtual bool performDragOperation(const QMimeData* data);

  using Factory = std::function<std::unique_ptr<ViewActions>(QXZipArchiveViewController*)>;
  static std::unique_ptr<ViewActions> make(QXZipArchiveViewController* controller);
  static void setFactory(Factory factory);  // empty: the program's

 private:
  QXZipArchiveViewController* controller_;
};

}  // namespace quova
