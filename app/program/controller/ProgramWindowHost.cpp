// The children's read is a QXForceLoadChildrenOperation on the archive's own queue, so it waits its turn
// behind a load or a change; its end hops back to the main thread.
#include "program/controller/ProgramWindowHost.h"

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/backup/JobFileConfirmation.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/QXEncryptAccessoryViewController.h"
#include "core/documents/QXForceLoadChildrenOperation.h"
#include "core/documents/QXUnzipAccessoryViewController.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/picker/PickerModes.h"
#include "core/sharing/PictureFiles.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/ArchiveLinkShares.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "ui/deletion/QXScheduleForDeletionConfigWindowController.h"
#include "ui/picker/QXPickerWindowController.h"
#include "ui/sharing/QXBurnSheetController.h"
#include "ui/window/QXZipArchiveWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace quova {

// The dialog lives on the stack and is gone when the method returns, so the host holds no state
// for it.
void ProgramWindowHost::showDeletionScheduleDialog(const QList<DeletionNode>& nodes) {
  QXScheduleForDeletionConfigWindowController dialog(nodes);
  dialog.showModal();
}

// Without an archive, done runs before this method returns; otherwise it runs later from the main
// thread's queue. A caller must therefore be ready for both orders and finish its own setup before
// calling.
void ProgramWindowHost::forceLoadChildren(const QString& path, std::function<void()> done) {
  if (!archive_) {
    if (done) done();
    return;
  }
  auto op = std::make_shared<QXForceLoadChildrenOperation>(archive_.data(), path);
  // The block is set before the operation is queued, since a queued operation could end before a
  // later line had attached it.
  op->setCompletionBlock([done = std::move(done)] {
    if (done) MainThread::post(done);
  });
  archive_->performOperation(op);
}

// Works through the entries in the calling thread and reports through done before it returns, once
// on each path. The PDF lies in the temporary folder, next to the extracted files, so a success
// leaves that folder in place for the receiver.
void ProgramWindowHost::combineToPdf(const EntryList& entries,
                                         std::function<void(const QString& pdf, const QString& error)> done) {
  QXZipArchive* archive = archive_.data();
  // With nobody to take the result, nothing is extracted at all.
  if (!done) return;
  if (!archive || entries.isEmpty()) return done({}, QStringLiteral("There is nothing to combine."));
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvCP.XXXXXX");
  if (folder.isEmpty()) return done({}, QStringLiteral("No temporary folder could be made."));
  QStringList sources;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const EntryPtr& entry = entries[i];
    // Each entry in a folder of its own: two selected entries of one name never meet.
    const QString into = QString("%1/%2").arg(folder).arg(i);
    // For a selection of a/x.png and b/x.png the files land in folder/0/x.png and folder/1/x.png.
    QDir().mkpath(into);
    // The first entry that can't be extracted ends the whole job: everything fetched so far is
    // removed and no partial PDF is made.
    if (const QvErrorRef error = archive->extractFiles({entry}, into)) {
      QDir(folder).removeRecursively();
      return done({}, engineErrorText(*error, archive->qvArchive()));
    }
    // A folder's path may end in a slash. Left on, the part after the last slash would be empty
    // and fetched would name the numbered folder instead of the entry in it.
    QString name = entry->path();
    while (name.endsWith('/')) name.chop(1);
    // The extracted item is looked for under the last part of its path: the third entry,
    // docs/scans/, becomes folder/2/scans. A name without a slash is used whole, because
    // lastIndexOf gives -1 and the cut then starts at 0.
    const QString fetched = into + "/" + name.mid(name.lastIndexOf('/') + 1);
    if (entry->isFolder()) {
      // The files inside a folder are sorted as plain text and not by number, so page10.png comes
      // before page2.png. The sort covers this one folder only; the order of the selected entries
      // themselves stays as it was.
      QStringList inside = pictures::imageAndPdfFilesInFiles({fetched});
      inside.sort();
      sources << inside;
    } else {
      // A plain file is added without a look at its type, so it is the combining step that meets a
      // file it can't use.
      sources << fetched;
    }
  }
  // Only folders can leave the list empty, since each plain file adds itself above.
  if (sources.isEmpty()) {
    QDir(folder).removeRecursively();
    return done({}, QStringLiteral("The selection holds no pictures or PDF files."));
  }
  // The PDF takes the name of the first source with its last suffix replaced: trip.2.png gives
  // trip.2.pdf. It goes directly into the folder while the sources sit in numbered folders below
  // it, so a first source called scan.pdf is not overwritten by a target of the same name.
  const QString target = folder + "/" + QFileInfo(sources.first()).completeBaseName() + ".pdf";
  QString damaged, error;
  if (!QXCombineToPdfOperation::combineFiles(sources, target, &damaged, &error)) return done({}, error);
  done(target, {});
}

