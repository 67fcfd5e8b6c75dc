// Quick Look, Get Info, Open and Open With, installing from the archive, the in-place editing's side of
// the controller and the touch bar. Opening and previewing extract entries into private temporary
// folders by the background operations; an installer is never run: an AppImage is extracted into a
// folder the user confirms and made executable for its owner, a package is opened with the
// application the desktop has for its type.
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXBackgroundExtractOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXFilePreviewOperation.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXPreviewOperation.h"
#include "core/documents/QXUpdateFilesOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/ArchiveTouchBar.h"
#include "core/window/InPlaceEditing.h"
#include "core/window/InstallerKinds.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Clock.h"
#include "platform/DesktopApplications.h"
#include "platform/MainThread.h"
#include "platform/Panels.h"
#include "platform/PreviewPanel.h"
#include "platform/Prompter.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "stratoline/CloudService.h"

namespace quova {

namespace {
// Shared pointers keep the entries alive for operations and callbacks that run after the selection
// has changed or the tree has dropped them. The list must hold no null pointers, as each one is
// dereferenced.
EntryList held(const QList<QXZipEntry*>& entries) {
  EntryList out;
  for (QXZipEntry* e : entries) out << e->shared_from_this();
  return out;
}
bool isInstallerEntry(const EntryPtr& e) { return e && InstallerKinds::isInstaller(e->path()); }
// Trailing slashes go first, since a folder entry would otherwise have no suffix: "Tools/Foo.APP/"
// becomes "Tools/Foo.APP" and is looked up as "app". Unlike isInstallerEntry, this needs a
// non-null entry.
bool isApplicationKind(const EntryPtr& e) {
  QString p = e->path();
  while (p.endsWith('/')) p.chop(1);
  return InstallerKinds::applicationKinds().contains(QFileInfo(p).suffix().toLower());
}
// "docs/photos/" gives "photos"; without the trimming the part after the last slash would be
// empty. A path of slashes alone gives an empty string.
QString lastComponent(const QString& path) {
  QString p = path;
  while (p.endsWith('/')) p.chop(1);
  return p.section('/', -1);
}
}  // namespace

// ---- Quick Look ----

void QXZipArchiveViewController::togglePreviewPanelShown() {
  // A preview still being prepared is dropped first, so that an older selection does not turn up
  // after the newer one.
  if (previewOperation_) {
    previewOperation_->cancel();
    previewOperation_.reset();
  }
  if (PreviewPanel::sharedPreviewPanelExists() && PreviewPanel::isVisible()) {
    PreviewPanel::orderOut();
    // The preview of this very selection closes (a second Space); another selection is previewed anew.
    QStringList selection;
    // The paths are compared in selection order, so the same entries listed in another order count
    // as another selection.
    for (const QXZipEntry* e : selectedObjects()) selection << e->path();
    if (selection == previewedPaths_) {
      previewedPaths_.clear();
      return;
    }
    QPointer<QXZipArchiveViewController> self(this);
    // The panel is given half a second to close, then the method runs again from the top. With the
    // panel gone it passes the visibility test and previews whatever is selected by then, not what
    // was selected at the key press.
    Clock::shared().performAfter(std::chrono::milliseconds(500), [self] {
      if (self && self->alive_) self->togglePreviewPanelShown();
    });
    return;
  }
  const EntryList entries = held(selectedObjects());
  if (entries.isEmpty()) return;
  auto op = std::make_shared<QXPreviewOperation>(archive_, entries);
  op->setPassword(archive_->password());
  previewOperation_ = op;
  // These paths are what the next call compares with the selection to tell closing from previewing
  // anew, so they must change together with the operation.
  previewedPaths_.clear();
  for (const EntryPtr& e : entries) previewedPaths_ << e->path();
  PreviewQueue::addAfterAll(op, false);
}

// Called when an update of files has finished. A pending preview is cancelled as well as the panel
// closed, because its extracted copies may predate the update.
void QXZipArchiveViewController::closeQLForUpdatedFiles() {
  if (previewOperation_) {
    previewOperation_->cancel();
    previewOperation_.reset();
  }
  if (PreviewPanel::sharedPreviewPanelExists() && PreviewPanel::isVisible()) PreviewPanel::orderOut();
}

// ---- Get Info ----

void QXZipArchiveViewController::showGetInfoWindow() {
  const EntryList entries = held(selectedObjects());
  if (entries.isEmpty()) return;
  if (TouchBar::available()) TouchBar::setApplicationBar(std::make_unique<TouchBar>(QString()));
  // The windows are asked for before the preview operation is queued, so they do not wait for the
  // extraction. The hook may be unset; the operation is queued all the same.
  if (openSheets.showGetInfoWindows) openSheets.showGetInfoWindows(entries);
  auto op = std::make_shared<QXFilePreviewOperation>(archive_, entries);
  op->setDelegate(archive_->delegate());
  PreviewQueue::addAfterAll(op, false);
}

// ---- Open and Open With ----

void QXZipArchiveViewController::openSelection(const QString& senderTitle) {
  // The title shown on the sender picks the path, and the match is case-sensitive: "Install"
  // installs, while "Open" goes on with no particular application.
  if (senderTitle.contains("Install")) installFromZipAction();
  else openSelectionWith(QString());
}

void QXZipArchiveViewController::openSelectionWith(const QString& application) {
  const EntryList selection = held(selectedObjects());
  if (selection.isEmpty()) return;
  EntryList installers, others;
  // Only a selection of two or more is sorted. One installer and two documents send the installer
  // to installFromArchive and the documents to openFiles. With a single entry both lists stay
  // empty, so the entry itself is opened, installer or not.
  if (selection.size() >= 2) {
    for (const EntryPtr& e : selection) (isInstallerEntry(e) ? installers : others) << e;
    if (!installers.isEmpty()) installFromArchive(installers);
  }
  openFiles(others.isEmpty() ? selection : others, application);
}

// Opens all the entries in one operation or none: a single symlink among them stops the whole
// batch with an alert. When the operation finishes, archivingOperationFinished passes it to
// registerNewlyOpenedFiles, which puts the copies under in-place editing.
void QXZipArchiveViewController::openFiles(const EntryList& entries, const QString& application,
                                           const QString& requiredType) {
  if (entries.isEmpty()) return;
  for (const EntryPtr& e : entries) {
    if (!e->isSymlink()) continue;
    AlertRequest alert{tr("'%1' cannot be edited").arg(lastComponent(e->path())),
                       tr("This file is a link to another file, and links cannot be edited in Quova."),
                       {tr("Okay")}, AlertRequest::Style::Warning};
    // The message is kept while the sheet is up and cleared when it ends. The weak pointer covers
    // a window that is closed before the answer comes.
    alert_ = alert.message;
    QPointer<QXZipArchiveViewController> self(this);
    Prompter::shared().beginAlertSheet(archive_->windowForSheet(), alert, [self](int) {
      if (self) self->alert_.clear();
    });
    return;
  }
  auto op = std::make_shared<QXOpenOperation>(archive_, entries);
  op->setOpenWithApplication(application);
  op->setRequiredContentType(requiredType);
  // The runner holds the host itself rather than this controller, so it stays usable if the
  // controller goes before the operation ends.
  if (std::shared_ptr<WindowHost> c = collaborators_)
    op->setJobRunner([c](const QString& path) { c->runJobFileFromArchive(path); });
  op->setDelegate(archive_->delegate());
  archive_->performOperation(op);
}

void QXZipArchiveViewController::performOpenEnclosingFolder() {
  collaborators_->revealInFileManager({archive_->filePath()});
}

// ---- installing ----

void QXZipArchiveViewController::installFromZipAction() {
  // Installers in the selection come first. Only when there are none does the list gathered for
  // the whole archive, installers_, take their place, and an informational alert ends the action
  // if that is empty too.
  EntryList chosen;
  for (const EntryPtr& e : held(selectedObjects()))
    if (isInstallerEntry(e)) chosen << e;
  if (chosen.isEmpty()) {
    for (QXZipEntry* e : installers_) chosen << e->shared_from_this();
    if (chosen.isEmpty()) {
      Prompter::shared().runAlert({tr("No installer in this archive"), {}, {tr("OK")}, AlertRequest::Style::Informational});
      return;
    }
  }
  installFromArchive(chosen);
}

// One entry is handled by its kind: an application goes to a chosen folder, a package to its
// desktop application. Two or more go to the picker, and a null pick ends the action without
// installing.
void QXZipArchiveViewController::installFromArchive(const EntryList& entries) {
  if (entries.isEmpty()) return;
  if (entries.size() == 1) {
    const EntryPtr& entry = entries.first();
    if (isApplicationKind(entry)) return installAppToApplicationsFolder(entries);
    // A package is opened by the application the desktop has for it, which installs it.
    const QString name = lastComponent(entry->path());
    // The type is taken from the name alone, because nothing has been extracted yet whose content
    // could be read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!DesktopApplications::defaultApplicationForMimeType(type.name())) {
      Prompter::shared().runAlert({tr("No application is set up to install \u201C%1\u201D.").arg(name), {},
                                   {tr("OK")}, AlertRequest::Style::Informational});
      return;
    }
    // The desktop chooses by content when it opens the copy: a package holds what its name says.
    openFiles(entries, QString(), type.name());
    return;
  }
  if (!openSheets.runInstallerPicker) return;
  if (EntryPtr picked = openSheets.runInstallerPicker(entries)) selectedInstaller(picked);
}

