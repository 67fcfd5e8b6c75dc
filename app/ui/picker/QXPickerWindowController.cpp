// The sheet's code comes from the action that ended it; a prompter that answers by itself (the tests')
// gives its answer when no action ended the sheet.
#include "ui/picker/QXPickerWindowController.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColumnView>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/cloud/PickerEncryptionChoice.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXEncryptAccessoryViewController.h"
#include "core/documents/QXRenameSheet.h"
#include "core/documents/QXUnzipAccessoryViewController.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/picker/PickerModes.h"
#include "core/picker/PickerNames.h"
#include "core/viewrules/SegmentedCells.h"
#include "core/viewrules/TypedNames.h"
#include "platform/Beep.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "qvengine/QvArcSupportInfo.h"
#include "ui/cloud/QXListWindowView.h"
#include "ui/picker/PickerColumnView.h"
#include "ui/picker/PickerIconView.h"
#include "ui/picker/PickerItemDelegate.h"
#include "ui/picker/QXNewFolderWindowController.h"
#include "ui/picker/QXPickerWindow.h"

// The sign-in pictures live in this static library's resource, which the linker keeps only when asked for.
static void initPickerImages() {
  // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands outside
  // quova. The initialiser of the static runs on the first call and not again, so signInImage can
  // call this each time it needs a picture.
  static const bool done = [] {
    Q_INIT_RESOURCE(picker_images);
    return true;
  }();
  (void)done;
}

namespace quova {

using namespace picker;

namespace {

QString text(const char* key) { return StringsTable::localized(key); }
// Replaces each "%@" in the localized text, so a text without that mark comes back unchanged.
QString filled(const char* key, const QString& value) { return text(key).replace("%@", value); }

// A name's position here is its button id in services_: build makes the buttons in this order and
// checks button 0, and updateSignInState finds the button with indexOf. The names are also
// compared with the state's current cloud name, so the spelling must match exactly.
const QStringList kServiceNames = {"Linkora", "Dropbox", "Google Drive", "OneDrive"};

// A service's sign-in picture ("NAME_login_enter") or button face ("NAME_login_button_normal"), drawn
// from its SVG at its own size or scaled to fit `fit`; none for a service without one.
QPixmap signInImage(const QString& service, const QString& kind, const QSize& fit = QSize()) {
  initPickerImages();
  QImageReader reader(QString(":/picker/%1_%2").arg(service, kind));
  // A missing picture has no valid size, so no scaling is asked for and the result is a null
  // pixmap, which updateSignInState answers with a text. Scaling in the reader draws the SVG at
  // its final size. A picture of 600 by 600 with a fit of 480 by 240 becomes 240 by 240.
  if (fit.isValid() && reader.size().isValid()) reader.setScaledSize(reader.size().scaled(fit, Qt::KeepAspectRatio));
  return QPixmap::fromImage(reader.read());
}

}  // namespace

// The state is made in the initialiser list because build takes its model for the three views and
// connects to its signals.
QXPickerWindowController::QXPickerWindowController(QObject* parent)
    : QObject(parent), state_(std::make_unique<CloudPickerState>()) {
  build();
  NotificationCenter::defaultCenter().addObserver(
      "QXAccountNeedUpdateNotification",
      [this](const Notification& n) {
        // A notification without an object names no service, so there is nothing to pass to the
        // state.
        if (!n.object.isValid()) return;
        state_->handleCloudServiceAccountNeedUpdate(ServiceOf(n.object));
      },
      this);
}

// The observer and the two watches go first, so none of them can call into a controller that is
// being taken apart. The panel in the bottom box is a child of window_ and is deleted with it,
// while the others are deleted one by one, before window_ itself.
QXPickerWindowController::~QXPickerWindowController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (keyWatch_) disconnect(keyWatch_);
  if (senderWatch_) disconnect(senderWatch_);
  state_->endSourceListShowing();
  delete listWindow_;
  // The panels not in the bottom box have no parent.
  for (QWidget* panel : panels_)
    if (panel && !panel->parentWidget()) delete panel;
  delete window_;
}

// ---- the window ----

QWidget* QXPickerWindowController::makePanel(const QString& name, const QString& confirmTitle, QPushButton** confirm,
                                             QWidget** inside) {
  // Builds a bottom panel: a Cancel button, a confirm button when a title is given, and an empty
  // inside box when the caller asks for one. The object name "confirmButton" matters, because the
  // window's Return hook finds the button by it. A null confirm or inside means the caller keeps
  // no pointer to that part.
  auto* panel = new QWidget;
  panel->setObjectName(name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(12, 6, 12, 10);
  if (inside) {
    *inside = new QWidget(panel);
    (*inside)->setObjectName("insideBoxOf" + name);
    auto* l = new QVBoxLayout(*inside);
    l->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*inside);
  }
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(tr("Cancel"), panel);
  cancel->setObjectName("cancelButton");
  connect(cancel, &QPushButton::clicked, this, &QXPickerWindowController::closePicker);
  row->addWidget(cancel);
  if (!confirmTitle.isEmpty()) {
    auto* ok = new QPushButton(confirmTitle, panel);
    ok->setObjectName("confirmButton");
    ok->setDefault(true);
    row->addWidget(ok);
    if (confirm) *confirm = ok;
    // The confirm button gets its action from the mode whose row names this panel. The loop needs
    // a row for each mode from 0 to kModeDffFolders, and the last match wins. A panel no mode
    // names gets code -1, which matches no case below, so its click would do nothing.
    const ModeRow* mode = nullptr;
    for (int m = 0; m <= kModeDffFolders; ++m)
      if (modeRow(m)->panel == name) mode = modeRow(m);
    const int code = mode ? mode->code : -1;
    connect(ok, &QPushButton::clicked, this, [this, code] {
      switch (code) {
        case kCodeAddFiles: return addFilesFromCloud();
        case kCodeOpen: return openZipFromCloud();
        case kCodeSave: return saveZipToCloud();
        case kCodeUnzip: return unzipFilesFromCloud();
        case kCodeJobFolder: return selectJobSaveFolder();
        case kCodeJobItems: return addFilesToJob();
        case kCodeDffFolders: return addFoldersToDFF();
      }
    });
  }
  layout->addLayout(row);
  panel->adjustSize();
  panels_.insert(name, panel);
  return panel;
}