QString ProgramWindowHost::defaultCloudServiceName() const {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  return QXSingletonCloudServiceDictionary::getCloudServiceName(registry.getDefaultCloudService());
}

// Finds the account by comparing service objects, not names, so an account registered under a new
// name is reported by that name. The name stored in the link is the fallback when the registry has
// no entry with the same object.
QString ProgramWindowHost::archiveCloudServiceName() const {
  QXDocumentController* controller = QXDocumentController::shared();
  if (!archive_ || !controller) return {};
  const CloudFileLink link = controller->cloud().cloudFile(archive_.data());
  if (link.entryId.isEmpty()) return {};
  // The last name the registry holds the account under.
  QString name;
  const auto services = QXSingletonCloudServiceDictionary::getInstance().cloudServiceDictionary();
  // The test of link.service keeps a link without a service from matching a registry entry that
  // holds none either.
  for (auto it = services.begin(); it != services.end(); ++it)
    if (link.service && it.value().get() == link.service.get()) name = it.key();
  return name.isEmpty() ? link.cloudName : name;
}

namespace {
// The archive window showing the document, among the windows it keeps.
QXZipArchiveWindow* archiveWindowOf(Document* d) {
  // A null document gives an empty list and so a null result. Windows of other types, windows
  // without a view controller and windows whose controller shows another archive are passed over.
  for (QWidget* w : d ? d->windows() : QList<QWidget*>())
    if (auto* window = qobject_cast<QXZipArchiveWindow*>(w);
        window && window->archiveViewController() && window->archiveViewController()->zipArchive() == d)
      return window;
  return nullptr;
}

// What the document controller keeps of a document's cloud file.
CloudFileLink linkOfFile(const PickerItemRef& file, const QDateTime& modificationDateWhenOpen) {
  // The name and the file are both stored, so code that changes one has to change the other, as
  // the rename further down does. An empty entryId is what the methods here take as the sign of an
  // archive with no cloud file.
  CloudFileLink link;
  link.service = file.cloudService();
  link.cloudName = QXSingletonCloudServiceDictionary::getCloudServiceName(file.cloudService());
  link.entryId = file.entryId();
  link.name = file.name();
  link.parentId = file.parentId();
  link.file = file;
  link.modificationDateWhenOpen = modificationDateWhenOpen;
  return link;
}
}  // namespace

std::optional<PickerItemRef> ProgramWindowHost::archiveCloudFile() const {
  QXDocumentController* controller = QXDocumentController::shared();
  if (!archive_ || !controller) return std::nullopt;
  const CloudFileLink link = controller->cloud().cloudFile(archive_.data());
  if (link.entryId.isEmpty()) return std::nullopt;
  return link.file;
}

void ProgramWindowHost::setArchiveCloudFile(const PickerItemRef& file, const QDateTime& modificationDateWhenOpen) {
  QXDocumentController* controller = QXDocumentController::shared();
  if (!archive_ || !controller) return;
  controller->cloud().setCloudFile(archive_.data(), linkOfFile(file, modificationDateWhenOpen));
}

void ProgramWindowHost::noteRecentDocument(const QString& path) {
  (void)path;
  // The recent entry is made from the open document and not from the path, so nothing is noted
  // once the archive has gone.
  if (QXDocumentController* controller = QXDocumentController::shared(); controller && archive_)
    controller->noteNewRecentDocument(archive_.data());
}