void QXZipArchiveViewController::installAppToApplicationsFolder(const EntryList& entries) {
  const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  QString start = home + "/Applications";
  const QString setting = UserDefaults::standard().stringForKey("Applications");
  // The panel starts in the Applications folder of the home directory if that exists, else in the
  // folder from the preferences if that exists, else in the home directory. No folder is created
  // here.
  if (!QFileInfo(start).isDir()) start = QFileInfo(setting).isDir() ? setting : home;
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.prompt = tr("Install");
  request.directory = start;
  QPointer<QXZipArchiveViewController> self(this);
  Panels::shared().beginSheet(archive_->windowForSheet(), request, [self, entries](PanelResult result) {
    // The sheet may end after the window has closed, so both the pointer and alive_ are tested
    // before the archive is used.
    if (!self || !self->alive_ || !result.accepted || result.paths.isEmpty()) return;
    const QString folder = result.paths.first();
    auto op = std::make_shared<QXExtractOperation>(self->archive_);
    // Entries and folder are captured by value and the operation arrives as an argument. The block
    // therefore needs neither the controller nor a reference to its own operation, which would
    // keep that operation alive for good.
    op->setFinishedBlock([entries, folder](QXExtractOperation* done) {
      if (!done->success()) return;
      for (const EntryPtr& e : entries) {
        // Only the last component counts, so the file is looked for directly in the chosen folder.
        // An entry that leaves no name is skipped, as the target would be the folder itself.
        const QString name = QXBackgroundExtractOperation::safeMemberPath(e->path()).section('/', -1);
        if (name.isEmpty()) continue;
        const QByteArray target = QFile::encodeName(folder + "/" + name);
        // Only the regular file the extraction wrote, opened without following a link, so that nothing
        // put in its place between a look and the change is made executable.
        const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // The open also fails when the last component is a symlink, because of O_NOFOLLOW. That
        // entry is left as it is and the others go on.
        if (fd < 0) continue;
        struct stat st {};
        // Test and change both use the open descriptor, so they concern the same file. The mask
        // drops the file type bits and keeps the permissions: 0644 becomes 0744, adding execution
        // for the owner only.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, (st.st_mode & 07777) | S_IXUSR);
        ::close(fd);
      }
    });
    op->setDelegate(self->archive_->delegate());
    op->setDestinationPath(folder);
    op->setEntriesToExtract(entries);
    // Read again in archivingOperationFinished, which shows the result in the file manager if the
    // window's own unzipShowInFinder is on too.
    op->setShowInFinder(true);
    // Set before the operation starts, since its replace questions go through these same prompt
    // windows.
    if (self->prompts_) self->prompts_->setSingleFileMode(entries.size() == 1);
    self->archive_->performOperation(op);
  });
}