// Makes the window with its three boxes and connects it to the state. Widgets come before the
// connections that use them, and the stored view type is set near the end, when the handlers that
// show it are in place.
void QXPickerWindowController::build() {
  window_ = new QXPickerWindow;
  window_->refresh = [this] { state_->refreshCloudServiceItems(); };
  window_->closePicker = [this] { closePicker(); };
  // A false answer hands Return back to the window's own key handling. That happens before a first
  // panel is shown, for onlyCancelView, which has no confirm button, and while the confirm button
  // is disabled.
  window_->pressDefaultButton = [this] {
    if (!currentPanel_) return false;
    // The dialog moves its default among its buttons as focus moves; the panel's is its confirm button.
    QPushButton* b = currentPanel_->findChild<QPushButton*>("confirmButton");
    if (!b || !b->isEnabled() || !b->isVisible()) return false;
    b->click();
    return true;
  };
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Top: the save name and format.
  topBox_ = new QWidget(window_);
  topBox_->setObjectName("topBox");
  auto* top = new QHBoxLayout(topBox_);
  top->setContentsMargins(12, 10, 12, 4);
  auto* saveAs = new QLabel(tr("Save As:"), topBox_);
  top->addWidget(saveAs);
  saveName_ = new QLineEdit(topBox_);
  saveName_->setObjectName("saveAsThisName");
  saveAs->setBuddy(saveName_);
  top->addWidget(saveName_, 1);
  format_ = new QComboBox(topBox_);
  format_->setObjectName("saveAsPopupButton");
  format_->addItems({"Zip", "Zipx", "LHA"});
  top->addWidget(format_);
  // textEdited and activated come from the user's own changes and not from setText or
  // setCurrentIndex. Code that fills the name or the format must therefore call saveNameChanged or
  // followSaveFormat itself, as setSaveNameFromArchiveName and configSaveAsWithArchiveName do.
  connect(saveName_, &QLineEdit::textEdited, this, [this] { saveNameChanged(); });
  connect(format_, &QComboBox::activated, this, &QXPickerWindowController::saveAsAction);
  layout->addWidget(topBox_);
  topBox_->hide();

  // Middle: the bar and the views.
  middleBox_ = new QWidget(window_);
  middleBox_->setObjectName("middleBox");
  auto* middle = new QVBoxLayout(middleBox_);
  middle->setContentsMargins(8, 8, 8, 4);
  auto* bar = new QHBoxLayout;
  back_ = new QToolButton(middleBox_);
  back_->setObjectName("goBack");
  back_->setText("<");
  back_->setToolTip(tr("Back"));
  back_->setAccessibleName(tr("Back"));
  forward_ = new QToolButton(middleBox_);
  forward_->setObjectName("goForward");
  forward_->setText(">");
  forward_->setToolTip(tr("Forward"));
  forward_->setAccessibleName(tr("Forward"));
  auto* backAndForward = new QButtonGroup(this);
  backAndForward->setExclusive(false);
  backAndForward->addButton(back_, 0);
  backAndForward->addButton(forward_, 1);
  // The button's id, 0 or 1, is the segment the cell turns into an action name, and that name
  // decides which way to go.
  connect(backAndForward, &QButtonGroup::idClicked, this, [this](int id) {
    QXBackNForwardSegmentedCell cell;
    cell.setSegments({0, 1});
    cell.setSelectedSegment(id);
    if (cell.action() == "goBack:") goBack();
    else if (cell.action() == "goForward:") goForward();
  });
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addSpacing(10);
  viewTypes_ = new QButtonGroup(this);
  const QStringList viewNames = {tr("Icons"), tr("List"), tr("Columns")};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(middleBox_);
    b->setObjectName(QStringList{"viewIcons", "viewList", "viewTree"}[i]);
    b->setText(viewNames[i]);
    b->setCheckable(true);
    viewTypes_->addButton(b, i);
    bar->addWidget(b);
  }
  // The view and the cloud follow the chosen button however it is chosen (a click, a key, an assistive
  // tool's toggle, which sends no click); the picker checks them quietly.
  connect(viewTypes_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // A change in an exclusive group sends two toggles, one off and one on. Acting on the one that
    // goes on runs the action once.
    if (!on) return;
    QXViewTypeSegmentedCell cell(&UserDefaults::standard());
    cell.setTargetIsCloudPicker(true);
    cell.setSegments({0, 1, 2});
    cell.setSelectedSegment(id);
    const QString action = cell.action();
    if (action == "viewIcons:") viewIcons();
    else if (action == "viewList:") viewList();
    else if (action == "viewTree:") viewTree();
  });
  bar->addStretch(1);
  services_ = new QButtonGroup(this);
  for (int i = 0; i < kServiceNames.size(); ++i) {
    auto* b = new QToolButton(middleBox_);
    b->setText(kServiceNames[i]);
    b->setCheckable(true);
    services_->addButton(b, i);
    bar->addWidget(b);
  }
  connect(services_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // An id outside kServiceNames gives an empty name, which changeDisplayedCloudService ignores.
    if (on) changeDisplayedCloudService(kServiceNames.value(id));
  });
  bar->addSpacing(10);
  newFolder_ = new QPushButton(tr("New Folder"), middleBox_);
  newFolder_->setObjectName("newFolderButton");
  connect(newFolder_, &QPushButton::clicked, this, &QXPickerWindowController::createFolderToCloud);
  bar->addWidget(newFolder_);
  middle->addLayout(bar);

  views_ = new QStackedWidget(middleBox_);
  icons_ = new PickerIconView(views_);
  icons_->setAccessibleName(tr("Folder contents"));
  icons_->setModel(state_->model());
  list_ = new QXCloudPickerOutlineView(views_);
  list_->setAccessibleName(tr("Folder contents"));
  list_->setModel(state_->model());
  list_->header()->resizeSection(0, 260);
  columns_ = new PickerColumnView(views_);
  columns_->setAccessibleName(tr("Folder contents"));
  columns_->setModel(state_->model());
  // A view does not take ownership of its delegate, so each delegate has its view as parent and is
  // deleted with it. The three views share the state's model, but each has its own selection,
  // which is why selections are read from the view in use.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(list_),
                               static_cast<QAbstractItemView*>(columns_)})
    v->setItemDelegate(new PickerItemDelegate(v));
  // The order of adding is the page number: 0 icons, 1 list, 2 columns, the same numbers as the
  // view types, and 3 the sign-in page. Other code passes these numbers straight to
  // setCurrentIndex, so a page put in between would show the wrong view.
  views_->addWidget(icons_);
  views_->addWidget(list_);
  views_->addWidget(columns_);
  signInPage_ = new QWidget(views_);
  signInPage_->setObjectName("signInPage");
  auto* signIn = new QVBoxLayout(signInPage_);
  signInPicture_ = new QLabel(signInPage_);
  signInPicture_->setTextFormat(Qt::PlainText);
  signInPicture_->setAlignment(Qt::AlignCenter);
  signInPicture_->setWordWrap(true);
  signIn->addStretch(1);
  signIn->addWidget(signInPicture_);
  signInButton_ = new QPushButton(tr("Sign In"), signInPage_);
  signInButton_->setObjectName("loginCurrentCloudService");
  connect(signInButton_, &QPushButton::clicked, this, &QXPickerWindowController::loginCurrentCloudService);
  signIn->addWidget(signInButton_, 0, Qt::AlignHCenter);
  signIn->addStretch(1);
  views_->addWidget(signInPage_);
  middle->addWidget(views_, 1);
  layout->addWidget(middleBox_, 1);

  // Bottom: the mode's panel.
  bottomBox_ = new QWidget(window_);
  bottomBox_->setObjectName("bottomBox");
  auto* bottom = new QVBoxLayout(bottomBox_);
  bottom->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bottomBox_);
  makePanel("openView", tr("Open"), &open_, nullptr);
  makePanel("addFilesView", tr("Add"), &add_, &insideAdd_);
  makePanel("saveZipView", tr("Save"), &save_, &insideSave_);
  makePanel("unzipView", tr("Unzip"), &unzipButton_, &insideUnzip_);
  makePanel("onlyCancelView", QString(), nullptr, nullptr);
  makePanel("saveJobView", tr("Choose"), nullptr, nullptr);
  makePanel("addFromJobView", tr("Add"), nullptr, nullptr);
  makePanel("addToDFFView", tr("Add"), nullptr, nullptr);
  for (QWidget* p : panels_) p->setParent(nullptr);
  // The box starts at 0 because setViewToBottomBox adds just the difference between the old and
  // the new panel's height, counting no panel as 0.
  bottomBox_->setFixedHeight(0);

  // This accessory is made once and stays in its panel, unlike the ones for adding and saving,
  // which applyModePanel makes anew.
  unzip_ = new QXUnzipAccessoryViewController;
  unzip_->hideShowInFinder(true);
  insideUnzip_->layout()->addWidget(unzip_);
  unzip_->setVisible(true);
  insideUnzip_->setMinimumSize(unzip_->sizeHint());

  // Views follow the state.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(list_),
                               static_cast<QAbstractItemView*>(columns_)}) {
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
      // The entries are checked at the moment the menu opens, against the selection of that
      // moment. Each action carries its name as data; the separator has none and, like New Folder
      // and the sort entries, comes out as enabled.
      for (QAction* a : menu_->actions()) a->setEnabled(validateMenuItem(a->data().toString()));
      menu_->popup(v->viewport()->mapToGlobal(at));
    });
  }
  menu_ = new QMenu(window_);
  menu_->setObjectName("pickerMenu");
  auto addAction = [this](const QString& title, const QString& action, std::function<void()> run) {
    QAction* a = menu_->addAction(title);
    a->setData(action);
    connect(a, &QAction::triggered, this, std::move(run));
  };
  addAction(tr("New Folder"), "createFolderToCloud:", [this] { createFolderToCloud(); });
  addAction(tr("Rename…"), "presentPanelToRenameItem:", [this] { presentPanelToRenameItem(); });
  addAction(tr("Delete"), "presentPanelToDeleteItems:", [this] { presentPanelToDeleteItems(); });
  menu_->addSeparator();
  const QStringList sortTitles = {tr("Sort by Name"), tr("Sort by Date Modified"), tr("Sort by Size"), tr("Sort by Kind")};
  // The tag is captured by value, so each entry keeps its own number from 0 to 3.
  for (int tag = 0; tag < 4; ++tag) addAction(sortTitles[tag], "sortByColumn:", [this, tag] { sortByColumn(tag); });

  // setText sends no textEdited, so the name check and the Save button's state are brought up to
  // date by hand.
  list_->fileClicked = [this](const QString& name) { saveName_->setText(name); saveNameChanged(); };
  list_->shouldSelectItem = [this](const QModelIndex& row) {
    const PickerItemRef* item = state_->model()->itemAt(row);
    return item && state_->itemTypeIsAllows(*item);
  };
  connect(list_->header(), &QHeaderView::sortIndicatorChanged, this, [](int, Qt::SortOrder) {});
  // Each change of the list's selection, by mouse, key or code, is checked after it has happened
  // and corrected if need be.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { filterListSelection(); });
  connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { doubleClick(); });
  connect(columns_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { doubleClick(); });
  // Here a double click enters a folder in each mode, while the handler shared by the list and the
  // columns acts in open mode alone. A double-clicked file ends the sheet in open mode and does
  // nothing in the others.
  connect(icons_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    const PickerItemRef* item = state_->model()->itemAt(index);
    if (!item) return;
    if (!item->isLeaf()) {
      if (auto active = activeItem()) state_->gotoFolder(*active);
    } else if (state_->pickerStyleMask() == kModeOpen) {
      openZipFromCloud();
    }
  });
  connect(state_.get(), &CloudPickerState::viewTypeChanged, this, [this](int type) {
    // The sign-in page stays up when the view type changes while signed out. Without a current
    // folder the chosen view is shown even then.
    views_->setCurrentIndex(state_->isSignedIn() || !state_->currentRootFolder() ? type : 3);
    // With the group's signals blocked, checking the button does not come back as a request to
    // change the view.
    const QSignalBlocker quiet(viewTypes_);
    if (QAbstractButton* b = viewTypes_->button(type)) b->setChecked(true);
  });
  connect(state_.get(), &CloudPickerState::signInStateChanged, this, &QXPickerWindowController::updateSignInState);
  connect(state_.get(), &CloudPickerState::historyChanged, this, &QXPickerWindowController::updateBackNForwardControl);
  // The remembered rows belong to the folder just left and must not count as the current selection
  // in the new one.
  connect(state_.get(), &CloudPickerState::currentFolderChanged, this, [this] { lastListSelection_.clear(); });
  connect(state_.get(), &CloudPickerState::modeChanged, this, [this](int) {
    const auto mode = state_->allowsMultipleSelection() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    list_->setSelectionMode(mode);
    icons_->setSelectionMode(mode);
    columns_->setSelectionMode(mode);
  });

  window_->resize(760, 460);
  // This stands after the connection to viewTypeChanged, so a signal sent by it reaches the page
  // stack and the view buttons.
  state_->setViewType(state_->storedViewType());
  // The block lasts to the end of build, so checking the first cloud's button does not start a
  // change of cloud.
  const QSignalBlocker quiet(services_);
  if (QAbstractButton* b = services_->button(0)) b->setChecked(true);
}