// Works on the two paths alone, so unlike noteRecentDocument it needs no live archive.
void ProgramWindowHost::renameRecentDocument(const QString& oldPath, const QString& newPath) {
  if (QXDocumentController* controller = QXDocumentController::shared()) controller->renameRecentDocument(oldPath, newPath);
}

namespace {
// The recent cloud files entry whose copy is at the path, changed or removed under the store's lock.
void updateRecentCloudFile(const QString& path, const std::function<bool(QVariantMap& entry, QVariantList& values)>& change) {
  // Each stored entry is a map whose first value is a list with the copy's URL text at index 1.
  // The change callback gets that list: returning true writes it back, returning false removes the
  // entry. Only the first match is touched, and without a match the list is stored as it was.
  const QString url = CloudArchives::urlText(path);
  UserDefaults::standard().update("kRecentCloudFilesArray", [&](const QVariant& v) {
    QVariantList list = v.toList();
    for (qsizetype i = 0; i < list.size(); ++i) {
      QVariantMap entry = list[i].toMap();
      // Taking first() of an empty map is not allowed, so such entries are skipped before it; they
      // stay in the list.
      if (entry.isEmpty()) continue;
      QVariantList values = entry.first().toList();
      // value(1) gives an empty variant for a list that is too short, where indexing would run
      // past its end.
      if (values.value(1).toString() != url) continue;
      if (change(entry, values)) {
        // The entry and its values are copies taken out of the variants, so a change reaches the
        // store only when the values go back into the entry and the entry into the list.
        entry[entry.firstKey()] = values;
        list[i] = entry;
      } else {
        list.removeAt(i);
      }
      // Stopping here also matters after a removal, since the following items have moved down by
      // one and the index no longer fits.
      break;
    }
    return QVariant(list);
  });
}
// The service's text of a failed change, or its code when it gave none.
QString cloudFailure(long code, const QString& error) {
  // The text is filled in even when the service gave none, because done takes an empty text for
  // success: code 7 with no text must still arrive as a failure.
  return error.isEmpty() ? QObject::tr("The cloud service answered with error %1.").arg(code) : error;
}
}  // namespace

void ProgramWindowHost::deleteArchiveCloudCopy(const QString& path, std::function<void(const QString&)> done) {
  QXDocumentController* controller = QXDocumentController::shared();
  const CloudFileLink link = archive_ && controller ? controller->cloud().cloudFile(archive_.data()) : CloudFileLink{};
  // An archive with no cloud file has nothing to delete, which counts as success: done gets an
  // empty error before the method returns.
  if (link.entryId.isEmpty()) {
    if (done) done({});
    return;
  }
  // The local copy is gone: its recent entry goes whatever the cloud answers.
  updateRecentCloudFile(path, [](QVariantMap&, QVariantList&) { return false; });
  // The callback holds only done and neither the host nor the archive, so both may be gone by the
  // time the service answers.
  link.file.remove([done](long code, const QString& error) {
    if (code == 0) QXLog_(QString("%1 (Line: %2) cloudfile delete success").arg(Q_FUNC_INFO).arg(__LINE__));
    if (done) done(code == 0 ? QString() : cloudFailure(code, error));
  });
}

void ProgramWindowHost::renameArchiveCloudCopy(const QString& oldPath, const QString& newPath,
                                                   std::function<void(const QString&)> done) {
  QXDocumentController* controller = QXDocumentController::shared();
  const CloudFileLink link = archive_ && controller ? controller->cloud().cloudFile(archive_.data()) : CloudFileLink{};
  if (link.entryId.isEmpty()) {
    if (done) done({});
    return;
  }
  // The recent entry follows the local copy, which has its new name already.
  updateRecentCloudFile(oldPath, [&](QVariantMap&, QVariantList& values) {
    // Keeps the write to index 1 within the list; a list too short for it would lose its entry
    // instead.
    if (values.size() < 2) return false;
    values[1] = CloudArchives::urlText(newPath);
    return true;
  });
  // The rename ends later, when the archive may have been closed. The guarded pointer turns null
  // in that case and the link update is skipped, while done is still called.
  QPointer<QXZipArchive> archive(archive_);
  link.file.rename(QFileInfo(newPath).fileName(), [archive, link, done](std::optional<PickerItemRef> renamed, long code,
                                                                           const QString& error) {
    // A returned item is enough to update the link, but success is reported only when the code is
    // 0 as well. An item that comes with an error code therefore updates the link and still
    // reports the failure.
    if (renamed && archive && QXDocumentController::shared()) {
      // The window goes on with the renamed cloud file (its later uploads and links).
      CloudFileLink now = link;
      now.file = *renamed;
      now.name = renamed->name();
      QXDocumentController::shared()->cloud().setCloudFile(archive.data(), now);
    }
    if (renamed && code == 0) QXLog_(QString("%1 (Line: %2) cloudfile rename success").arg(Q_FUNC_INFO).arg(__LINE__));
    if (done) done(renamed && code == 0 ? QString() : cloudFailure(code, error));
  });
}

