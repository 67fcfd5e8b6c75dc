// The window is built in code: a page bar of three checkable items over the three pages, each page a
// form of its choices. The controller keeps every choice; the pages' controls show it (syncControls)
// and report edits. The copies are made on a worker thread of the controller's own, joined when the
// controller goes; the hand-over comes back to the main thread through the event loop, and finds the
// controller gone or closed, it does nothing. An archive the add page opens is added to once its load
// has ended, and only when it loaded.
#include "program/controller/QXDragNDropWindowController.h"

#include <sys/stat.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "base/shell/PathUtilities.h"
#include "base/shell/QXDocumentArrayToEditableArchivePathArray.h"
#include "base/shell/QXLogger.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Beep.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/ToolbarToggles.h"
#include "platform/UserDefaults.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDetailZipIconViewController.h"
#include "program/controller/QXDocumentController.h"
#include "stratoline/CloudService.h"

namespace quova {
namespace {

// Draws the mark beside the password fields. An empty name gives a fully transparent 16x16 pixmap,
// "pwd_ok" a green tick, and every other name a red cross.
QPixmap indicatorPixmap(const QString& name) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  if (name.isEmpty()) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const bool ok = name == "pwd_ok";
  p.setPen(QPen(ok ? QColor(40, 160, 60) : QColor(210, 50, 40), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (ok) {
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
  } else {
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  return pm;
}

// The registry's name for a service object (the shared services first, then by its class).
QString cloudServiceName(const void* service) {
  // No service gives an empty name. Otherwise the shared instances are compared by address, and
  // only a service that matches none of them is named through getCloudServiceName.
  if (service == nullptr) return {};
  const auto all = QXSingletonCloudServiceDictionary::getInstance().cloudServiceDictionary();
  QString name;
  // The loop runs to the end, so if one object is registered under several keys the last key in
  // the dictionary's order wins.
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it.value().get() == service) name = it.key();
  if (!name.isEmpty()) return name;
  // The cast from void has no check, so the pointer must have been a CloudService pointer when it
  // lost its type.
  return QXSingletonCloudServiceDictionary::getCloudServiceName(static_cast<const Stratoline::CloudService*>(service));
}

// Compares device and inode rather than text, so a symbolic link, a hard link or another spelling
// of the path counts as the same file. If either path cannot be read by stat, for instance a save
// target that does not exist yet, the answer is false.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

QXDragNDropWindowController::QXDragNDropWindowController(const QStringList& files, QXDocumentController* controller,
                                                         QXAppDelegate* delegate)
    : controller_(controller), delegate_(delegate), filenames_(files) {
  // The default hand-over passes the copies to the archive's view controller. The new-zip, add and
  // cloud paths all go through this member, so replacing it redirects the three together; zip and
  // e-mail uses emailArchive instead.
  handOver_ = [](QXZipArchiveViewController* vc, const QStringList& f, const QString& base, const QString& pw, int way) {
    vc->addFilesToArchive(f, base, pw, way);
  };
  // The window comes before the observers because updateFilterList reads filters_[0], which
  // makePage creates.
  makeWindow();
  NotificationCenter::defaultCenter().addObserver(
      "FilterNeedsUpdateNotification",
      [this](const Notification& n) {
        // QVariantList::value gives an invalid variant for a missing entry and toInt turns that
        // into 0, so a short or empty list reads as operation 0, index 0.
        const QVariantList l = n.object.toList();
        updateFilterList(l.value(0).toInt(), l.value(1).toInt());
      },
      this);
  NotificationCenter::defaultCenter().addObserver(
      "OpenArchiveFromDownloadFinshedNotification",
      [this](const Notification& n) { addFilesToDownloadedRecentCloudFile(n.object.value<QObject*>()); }, this);
}

QXDragNDropWindowController::~QXDragNDropWindowController() {
  // Notifications stop first, so none arrives during teardown. The join then waits for copies
  // still running, since destroying a joinable std::thread ends the program. The window goes last;
  // its pointer is a guarded one, and deleting null is harmless if the window has already gone.
  NotificationCenter::defaultCenter().removeObserver(this);
  if (worker_.joinable()) worker_.join();
  delete window_.data();
}

// Returns a factory that binds the two controllers, so the caller supplies just the files. Each
// call makes a new controller with no parent, which the receiver must delete.
DragNDropWindowMaker QXDragNDropWindowController::maker(QXDocumentController* controller, QXAppDelegate* delegate) {
  return [controller, delegate](const QStringList& files) { return new QXDragNDropWindowController(files, controller, delegate); };
}

// ---- the window ----

void QXDragNDropWindowController::makeWindow() {
  window_ = new QWidget;
  window_->setObjectName("DragNDropWindow");
  window_->setWindowTitle("Quova");
  auto* layout = new QVBoxLayout(window_);
  pageBar_ = new QToolBar(window_);
  pageBar_->setObjectName("pageBar");
  pageBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The items are checkable but not grouped, so nothing here makes them exclusive;
  // toolbarItemPressed sets the three marks itself.
  auto item = [this](const QString& title, const char* name) {
    QAction* a = pageBar_->addAction(localizedString(title));
    a->setObjectName(name);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { toolbarItemPressed(a); });
    return a;
  };
  newZipItem_ = item("New Zip File", "newZipItem");
  addZipItem_ = item("Add to Zip File", "addZipItem");
  emailItem_ = item("Zip and Email", "zipAndEMailItem");
  triggerActionsOnToggle(pageBar_);
  layout->addWidget(pageBar_);
  // All three pages exist from the start and begin hidden. toolbarItemPressed shows one at a time,
  // and syncControls relies on every page's controls being there.
  for (int page = 0; page < 3; ++page) {
    pages_[page] = makePage(page);
    pages_[page]->hide();
    layout->addWidget(pages_[page], 1);
  }
  window_->resize(460, kNewZipPageHeight + 80);
  syncControls();
}

// Builds one page; the page number picks its object names and its controls. The add page gets the
// two archive lists, while the other two get a format menu and the e-mail page also a photo size.
// Filter, encryption, passwords and buttons are common to all three.
QWidget* QXDragNDropWindowController::makePage(int page) {
  static const char* const kNames[] = {"saveAccessories", "addToZipView", "zipAndMailView"};
  static const char* const kPrefix[] = {"newZip", "addToZip", "emailZip"};
  auto* w = new QWidget(window_);
  w->setObjectName(kNames[page]);
  auto* layout = new QVBoxLayout(w);
  auto* form = new QFormLayout;
  if (page == AddPage) {
    auto* radios = new QHBoxLayout;
    openRadio_ = new QRadioButton(localizedString("Currently Open"), w);
    openRadio_->setObjectName("currentlyOpenedRadioButton");
    recentRadio_ = new QRadioButton(localizedString("Recently Opened"), w);
    recentRadio_->setObjectName("recentlyOpenedRadioButton");
    // A button group is exclusive by default, so checking one radio button unchecks the other.
    // Both emit toggled, which is why each handler acts only when its own button goes on.
    auto* group = new QButtonGroup(w);
    group->addButton(openRadio_);
    group->addButton(recentRadio_);
    // the list follows the chosen button however it is chosen (a click, a key, an assistive tool)
    connect(openRadio_, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showCurrentlyOpened();
    });
    connect(recentRadio_, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showRecentlyOpened();
    });
    radios->addWidget(openRadio_);
    radios->addWidget(recentRadio_);
    radios->addStretch();
    layout->addLayout(radios);
    // Both lists report to the same selectionChanged, which repaints the rows and works out again
    // whether the chosen archive can be encrypted.
    auto list = [this, w](const char* name) {
      auto* l = new QListWidget(w);
      l->setObjectName(name);
      l->setSelectionMode(QAbstractItemView::SingleSelection);
      connect(l, &QListWidget::itemSelectionChanged, this, &QXDragNDropWindowController::selectionChanged);
      return l;
    };
    openList_ = list("currentlyOpenedScroll");
    recentList_ = list("recentlyOpenedScroll");
    layout->addWidget(openList_, 1);
    layout->addWidget(recentList_, 1);
  } else {
    auto* format = new QComboBox(w);
    format->setObjectName(QString(kPrefix[page]) + "Format");
    // The order of the entries is the meaning of format_: 0 is zip, 1 zipx, 2 lha.
    // pathExtensionForIndex, selectedArchiveTypeForIndex and encryptionEnabled depend on it, so a
    // new entry must be matched in all of them.
    format->addItems({"Zip", "Zipx", "LHA"});
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // syncControls can set the menu without calling back into setSelectedFormatIndex.
    connect(format, QOverload<int>::of(&QComboBox::activated), this, &QXDragNDropWindowController::setSelectedFormatIndex);
    form->addRow(localizedString("Format:"), format);
    (page == EmailPage ? emailFormat_ : newZipFormat_) = format;
    if (page == EmailPage) {
      imageSize_ = new QComboBox(w);
      imageSize_->setObjectName("imageSize");
      imageSize_->addItems({localizedString("Full Size"), localizedString("Largest"), localizedString("Larger"),
                            localizedString("Large"), localizedString("Medium"), localizedString("Small"),
                            localizedString("Smaller")});
      connect(imageSize_, QOverload<int>::of(&QComboBox::activated), this,
              &QXDragNDropWindowController::setImageQualitySelectionIndex);
      form->addRow(localizedString("Photo size:"), imageSize_);
    }
  }
  filters_[page] = new FilterPopup(w);
  filters_[page]->setObjectName(page == NewZipPage ? "creatZipFilterSelectButton"
                                : page == AddPage  ? "addToZipFilterSelectButton"
                                                   : "emailZipFilterSelectButton");
  // Each menu follows the filter editor on its own; the controller keeps the three alike.
  connect(filters_[page], &FilterPopup::filterSelected, this, [this, page](int index) { filterSelectAction(filters_[page], index); });
  form->addRow(localizedString("Filter:"), filters_[page]);
  layout->addLayout(form);
  encryptBoxes_[page] = new QCheckBox(localizedString("Encrypt"), w);
  encryptBoxes_[page]->setObjectName(QString(kPrefix[page]) + "Encrypt");
  // The toggled signal also fires when syncControls sets the box, and the syncing_ check stops
  // that from being taken for an edit. The add page has its own encryption flag; the new-zip and
  // e-mail pages share encrypt_.
  connect(encryptBoxes_[page], &QCheckBox::toggled, this, [this, page](bool on) {
    if (syncing_) return;
    if (page == AddPage) setAddZipEncrypt(on);
    else setEncrypt(on);
  });
  layout->addWidget(encryptBoxes_[page]);
  auto* passwordRow = new QHBoxLayout;
  fields_[page] = new PasswordFields(w);
  fields_[page]->setObjectName(QString(kPrefix[page]) + "Passwords");
  fields_[page]->visiblePasswordField()->setObjectName(QString(kPrefix[page]) + "VisiblePasswordField");
  fields_[page]->visibleVerifyPasswordField()->setObjectName(QString(kPrefix[page]) + "VisibleVerifyPasswordField");
  // Filling the fields in syncControls may report a change as well. Without the check a
  // half-filled pair could be read back over password_ and verify_.
  connect(fields_[page], &PasswordFields::passwordsMatchChanged, this, [this, page] {
    if (!syncing_) passwordsEdited(page);
  });
  passwordRow->addWidget(fields_[page], 1);
  indicators_[page] = new QLabel(w);
  indicators_[page]->setObjectName(page == AddPage ? "addZipMatchImage" : "matchImage");
  indicators_[page]->setFixedSize(18, 18);
  passwordRow->addWidget(indicators_[page], 0, Qt::AlignBottom);
  layout->addLayout(passwordRow);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(localizedString("Cancel"), w);
  cancel->setObjectName("cancelButton");
  connect(cancel, &QPushButton::clicked, this, &QXDragNDropWindowController::cancelPressed);
  buttons->addWidget(cancel);
  auto* go = new QPushButton(w);
  go->setDefault(true);
  if (page == NewZipPage) {
    go->setText(localizedString("Zip..."));
    go->setObjectName("newZipButton");
    connect(go, &QPushButton::clicked, this, &QXDragNDropWindowController::newZipPressed);
    newZipButton_ = go;
  } else if (page == AddPage) {
    go->setText(localizedString("Zip"));
    go->setObjectName("zipButton");
    // This button is left unconnected here because it has two uses: showDialogWithView connects it
    // to zipPressed, chooseRecentArchive to zipPressedForChooseOnly.
    zipButton_ = go;
  } else {
    go->setText(localizedString("Zip and Email"));
    go->setObjectName("zipAndEmailButton");
    connect(go, &QPushButton::clicked, this, &QXDragNDropWindowController::zipAndEmailPressed);
    emailButton_ = go;
  }
  buttons->addWidget(go);
  layout->addLayout(buttons);
  return w;
}