QWidget* QXPickerWindowController::panel(const QString& name) const { return panels_.value(name); }

QAbstractItemView* QXPickerWindowController::currentView() const {
  // A type other than 0 and 2 falls to the list.
  switch (state_->viewType()) {
    case 0: return icons_;
    case 2: return columns_;
    default: return list_;
  }
}

// ---- modes and panels ----

void QXPickerWindowController::setPickerStyleMask(int mode) {
  // The mode goes into the state as well as the panel, because showWindow applies the panel again
  // from the state's mode.
  state_->changePickerWindowStyle(mode);
  applyModePanel(mode);
}

// Swaps the bottom panel and grows or shrinks the box and the window by the height difference.
// From a panel of 50 to one of 91 the difference is 41: box and window grow by 41 and the top
// moves up by 20, so the window stays about centred. Going back shrinks both by 41 and moves the
// top down by 20. Null, or the panel already shown, changes nothing.
void QXPickerWindowController::setViewToBottomBox(QWidget* view) {
  if (!view || view == currentPanel_) return;
  // An accessory put in just now is not in the panel's cached size yet.
  for (QWidget* inside : {insideAdd_, insideSave_, insideUnzip_})
    if (inside->layout()) inside->layout()->invalidate();
  if (view->layout()) view->layout()->invalidate();
  view->adjustSize();
  const float newHeight = float(view->sizeHint().height());
  const float oldHeight = currentPanel_ ? float(currentPanel_->height()) : 0.0f;
  const float d = newHeight - oldHeight;
  // The old panel is taken out and left without a parent, not deleted: panels_ still holds it for
  // the next use, and the destructor deletes it.
  if (currentPanel_) {
    bottomBox_->layout()->removeWidget(currentPanel_);
    currentPanel_->setParent(nullptr);
  }
  bottomBox_->setFixedHeight(bottomBox_->height() + int(d));
  QRect frame = window_->geometry();
  frame.setHeight(frame.height() + int(d));
  frame.moveTop(frame.top() - int(d / 2));
  bottomBox_->layout()->addWidget(view);
  view->setParent(bottomBox_);
  view->resize(view->width(), int(newHeight));
  // A widget that gets a new parent is hidden by Qt, so the panel has to be shown again.
  view->show();
  currentPanel_ = view;
  // A window never placed only grows: moving it would pin it to the screen's corner, where showing it
  // places it over the window it belongs to.
  if (window_->isVisible() || window_->testAttribute(Qt::WA_Moved)) window_->setGeometry(frame);
  else window_->resize(frame.size());


}

void QXPickerWindowController::applyModePanel(int mode) {
  // The name row is hidden first for each mode, and the save case alone shows it again.
  topBox_->hide();
  switch (mode) {
    case kModeAddFiles: {
      // Each call makes a new accessory, so what was typed before does not stay in its fields.
      // What configureAddFiles sets is lost with the old one, so it has to run after this method,
      // as it does in showWindow.
      delete encrypt_;
      encrypt_ = new QXEncryptAccessoryViewController(this);
      auto* l = insideAdd_->layout();
      // takeAt hands over the layout item but not the widget in it: the item is deleted here, and
      // a widget still in the box just loses its parent.
      while (QLayoutItem* item = l->takeAt(0)) {
        if (item->widget()) item->widget()->setParent(nullptr);
        delete item;
      }
      l->addWidget(encrypt_->view());
      encrypt_->view()->setVisible(true);
      insideAdd_->setMinimumSize(encrypt_->view()->sizeHint());
      panels_["addFilesView"]->adjustSize();
      setViewToBottomBox(panels_["addFilesView"]);
      break;
    }
    case kModeOpen:
      window_->setWindowTitle(tr("Open"));
      setViewToBottomBox(panels_["openView"]);
      break;
    case kModeSave: {
      // The save accessory is also made anew, and followSaveFormat then brings it in line with the
      // format the state holds. With an archive known, the archive's suffix is set first, and the
      // saved extension has the last word.
      delete zipAndEmail_;
      zipAndEmail_ = new QXZipAndEmailAccessoryViewController;
      zipAndEmail_->setEnableToResizeImage(false);
      // The top pop-up is the panel's one format chooser: the accessory follows it.
      zipAndEmail_->setFormatShown(false);
      if (zipArchive_) zipAndEmail_->setFormatSelectionByType(QFileInfo(zipArchive_->filePath()).suffix());
      followSaveFormat();
      insideSave_->layout()->addWidget(zipAndEmail_);
      zipAndEmail_->setVisible(true);
      insideSave_->setMinimumSize(zipAndEmail_->sizeHint());
      panels_["saveZipView"]->adjustSize();
      topBox_->show();
      setViewToBottomBox(panels_["saveZipView"]);
      saveName_->setFocus();
      break;
    }
    case kModeUnzip: setViewToBottomBox(panels_["unzipView"]); break;
    case kModeBrowseOnly: setViewToBottomBox(panels_["onlyCancelView"]); break;
    case kModeJobFolder: setViewToBottomBox(panels_["saveJobView"]); break;
    case kModeJobItems: setViewToBottomBox(panels_["addFromJobView"]); break;
    case kModeDffFolders: setViewToBottomBox(panels_["addToDFFView"]); break;
    default: break;
  }
}