bool ProgramWindowHost::supportConvertToPdf(const QStringList& paths) const {
  return QXImageConvertOperation::supportConvertToPdfWithFiles(paths);
}

void ProgramWindowHost::abandonQuitAfterSave() {
  // Taking away the delegate's observer means the end of a save no longer reaches it, so that save
  // can't close the application.
  if (QXAppDelegate* delegate = QXAppDelegate::instance())
    NotificationCenter::defaultCenter().removeObserver(delegate, "QXCloseApplicationAfterSaveCompletedNotification");
}

void ProgramWindowHost::beginBurnSheet(std::function<void(int)> done) {
  // With no archive there is no sheet to show, and done gets 0 at once.
  if (!archive_) {
    if (done) done(0);
    return;
  }
  // The sheet has to outlive this call, so it is made on the heap and released when it ends. It
  // uses deleteLater because the callback is run by the sheet itself, and deleting it there
  // directly would destroy an object still in use.
  auto* sheet = new QXBurnSheetController(archive_->windowForSheet());
  sheet->beginSheetModalForArchive(archive_, [done](QXBurnSheetController* s, int code) {
    s->deleteLater();
    if (done) done(code);
  });
}

bool ProgramWindowHost::checkInternetConnect() {
  if (QXAppDelegate* delegate = QXAppDelegate::instance()) return delegate->checkInternetConnect();
  return WindowHost::checkInternetConnect();
}

// The commands handled here return from inside their branch. A command whose delegate, menu
// actions, archive or window can't be found falls through to the base host at the end, as does one
// this host doesn't know.
void ProgramWindowHost::toolbarMenuCommand(const QString& action, const QString& title) {
  if (action == "showFilterPreferences:") {
    if (QXAppDelegate* delegate = QXAppDelegate::instance(); delegate && delegate->menuActions())
      return FeatureUnavailable::alertIfUnavailable([delegate] { delegate->menuActions()->openFilterSetting(); });
  }
  // A touch-bar share button of a cloud with several accounts: the title is the cloud.
  const bool accounts = action == "configureDefaultCloudServiceFromTouchBar:";
  if ((accounts || ArchiveLinkShares::handles(action)) && archive_) {
    if (QXZipArchiveWindow* window = archiveWindowOf(archive_.data())) {
      QXZipArchiveViewController* vc = window->archiveViewController();
      // The account command is tested first because it is let in by its own condition and not
      // through ArchiveLinkShares::handles. The title matters only to this command and to the
      // sharing picker; the other share commands are told apart by their action.
      if (accounts) return ArchiveLinkShares::offerDefaultShareAccounts(vc, title);
      return action == "chooseFromSharingServicePicker:" ? ArchiveLinkShares::shareFromWindow(vc, window, title)
                                                         : ArchiveLinkShares::perform(vc, action);
    }
  }
  WindowHost::toolbarMenuCommand(action, title);
}

void ProgramWindowHost::trackEvent(const QString& event, const QVariantMap& data) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(event, data);
}

QStringList ProgramWindowHost::openDocumentPaths() const {
  QStringList out;
  if (QXDocumentController* c = QXDocumentController::shared())
    for (Document* d : c->documents()) out << d->filePath();
  return out;
}