// Writes the controller's state into the controls of all three pages, with syncing_ raised so that
// the edit handlers ignore the changes. Any method that changes a choice shown on more than one
// page ends by calling it.
void QXDragNDropWindowController::syncControls() {
  syncing_ = true;
  for (QComboBox* f : {newZipFormat_, emailFormat_})
    if (f) f->setCurrentIndex(format_);
  if (imageSize_) imageSize_->setCurrentIndex(imageQuality_);
  // Both queries run before the flags are read below because they can change them: an LHA format
  // clears encrypt_ and a chosen LHA archive clears addZipEncrypt_. Read earlier, a box would show
  // a tick that no longer holds.
  const bool formatEncrypts = encryptionEnabled();
  const bool addEncrypts = addZipEncryptionEnabled();
  for (int page = 0; page < 3; ++page) {
    const bool possible = page == AddPage ? addEncrypts : formatEncrypts;
    const bool on = page == AddPage ? addZipEncrypt_ : encrypt_;
    encryptBoxes_[page]->setEnabled(possible);
    encryptBoxes_[page]->setChecked(on);
    PasswordFields* f = fields_[page];
    // Each value is written only where it differs. The page being typed in already holds the
    // controller's values, so its fields are left alone while the other two pages catch up.
    if (f->showPassword() != showPassword_) f->setShowPassword(showPassword_);
    if (f->password() != password_) f->setPassword(password_);
    if (f->verifyPassword() != verify_) f->setVerifyPassword(verify_);
    f->setEnabled(possible && on);
    const QString image = page == AddPage ? addZipMatchImage_ : matchImage_;
    indicators_[page]->setPixmap(indicatorPixmap(image));
    // The image's name is kept as a property too, since the drawn pixmap does not tell which mark
    // it is.
    indicators_[page]->setProperty("image", image);
  }
  syncing_ = false;
}

