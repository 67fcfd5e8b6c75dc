// Messages are queued to the main thread, so they come after the action that raised them. An edited
// task keeps its identifier and file; a renamed active task takes its new name into the active names.
#include "ui/dff/QXDuplicateFileFinderEditController.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/shell/TextUtilities.h"
#include "core/cloud/DffFolderPicker.h"
#include "core/dff/DffResultsSession.h"
#include "core/dff/DffTaskWriter.h"
#include "core/dff/QXDFFHelper.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "ui/cloud/CloudAccountMenuItem.h"

namespace quova {

// Collects the fields of a new or existing task and writes them out on Finish. Each constructor
// calls build() before it touches a widget, then fills in its starting values. targetFolders holds
// what the folder list shows, in the same order, and cloudFolders holds the records of the entries
// that came from a cloud. The two are linked only by the display path, so a removal has to change
// both. finishAction() is the only way to a written task; a failed check leaves the dialog open
// with nothing written.
QXDuplicateFileFinderEditController::QXDuplicateFileFinderEditController(const QStringList& names, QWidget* parent)
    : QDialog(parent), existingTaskNames_(names) {
  build();
  time_->setTime(DffTaskWriter::suggestedStart(Clock::shared().now()).time());
  date_->setDate(Clock::shared().now().date());
  // build() put the 7 into the field before it connected textChanged, so the handler has not run
  // yet and the number is read here.
  frequency = frequency_->text().toLongLong();
}

// The task is moved into editOperation_, so the body must read it from there and not from the
// parameter. Both folder lists are copied, so cancelling leaves the task's own lists as they were.
QXDuplicateFileFinderEditController::QXDuplicateFileFinderEditController(DffTaskPtr task, const QStringList& names, QWidget* parent)
    : QDialog(parent), inEdit(true), editOperation_(std::move(task)), existingTaskNames_(names) {
  targetFolders = editOperation_->targetFolders;
  cloudFolders = editOperation_->cloudFolders;
  build();
  setWindowTitle("Quova - Modify Duplicate File Finder");
  date_->setDate(editOperation_->startDate().date());
  time_->setTime(editOperation_->startDate().time());
  frequency = editOperation_->frequency;
  // A text other than the 7 from build() fires the textChanged handler, which also caps a stored
  // value: 45 is shown as 30 and frequency becomes 30.
  frequency_->setText(QString::number(frequency));
  name_->setText(editOperation_->name);
  description_->setText(editOperation_->cstDescription);
  recurse_->setChecked(editOperation_->recurse);
  reloadFolders();
}

void QXDuplicateFileFinderEditController::build() {
  setObjectName("QXDuplicateFileFinderEditController");
  setWindowTitle("Quova - New Duplicate File Finder");
  auto* layout = new QVBoxLayout(this);
  folders_ = new QListWidget(this);
  folders_->setObjectName("folderListTableView");
  folders_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(folders_);
  auto* row = new QHBoxLayout;
  auto* add = new QToolButton(this);
  add->setObjectName("addFromPopUp");
  add->setText("Add Folder");
  add->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(add);
  addMenu_ = menu;
  menu->addAction("Local Folder...", this, &QXDuplicateFileFinderEditController::addItemsFromLocal);
  menu->addAction("Linkora...", this, [this] { addItemsFromCloud("Linkora"); });
  QList<std::pair<QAction*, QString>> accounts;
  for (const QString& cloud : {QStringLiteral("Dropbox"), QStringLiteral("Google Drive"), QStringLiteral("OneDrive")}) {
    QAction* item = menu->addAction(cloud + "...");
    // The item's account; none (the item of a sub-menu) does nothing.
    connect(item, &QAction::triggered, this, [this, item, cloud] {
      // Read at the click and not when connecting, because the items are configured again each
      // time the menu opens.
      const QString id = item->data().toString();
      if (!id.isEmpty()) addItemsFromCloud(cloud, id);
    });
    accounts.append({item, cloud});
  }
  // The list of items is captured by value, since the handler runs long after build() has
  // returned.
  connect(menu, &QMenu::aboutToShow, this, [this, accounts] {
    for (const auto& [item, cloud] : accounts) configMenuItemWithMultiAccountSupport(item, cloud);
  });
  add->setMenu(menu);
  auto* remove = new QPushButton("Remove", this);
  connect(remove, &QPushButton::clicked, this, &QXDuplicateFileFinderEditController::removeAction);
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch();
  layout->addLayout(row);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(this);
  name_->setMaxLength(80);
  description_ = new QLineEdit(this);
  description_->setMaxLength(250);
  frequency_ = new QLineEdit("7", this);
  frequency_->setValidator(new QIntValidator(0, 999, frequency_));
  // Typing 45 sets the text to 30, which enters this handler once more; 30 is below the limit, so
  // it stops there and frequency is 30. An empty field counts as 0, which finishAction() refuses.
  connect(frequency_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.toLongLong() >= 31) frequency_->setText("30");
    frequency = frequency_->text().toLongLong();
  });
  date_ = new QDateEdit(this);
  date_->setCalendarPopup(true);
  time_ = new QTimeEdit(this);
  time_->setDisplayFormat("H:mm");
  recurse_ = new QCheckBox("Include sub-folders", this);
  form->addRow("Name:", name_);
  form->addRow("Description:", description_);
  form->addRow("Every (days):", frequency_);
  form->addRow("Starting:", date_);
  form->addRow("At:", time_);
  form->addRow(QString(), recurse_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* finish = buttons->addButton("Finish", QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  finish->setDefault(true);
  // The accept role is not tied to accept(): finishAction() calls that itself once the task is
  // written, so a refused field keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { finishAction(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

int QXDuplicateFileFinderEditController::runModal() { return Prompter::shared().runDialog(this); }

// Row r of the list is always entry r of targetFolders; removeAction() relies on this. Rebuilding
// the list also drops its selection.
void QXDuplicateFileFinderEditController::reloadFolders() {
  folders_->clear();
  for (const QString& f : targetFolders) {
    auto* item = new QListWidgetItem(f, folders_);
    item->setToolTip(TextUtilities::plainToolTip(f));
  }
}

void QXDuplicateFileFinderEditController::showAlert(const QString& text) {
  // The text is captured by value because the caller has returned by the time the alert runs. With
  // the dialog as the timer's context, the alert is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [text] { Prompter::shared().runAlert({"Quova", text, {"OK"}}); });
}

void QXDuplicateFileFinderEditController::addItemsFromLocal() {
  PanelRequest r;
  r.kind = PanelRequest::Kind::ChooseFolder;
  r.prompt = "Select Folder";
  const PanelResult result = Panels::shared().runModal(r);
  if (!result.accepted) return;
  // Local folders get no cloud record. A path that is already listed is skipped, by exact
  // comparison of the text.
  for (const QString& p : result.paths)
    if (!targetFolders.contains(p)) targetFolders << p;
  reloadFolders();
}

void QXDuplicateFileFinderEditController::configMenuItemWithMultiAccountSupport(QAction* item, const QString& cloudName) {
  CloudAccountMenuItem::configure(item, cloudName, [this, cloudName](const QString& id) { addItemsFromCloud(cloudName, id); });
}

// Each chosen folder once, by its display path, with its cloud record.
void QXDuplicateFileFinderEditController::addItemsFromCloud(const QString& cloudName, const QString& accountIdentifier) {
  // The picker reports through a callback, and the dialog may be gone by then.
  QPointer<QXDuplicateFileFinderEditController> self(this);
  DffFolderPicker::shared().show(cloudName, accountIdentifier, [self, cloudName](int code, QList<DffPickedFolder> picked) {
    if (!self || code != DffFolderPicker::kChosen) return;
    for (const DffPickedFolder& f : picked) {
      if (!f.folder) continue;
      // The account's address is part of the label, so the same path in two accounts makes two
      // entries. Linkora has no account part: Work/Photos becomes Linkora/Work/Photos.
      const QString label = cloudName == "Linkora" ? cloudName : QString("%1(%2)").arg(cloudName, f.accountEmail);
      const QString display = label + "/" + f.path;
      if (self->targetFolders.contains(display)) continue;
      self->targetFolders << display;
      const auto parent = f.folder->parent();
      // The parent identifier is empty for a folder without a parent, and the account identifier
      // for Linkora or when no service is given. The display path goes in last and is what
      // removeAction() matches on.
      self->cloudFolders << CloudFileRecord{QString::fromStdString(f.folder->entryId()),
                                            parent ? QString::fromStdString(parent->entryId()) : QString(), cloudName,
                                            cloudName == "Linkora" || !f.service ? QString() : QString::fromStdString(f.service->getAccountIdentifier()),
                                            display};
    }
    self->reloadFolders();
  });
}

void QXDuplicateFileFinderEditController::removeAction() {
  QList<int> rows;
  for (const QModelIndex& i : folders_->selectionModel()->selectedRows()) rows << i.row();
  if (rows.isEmpty()) {
    showAlert("No folder(s) are selected.");
    return;
  }
  // Highest row first, so that a removal does not shift the rows still to come: with rows 1 and 3,
  // removing 1 first would turn 3 into 2.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  for (int r : rows) {
    const QString entry = targetFolders.value(r);
    // A local folder matches no record and the loop simply ends. Display paths are added only
    // once, so the first match is enough.
    for (qsizetype i = 0; i < cloudFolders.size(); ++i)
      if (cloudFolders[i].displayName == entry) {
        cloudFolders.removeAt(i);
        break;
      }
    targetFolders.removeAt(r);
  }
  reloadFolders();
}

QDateTime QXDuplicateFileFinderEditController::combinedDate() const {
  const QTime t = time_->time();
  // The picker shows hours and minutes only, so the seconds are dropped: 14:05:37 becomes
  // 14:05:00.
  return QDateTime(date_->date(), QTime(t.hour(), t.minute(), 0));
}

// The checks run in order and the first that fails queues its alert and returns false, before
// anything is stored.
bool QXDuplicateFileFinderEditController::finishAction() {
  const QString name = name_->text();
  if (name.isEmpty()) return showAlert("Please provide a name for the new folder maintenance tool."), false;
  if (targetFolders.isEmpty()) return showAlert("Please specify at least one folder to be scanned."), false;
  if (frequency < 1 || frequency > 30) return showAlert(DffTaskList::frequencyRefusedText()), false;
  // The typed name is lowered before the search, so existingTaskNames_ must hold lower-case names
  // for a clash to be found.
  const bool taken = existingTaskNames_.contains(name.toLower());
  QString id;
  if (inEdit) {
    // The list may contain the edited task's own name, so keeping it, or changing only its case
    // from Photos to PHOTOS, is allowed.
    if (taken && name.toLower() != editOperation_->name.toLower())
      return showAlert("There is already a folder maintenance tool with the name you provided."), false;
    id = QXDFFHelper::taskKey(editOperation_->bgtFile);
  } else {
    if (taken) return showAlert("There is already a folder maintenance tool with the name you provided."), false;
    id = DffTaskWriter::makeIdentifier(false);
  }
  const QString path = inEdit ? editOperation_->bgtFile : DffTaskWriter::taskPath(id);
  DffTaskFields t;
  t.targetFolders = targetFolders;
  t.cloudFolders = cloudFolders;
  t.name = name;
  t.description = description_->text();
  t.frequency = frequency;
  t.frequencyText = QString::number(frequency);
  t.startTimeInterval = double(combinedDate().toSecsSinceEpoch());
  t.recurse = recurse_->isChecked();
  DffTaskWriter::writeTaskFile(path, t);
  // The old name goes before the new one is added below; otherwise a renamed task would leave both
  // among the active names.
  if (inEdit && QXDFFHelper::activeNames().contains(editOperation_->name)) QXDFFHelper::removeActiveName(editOperation_->name);
  // A non-empty return is the reason for a refusal. It is shown, but the task file stays written
  // and the dialog still closes with true.
  const QString refused = DffTaskWriter::saveSchedule(path, combinedDate(), frequency);
  if (!refused.isEmpty()) showAlert(refused);
  QXDFFHelper::addActiveName(name);
  written_ = path;
  // Posted after the file, the schedule and the active names are stored, so an observer that
  // reloads on it finds the new state.
  NotificationCenter::defaultCenter().post(DffResultsSession::kRefreshNotification, path);
  accept();
  return true;
}

}  // namespace quova