void QXPickerWindowController::configureAddFiles(QXZipArchive* archive) {
  // Without the add accessory, which applyModePanel makes in add mode, or without an archive there
  // is nothing to set up.
  if (!encrypt_ || !archive) return;
  const auto info = archive->supportInfo();
  encrypt_->setUseEncryption(info && info->supportsAddEncryptionPassword());
  QString password;
  // The owner of the encryption choice is held weakly, here and in the two handlers below. The
  // accessory therefore does not keep it alive, and a change made after the owner has gone is
  // dropped.
  if (std::shared_ptr<PickerEncryptionChoice> owner = encryption_.lock()) {
    encrypt_->setEncryptAddFiles(owner->needEncrypt());
    std::weak_ptr<PickerEncryptionChoice> weak = owner;
    if (QCheckBox* box = encrypt_->encryptButton())
      connect(box, &QCheckBox::toggled, box, [weak](bool on) {
        if (auto o = weak.lock()) o->setNeedEncrypt(on);
      });
    password = owner->encryptPassword();
    encrypt_->setSelectFilterIndex(int(owner->selectFilterIndex()));
    encrypt_->filterSelectBlock = [weak](int index) {
      if (auto o = weak.lock()) o->selectFilterForActionPaneAtIndex(index);
    };
  }
  // A remembered password is put into both fields, so the user need not type it again to make them
  // match. With encryption off, or with no password remembered, both are emptied.
  if (encrypt_->encryptAddFiles() && !password.isEmpty()) {
    encrypt_->setPassword(password);
    encrypt_->setVerifyPassword(password);
  } else {
    encrypt_->setPassword(QString());
    encrypt_->setVerifyPassword(QString());
  }
  encrypt_->showMultiOptions(true, archive->itemCount() == 0);
  // This comes last, when the encryption choice, the filter and the passwords are already set.
  encrypt_->viewWillAppear();
}

void QXPickerWindowController::configureSave(QXZipArchive* archive) {
  if (archive) setSaveNameFromArchiveName(QFileInfo(archive->filePath()).fileName());
}

// Splits at the last dot: "Report.v2.zip" gives the name "Report.v2" and the extension "zip". The
// extension must be in the state before configSaveAsWithArchiveName runs, because followSaveFormat
// reads it there. The name is checked last, through saveNameChanged.
void QXPickerWindowController::setSaveNameFromArchiveName(const QString& name) {
  saveName_->setText(QFileInfo(name).completeBaseName());
  state_->setSaveAsExtension(QFileInfo(name).suffix());
  configSaveAsWithArchiveName(name);
  saveNameChanged();
}

void QXPickerWindowController::configSaveAsWithArchiveName(const QString& name) {
  const SaveFormat f = saveFormatForArchiveName(name);
  auto* model = qobject_cast<QStandardItemModel*>(format_->model());
  format_->setItemText(2, f.thirdTitle);
  if (model) {
    // Hiding the row takes the third format out of the drop-down list, but the keys could still
    // reach it in the closed box, so the item is disabled as well.
    if (auto* view = qobject_cast<QListView*>(format_->view())) view->setRowHidden(2, !f.thirdShown);
    model->item(2)->setEnabled(f.thirdShown);
  }
  // Setting the index in code sends no activated signal, so saveAsAction does not run and the
  // extension taken from the archive's name stays. The accessory is therefore updated by the next
  // call.
  format_->setCurrentIndex(f.selected);
  followSaveFormat();
}

void QXPickerWindowController::saveAsAction(int item) {
  // The item's text is passed along with its number because the third item's title changes with
  // the archive.
  state_->setSaveAsExtension(extensionForFormatItem(item, format_->itemText(item)));
  followSaveFormat();
}

void QXPickerWindowController::followSaveFormat() {
  if (!zipAndEmail_) return;
  const QString ext = state_->saveAsExtension().toLower();
  // The comparison is in lower case: "ZIPX" gives 1 and "LZH" gives 2, as "lha" does. For index 2
  // the encryption button is off while the filter button stays on. An extension not listed, or
  // none, gives -1, and both are off.
  const int index = ext == "zip" ? 0 : ext == "zipx" ? 1 : (ext == "lha" || ext == "lzh") ? 2 : -1;
  // Another format (the archive's own, which is only read) is saved as a copy of the file: nothing of it
  // can be encrypted or filtered.
  if (index >= 0) zipAndEmail_->setFormatSelectionIndex(index);
  else zipAndEmail_->setEncrypt(false);
  zipAndEmail_->encryptButton()->setEnabled(index >= 0 && index != 2);
  zipAndEmail_->filterSelectButton()->setEnabled(index >= 0);
}

void QXPickerWindowController::saveNameChanged() {
  // The cleaned text is written back only when it differs, and the cursor is put back because
  // setText moves it to the end. The Save button then needs both a name and a signed-in cloud.
  const QString typed = saveName_->text();
  const QString clean = typedSaveName(typed);
  if (clean != typed) {
    const int at = saveName_->cursorPosition();
    saveName_->setText(clean);
    saveName_->setCursorPosition(at);
  }
  save_->setEnabled(!clean.isEmpty() && state_->isSignedIn());
}

QString QXPickerWindowController::saveAsThisNameText() const { return saveName_->text(); }

// ---- sign-in state and history ----

void QXPickerWindowController::updateSignInState(bool signedIn) {
  // These four buttons follow the sign-in. The confirm buttons of the job and duplicate-finder
  // panels are not among them, so their actions ask confirmSignedIn when clicked.
  for (QPushButton* b : {save_, open_, add_, unzipButton_}) b->setEnabled(signedIn);
  // In save mode a signed-in cloud is not enough and the name must not be empty; in the other
  // modes this leaves the button enabled.
  if (signedIn && save_) save_->setEnabled(!saveName_->text().isEmpty() || state_->pickerStyleMask() != kModeSave);
  newFolder_->setEnabled(signedIn);
  const QString name = state_->currentCloudServiceName();
  // Linkora gets a waiting text instead of a picture, because showWindow starts its sign-in
  // without a button. Once signed in, picture and text are both empty.
  if (signedIn || name == "Linkora") {
    signInPicture_->setPixmap(QPixmap());
    signInPicture_->setText(signedIn ? QString() : tr("Signing in to %1…").arg(name));
  } else {
    signInPicture_->setPixmap(signInImage(name, "login_enter", QSize(480, 240)));
    // Another cloud without a picture gets a sentence instead, so the page is not left blank above
    // its button.
    if (signInPicture_->pixmap().isNull()) signInPicture_->setText(tr("Sign in to %1 to see its files.").arg(name));
  }
  signInButton_->setVisible(!signedIn && name != "Linkora");
  views_->setCurrentIndex(signedIn ? state_->viewType() : 3);
  if (touchBar_) {
    // The touch bar's Cancel is left out, so it can be pressed while signed out. A key not made
    // for this mode gives null and is skipped.
    for (const QString& key : {QString("zip"), QString("save"), QString("unzip"), QString("newfolder")})
      if (QPushButton* b = touchButtons_.value(key)) b->setEnabled(signedIn);
  }
  // A name outside the list gives -1, for which the group has no button, so the checked button
  // stays. The signals are blocked because checking a button would otherwise ask for a change of
  // cloud.
  const int at = kServiceNames.indexOf(name);
  const QSignalBlocker quiet(services_);
  if (QAbstractButton* b = services_->button(at)) b->setChecked(true);
}