// ---- set-up and pages ----

void QXDragNDropWindowController::showDialogWithView(int page) {
  window_->show();
  window_->raise();
  // Forgetting the current item makes toolbarItemPressed lay the page out again; otherwise asking
  // for the page shown last time would end at its early return.
  selectedItem_ = nullptr;
  // Drops every connection of the button before making one. Without this a second showing would
  // run zipPressed twice per click, and a connection left by chooseRecentArchive would still fire.
  zipButton_->disconnect();
  connect(zipButton_, &QPushButton::clicked, this, &QXDragNDropWindowController::zipPressed);
  // Both 0 and 3 open the new-zip page.
  if (page == 0 || page == 3) toolbarItemPressed(newZipItem_);
  else if (page == 1) toolbarItemPressed(addZipItem_);
  else if (page == 2) toolbarItemPressed(emailItem_);
  fillLists();
  if (!currentlyOpen_.isEmpty()) {
    openRadio_->setEnabled(true);
    openRadio_->setChecked(true);
    // Called directly as well as through the radio button: toggled fires only on a change, so on a
    // second showing with the button already checked the list would not be switched.
    showCurrentlyOpened();
  } else {
    recentRadio_->setChecked(true);
    openRadio_->setChecked(false);
    // With no document open there is nothing to pick in the first list, so its button is disabled
    // and the recent list is shown.
    openRadio_->setEnabled(false);
    showRecentlyOpened();
  }
  // Goes through the setter rather than assigning format_, so a stored default of 2 (LHA) also
  // clears encrypt_ and updates both format menus.
  setSelectedFormatIndex(int(UserDefaults::standard().integerForKey("prefsDefaultFormat")));
  // Preselects the first row of each non-empty list, so that Zip has a target without a click.
  // Both lists are done, because the user may switch between them later.
  if (!recentlyOpened_.isEmpty() && recentList_->selectedItems().isEmpty()) recentList_->setCurrentRow(0);
  if (!currentlyOpen_.isEmpty() && openList_->selectedItems().isEmpty()) openList_->setCurrentRow(0);
  initFilterList();
  selectionChanged();
}