QString ProgramWindowHost::keyWindowArchivePath() const {
  // activeWindow is null while no window of the application has the focus, and the cast also gives
  // null for another kind of window. Both cases end in an empty path.
  auto* window = qobject_cast<QXZipArchiveWindow*>(QApplication::activeWindow());
  QXZipArchive* archive = window ? window->archiveViewController()->zipArchive() : nullptr;
  return archive ? archive->filePath() : QString();
}

QStringList ProgramWindowHost::recentDocumentPaths() const {
  QXDocumentController* c = QXDocumentController::shared();
  return c ? c->recentDocuments() : QStringList();
}

void ProgramWindowHost::openDocumentInNewWindow(const QString& path) {
  if (QXDocumentController* c = QXDocumentController::shared()) c->openDocumentWithContentsOfURL(path, true, nullptr);
}

void ProgramWindowHost::newDocument() {
  if (QXDocumentController* c = QXDocumentController::shared()) c->newDocument(true);
}

std::shared_ptr<QXBaseNode> ProgramWindowHost::cloudRootNode(const std::shared_ptr<Stratoline::CloudService>& service) {
  if (!service) return nullptr;
  return PickerItemNode::make(PickerItemRef::initWithCloudService(service));
}

ProgramWindowHost::ProgramWindowHost(QXZipArchive* archive) : archive_(archive) {}
// Defined here because the header only declares QXPickerWindowController, and destroying the map
// of unique pointers needs the complete type.
ProgramWindowHost::~ProgramWindowHost() = default;

void ProgramWindowHost::runCloudPicker(QXZipArchive* archive, const CloudPickRequest& request,
                                           std::function<void(const CloudPickAnswer&)> done) {
  // Indexing makes an empty slot for a cloud seen for the first time, and the picker is created
  // into it. The cloud's name is set just that once, while account, mode and encryption are set
  // again at each showing because they may differ from the last one.
  auto& picker = pickers_[request.cloudName];
  if (!picker) {
    picker = std::make_unique<QXPickerWindowController>();
    picker->setPickerCloudServiceName(request.cloudName);
  }
  // The callback reads the answer from this pointer after the method has returned. It stays valid
  // because the map, and with it the host, owns the picker.
  QXPickerWindowController* p = picker.get();
  p->setCloudIdentifier(request.accountIdentifier);
  if (request.mode == picker::kModeUnzip && p->unzipAccessoryViewController())
    p->unzipAccessoryViewController()->enableExtractSelected(request.extractSelectedEnabled);
  p->setPickerStyleMask(request.mode);
  p->setEncryptionChoice(request.encryption);
  // The picker takes its window back itself when the archive window goes first.
  p->showWindow(archive ? archive->windowForSheet() : nullptr, archive, [p, done = std::move(done)](int code) {
    // The answer is filled in the same way for each code, so a receiver has to look at the code
    // before it uses the rest.
    CloudPickAnswer answer;
    answer.code = code;
    answer.selected = p->selectedObjects();
    answer.shownFolder = p->currentRootFolder();
    answer.saveName = p->saveAsThisNameText();
    // The name report with the extension zip becomes report.zip. An empty name stays empty, so the
    // receiver can still tell that none was typed and doesn't get a bare .zip.
    if (!answer.saveName.isEmpty() && !p->saveAsExtension().isEmpty()) answer.saveName += "." + p->saveAsExtension();
    // One picker serves several modes, so the current mode is tested along with the view's
    // existence; a view from another mode must not put its settings into this answer.
    if (QXEncryptAccessoryViewController* add = p->encryptAccessoryViewController(); add && p->pickerStyleMask() == picker::kModeAddFiles)
      answer.addWay = add->addWay();
    if (QXZipAndEmailAccessoryViewController* save = p->zipAndEmailAccessoryViewController();
        save && p->pickerStyleMask() == picker::kModeSave) {
      // The password is passed on only when encryption is switched on, and the filter only when
      // its button is enabled. Otherwise both fields keep the answer's defaults.
      if (save->encrypt()) answer.password = save->password();
      if (save->filterSelectButton()->isEnabled()) answer.filterIndex = save->selectFilterIndex();
    }
    if (p->unzipAccessoryViewController()) answer.unzipSelectionIndex = p->unzipAccessoryViewController()->unzipSelectionIndex();
    if (done) done(answer);
  });
}