void QXPickerWindowController::updateBackNForwardControl() {
  back_->setEnabled(state_->canGoBack());
  forward_->setEnabled(state_->canGoForward());
}

void QXPickerWindowController::changeDisplayedCloudService(const QString& name) {
  // Choosing the cloud already shown does nothing.
  if (name.isEmpty() || name == state_->currentCloudServiceName()) return;
  state_->changeCloudService(name);
}

void QXPickerWindowController::loginCurrentCloudService() {
  const QString name = state_->currentCloudServiceName();
  auto& center = NotificationCenter::defaultCenter();
  // Linkora signs in with the service the state holds, the others with the service looked up by
  // cloud name and account. Neither handler uses this controller, so the notification can still be
  // posted after the picker is gone.
  if (name == "Linkora") {
    auto account = QXCloudServiceAccount::create(name, state_->getCloudService());
    CloudServicePtr service = state_->getCloudService();
    account->loginWithComplementedHandler([account, service, &center] { center.post("QXCloudLoginNotification", ServiceVariant(service)); });
    return;
  }
  CloudServicePtr service = QXSingletonCloudServiceDictionary::getInstance().getCloudServiceWithCloudName(name, state_->cloudIdentifier());
  auto account = QXCloudServiceAccount::create(name, service);
  account->loginWithComplementedHandler([account, service, &center] { center.post("QXCloudLoginNotification", ServiceVariant(service)); });
}

void QXPickerWindowController::goBack() { state_->goBack(); }
void QXPickerWindowController::goForward() { state_->goForward(); }

void QXPickerWindowController::viewIcons() {
  // The three view methods leave early when their view is already shown, so the focus moves only
  // on a real change. This also ends the round from a toggled button to the state and back.
  if (state_->viewType() == 0) return;
  state_->setViewType(0);
  icons_->setFocus();
}
void QXPickerWindowController::viewList() {
  if (state_->viewType() == 1) return;
  state_->setViewType(1);
  list_->setFocus();
}
void QXPickerWindowController::viewTree() {
  if (state_->viewType() == 2) return;
  state_->setViewType(2);
  columns_->setFocus();
}

void QXPickerWindowController::sortByColumn(int tag) {
  state_->sortByColumn(tag);
  // Tags 0 to 3 are also the list's column numbers, so tag 2 puts the ascending arrow on column 2.
  // Another tag reaches the state but leaves the header alone.
  if (tag >= 0 && tag <= 3) list_->header()->setSortIndicator(tag, Qt::AscendingOrder);
}

// ---- selection ----

QList<QModelIndex> QXPickerWindowController::listSelectedRows() const {
  // The rows are ordered by where they stand on the screen. In an outline a row number counts
  // within its parent, so the first child of an open folder has row 0 although it stands below the
  // folder's own row 3.
  QList<QModelIndex> rows = list_->selectionModel()->selectedRows(0);
  std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
    return list_->visualRect(a).top() < list_->visualRect(b).top();
  });
  return rows;
}

// Checks the list's new selection against the previous one and takes back the rows the mode does
// not permit. The rule itself is listSelectionForProposed, which works on plain numbers, so the
// rows are numbered first and the numbers kept are turned back into rows.
void QXPickerWindowController::filterListSelection() {
  if (filtering_) return;
  const QList<QModelIndex> rows = listSelectedRows();
  QList<QPersistentModelIndex> proposed(rows.begin(), rows.end());
  QList<int> proposedIds, currentIds;
  // The numbers are places in one joint list without doubles. With A and B proposed and B and C
  // selected before, the list is A, B, C; the proposed numbers are 0 and 1, the earlier ones 1 and
  // 2. B has the same number in both, which lets the rule compare them.
  QList<QPersistentModelIndex> all = proposed;
  for (const auto& i : lastListSelection_)
    if (!all.contains(i)) all << i;
  for (const auto& i : proposed) proposedIds << int(all.indexOf(i));
  for (const auto& i : lastListSelection_) currentIds << int(all.indexOf(i));
  auto itemOf = [this, &all](int id) { return state_->model()->itemAt(all[id]); };
  // A row for which the model has no item counts as neither allowed nor a folder.
  const QList<int> kept = listSelectionForProposed(
      proposedIds, currentIds, state_->pickerStyleMask() == kModeOpen,
      [&](int id) { const PickerItemRef* it = itemOf(id); return it && state_->itemTypeIsAllows(*it); },
      [&](int id) { const PickerItemRef* it = itemOf(id); return it && !it->isLeaf(); });
  if (kept != proposedIds) {
    // The select call below sends selectionChanged again, and the flag makes that inner call
    // return at once instead of filtering a second time.
    filtering_ = true;
    QItemSelection selection;
    // Each kept row is selected from its own cell to the last column, so the whole row is marked.
    for (int id : kept) selection.select(all[id], all[id].sibling(all[id].row(), PickerItemModel::kColumnCount - 1));
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    filtering_ = false;
  }
  // What is really selected now, after the filter, is what the next change is compared with.
  lastListSelection_.clear();
  for (const QModelIndex& i : listSelectedRows()) lastListSelection_ << i;
}

QList<PickerItemRef> QXPickerWindowController::selectedItems() const {
  QList<PickerItemRef> out;
  QList<QModelIndex> rows;
  // The list gives its rows in screen order; the other two views are sorted by row number within
  // their parent. The test for column 0 below lets an item count once even if more of its cells
  // are selected.
  if (state_->viewType() == 1) {
    rows = listSelectedRows();
  } else {
    QAbstractItemView* v = currentView();
    rows = v->selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  }
  for (const QModelIndex& i : rows)
    if (i.column() == 0)
      if (const PickerItemRef* item = state_->model()->itemAt(i)) out << *item;
  return out;
}

std::optional<PickerItemRef> QXPickerWindowController::activeItem() const {
  // The first selected item stands for the selection, and without one the current folder does. The
  // result is empty only when there is no current folder either.
  const QList<PickerItemRef> items = selectedItems();
  if (!items.isEmpty()) return items.first();
  return state_->currentRootFolder();
}

PickInput QXPickerWindowController::pickInput() const {
  // Gathers what the state needs to settle the pick: the view, the selection, the top items, those
  // of them the mode allows, and the current folder. The cast needs the values of View to match
  // the view type numbers. It is read when a showing ends, after the window is hidden, since a
  // hidden view keeps its selection.
  PickInput in;
  in.view = View(state_->viewType());
  in.selected = selectedItems();
  in.all = state_->model()->topItems();
  for (const PickerItemRef& i : in.all)
    if (state_->itemTypeIsAllows(i)) in.allAllowed << i;
  in.currentFolder = state_->currentRootFolder();
  return in;
}

void QXPickerWindowController::doubleClick() {
  if (state_->pickerStyleMask() == kModeOpen) openZipFromCloud();
}

// ---- showing and ending ----