void QXDragNDropWindowController::toolbarItemPressed(QAction* item) {
  // Pressing a checkable item flips its mark, so pressing the item of the page already shown would
  // clear it. This pass puts the marks back before the early return; with no page selected yet,
  // the pressed item gets the mark.
  for (QAction* a : {newZipItem_, addZipItem_, emailItem_}) a->setChecked(a == (selectedItem_ ? selectedItem_ : item));
  if (item == selectedItem_) return;
  const int page = item == newZipItem_ ? NewZipPage : item == addZipItem_ ? AddPage : item == emailItem_ ? EmailPage : -1;
  for (QWidget* p : pages_) p->hide();
  // An item that is none of the three hides every page and leaves selectedItem_ as it was.
  if (page < 0) return;
  for (QAction* a : {newZipItem_, addZipItem_, emailItem_}) a->setChecked(a == item);
  pages_[page]->show();
  const int height = (page == AddPage ? kAddPageHeight : kNewZipPageHeight) + 80;
  // The top edge stays where it is; the window grows or shrinks downwards.
  const QRect frame = window_->geometry();
  window_->setGeometry(frame.x(), frame.y(), frame.width(), height);
  pages_[page]->setFocus();
  selectedItem_ = item;
}

// Rebuilds both lists from the document controller: open documents go in as objects, recent ones
// as paths. The transformer turns both into the same kind of item, and a failed transform counts
// as an empty list. Row n of a list widget must stay item n of its array, because chosenItem uses
// the row as the index.
void QXDragNDropWindowController::fillLists() {
  const QXDocumentArrayToEditableArchivePathArray transformer(cloudServiceName);
  QVariantList open, recent;
  for (Document* d : controller_->documents()) open << QVariant::fromValue<QObject*>(d);
  for (const QString& p : controller_->recentDocuments()) recent << p;
  currentlyOpen_ = transformer.transform(open).value_or(QList<QXDetailZipIconViewItem>{});
  recentlyOpened_ = transformer.transform(recent).value_or(QList<QXDetailZipIconViewItem>{});
  auto fill = [](QListWidget* list, const QList<QXDetailZipIconViewItem>& items) {
    list->clear();
    for (const auto& i : items) {
      // Constructing the row with the list as parent also appends it, and the list then owns it.
      auto* row = new QListWidgetItem(list);
      auto* view = new QXDetailZipIconViewController(list);
      view->setRepresentedObject(i);
      // A row does not take its height from the widget placed in it, so the view's size is handed
      // over explicitly.
      row->setSizeHint(view->sizeHint());
      list->setItemWidget(row, view);
    }
  };
  fill(openList_, currentlyOpen_);
  fill(recentList_, recentlyOpened_);
}

// Asks whether the list itself was hidden, not whether it is on screen. The answer therefore holds
// while the add page or the whole window is hidden, which isVisible would not give.
bool QXDragNDropWindowController::recentListShown() const { return !recentList_->isHidden(); }

void QXDragNDropWindowController::showCurrentlyOpened() {
  // The lists are switched before selectionChanged, because chosenItem looks at whichever one is
  // shown. In the other order the encryption box would follow the archive chosen in the list being
  // left.
  openList_->show();
  recentList_->hide();
  selectionChanged();
  openList_->setFocus();
}

void QXDragNDropWindowController::showRecentlyOpened() {
  recentList_->show();
  openList_->hide();
  selectionChanged();
  recentList_->setFocus();
}

void QXDragNDropWindowController::selectionChanged() {
  // The views inside the rows are told of the selection here, one by one. The cast skips a row
  // that has no view, as when fillLists has added the row but not yet set its widget.
  for (QListWidget* list : {openList_, recentList_})
    for (int i = 0; i < list->count(); ++i)
      if (auto* v = qobject_cast<QXDetailZipIconViewController*>(list->itemWidget(list->item(i))))
        v->setSelected(list->item(i)->isSelected());
  // A new selection can change whether encryption is possible on the add page, so the controls are
  // brought up to date.
  syncControls();
}

// Returns the first selected archive of the list that is shown, or nothing when no row is
// selected.
std::optional<QXDetailZipIconViewItem> QXDragNDropWindowController::chosenItem() const {
  QListWidget* list = recentListShown() ? recentList_ : openList_;
  const auto& items = recentListShown() ? recentlyOpened_ : currentlyOpen_;
  int first = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) {
      first = i;
      break;
    }
  // The arrays can be shorter than the widgets: cancelPressed and saveNewZipWithPath empty them
  // and leave the rows. With row 1 still selected and an array of size 0, the answer is nothing
  // instead of a read out of range.
  if (first < 0 || first >= items.size()) return std::nullopt;
  return items[first];
}

// ---- choices ----

void QXDragNDropWindowController::setSelectedFormatIndex(int index) {
  format_ = index;
  // Called for its side effect of clearing encrypt_ when the new format is LHA; the result is not
  // needed.
  encryptionEnabled();
  syncControls();
}

// A query that also changes state. Format 2 (LHA) cannot be encrypted, so it clears encrypt_;
// returning to zip makes the box usable again but does not bring the tick back.
bool QXDragNDropWindowController::encryptionEnabled() {
  if (format_ != 2) return true;
  encrypt_ = false;
  return false;
}

// The same rule for the add page, judged by the chosen archive's extension instead of format_.
// Only an LHA archive clears the flag. With nothing chosen the box is disabled but the flag kept,
// so a selection that is empty for a moment, as during fillLists, does not lose the user's choice.
bool QXDragNDropWindowController::addZipEncryptionEnabled() {
  const auto item = openList_ ? chosenItem() : std::nullopt;
  if (item && PathUtilities::standardArchiveExtensionForFilePath(item->url.toLocalFile()) != "lha") return true;
  if (item) addZipEncrypt_ = false;
  return false;
}