// ---- editing opened entries in place ----

void QXZipArchiveViewController::initInPlaceEditing() {
  // The callbacks hold a weak pointer because the editing object is shared with the window's host
  // and can outlive this controller. Once the controller is gone they do nothing, or answer a null
  // window.
  QPointer<QXZipArchiveViewController> self(this);
  InPlaceEditing::Host host;
  host.sheetWindow = [self]() -> QWidget* { return self && self->alive_ ? self->archive_->windowForSheet() : nullptr; };
  host.updateEntry = [self](const EntryPtr& entry, const QString& copy) {
    if (self && self->alive_) self->updateEntryWithContentsAtPath(entry, copy);
  };
  host.setNeedUpdateFiles = [self](bool need) {
    if (self) self->needUpdateFiles_ = need;
  };
  inPlaceEditing_ = std::make_shared<InPlaceEditing>(archive_, std::move(host));
  collaborators_->inPlaceEditing = inPlaceEditing_;
  // The cast gives null in a program without a GUI application object, and focus is then not
  // followed. With this as the context object, the connection ends when the controller is
  // destroyed.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    focusConnection_ = connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
      // A null window means that focus has left the application. The scan waits until one of its
      // windows has focus again, when the user may be back from editing a copy elsewhere.
      if (window) triggerScanForChanges();
    });
}