void QXPickerWindowController::showWindow(QWidget* senderView, QXZipArchive* senderArchive, CompletionHandler handler) {
  if (TouchBar::available()) {
    // The touch bar is built for one mode, so it is dropped here and made again by the next
    // touchBar call.
    touchBar_.reset();
    touchButtons_.clear();
  }
  icons_->clearSelection();
  if (senderArchive) zipArchive_ = senderArchive;
  const QString error = state_->beginShowing();
  // The panel comes after beginShowing and before the two configure calls, which fill accessories
  // that are made here.
  applyModePanel(state_->pickerStyleMask());
  if (state_->viewType() == 1) list_->clearSelection();
  handler_ = std::move(handler);
  if (state_->pickerStyleMask() == kModeAddFiles) configureAddFiles(senderArchive);
  if (state_->pickerStyleMask() == kModeSave) configureSave(senderArchive);
  if (!error.isEmpty()) {
    // After an error the picker still opens, but with the panel that has just a Cancel button.
    Prompter::shared().runAlert({error, {}, {}, AlertRequest::Style::Warning});
    applyModePanel(kModeBrowseOnly);
  }
  updateSignInState(state_->isSignedIn());
  // A code left from the last showing would make endSheet ignore the first button pressed in this
  // one.
  endCode_.reset();
  const bool sourceList = state_->isSourceList();
  if (sourceList) {
    showSignInWindow(senderView);
  } else {
    // Set before the sheet begins, because a prompter that answers at once calls sheetDidEnd,
    // which does nothing while showing_ is false.
    showing_ = true;
    QWidget* parent = senderView ? senderView->window() : nullptr;
    // A new parent is set only when it differs, as setParent hides the window. The Dialog flag
    // keeps it a window of its own and not a widget inside the parent. Without a sender the
    // earlier parent stays, and that one is watched.
    if (parent && window_->parentWidget() != parent) window_->setParent(parent, Qt::Dialog);
    watchSenderWindow(window_->parentWidget());
    // The sheet may end after this controller is gone, so the callback holds it weakly. A code
    // recorded by endSheet goes before the prompter's own answer.
    Prompter::shared().beginDialogSheet(parent, window_, [self = QPointer<QXPickerWindowController>(this)](int answer) {
      if (self) self->sheetDidEnd(self->endCode_.value_or(answer));
    });
  }
  // Linkora's sign-in starts after its window is up. The copy in sourceList tells it whether that
  // is the sidebar's window, as the flag in the state is cleared for the next showing.
  if (!state_->isSignedIn() && state_->currentCloudServiceName() == "Linkora") startLinkoraSignIn(sourceList);
  state_->setIsSourceList(false);
}

void QXPickerWindowController::watchSenderWindow(QWidget* senderWindow) {
  // The old watch goes first, so at most one window is watched, and the destruction of an earlier
  // sender has no effect here.
  if (senderWatch_) disconnect(senderWatch_);
  senderWatch_ = {};
  if (senderWindow)
    senderWatch_ = connect(senderWindow, &QObject::destroyed, this, [this] { senderWindowDestroyed(); });
}

// A widget is destroyed before its children, so the window can still be taken back here. The sender is
// going: its owner's handler is dropped, not called, and the showing's counts go down as on Cancel.
void QXPickerWindowController::senderWindowDestroyed() {
  senderWatch_ = {};
  if (!window_) return;
  if (showing_) {
    // Cleared before the window is hidden, so that if hiding makes the sheet report its end,
    // sheetDidEnd returns at once and the showing is not ended twice.
    showing_ = false;
    handler_ = nullptr;
    window_->hide();
    state_->endShowing(kCodeCancel, pickInput());
  }
  window_->setParent(nullptr, window_->windowFlags());
}

void QXPickerWindowController::endSheet(int code) {
  // The first code wins. If Save has recorded its code and closing the window then asks for
  // Cancel, the second call finds endCode_ set and returns. Outside a showing nothing is recorded.
  if (!showing_ || endCode_) return;
  endCode_ = code;
  // With a window that is not visible the code is just kept, and the sheet's callback takes it
  // from endCode_.
  if (window_->isVisible()) window_->done(code);
}

void QXPickerWindowController::sheetDidEnd(int code) {
  // Ends a showing once: a second call finds showing_ false and leaves.
  if (!showing_) return;
  showing_ = false;
  window_->hide();
  // The password goes back to the owner of the encryption choice only when files are added with
  // encryption on, so a cancelled sheet does not change the remembered one.
  if (code == kCodeAddFiles && encrypt_ && encrypt_->encryptAddFiles())
    if (std::shared_ptr<PickerEncryptionChoice> owner = encryption_.lock()) owner->setEncryptPassword(encrypt_->password());
  // The state gets the code and the pick before the handler runs, because a handler may read the
  // selection from the picker, as the duplicate finder's does.
  state_->endShowing(code, pickInput());
  // The handler is moved out and the member emptied before the call, so a handler that shows the
  // picker again can store a new one without it being wiped here.
  if (CompletionHandler handler = std::move(handler_)) {
    handler_ = nullptr;
    handler(code);
  }
}

void QXPickerWindowController::closePicker() { endSheet(kCodeCancel); }

void QXPickerWindowController::touchbarCancelButtonAction() { endSheet(kStopResponse); }

bool QXPickerWindowController::confirmSignedIn() {
  // The confirm buttons for the job and duplicate-finder modes stay enabled while signed out, so
  // the check is made at the click. It beeps and leaves the sheet open.
  if (state_->isSignedIn()) return true;
  Beep::beep();
  return false;
}

void QXPickerWindowController::addFilesFromCloud() {
  // The two passwords are compared only when encryption is on. If they differ, the sheet stays
  // open for the user to correct them.
  if (encrypt_ && encrypt_->encryptAddFiles() && !encrypt_->passwordsMatch()) {
    Beep::beep();
    return;
  }
  endSheet(kCodeAddFiles);
}

void QXPickerWindowController::openZipFromCloud() {
  // In the list the topmost selected row decides. If it is a folder, Open goes into it and the
  // sheet stays up; if it is a file, the sheet ends with the open code; with no row it beeps.
  if (state_->viewType() == 1) {
    const QList<QModelIndex> rows = listSelectedRows();
    if (!rows.isEmpty()) {
      const PickerItemRef* item = state_->model()->itemAt(rows.first());
      if (item && !item->isLeaf()) {
        state_->gotoFolder(*item);
        return;
      }
    }
    const PickerItemRef* item = rows.isEmpty() ? nullptr : state_->model()->itemAt(rows.first());
    if (!item || !item->isLeaf()) {
      Beep::beep();
      return;
    }
    endSheet(kCodeOpen);
    return;
  }
  // The icon view also goes into a folder instead of ending the sheet.
  if (state_->viewType() == 0) {
    if (auto active = activeItem(); active && !active->isLeaf()) {
      state_->gotoFolder(*active);
      return;
    }
  }
  // For files in the icon view and for the column view, the whole selection must consist of
  // allowed files. An empty selection, a folder or a file of another type beeps and keeps the
  // sheet open.
  const QList<PickerItemRef> items = selectedItems();
  bool ok = !items.isEmpty();
  for (const PickerItemRef& i : items) ok = ok && i.isLeaf() && state_->itemTypeIsAllows(i);
  if (!ok) {
    Beep::beep();
    return;
  }
  endSheet(kCodeOpen);
}

void QXPickerWindowController::saveZipToCloud() {
  const QString name = saveName_->text();
  // Save is disabled without a name, but the touch bar's button has its own state, which
  // saveNameChanged does not touch, so name and sign-in are checked again here. Each failed check
  // in this method leaves the sheet open with the name as typed.
  if (name.isEmpty() || !state_->isSignedIn()) {
    Beep::beep();
    return;
  }
  if (zipAndEmail_ && !zipAndEmail_->passwordsMatch()) {
    Beep::beep();
    return;
  }
  // The extension is passed with the name, as the field holds the name without the chosen format's
  // extension. This failure also gets a message, since a beep would not tell the user what to
  // change.
  if (!saveNameFits(name, state_->saveAsExtension())) {
    Beep::beep();
    Prompter::shared().runAlert({kSaveNameTooLong, {}, {}, AlertRequest::Style::Warning});
    return;
  }
  endSheet(kCodeSave);
}

void QXPickerWindowController::unzipFilesFromCloud() {
  if (confirmSignedIn()) endSheet(kCodeUnzip);
}
void QXPickerWindowController::selectJobSaveFolder() {
  if (confirmSignedIn()) endSheet(kCodeJobFolder);
}
void QXPickerWindowController::addFilesToJob() {
  if (confirmSignedIn()) endSheet(kCodeJobItems);
}
void QXPickerWindowController::addFoldersToDFF() {
  if (confirmSignedIn()) endSheet(kCodeDffFolders);
}