void QXDragNDropWindowController::setEncrypt(bool on) {
  // The request is granted only if the format allows it. The marks are worked out next because
  // they depend on the flag, and syncControls comes last because it draws them.
  encrypt_ = on && encryptionEnabled();
  showIndicators(false);
  syncControls();
}

void QXDragNDropWindowController::setAddZipEncrypt(bool on) {
  addZipEncrypt_ = on && addZipEncryptionEnabled();
  showIndicators(false);
  syncControls();
}

void QXDragNDropWindowController::setImageQualitySelectionIndex(int index) { imageQuality_ = index; }

QString QXDragNDropWindowController::selectedArchiveTypeForIndex(int index) {
  switch (index) {
    case 0: return "com.quova.zip-archive";
    case 1: return "com.quova.zipx-archive";
    case 2: return "public.archive.lha";
    // An unknown index gives a null string, and pathExtensionForIndex does the same outside 0 to
    // 3.
    default: return {};
  }
}

QString QXDragNDropWindowController::pathExtensionForIndex(int index) {
  static const char* const kExt[] = {"zip", "zipx", "lha", "dmg"};
  return index >= 0 && index < 4 ? kExt[index] : QString();
}

void QXDragNDropWindowController::setPasswords(const QString& password, const QString& verify) {
  // Both strings are cut by the same rule, so two equal passwords stay equal after the cut.
  password_ = PasswordFields::cutToLimit(password);
  verify_ = PasswordFields::cutToLimit(verify);
  showIndicators(false);
  syncControls();
}

void QXDragNDropWindowController::passwordsEdited(int page) {
  PasswordFields* f = fields_[page];
  password_ = f->password();
  verify_ = f->verifyPassword();
  // The fields send one signal for typing and for switching the display, so the two are told apart
  // by comparing the show state with the controller's. A switch takes the afterShowChange way in
  // showIndicators.
  if (f->showPassword() != showPassword_) {
    showPassword_ = f->showPassword();
    showIndicators(true);
  } else {
    showIndicators(false);
  }
  syncControls();
}

void QXDragNDropWindowController::setShowPassword(bool show) {
  showPassword_ = show;
  // The second password is overwritten with the first, so anything typed differently there is
  // given up when the display changes.
  verify_ = password_;
  showIndicators(true);
  syncControls();
}

void QXDragNDropWindowController::showIndicators(bool afterShowChange) {
  if (afterShowChange) {
    // Either way the two passwords are one again.
    const QString image = password_.isEmpty() ? QString() : QStringLiteral("pwd_ok");
    // After a display change only the marks of pages with encryption on are written; the others
    // keep their value. The normal way below clears them instead.
    if (encrypt_) matchImage_ = image;
    if (addZipEncrypt_) addZipMatchImage_ = image;
    return;
  }
  QString image;
  // Two empty fields give no mark rather than a tick. As soon as either has text, passwordsMatch
  // decides between tick and cross.
  if (!password_.isEmpty() || !verify_.isEmpty()) image = passwordsMatch() ? "pwd_ok" : "pwd_no";
  matchImage_ = encrypt_ ? image : QString();
  addZipMatchImage_ = addZipEncrypt_ ? image : QString();
}

// ---- filters ----

void QXDragNDropWindowController::initFilterList() {
  for (FilterPopup* f : filters_) f->initFilterList();
  selectFilterIndex_ = 0;
  if (lastSelectFilter_.isEmpty()) lastSelectFilter_ = filters_[0]->itemText(0);
}

void QXDragNDropWindowController::filterSelectAction(FilterPopup* sender, int index) {
  Q_UNUSED(sender);
  selectFilterIndex_ = index;
  // An index means the same filter in all three menus, so the choice made in one is shown in each,
  // the sender included.
  for (FilterPopup* f : filters_) f->showFilterAt(index);
  lastSelectFilter_ = filters_[0]->itemText(index);
}

void QXDragNDropWindowController::updateFilterList(int operation, int index) {
  // Each menu chose again on the same notification; the controller reads what the first one chose.
  Q_UNUSED(operation);
  Q_UNUSED(index);
  selectFilterIndex_ = filters_[0]->selectFilterIndex();
  lastSelectFilter_ = filters_[0]->lastSelectFilter();
}

// ---- preparing the files ----

QString QXDragNDropWindowController::basePathForFiles(const QStringList& paths) {
  // Finds the deepest folder common to all paths by comparing whole components. "/a/b/x.txt" and
  // "/a/b/c/y.txt" start from the parts "", "a", "b", all three match, and the result is "/a/b".
  // Whole components keep "/ab" from matching "/a".
  if (paths.isEmpty()) return {};
  QStringList run = paths.first().split('/');
  // The file name is dropped first, so a single path yields its own folder.
  run.removeLast();
  for (int i = 1; i < paths.size(); ++i) {
    const QStringList other = paths[i].split('/');
    int n = 0;
    while (n < run.size() && n < other.size() && run[n] == other[n]) ++n;
    run = run.mid(0, n);
  }
  if (run.isEmpty()) return {};
  // For "/a/x" and "/b/y" only the empty part before the first slash is left. Joining it would
  // give an empty string, so the root is returned by name.
  if (run.size() == 1 && run[0].isEmpty()) return "/";
  return run.join('/');
}

