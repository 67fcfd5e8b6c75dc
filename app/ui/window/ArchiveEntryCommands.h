// The widgets of the window's entry and archive commands: one rename sheet and one move sheet for the
// window's life (and the rename sheet's burn form), a new add-folder sheet for each use, the test report window and the column view's
// selection rolled back. It gives the view controller its command sheets and runs nothing itself.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/documents/QXAddFolderSheet.h"
#include "core/documents/QXZipEntry.h"
#include "ui/window/QXTextBoxController.h"

class QWidget;

namespace quova {

class QXBrowser;
class QXMoveSheet;
class QXRenameSheet;
class QXZipArchiveViewController;

class ArchiveEntryCommands : public QObject {
  Q_OBJECT
 public:
  ArchiveEntryCommands(QXZipArchiveViewController* controller, QWidget* window, QXBrowser* columns);

  QXRenameSheet* renameSheet() const { return rename_; }
  // The burn form of the rename sheet, made at its first use.
  QXRenameSheet* renameForBurnSheet() const { return renameForBurn_; }
  QXMoveSheet* moveSheet() const { return move_; }
  // The add-folder sheet while it is up.
  QXAddFolderSheet* addFolderSheet() const { return addFolder_; }
  // The last test report shown.
  QXTextBoxController* testReport() const { return report_; }
  // The test report as HTML: the first redLength characters red, the rest as it stands.
  static QString reportHtml(const QString& report, int redLength);

 private:
  QXZipArchiveViewController* controller_;
  QPointer<QWidget> window_;
  QPointer<QXBrowser> columns_;
  QXRenameSheet* rename_;
  QXRenameSheet* renameForBurn_ = nullptr;  // a child of the window
  QXMoveSheet* move_;
  QPointer<QXAddFolderSheet> addFolder_;
  EntryPtr addFolderParent_;  // held while its sheet is up
  QPointer<QXTextBoxController> report_;
};

}  // namespace quova