bool ProgramWindowHost::openUploadedCloudArchive(const QString& path, const PickerItemRef& folder, const PickerItemRef& file,
                                                     const std::optional<QDateTime>& date) {
  (void)folder;  // the file's entry knows its folder
  QXDocumentController* controller = QXDocumentController::shared();
  if (!controller) return false;
  // Switched off before the open, since a document made by that call takes the flag as it finds
  // it.
  controller->setNeedAutoOpenSingleZipContent(false);
  QString error;
  Document* d = controller->openDocumentAfterUploadWithContentsOfURL(path, true, &error);
  if (d == nullptr) {
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
    return false;
  }
  // The link is stored under the document, so this can only follow a successful open. With no date
  // given, a null QDateTime is stored, while the window's own date is left alone.
  controller->cloud().setCloudFile(d, linkOfFile(file, date.value_or(QDateTime())));
  if (QXZipArchiveWindow* window = archiveWindowOf(d); window && date)
    window->archiveViewController()->setModificationDateWhenOpen(*date);
  // A document already open on the file loads it again (a new one is busy with its first load), and
  // takes the one-shot flag no new document took.
  if (auto* a = qobject_cast<QXZipArchive*>(d)) {
    // A flag that is still false was not taken by a new document, so the file was already open.
    // The suppression then moves to that document's next load, and the controller's flag goes back
    // to true so that it doesn't affect the next archive opened. Both happen before the update
    // call below, so that the reload finds them set.
    if (!controller->needAutoOpenSingleZipContent()) {
      a->setNeedAutoOpenOnNextLoad(false);
      controller->setNeedAutoOpenSingleZipContent(true);
    }
    a->updateDownloadFileStatusAction();
  }
  return true;
}

std::optional<PickerItemRef> ProgramWindowHost::cloudItemOfNode(const std::shared_ptr<QXBaseNode>& node) const {
  return node ? node->cloudPickerItem() : std::nullopt;
}

void ProgramWindowHost::uploadArchiveToCloud(std::function<void(bool, bool)> done) {
  QXDocumentController* controller = QXDocumentController::shared();
  const CloudFileLink link = archive_ && controller ? controller->cloud().cloudFile(archive_.data()) : CloudFileLink{};
  // The target folder comes from the parent of the file's entry and not from the link's parentId,
  // because the upload needs the folder's entry itself.
  const auto parent = link.file.entry() ? link.file.entry()->parent() : nullptr;
  // Covers a local archive, whose link is empty, as well as a cloud file whose entry or parent
  // isn't held. The user is told, and done reports neither success nor a cancel.
  if (!parent) {
    Prompter::shared().runAlert({QObject::tr("The cloud file of this archive is not known."), {}, {}, AlertRequest::Style::Warning});
    if (done) done(false, false);
    return;
  }
  auto upload = std::make_shared<QXUploadToCloudOperation>(
      archive_.data(), QList<PickerItemRef>{PickerItemRef::initWithLocalPath(archive_->filePath(), false)},
      PickerItemRef(parent, link.service));
  // The file being saved over is already in that folder, so the upload has to be allowed to
  // replace it.
  upload->setReplaceIfExist(true);
  upload->setDelegate(archive_->delegate());
  upload->setUsingCloudService(link.service);
  // The operation keeps its completion block, so a shared pointer inside the block would make the
  // two hold each other and neither would be freed.
  std::weak_ptr<QXUploadToCloudOperation> weak = upload;
  upload->setCompletionBlock([weak, done = std::move(done)] {
    auto op = weak.lock();
    // A stopped upload doesn't count as success even if the operation says so. If the operation
    // has already gone, both values are false.
    if (done) done(op && op->success() && !op->stoped(), op && op->isCancelledByUser());
  });
  archive_->performOperation(upload);
}

void ProgramWindowHost::runJobFileFromArchive(const QString& path) {
  // The question comes before anything else, so a refusal leaves the job file unrun and ends
  // without a further message.
  if (!JobFileConfirmation::askToRun(path)) return;
  if (QXDocumentController* c = QXDocumentController::shared()) c->runBackup(path, true, "QvContextMenu");
}

}  // namespace quova