void QXDragNDropWindowController::prepareFiles(std::function<void(const FilesForAdd&)> then) {
  preparing_ = true;
  // The window is disabled while copying, so no choice can change and no second action start
  // before the hand-over.
  window_->setEnabled(false);
  // The names and the filter are taken on the main thread and captured by value; the worker never
  // reads the controller's members.
  const QStringList files = filenames_;
  const std::optional<QVariantMap> filter = storedFilterAt(selectFilterIndex_);
  QPointer<QXDragNDropWindowController> self(this);
  // Assigning to a std::thread that is still joinable ends the program, so the previous one is
  // joined first, even if its work is long finished.
  if (worker_.joinable()) worker_.join();  // one action's copies at a time
  worker_ = std::thread([self, files, filter, then = std::move(then)]() mutable {
    FilesForAdd prepared = copyFilesForAdd(files, filter);
    // The guarded pointer is tested only inside the posted function, on the main thread where the
    // controller lives; the worker merely carries it along.
    MainThread::post([self, prepared = std::move(prepared), then = std::move(then)] {
      if (!self) return;
      self->preparing_ = false;
      if (self->window_) self->window_->setEnabled(true);
      // From here filenames_ names the copies, not the dropped files. It is set before the
      // callback runs, and the cloud path hands these names over later.
      self->filenames_ = prepared.copies;
      then(prepared);
    });
  });
}

void QXDragNDropWindowController::warnLeftOut(const QStringList& leftOut, const QString& archiveName) {
  if (leftOut.isEmpty()) return;
  Prompter::shared().runAlert({localizedString("Some files could not be added - They were left out."),
                               leftOut.join("\n") + "\n(" + archiveName + ").", {}, AlertRequest::Style::Warning});
}

// ---- new zip ----

void QXDragNDropWindowController::newZipPressed() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::Save;
  request.title = localizedString("New Zip File");
  request.prompt = localizedString("Zip");
  const QString ext = pathExtensionForIndex(format_);
  request.allowedExtensions = {ext};
  // The stored folder is tried first as a file URL, the form finishSaveNewZip writes, then as a
  // plain path. A value such as "/tmp/out" has no scheme and gives an empty local path, so the
  // second try finds it. If neither is an existing folder the desktop is used.
  const QString saved = QUrl(UserDefaults::standard().stringForKey("PrefsNewFileSaveLocation")).toLocalFile();
  const QString fallback = UserDefaults::standard().stringForKey("PrefsNewFileSaveLocation");
  const QString folder = QFileInfo(saved).isDir() ? saved : QFileInfo(fallback).isDir() ? fallback : QString();
  request.directory = !folder.isEmpty() ? folder : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // One file lends its name without the last extension, so "notes.tar.gz" becomes "notes.tar.zip";
  // several files give the localized "Archive".
  request.fileName = (filenames_.size() == 1 ? QFileInfo(filenames_.first()).completeBaseName() : localizedString("Archive")) + "." + ext;
  QPointer<QXDragNDropWindowController> self(this);
  // Mismatched passwords are refused while the panel is still open, with the reason passed back to
  // it.
  request.validate = [self](const QString&, QString* why) {
    if (self && self->encrypt_ && !self->passwordsMatch()) {
      if (why) *why = localizedString("The passwords do not match.");
      return false;
    }
    return true;
  };
  Panels::shared().beginSheet(window_, request, [self, ext](PanelResult result) {
    if (!self || !result.accepted || result.paths.isEmpty()) return;  // cancelled: the window stays as it was
    QString path = result.paths.first();
    // The extension is added unless it is already there in any case: "a.ZIP" stays, "a.txt"
    // becomes "a.txt.zip".
    if (!path.endsWith("." + ext, Qt::CaseInsensitive)) path += "." + ext;
    // This must come before saveNewZipWithPath, which removes whatever stands at the path: a
    // dropped file chosen as the target would be deleted before it was copied.
    for (const QString& dropped : self->filenames_) {
      if (sameFile(dropped, path)) {
        Prompter::shared().runAlert({localizedString("The archive cannot replace a file being added."),
                                     QString("\"%1\" is one of the dropped files; choose another name or place.")
                                         .arg(QFileInfo(path).fileName()),
                                     {}, AlertRequest::Style::Warning});
        return;
      }
    }
    self->saveNewZipWithPath(path);
  });
}

void QXDragNDropWindowController::saveNewZipWithPath(const QString& path) {
  // QFileInfo::exists follows links and says no for one whose target is gone, hence the second
  // test. Removing a link deletes the link and not its target.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
    QFile existing(path);
    if (!existing.remove()) {
      Prompter::shared().runAlert({QString("\"%1\" couldn't be removed.").arg(QFileInfo(path).fileName()),
                                   existing.errorString(), {}, AlertRequest::Style::Warning});
      if (delegate_) {
        // The old file could not be removed, so this window closes and a new one is asked for with
        // the same files. The list is copied and the request posted, so it runs from the event
        // loop after close and does not depend on this controller.
        const QStringList batch = filenames_;
        QPointer<QXAppDelegate> d(delegate_);
        MainThread::post([d, batch] {
          if (d) d->orderFrontDragAndDropWindowForFilenames(batch);
        });
      }
      close();
      return;
    }
  }
  currentlyOpen_.clear();
  recentlyOpened_.clear();
  const QString ext = pathExtensionForIndex(format_);
  Document* d = controller_->newArchiveAt(path, ext);
  if (d != nullptr) {
    controller_->addDocument(d);
    d->makeWindowControllers();
    d->showWindows();
  }
  if (auto* vc = ArchiveViews::viewController(d)) {
    vc->setIsFromDragNDropController(true);
    vc->selectFilterForActionPaneAtIndex(selectFilterIndex_);
    QXDocumentController* controller = controller_;
    // The receiver is the document controller and not this object, because this window closes
    // right after the hand-over, while the signal may come later. The connection ends after one
    // signal, so later additions to the archive do not come through here.
    connect(vc, &QXZipArchiveViewController::dragNDropAddFinished, controller,
            [controller](QXZipArchive* archive) { controller->noteNewRecentDocument(archive); }, Qt::SingleShotConnection);
  }
  QPointer<Document> doc(d);
  QPointer<QXDragNDropWindowController> self(this);
  prepareFiles([self, doc, path](const FilesForAdd& files) {
    if (self) self->finishSaveNewZip(path, doc, files);
  });
}