void QXZipArchiveViewController::triggerScanForChanges() {
  if (inPlaceEditing_) inPlaceEditing_->triggerScanForChanges();
}

void QXZipArchiveViewController::registerNewlyOpenedFiles(QXOpenOperation* operation) {
  if (!inPlaceEditing_ || !operation) return;
  // The flag is only raised here, never lowered: a registration that returns false must not hide
  // updates still due from files opened earlier. Lowering it is left to the setNeedUpdateFiles
  // callback.
  if (inPlaceEditing_->registerNewlyOpenedFiles(operation->fileEntries(), &temporaryOpenedFiles_)) needUpdateFiles_ = true;
}

void QXZipArchiveViewController::updateEntryWithContentsAtPath(const EntryPtr& entry, const QString& copy) {
  if (!entry || !alive_) return;
  auto op = std::make_shared<QXUpdateFilesOperation>(archive_, copy, entry);
  // The base path is the folder of the copy: "/tmp/a/notes.txt" gives "/tmp/a". It concerns the
  // disk, while the folder set next is the place inside the archive.
  op->setBasePath(QFileInfo(copy).path());
  QXZipFolder* parent = entry->parent();
  // An entry directly under the root, or with no parent, gets an empty folder; a deeper one gets
  // its parent's path.
  op->setFolder(parent && parent != archive_->rootFolder().get() ? parent->path() : QString());
  op->setDelegate(archive_->delegate());
  archive_->performOperation(op);
}

// ---- the touch bar ----

int QXZipArchiveViewController::getQVTouchbarStatus() {
  // Asking for the state also discards the cached bar, so the next touchBar() call builds one that
  // matches the new state.
  resetTouchBar();
  ArchiveTouchBar::Conditions c;
  c.deleteZip = deleteZip_;
  c.deleteFile = deleteFile_;
  c.isEmpty = archive_->isEmpty();
  c.selectedCount = int(selectedObjects().size());
  c.filesPaneShown = collaborators_->filesPaneViewDidShow();
  return ArchiveTouchBar::stateFor(c);
}

void QXZipArchiveViewController::resetTouchBar() {
  if (!TouchBar::available()) return;
  touchBar_.reset();
}

// Builds the bar on first use and then returns the cached one until resetTouchBar() drops it. The
// controller owns the bar, so a caller must not keep the pointer across a reset.
TouchBar* QXZipArchiveViewController::touchBar() {
  if (!TouchBar::available()) return nullptr;
  if (touchBar_) return touchBar_.get();
  // Must come before the new bar is stored, because working out the state resets touchBar_.
  touchBarType_ = getQVTouchbarStatus();
  auto bar = std::make_unique<TouchBar>(ArchiveTouchBar::kCustomizationIdentifier);
  QPointer<QXZipArchiveViewController> self(this);
  for (const QString& id : ArchiveTouchBar::identifiersForState(touchBarType_, !collaborators_->defaultCloudServiceName().isEmpty())) {
    const auto item = ArchiveTouchBar::itemForIdentifier(id);
    if (!item) continue;
    if (item->kind == TouchBarItem::Kind::Button) {
      // The button is copied, since the item lives only for this turn of the loop and the action
      // runs later. value(0) gives a default button if the list is empty, where an index would be
      // out of range.
      const TouchBarButton b = item->buttons.value(0);
      bar->addButton(id, b.title, [self, b] {
        if (self) self->performTouchBarAction(b.action, b.tag, b.title);
      });
    } else {
      // Other kinds get neither title nor action here; the row behind a popover is built by
      // makePopoverBar.
      bar->addButton(id, QString(), {});
    }
  }
  touchBar_ = std::move(bar);
  return touchBar_.get();
}

// Answers null when there is no touch bar or the identifier is not that of a popover. The caller
// owns the result, which is not cached as the main bar is.
std::unique_ptr<TouchBar> QXZipArchiveViewController::makePopoverBar(const QString& identifier) {
  if (!TouchBar::available()) return nullptr;
  const auto item = ArchiveTouchBar::itemForIdentifier(identifier);
  if (!item || item->kind != TouchBarItem::Kind::Popover) return nullptr;
  const auto row = ArchiveTouchBar::itemForIdentifier(item->popoverRow);
  auto bar = std::make_unique<TouchBar>(QString());
  QPointer<QXZipArchiveViewController> self(this);
  // Row and button name together form the identifier: row "share" and button "mail" give
  // "share.mail".
  for (const TouchBarButton& b : row->buttons)
    bar->addButton(row->identifier + "." + b.name, b.title, [self, b] {
      if (self) self->performTouchBarAction(b.action, b.tag, b.title);
    });
  return bar;
}

