// The tree is a QStandardItemModel over the folder entries (their paths in Qt::UserRole); it is built
// afresh at each start, so it never holds entries of an older tree.
#include "core/documents/QXMoveSheet.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/documents/EntryNameRules.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/QXZipRootFolder.h"
#include "platform/Prompter.h"

namespace quova {

// Lets the user pick a target folder and turns the choice into one new path per entry.
// beginSheetModalForArchive rebuilds the folder tree, selects a starting folder, fills the name
// field for a single entry and shows the dialog; its end lands in moveSheetDidEnd, which computes
// the paths and calls the delegate. The read-only path field carries the state between the two:
// selecting a folder writes it, and the end reads the target from it. The widgets are built once
// and reused by later starts.
QXMoveSheet::QXMoveSheet(QXZipArchive* archive, QWidget* parent) : QDialog(parent), archive_(archive) {
  setObjectName("moveSheet");
  setWindowTitle(tr("Move"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Move to folder:"), this));
  model_ = new QStandardItemModel(this);
  tree_ = new QTreeView(this);
  tree_->setObjectName("navView");
  tree_->setAccessibleName(tr("Move to folder:"));
  tree_->setHeaderHidden(true);
  tree_->setModel(model_);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setMinimumSize(320, 220);
  layout->addWidget(tree_, 1);
  movePath_ = new QLineEdit(this);
  movePath_->setObjectName("movePathField");
  movePath_->setReadOnly(true);
  movePath_->setAccessibleName(tr("Destination"));
  layout->addWidget(movePath_);
  auto* row = new QHBoxLayout;
  nameLabel_ = new QLabel(tr("Name:"), this);
  name_ = new QLineEdit(this);
  name_->setObjectName("fileNameField");
  nameLabel_->setBuddy(name_);
  row->addWidget(nameLabel_);
  row->addWidget(name_, 1);
  layout->addLayout(row);
  nameLabel_->hide();
  name_->hide();
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  ok_ = buttons->addButton(tr("Move"), QDialogButtonBox::AcceptRole);
  ok_->setDefault(true);
  layout->addWidget(buttons);
  connect(ok_, &QPushButton::clicked, this, &QXMoveSheet::okClicked);
  connect(cancel_, &QPushButton::clicked, this, &QXMoveSheet::cancelClicked);
  // textEdited fires for typing but not for setText, so writing the cleaned name back does not
  // call this handler again.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = EntryNameRules::typedName(text);
    if (clean != text) name_->setText(clean);
  });
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would stay on the old one.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { setMovePath(); });
}

void QXMoveSheet::rebuildTree() {
  model_->clear();
  if (!archive_) return;
  const auto& root = archive_->rootFolder();
  auto* top = new QStandardItem(QFileInfo(archive_->filePath()).fileName());
  // The root's path is empty, so selectFolder(QString()) finds this row and choosing it gives an
  // empty move target.
  top->setData(QString(), Qt::UserRole);
  model_->appendRow(top);
  std::function<void(QStandardItem*, const QXZipFolder*)> add = [&](QStandardItem* item, const QXZipFolder* folder) {
    for (const auto& child : folder->folderChildren()) {
      // Also guards the static_cast below, which is valid only for folders.
      if (!child->isFolder()) continue;
      auto* f = static_cast<const QXZipFolder*>(child.get());
      auto* row = new QStandardItem(child->filename());
      row->setData(child->path(), Qt::UserRole);
      item->appendRow(row);
      add(row, f);
    }
  };
  add(top, root.get());
  tree_->expand(model_->index(0, 0));
}

// Searches depth first from the top row and stops at the first row whose stored path equals the
// argument. With no match, the current selection and the path field stay as they were.
bool QXMoveSheet::selectFolder(const QString& path) {
  QModelIndex found;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& at) {
    if (found.isValid()) return;
    if (at.data(Qt::UserRole).toString() == path) {
      found = at;
      return;
    }
    for (int i = 0; i < model_->rowCount(at); ++i) walk(model_->index(i, 0, at));
  };
  if (model_->rowCount() > 0) walk(model_->index(0, 0));
  if (!found.isValid()) return false;
  // Opens the ancestors only; the folder found keeps its own children folded.
  for (QModelIndex up = found.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
  tree_->setCurrentIndex(found);
  // currentChanged stays silent when the folder is already current, so the path field is filled
  // here as well.
  setMovePath();
  return true;
}

void QXMoveSheet::setMovePath() {
  const QModelIndex at = tree_->currentIndex();
  movePath_->setText(at.isValid() ? at.data(Qt::UserRole).toString() : QString());
}

void QXMoveSheet::beginSheetModalForArchive(QXZipArchive* archive, const EntryList& originalFiles,
                                            const std::optional<QList<int>>& selectionIndexPath,
                                            const EntryAtIndexPath& entryAt) {
  archive_ = archive;
  // Uses archive_, so that is set first, and empties the model, so the selection has to follow it.
  rebuildTree();
  files_ = originalFiles;
  // A moving folder starts from the folder holding it.
  moveIndexPath_ = selectionIndexPath;
  // Dropping the last index steps up one level: [0, 2, 1] becomes [0, 2]. Bundles keep their full
  // path, as files do, and an empty path has nothing to drop.
  if (moveIndexPath_ && !moveIndexPath_->isEmpty() && !files_.isEmpty() && files_.first()->isFolder() &&
      !files_.first()->isBundle())
    moveIndexPath_->removeLast();
  const QXZipEntry* at = moveIndexPath_ && entryAt ? entryAt(*moveIndexPath_) : nullptr;
  // The window's tree also holds files: the folder a path names is the nearest one the sheet shows.
  bool selected = false;
  // Climbs the parents until a folder is found in the tree. For a file inside "docs", the file
  // itself is passed over and its parent is tried next; when the climb runs out, or there was no
  // entry to start from, the root is selected.
  for (; at && !selected; at = at->parent()) selected = at->isFolder() && selectFolder(at->path());
  if (!selected) selectFolder(QString());
  const bool single = files_.size() == 1;
  nameLabel_->setVisible(single);
  name_->setVisible(single);
  // With several entries the hidden name field may keep text from an earlier start;
  // moveSheetDidEnd ignores it by checking the count again.
  if (single) {
    filepath_ = files_.first()->path();
    name_->setText(EntryNameRules::lastPathComponent(filepath_));
  }
  Prompter::shared().beginDialogSheet(archive ? archive->windowForSheet() : nullptr, this,
                                      [this](int code) { moveSheetDidEnd(code); });
}

void QXMoveSheet::moveSheetDidEnd(int returnCode) {
  // The new paths are computed after Cancel too, so a receiver must look at the code (1 for Move,
  // 0 otherwise) before acting on them.
  returnCode_ = returnCode == QDialog::Accepted ? 1 : 0;
  newPaths_.clear();
  const QString target = movePath_->text();
  for (int i = 0; i < files_.size(); ++i) {
    QString path = files_.at(i)->path();
    // An empty or dot name leaves the entry's own name in place. The rename comes before the move
    // because the move keeps the last component: "a.txt" renamed to "b.txt" arrives in the target
    // as "b.txt".
    if (i == 0 && files_.size() == 1 && !name_->text().isEmpty() && !EntryNameRules::isDotName(name_->text()))
      path = EntryNameRules::renameFilePath(path, name_->text());
    newPaths_ << EntryNameRules::moveFilePath(path, target);
  }
  // Both lists have the same order and length: the new path at index i belongs to the entry at
  // index i.
  if (delegate_) delegate_->moveSheetEnded(newPaths_, returnCode_, files_);
}

}  // namespace quova
