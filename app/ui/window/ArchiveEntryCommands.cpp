// The sheets report to the view controller (their delegate); the report window runs modally through
// the prompter once the test has finished.
#include "ui/window/ArchiveEntryCommands.h"

#include "core/documents/QXAddFolderSheet.h"
#include "core/documents/QXMoveSheet.h"
#include "core/documents/QXRenameSheet.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "ui/views/QXBrowser.h"
#include "ui/window/QXTextBoxController.h"

namespace quova {

// Fills the view controller's commandSheets with lambdas, so that the controller's commands can
// put up dialogs through them. The plain rename sheet and the move sheet are built here and opened
// again for each command, while the burn sheet, the add-folder sheet and the report box are built
// inside their lambdas when called for. Sheets get their delegate before they open, so their
// answers go to the controller and not back through this object.
ArchiveEntryCommands::ArchiveEntryCommands(QXZipArchiveViewController* controller, QWidget* window, QXBrowser* columns)
    : QObject(window), controller_(controller), window_(window), columns_(columns) {
  rename_ = new QXRenameSheet(false, window);
  rename_->setDelegate(controller);
  move_ = new QXMoveSheet(controller->zipArchive(), window);
  move_->setDelegate(controller);
  auto& sheets = controller->commandSheets;
  sheets.beginRenameSheet = [this](const EntryPtr& entry) {
    rename_->setDelegate(controller_);
    if (entry) rename_->beginSheetModalForArchive(controller_->zipArchive(), entry);
    else rename_->beginSheetModalForArchive(controller_->zipArchive());
  };
  sheets.beginRenameForBurnSheet = [this] {
    // Built once and then reused; the burn form needs an object of its own because it is chosen by
    // the constructor's flag.
    if (!renameForBurn_) renameForBurn_ = new QXRenameSheet(true, window_);
    renameForBurn_->setDelegate(controller_);
    renameForBurn_->beginSheetModalForArchive(controller_->zipArchive());
  };
  sheets.beginMoveSheet = [this](const EntryList& entries, const std::optional<QList<int>>& indexPath) {
    move_->setDelegate(controller_);
    EntryObjectController* tree = controller_->zipArchiveTreeController();
    QXZipArchiveViewController* vc = controller_;
    move_->beginSheetModalForArchive(controller_->zipArchive(), entries, indexPath, [tree, vc](const QList<int>& path) {
      // The columns' top is the folder shown.
      return path.isEmpty() ? static_cast<QXZipEntry*>(vc->representedObject()) : entryOfIndex(tree->indexAtPath(path));
    });
  };
  sheets.beginAddFolderSheet = [this](QXZipFolder* parent) {
    // One sheet at a time: addFolder_ turns null by itself when the closed sheet is deleted, and
    // until then a further request does nothing.
    if (addFolder_) return;
    auto* sheet = new QXAddFolderSheet(window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    addFolder_ = sheet;
    // The sheet gets the folder as a plain pointer, so this shared reference keeps the folder
    // alive until the finished signal drops it. A null parent leaves it empty.
    addFolderParent_ = parent ? parent->shared_from_this() : EntryPtr();
    sheet->setDelegate(controller_);
    sheet->setParentFolder(parent);
    connect(sheet, &QDialog::finished, this, [this] { addFolderParent_.reset(); });
    sheet->beginSheetModalForArchive(controller_->zipArchive());
  };
  sheets.showTestReport = [this](const QString& report, int redLength) {
    auto* box = new QXTextBoxController(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("testReport");
    if (redLength > 0) box->setTestMsg(reportHtml(report, redLength));
    else box->setResultMsg(report);
    // Stored before the modal run, so that testReport() can reach the box while it is up; it turns
    // null once the closed box is deleted.
    report_ = box;
    box->runModal();
  };
  sheets.rollBackColumnSelection = [this] {
    if (columns_) columns_->selectionRollbackWithTreeController(controller_->zipArchiveTreeController());
  };
}

QString ArchiveEntryCommands::reportHtml(const QString& report, int redLength) {
  // Escaping comes first; the other way round, the inserted line breaks would be escaped too and
  // show as text.
  auto html = [](const QString& text) { return text.toHtmlEscaped().replace('\n', "<br>"); };
  // The cut is made before escaping because redLength counts characters of the plain report. With
  // "a&b ok" and 3 the red part is "a&b"; once escaped, the ampersand is five characters long and
  // the same cut would fall inside it.
  return "<span style=\"color:#d32f2f\">" + html(report.left(redLength)) + "</span>" + html(report.mid(redLength));
}

}  // namespace quova