// Names must match exactly, including the trailing colon where there is one. A name not listed
// goes to touchBarCommand if that is set, else to the host's toolbar command, never to both. The
// tag matters only for the cloud service action, the title only for these two fallbacks.
void QXZipArchiveViewController::performTouchBarAction(const QString& action, int tag, const QString& title) {
  if (action == "togglePreviewPanelShown:") togglePreviewPanelShown();
  else if (action == "showGetInfoWindow:") showGetInfoWindow();
  else if (action == "unzipFile") unzipFile();
  else if (action == "cancelTouchBarButtonAction") cancelTouchBarButtonAction();
  else if (action == "deleteFileFromTouchBar") deleteFileFromTouchBar();
  else if (action == "deleteZipArchive") {
    // The confirmation's own delete: the sheet ends with it, so the file goes once.
    if (endDeleteConfirmation) endDeleteConfirmation(kAlertFirstButton);
    else deleteZipArchive();
  } else if (action == "configureDefaultCloudServiceFromTouchBar:") configureDefaultCloudServiceFromTouchBar(tag);
  else if (action == "composeMailAndOrderFront:") composeMailAndOrderFront(ShareSender::Button);
  else if (touchBarCommand) touchBarCommand(action, title);
  else collaborators_->toolbarMenuCommand(action, title);
}

void QXZipArchiveViewController::cancelTouchBarButtonAction() {
  // The code after the first button's stands for declining, so an open confirmation ends without
  // deleting. Both flags are then cleared before the reset, because the next bar is chosen from
  // them.
  if (endDeleteConfirmation) endDeleteConfirmation(kAlertFirstButton + 1);
  deleteZip_ = deleteFile_ = false;
  resetTouchBar();
}

void QXZipArchiveViewController::deleteFileFromTouchBar() {
  // With a confirmation open, the button only answers it and returns; going on would ask for the
  // same deletion a second time.
  if (endDeleteConfirmation) {
    endDeleteConfirmation(kAlertFirstButton);
    return;
  }
  deleteFile_ = false;
  resetTouchBar();
  deleteFiles(held(selectedObjects()));
  // Done after the deletion, and only in the tree view, where the column selection may still point
  // at entries that have gone.
  if (isViewingTree() && commandSheets.rollBackColumnSelection) commandSheets.rollBackColumnSelection();
}

void QXZipArchiveViewController::configureDefaultCloudServiceFromTouchBar(int tag) {
  shareThroughDefaultCloudService(ArchiveTouchBar::serviceForShareTag(tag));
}

// Finds the service, then shares at once or after a login. A given account is used or nothing is.
// Without one, a single registered account is taken, several are passed on to be chosen from, and
// none falls back to the window's own lookup by name.
void QXZipArchiveViewController::shareThroughDefaultCloudService(const QString& name, const QString& accountIdentifier) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  CloudServicePtr service;
  if (!accountIdentifier.isEmpty()) {
    service = registry.getCloudServiceWithCloudName(name, accountIdentifier);
    if (!service) return;  // signed out meanwhile
  } else if (name != "Linkora") {
    const QStringList ids = registry.getMutliCloudIdentifierDictionary().value(name).toStringList();
    if (ids.size() > 1) {
      // The name travels as the title, telling the receiver which service's accounts to offer.
      // Nothing is shared in this call.
      if (touchBarCommand) touchBarCommand("configureDefaultCloudServiceFromTouchBar:", name);
      return;
    }
    if (ids.size() == 1) service = registry.getCloudServiceWithCloudName(name, ids.first());
  }
  if (!service) service = cloudService().cloudServiceWithName(name);
  if (!service) return;
  QPointer<QXZipArchiveViewController> self(this);
  // Holds the service by value and the controller weakly, because a login can end long after this
  // method has returned, or after the window has closed.
  const auto share = [self, service] {
    if (!self) return;
    QXSingletonCloudServiceDictionary::getInstance().updateCloudServiceInDefaultQueue(service);
    // performTouchBarAction has no case for this name, so it reaches touchBarCommand or the host.
    // The service is moved in the default queue before that.
    self->performTouchBarAction("chooseFromSharingServicePicker:", -1, QString());
  };
  if (service->isLogin()) share();
  else cloudService().loginCloudService(service, share);
}

}  // namespace quova