void QXDragNDropWindowController::finishSaveNewZip(const QString& path, Document* d, const FilesForAdd& files) {
  warnLeftOut(files.leftOut, QFileInfo(path).fileName());
  // The document may have closed while the files were copied, so its view controller is looked up
  // again. The password goes along only when encryption is on, even if the fields still hold text.
  if (auto* vc = ArchiveViews::viewController(d)) handOver_(vc, files.copies, files.folder, encrypt_ ? password_ : QString(), 0);
  UserDefaults::standard().setObject("PrefsNewFileSaveLocation", QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString());
  close();
}

// ---- add to an archive ----

void QXDragNDropWindowController::zipPressed() {
  if (addZipEncrypt_ && !passwordsMatch()) {
    Beep::beep();
    return;
  }
  const auto item = chosenItem();
  if (!item) {
    Beep::beep();
    return;
  }
  const QString path = item->url.toLocalFile();
  Document* d = controller_->documentForURL(path);
  // Remembers whether this call opened the archive. One that was already open is added to
  // directly; one opened here is waited for or, if it is a cloud copy, left to the download
  // notification.
  bool opened = false;
  QString cloudPath;
  if (d == nullptr) {
    QString error;
    d = controller_->openDocumentWithContentsOfURL(path, true, &error);
    opened = true;
    if (!error.isEmpty()) {
      Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Warning});
      return;
    }
  }
  if (opened && path.contains("PickerDownloadAndUploadSubFolder")) {
    const QStringList parts = path.split('/');
    if (parts.size() >= 4) {
      // The account is the fourth part from the end: in "/c/acct/k/d/a.zip" the split gives six
      // parts and index 2 is "acct".
      const QString account = parts[parts.size() - 4];
      // The copy's record names its account: one of several of a service signs in under its own identifier.
      if (!CloudArchives::recentCopyIsSignedIn(path)) {
        Prompter::shared().runAlert({localizedString("Please sign in first"),
                                     localizedString("Please sign in as the \"%@\" account to continue this operation").replace("%@", account),
                                     {"OK"}, AlertRequest::Style::Warning});
        return;
      }
    }
    // A non-empty cloudPath marks the cloud case for the rest of the method: the encryption
    // settings and the hand-over wait until the downloaded archive is reported.
    cloudPath = path;
  }
  if (d == nullptr) return;
  d->showWindows();
  auto* vc = ArchiveViews::viewController(d);
  if (cloudPath.isEmpty() && vc) {
    vc->setNeedEncrypt(addZipEncrypt_);
    if (addZipEncrypt_) vc->setEncryptPassword(password_);
    vc->selectFilterForActionPaneAtIndex(selectFilterIndex_);
  }
  QPointer<Document> doc(d);
  QPointer<QXDragNDropWindowController> self(this);
  const QString name = QFileInfo(path).fileName();
  // prepareFiles replaces filenames_ with the copies, so the dropped names are kept here to be put
  // back if the archive does not load.
  const QStringList dropped = filenames_;
  prepareFiles([self, doc, cloudPath, name, opened, dropped](const FilesForAdd& files) {
    if (!self) return;
    if (opened && cloudPath.isEmpty()) {
      // An archive opened here is added to only once it has loaded: a damaged one shows its load error
      // and closes, and the window stays with the dropped files.
      self->whenLoadEnded(doc, [self, doc, name, dropped, files](bool loaded) {
        if (!self) return;
        if (!loaded) {
          self->filenames_ = dropped;
          // The copies will not be used after a failed load, and another try makes new ones from
          // the dropped files. The check for an empty name matters because QDir takes an empty
          // path as the current directory.
          if (!files.folder.isEmpty()) QDir(files.folder).removeRecursively();
          return;
        }
        self->warnLeftOut(files.leftOut, name);
        if (auto* vc = doc ? ArchiveViews::viewController(doc) : nullptr)
          self->handOver_(vc, files.copies, files.folder, self->addZipEncrypt_ ? self->password_ : QString(), 0);
        self->cancelPressed();
      });
      return;
    }
    self->warnLeftOut(files.leftOut, name);
    if (!cloudPath.isEmpty()) {
      // The window is hidden but not closed, so closed() is not emitted and the controller can
      // wait for the download. addFilesToDownloadedRecentCloudFile finishes the work with this
      // folder, the awaited path and the copies in filenames_.
      self->basePath_ = files.folder;
      self->destCloudPath_ = cloudPath;
      self->window_->hide();
      return;
    }
    if (auto* vc = doc ? ArchiveViews::viewController(doc) : nullptr)
      self->handOver_(vc, files.copies, files.folder, self->addZipEncrypt_ ? self->password_ : QString(), 0);
    self->cancelPressed();
  });
}

// Calls back with whether the archive loaded. A document that has gone, or is not a QXZipArchive,
// counts as not loaded.
void QXDragNDropWindowController::whenLoadEnded(QPointer<Document> doc, std::function<void(bool)> then) {
  auto* archive = qobject_cast<QXZipArchive*>(doc.data());
  if (archive == nullptr) {
    then(false);
    return;
  }
  if (archive->isBusy()) {
    QPointer<QXDragNDropWindowController> self(this);
    // Looks again every 20 ms through the event loop instead of blocking the main thread. With
    // this object as the timer's context, a deleted controller ends the polling without a
    // callback.
    QTimer::singleShot(20, this, [self, doc, then = std::move(then)]() mutable {
      if (self) self->whenLoadEnded(doc, std::move(then));
    });
    return;
  }
  then(archive->isLoaded());
}