// ---- sign-in ----

void QXPickerWindowController::startLinkoraSignIn(bool sidebar) {
  auto account = QXCloudServiceAccount::create("Linkora", state_->linkoraService());
  QPointer<QXPickerWindowController> self(this);
  // In the picker sheet the handler stays empty. For the sidebar it posts the update, runs the
  // owner's block and then closes the sign-in window, and it does nothing if the controller has
  // gone in the meantime.
  std::function<void()> handler;
  if (sidebar)
    handler = [self, account] {
      if (!self) return;
      NotificationCenter::defaultCenter().post("QXFileExpandedCloudNeedUpdateNotification", ServiceVariant(self->state_->getCloudService()));
      if (self->expandedModeBlock_) self->expandedModeBlock_();
      if (self->listWindow_) self->listWindow_->close();
    };
  account->loginWithComplementedHandler(handler);
}

void QXPickerWindowController::showSignInWindow(QWidget* senderView) {
  // The sign-in window is made once and used again; its prompt gets all its values anew on each
  // showing. However the dialog finishes, closeAction then tells the state that the showing is
  // over.
  if (!listWindow_) {
    listWindow_ = new QDialog(nullptr);
    listWindow_->setObjectName("listWindow");
    listWindow_->setWindowTitle(tr("Sign in"));
    auto* l = new QVBoxLayout(listWindow_);
    l->setContentsMargins(0, 0, 0, 0);
    loginView_ = new QXListWindowView(listWindow_);
    l->addWidget(loginView_);
    connect(listWindow_, &QDialog::finished, this, [this](int) { closeAction(); });
  }
  const QString name = state_->currentCloudServiceName();
  loginView_->currentCloudServiceName = name;
  // A service set on the controller goes before the one the state holds.
  loginView_->cloudService = cloudService_ ? cloudService_ : state_->getCloudService();
  loginView_->expandedModeBlock = expandedModeBlock_;
  loginView_->isAddCloud = signInAddsCloud_;
  loginView_->isRencentCloudFile = signInForRecentFile_;
  if (name == "Linkora") {
    loginView_->currentCloudServiceLoginImage = QPixmap();
    loginView_->currentCloudServiceLoginButtonImage = QPixmap();
    loginView_->tag = 1000;
  } else {
    loginView_->currentCloudServiceLoginImage = signInImage(name, "login_enter");
    loginView_->currentCloudServiceLoginButtonImage = signInImage(name, "login_button_normal");
    loginView_->tag = 0;
  }
  // The prompt lays its picture and button out itself, so the window takes the size of the middle box's
  // views (never less than the prompt's button needs, whose corner is at 477, 197), or the picture's:
  // a window of no size is never shown.
  QSize size = loginView_->currentCloudServiceLoginImage.isNull() ? views_->size()
                                                                   : loginView_->currentCloudServiceLoginImage.size();
  // Each side is raised to its minimum on its own: a picture of 400 by 350 gives a window of 497
  // by 350.
  size = size.expandedTo(QSize(497, 300));
  loginView_->setFixedSize(size);
  // Called after the cloud, the pictures and the size are set, since the prompt places its parts
  // itself.
  loginView_->updateUI();
  // A watch from an earlier showing would still hold the earlier sender's window.
  if (keyWatch_) disconnect(keyWatch_);
  QPointer<QWidget> senderWindow = senderView ? senderView->window() : nullptr;
  // The sender's window taking the focus back closes the sign-in window, but only once the sign-in
  // window has had the focus itself: the menu that asked for it gives its window the focus back as it
  // closes, before the sign-in window is up.
  auto hadFocus = std::make_shared<bool>(false);
  keyWatch_ = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, senderWindow, hadFocus](QWindow* w) {
    // Null means that no window of the program has the focus, for example while another program is
    // in front; that does not close the sign-in window.
    if (!w || !listWindow_) return;
    if (w == listWindow_->windowHandle()) *hadFocus = true;
    else if (*hadFocus && senderWindow && senderWindow->windowHandle() == w) closeListWindowAction();
  });
  // Qt applies a change of modality only to a window that is not yet visible, so this comes before
  // show.
  listWindow_->setWindowModality(Qt::ApplicationModal);
  listWindow_->show();
}

void QXPickerWindowController::closeListWindowAction() {
  // The watch is dropped before closing, because closing moves the focus and would otherwise call
  // this method again.
  if (keyWatch_) disconnect(keyWatch_);
  keyWatch_ = {};
  if (listWindow_ && listWindow_->isVisible()) listWindow_->close();
}

void QXPickerWindowController::closeAction() { state_->endSourceListShowing(); }

// ---- touch bar ----

TouchBar* QXPickerWindowController::touchBar() {
  // Gives null where there is no touch bar. Otherwise the bar is built on the first call after
  // showWindow and then returned as it is, so its entries fit the mode at that time.
  if (!TouchBar::available()) return nullptr;
  if (touchBar_) return touchBar_.get();
  touchBar_ = std::make_unique<TouchBar>("QXPickerWindowViewController.maintouchBar");
  const int mode = state_->pickerStyleMask();
  auto button = [this](const QString& key, const QString& title, bool enabled, std::function<void()> press) {
    // The reference points into the map, so the new button assigned below is stored under its key.
    // An existing button keeps its title and action and just gets the new enabled state.
    QPushButton*& b = touchButtons_[key];
    if (!b) {
      // The button is a hidden child of the window; the bar's entry passes a press on to it. In
      // this way updateSignInState can switch the entries by enabling or disabling these buttons.
      b = new QPushButton(title, window_);
      b->hide();
      connect(b, &QPushButton::clicked, this, std::move(press));
    }
    b->setEnabled(enabled);
    return b;
  };
  auto add = [this](const QString& identifier, QPushButton* b) {
    touchBar_->addButton(identifier, b->text(), [b] {
      // The state is checked at the press, not when the bar is built, so a later sign-in or
      // sign-out counts.
      if (b->isEnabled()) b->click();
    });
  };
  QPushButton* cancel = button("cancel", tr("Cancel"), true, [this] { touchbarCancelButtonAction(); });
  // Only adding, saving and unzipping put entries on the bar; in the other modes it stays empty.
  if (mode == kModeAddFiles) {
    add("QXPickerWindowViewController.addGroupItem.cancel", cancel);
    add("QXPickerWindowViewController.addGroupItem.zip", button("zip", tr("Zip"), add_->isEnabled(), [this] { addFilesFromCloud(); }));
  } else if (mode == kModeSave) {
    add("QXPickerWindowViewController.newfolderItem", button("newfolder", tr("New Folder"), save_->isEnabled(), [this] { createFolderToCloud(); }));
    add("QXPickerWindowViewController.saveGroupItem.cancel", cancel);
    add("QXPickerWindowViewController.saveGroupItem.save", button("save", tr("Save"), save_->isEnabled(), [this] { saveZipToCloud(); }));
  } else if (mode == kModeUnzip) {
    add("QXPickerWindowViewController.newfolderItem", button("newfolder", tr("New Folder"), unzipButton_->isEnabled(), [this] { createFolderToCloud(); }));
    add("QXPickerWindowViewController.unzipGroupItem.cancel", cancel);
    add("QXPickerWindowViewController.unzipGroupItem.unzip", button("unzip", tr("Unzip"), unzipButton_->isEnabled(), [this] { unzipFilesFromCloud(); }));
  }
  return touchBar_.get();
}

QPushButton* QXPickerWindowController::touchbarButton(const QString& name) const { return touchButtons_.value(name); }

// ---- file operations ----

void QXPickerWindowController::alert(const QString& message, const QString& informative) {
  Prompter::shared().runAlert({message, informative, {}, AlertRequest::Style::Warning});
}

