// Get Info windows are windows of their own, dropped with this object (the archive window). The Open
// With submenu's items carry the application's desktop-entry id; their represented object marks them
// for validation, which leaves them enabled.
#include "ui/window/ArchiveOpenCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QToolBar>

#include "core/documents/QXPreviewOperation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/DesktopApplications.h"
#include "platform/MnemonicTitles.h"
#include "platform/PreviewPanel.h"
#include "platform/ThemeIcons.h"
#include "ui/window/ArchivePanelCommands.h"
#include "ui/window/QXGetInfoWindowController.h"
#include "ui/window/QXInstallerPickerWindowController.h"

namespace quova {

// Connects the controller's open, preview and info commands to widgets. The constructor puts
// lambdas into the controller's hooks, and the destructor takes them out again; in the other
// direction, the menu and toolbar items call the controller when triggered. Get Info requests come
// back through such a hook to showGetInfoWindows, which keeps the open windows in a hash by entry
// path. The Open With submenu is filled anew from the current selection whenever it is about to
// show.
void ArchiveOpenCommands::installPreviewWindow() {
  // The lambda captures nothing, so it stays valid after the window that set it is gone, and
  // setting it again for a further window changes nothing.
  QXPreviewOperation::setRefreshHook([](QXPreviewOperation* op) {
    QList<PreviewPanel::Item> items;
    for (int i = 0; i < op->numberOfPreviewItems(); ++i)
      items << PreviewPanel::Item{op->previewItemURL(i).toLocalFile(), op->previewItemAtIndex(i).title};
    PreviewPanel::showItems(items);
  });
}

ArchiveOpenCommands::ArchiveOpenCommands(QXZipArchiveViewController* controller, QWidget* window,
                                         ArchivePanelCommands* panels, WindowHost* collaborators)
    : QObject(window), controller_(controller), window_(window), panels_(panels), collaborators_(collaborators) {
  installPreviewWindow();
  controller_->openSheets.showGetInfoWindows = [this](const EntryList& entries) { showGetInfoWindows(entries); };
  controller_->openSheets.runInstallerPicker = [this](const EntryList& installers) {
    // The picker lives on the stack: it is filled before it runs, and its answer is taken before
    // it is destroyed.
    QXInstallerPickerWindowController picker(window_);
    picker.makeInstallerArray(installers);
    return picker.runModal();
  };
  controller_->openSheets.dropGetInfoWindows = [this] {
    // The pointers are guarded, so a window already destroyed reads as null and its delete does
    // nothing.
    for (const auto& w : std::as_const(getInfoWindows_)) delete w.data();
    getInfoWindows_.clear();
  };
  controller_->enableQuickLookToolbarItem = [this] {
    if (quickLookItem_) quickLookItem_->setEnabled(true);
  };
  controller_->dismissSheet = [this](const QString& message) {
    if (!window_) return;
    // The sheet is known only by its text, so each visible message box of the window with exactly
    // this message is closed; hidden ones and other texts stay.
    for (QMessageBox* box : window_->findChildren<QMessageBox*>())
      if (box->isVisible() && box->text() == message) box->close();
  };
  // The four panel actions are served here, the extract ones with "TouchBar" as their usage
  // source. Any other action goes on to the window host together with its title.
  controller_->touchBarCommand = [this](const QString& action, const QString& title) {
    if (action == "presentPanelToAddFiles:") panels_->presentPanelToAddFiles();
    else if (action == "presentPanelToAddFilesFromICloudDrive:") panels_->presentPanelToAddFilesFromICloudDrive();
    else if (action == "presentPanelToExtractFiles:") panels_->presentPanelToExtractFiles("TouchBar");
    else if (action == "presentPanelToExtractFilesToICloudDrive:") panels_->presentPanelToExtractFilesToICloudDrive("TouchBar");
    else collaborators_->toolbarMenuCommand(action, title);
  };
}

ArchiveOpenCommands::~ArchiveOpenCommands() {
  // These windows are created without a parent, so Qt's object tree would not delete them along
  // with this object.
  for (const auto& w : std::as_const(getInfoWindows_)) delete w.data();
  if (controller_) {
    // The hooks hold lambdas that capture this object, so they must be emptied before it goes. The
    // controller has to be alive still at this point.
    controller_->openSheets = {};
    controller_->enableQuickLookToolbarItem = nullptr;
    controller_->dismissSheet = nullptr;
    controller_->touchBarCommand = nullptr;
  }
}

void ArchiveOpenCommands::addMenuItems(QMenu* fileMenu, const char* actionProperty) {
  QAction* open = fileMenu->addAction(tr("Open"));
  open->setObjectName("openSelection");
  open->setProperty(actionProperty, QStringLiteral("openSelection:"));
  // The title is read when the item is triggered, not when the menu is built, so a title changed
  // in between is the one passed on.
  connect(open, &QAction::triggered, this, [this, open] { controller_->openSelection(MnemonicTitles::plain(open->text())); });
  openWith_ = fileMenu->addMenu(tr("Open With"));
  openWith_->setObjectName("openWithMenu");
  // The submenu stands in the File menu through its menuAction, so the command name goes on that
  // action and not on the QMenu.
  openWith_->menuAction()->setProperty(actionProperty, QStringLiteral("openSelectionWith:"));
  connect(openWith_, &QMenu::aboutToShow, this, &ArchiveOpenCommands::fillOpenWithMenu);
  QAction* look = fileMenu->addAction(tr("Quick Look"));
  look->setObjectName("togglePreviewPanelShown");
  look->setProperty(actionProperty, QStringLiteral("togglePreviewPanelShown:"));
  connect(look, &QAction::triggered, this, [this] { controller_->togglePreviewPanelShown(); });
  QAction* info = fileMenu->addAction(tr("Get Info"));
  info->setObjectName("showGetInfoWindow");
  info->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  info->setProperty(actionProperty, QStringLiteral("showGetInfoWindow:"));
  connect(info, &QAction::triggered, this, [this] { controller_->showGetInfoWindow(); });
  QAction* reveal = fileMenu->addAction(tr("Show in File Manager"));
  reveal->setObjectName("performOpenEnclosingFolder");
  connect(reveal, &QAction::triggered, this, [this] { controller_->performOpenEnclosingFolder(); });
}

void ArchiveOpenCommands::addToolbarItem(QToolBar* toolbar) {
  // The item is kept so that enableQuickLookToolbarItem can reach it; before this call, or once
  // the toolbar has deleted it, that hook does nothing.
  quickLookItem_ = toolbar->addAction(ThemeIcons::icon("document-preview"), tr("Quick Look"), this,
                                      [this] { controller_->togglePreviewPanelShown(); });
  quickLookItem_->setObjectName("kToolBarQuickLookItem");
  quickLookItem_->setProperty("toolbarItemIdentifier", "kToolBarQuickLookItem");
}

// Needs addMenuItems to have run, since that creates the submenu.
void ArchiveOpenCommands::fillOpenWithMenu() {
  openWith_->clear();
  const auto selected = controller_->selectedObjects();
  // With no entry, several entries or a folder selected, the submenu stays empty, without even the
  // "None" item.
  if (selected.size() != 1 || selected.first()->isFolder()) return;
  const QString name = selected.first()->filename();
  // The type is judged by the file name alone, because the entry lies in the archive and its
  // content is not at hand as a file.
  const QString mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
  // The list is read once and handed to both lookups, so the default and the others come from the
  // same set of applications.
  const QList<DesktopEntry> all = DesktopApplications::entries();
  const auto fallback = DesktopApplications::defaultApplicationForMimeType(mime, all);
  const auto add = [this](const DesktopEntry& e) {
    QAction* a = openWith_->addAction(e.name.isEmpty() ? e.id : e.name);
    a->setData(e.id);
    a->setProperty("representedObject", e.id);
    // The id is copied into the lambda, as the entry behind the reference is gone by the time the
    // item is triggered.
    connect(a, &QAction::triggered, this, [this, id = e.id] { controller_->openSelectionWith(id); });
  };
  if (fallback) {
    add(*fallback);
    openWith_->addSeparator();
  }
  bool any = bool(fallback);
  for (const DesktopEntry& e : DesktopApplications::applicationsForMimeType(mime, all)) {
    // The default already stands on top. With default A and the applications B, A, C, the submenu
    // reads A, separator, B, C.
    if (fallback && e.id == fallback->id) continue;
    add(e);
    any = true;
  }
  if (!any) openWith_->addAction(tr("<None>"))->setEnabled(false);
}

void ArchiveOpenCommands::showGetInfoWindows(const EntryList& entries) {
  for (const EntryPtr& entry : entries) {
    // A path never seen and a window since destroyed both give null here, and either way a new
    // window takes the key.
    QPointer<QXGetInfoWindowController> existing = getInfoWindows_.value(entry->path());
    if (existing) {
      existing->show();
      existing->raise();
      existing->activateWindow();
      continue;
    }
    auto* w = new QXGetInfoWindowController(entry);
    getInfoWindows_.insert(entry->path(), w);
    connect(w, &QXGetInfoWindowController::willClose, this, [this, path = entry->path()](QXGetInfoWindowController* c) {
      // The key is removed only while it still points to the closing window, so a newer window for
      // the same path stays registered.
      if (getInfoWindows_.value(path) == c) getInfoWindows_.remove(path);
      // The window is still sending its signal here, so its deletion waits for the event loop.
      c->deleteLater();
    });
    w->show();
  }
}

QXGetInfoWindowController* ArchiveOpenCommands::getInfoWindow(const QString& entryPath) const {
  return getInfoWindows_.value(entryPath);
}

int ArchiveOpenCommands::getInfoWindowCount() const {
  int n = 0;
  // A key can outlast its window, so only live pointers count: two keys with one window destroyed
  // give 1.
  for (const auto& w : getInfoWindows_) n += w != nullptr;
  return n;
}

}  // namespace quova