// Compares two paths while ignoring the third part from the end. "/c/acct/k1/d/a.zip" and
// "/c/acct/k2/d/a.zip" are equal once index 3 is taken out, while a different account, folder or
// name still separates them. Paths of unequal depth or under four parts do not match.
bool QXDragNDropWindowController::sameCloudArchive(const QString& downloaded, const QString& awaited) {
  QStringList a = downloaded.split('/'), b = awaited.split('/');
  if (a.size() != b.size() || a.size() < 4) return false;
  a.removeAt(a.size() - 3);
  b.removeAt(b.size() - 3);
  return a == b;
}

void QXDragNDropWindowController::addFilesToDownloadedRecentCloudFile(QObject* object) {
  auto* d = qobject_cast<Document*>(object);
  // The notification may concern some other download, so it is ignored unless an archive is
  // awaited and this is the one.
  if (d == nullptr || destCloudPath_.isEmpty() || !sameCloudArchive(d->filePath(), destCloudPath_)) return;
  if (auto* vc = ArchiveViews::viewController(d)) {
    vc->setNeedEncrypt(addZipEncrypt_);
    if (addZipEncrypt_) vc->setEncryptPassword(password_);
    handOver_(vc, filenames_, basePath_, addZipEncrypt_ ? password_ : QString(), 0);
  }
  // Cleared so that a repeated notification for the same archive does not add the files twice.
  destCloudPath_.clear();
  close();
}

// ---- zip and e-mail ----

void QXDragNDropWindowController::zipAndEmailPressed() {
  if (encrypt_ && !passwordsMatch()) {
    Beep::beep();
    return;
  }
  window_->hide();
  const QString ext = pathExtensionForIndex(format_);
  // The archive goes to a temporary place. An empty path is not checked here; it makes the
  // document null further down, which shows the error and closes.
  const QString path = QXDocumentController::pathForTemporaryArchiveWithName(QString(), ext);
  QPointer<QXDragNDropWindowController> self(this);
  prepareFiles([self, path, ext](const FilesForAdd& files) {
    if (!self) return;
    self->warnLeftOut(files.leftOut, QFileInfo(path).fileName());
    // Checked before the archive is made, so a filter that leaves nothing over does not produce an
    // empty e-mail attachment.
    if (files.copies.isEmpty()) {
      Prompter::shared().runAlert({localizedString("No files were found for this operation - Nothing to do."),
                                   " (" + QFileInfo(path).fileName() + ").", {}, AlertRequest::Style::Warning});
      self->close();
      return;
    }
    Document* d = path.isEmpty() ? nullptr : self->controller_->newArchiveAt(path, ext);
    if (d == nullptr) {
      Prompter::shared().runAlert({localizedString("The archive for the e-mail could not be made."), path, {}, AlertRequest::Style::Warning});
      self->close();
      return;
    }
    self->controller_->addDocument(d);
    // Here the base is worked out from the copies as their deepest common folder and passed as a
    // URL string, unlike the other actions, which pass files.folder as a path.
    self->controller_->emailArchive(d, files.copies, QUrl::fromLocalFile(basePathForFiles(files.copies)).toString(),
                                    self->encrypt_ ? self->password_ : QString(), self->imageQuality_);
    self->close();
  });
}

// ---- closing and the choose-only mode ----

void QXDragNDropWindowController::cancelPressed() {
  currentlyOpen_.clear();
  recentlyOpened_.clear();
  if (window_) window_->hide();
  close();
}

void QXDragNDropWindowController::close() {
  // The flag lets closed() go out at most once, though several paths may end here, such as a
  // cancel after a finished action.
  if (closed_) return;
  closed_ = true;
  if (window_) window_->hide();
  emit closed();
}

void QXDragNDropWindowController::zipPressedForChooseOnly() {
  if (addZipEncrypt_ && !passwordsMatch()) {
    Beep::beep();
    return;
  }
  // Accepting ends the dialog run by chooseRecentArchive; the pointer is set only while that
  // dialog is up.
  if (chooseOnly_) chooseOnly_->accept();
}

// Borrows the add page for a modal dialog that picks a recent archive and adds nothing. Returns
// the chosen path, or nothing when the dialog is cancelled or no row is selected; the encryption
// choices made there stay in the controller.
std::optional<QString> QXDragNDropWindowController::chooseRecentArchive() {
  QDialog dialog;
  dialog.setObjectName("DragNDropChooseRecent");
  dialog.setWindowTitle(localizedString("Choose Recent File"));
  auto* layout = new QVBoxLayout(&dialog);
  QWidget* page = pages_[AddPage];
  page->setParent(&dialog);
  layout->addWidget(page);
  // Changing a widget's parent hides it, so the page has to be shown again.
  page->show();
  zipButton_->disconnect();
  connect(zipButton_, &QPushButton::clicked, this, &QXDragNDropWindowController::zipPressedForChooseOnly);
  fillLists();
  recentRadio_->setChecked(true);
  openRadio_->setEnabled(false);
  showRecentlyOpened();
  if (!recentlyOpened_.isEmpty()) recentList_->setCurrentRow(0);
  initFilterList();
  selectionChanged();
  chooseOnly_ = &dialog;
  const int answer = Prompter::shared().runDialog(&dialog);
  chooseOnly_ = nullptr;
  // The choice is read before the page is handed back, and it works with the dialog already closed
  // because chosenItem does not ask whether the list is on screen.
  const auto item = chosenItem();
  page->hide();
  // The page must leave the dialog before the function returns: the dialog is a local object and
  // would delete its children, leaving pages_ and the page's control pointers dangling.
  page->setParent(window_);
  if (answer != QDialog::Accepted || !item) return std::nullopt;
  return item->url.toLocalFile();
}

}  // namespace quova