bool QXPickerWindowController::validateMenuItem(const QString& action) const {
  // Rename needs exactly one selected item and Delete at least one, so with three selected Delete
  // alone of the two is enabled. Other action names are allowed.
  const int count = int(selectedItems().size());
  if (action == "presentPanelToRenameItem:") return count == 1;
  if (action == "presentPanelToDeleteItems:") return count >= 1;
  return true;
}

void QXPickerWindowController::createFolderToCloud() {
  const QString service = state_->currentCloudServiceName();
  if (service == "Linkora") {
    alert(text("kNewFolderUnspportMessageText"), filled("kNewFolderUnspportInformativeTextFormat", service));
    return;
  }
  // The new folder goes into the current folder unless a folder is selected. In the list the
  // topmost selected row counts, so with a file there the current folder is used even if a folder
  // is selected further down.
  std::optional<PickerItemRef> target = state_->currentRootFolder();
  if (state_->viewType() == 1) {
    const QList<PickerItemRef> sel = selectedItems();
    if (!sel.isEmpty() && !sel.first().isLeaf()) target = sel.first();
  } else if (auto active = activeItem(); active && !active->isLeaf()) {
    target = active;
  }
  if (!target) return;
  const PickerItemRef folder = *target;
  QPointer<QXPickerWindowController> self(this);
  // The children are loaded again so that the proposed name can take account of the names now in
  // the folder. The answer may come after the controller has gone, hence the weak pointer; the
  // target is captured by value.
  folder.reloadChildren([self, folder](QList<PickerItemRef> children, QString) {
    if (!self) return;
    QStringList names;
    for (const PickerItemRef& c : children) names << c.name();
    self->showDialogForCreateNewFolder(folder, proposedFolderName(text("kPickerNewFolderDefaultUntitledName"), names));
  });
}

void QXPickerWindowController::showDialogForCreateNewFolder(const PickerItemRef& target, const QString& untitled) {
  QXNewFolderWindowController dialog(untitled, window_);
  // Cancel, or a name that cannot be created, ends it here without a message.
  if (dialog.runModal() != 0) return;
  const QString typed = dialog.theNewFolderName();
  QPointer<QXPickerWindowController> self(this);
  target.createNewSubFolder(typed, [self, target, untitled, typed](std::optional<PickerItemRef>, long code, QString message) {
    if (!self) return;
    if (code == 0) {
      // The view is loaded again only when the new folder was made in the folder on display, not
      // when it went into a selected subfolder.
      if (self->state_->currentRootFolder() && sameItem(*self->state_->currentRootFolder(), target))
        self->state_->refreshCloudServiceItems();
      return;
    }
    if (code == 3001)
      self->alert(text("kNewFolderNameAlreadyTakenMessageText"), filled("kNewFolderNameAlreadyTakenInformativeTextFormat", typed));
    else
      self->alert(text("kInternalErrorAlertMessageText"), filled("kInternalErrorAlertInformativeTextFormat", message));
    // After a failure and its message the dialog comes back with the name first proposed, not the
    // one typed, until a folder is made or the user cancels.
    self->showDialogForCreateNewFolder(target, untitled);
  });
}

void QXPickerWindowController::presentPanelToRenameItem() {
  const QList<PickerItemRef> items = selectedItems();
  if (items.isEmpty()) return;
  // The menu offers Rename for one selected item, where first and last are the same.
  showDialogForRename(state_->viewType() == 1 ? items.first() : items.last());
}

void QXPickerWindowController::showDialogForRename(const PickerItemRef& item) {
  QXRenameSheet sheet(false, window_);
  sheet.prepareForArchive(nullptr, nullptr);
  sheet.fileNameField()->setText(item.name());
  sheet.fileNameField()->selectAll();
  const int answer = Prompter::shared().runDialog(&sheet);
  const QString typed = views::sanitizedTypedName(sheet.fileNameField()->text());
  // The dialog also ends without a message for an empty name, "." or "..", and when the name is
  // unchanged, so no request is sent for nothing.
  if (answer != QDialog::Accepted || typed.isEmpty() || typed == "." || typed == ".." || typed == item.name()) return;
  // The column view steps back to the parent first, so that it does not stand on the item while it
  // is renamed and the folder is loaded again.
  if (state_->viewType() == 2) columns_->setCurrentIndex(columns_->currentIndex().parent());
  // Clouds without lasting ids give the renamed entry a new one: the schedule follows the old id.
  const QString entryId = item.entryId();
  QPointer<QXPickerWindowController> self(this);
  item.rename(typed, [self, item, typed, entryId](std::optional<PickerItemRef>, long code, QString error) {
    if (!self) return;
    if (code == 0) {
      // A deletion already scheduled for the item gets the new name before the view is refreshed.
      QXScheduleForDeletionHelper::renameDeletionScheduledForEntryId(entryId, typed);
      self->state_->refreshCloudServiceItems();
      return;
    }
    const bool file = item.isLeaf();
    // Code 2002 gets the message for an invalid name and 2001 the one for a name already in use,
    // each worded for a file or a folder. Another code shows the service's own text. The rename
    // dialog then opens again with the item's present name.
    if (code == 2002)
      self->alert(text(file ? "kRenameFileInvalidNameAlertMessageText" : "kRenameFolderInvalidNameAlertMessageText"),
                  filled(file ? "kRenameFileInvalidNameAlertInformativeTextFormat" : "kRenameFolderInvalidNameAlertInformativeTextFormat", typed));
    else if (code == 2001)
      self->alert(text(file ? "kRenameFileRepetitiveNameAlertMessageText" : "kRenameFolderRepetitiveNameAlertMessageText"),
                  filled(file ? "kRenameFileRepetitiveNameAlertInformativeTextFormat" : "kRenameFolderRepetitiveNameAlertInformativeTextFormat", typed));
    else
      self->alert(text("kInternalErrorAlertMessageText"), filled("kInternalErrorAlertInformativeTextFormat", error));
    self->showDialogForRename(item);
  });
}

void QXPickerWindowController::presentPanelToDeleteItems() {
  const QList<PickerItemRef> items = selectedItems();
  // The state gets the selection even when it is empty, so it does not keep the items of an
  // earlier one.
  state_->setSelectedObjects(items);
  if (items.isEmpty()) return;
  AlertRequest confirm;
  confirm.buttons = {tr("Delete"), tr("Cancel")};
  if (items.size() == 1) {
    confirm.message = QString("Delete \"%1\"?").arg(items.first().name());
    confirm.informativeText = "This item will be deleted immediately. You can't undo this action.";
  } else {
    confirm.message = "Delete files?";
    confirm.informativeText = "These items will be deleted immediately. You can't undo this action.";
  }
  // Nothing is removed unless the first button, Delete, was the answer.
  if (Prompter::shared().runAlert(confirm) != kAlertFirstButton) return;
  if (state_->viewType() == 2) columns_->setCurrentIndex(columns_->currentIndex().parent());
  QPointer<QXPickerWindowController> self(this);
  // The removals run side by side and share this counter. With three items it goes 3, 2, 1, 0, and
  // the answer that brings it to 0 refreshes the view once. Failures count down too, so one failed
  // item does not hold back the refresh.
  auto remaining = std::make_shared<int>(int(items.size()));
  for (const PickerItemRef& item : items) {
    item.remove([self, item, remaining](long code, QString message) {
      --*remaining;
      if (!self) return;
      if (code == 0) {
        // An item now gone from the cloud must not keep a planned deletion, so the cloud entries
        // with its id are taken off the schedule. A failed removal leaves the schedule as it is.
        for (const QXScheduleForDeletionTaskItem& scheduled : QXScheduleForDeletionHelper::allScheduledItems())
          if (scheduled.isCloud() && scheduled.entryId == item.entryId())
            QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath(scheduled.fullPath);
      } else self->alert(text("kInternalErrorAlertMessageText"), filled("kInternalErrorAlertInformativeTextFormat", message));
      if (*remaining == 0) self->state_->refreshCloudServiceItems();
    });
  }
}

}  // namespace quova
