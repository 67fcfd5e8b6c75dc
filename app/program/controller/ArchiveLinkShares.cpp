// The operations run on the document's queue (copy link) or the shared e-mail queue (link mail); the
// windows, the menu and the sign-in stay on the main thread.
#include "program/controller/ArchiveLinkShares.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

#include "core/cloud/CloudNames.h"
#include "core/cloud/PickerItemLinkActions.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/LinkShareUpload.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/QXPasteLinkOperation.h"
#include "core/sharing/ShareNames.h"
#include "core/sharing/SharedCloudFiles.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/MenuAdditions.h"
#include "program/controller/QXDocumentController.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/cloud/CloudAccountMenuItem.h"
#include "ui/cloud/SystemSharePicker.h"
#include "ui/sharing/QXDefaultShareServiceGuideWindowController.h"
#include "ui/sharing/QXShareRenameWindowController.h"
#include "ui/sharing/QXSystemShareCloudServicePickerWindowController.h"
#include "ui/sharing/ShareLinkActions.h"

namespace quova::ArchiveLinkShares {
namespace {

using Registry = QXSingletonCloudServiceDictionary;
using Guard = QPointer<QXZipArchiveViewController>;

// The one popup these commands keep at the pointer. popUpAccounts and showShareMenu drop an
// earlier menu before showing theirs, and since a closed menu deletes itself, the QPointer turns
// null instead of dangling, so the next deleteLater never reaches a freed menu.
QPointer<QMenu> g_shareMenu;

// What a share ends in: the clipboard (the default), a link mail, or the share picker.
struct Delivery {
  // Selects the link mail in queueShare, which looks at picker first; with both false the link
  // goes to the clipboard. A default-made Delivery is therefore a copy-link share.
  bool on = false;
  int resizeOption = 0;
  QString shareSource;
  // Handed to the e-mail operation and to nothing else here: the clipboard and picker branches
  // ignore it, and a share that stops earlier (refused service, no folder, cancelled name) does
  // not run it.
  std::function<void()> completion;
  bool picker = false;
  // Weak because sign-in, upload and link fetching can outlast the widget that was clicked; by
  // then the share picker may be given a null sender.
  QPointer<QWidget> sender;
  QString senderTitle;
};

Delivery mailDelivery(int resizeOption, const QString& shareSource, std::function<void()> completion) {
  Delivery mail;
  mail.on = true;
  mail.resizeOption = resizeOption;
  mail.shareSource = shareSource;
  mail.completion = std::move(completion);
  return mail;
}

// Nothing is uploaded here; the link of a file already in the cloud is fetched and shown. Sender
// and name are copied into locals first because the answer may come after the caller's Delivery is
// gone.
void showPicker(const PickerItemRef& file, const Delivery& mail) {
  QPointer<QWidget> sender = mail.sender;
  const QString name = file.name();
  file.getLinkOrRefusal([sender, name](QString link, QString refusal) {
    // The link argument can also carry this key in place of a URL. It has to be caught together
    // with the empty link, or the share picker would offer the key itself as the link.
    if (link.isEmpty() || link == "kCopyLinkToPasteboardEmailNotVerified") {
      PickerItemLinkActions::showNoLink(link, refusal);
      return;
    }
    SystemSharePicker::show(sender, link, name);
  });
}

// The service signed in first, through the window's sign-in, when it is not; `then` after a
// successful sign-in.
void whenSignedIn(QXZipArchiveViewController* vc, const CloudServicePtr& service, std::function<void()> then) {
  // A signed-in service runs the continuation at once, before this function returns; otherwise it
  // runs later from the sign-in's callback. Callers must therefore work with both timings: capture
  // by value and check their guard again inside.
  if (service->isLogin()) return then();
  vc->cloudService().loginCloudService(service, [service, then = std::move(then)] {
    // Posted before the continuation, so the sign-in is announced before the share goes on.
    NotificationCenter::defaultCenter().post("QXCloudLoginNotification", ServiceVariant(service));
    then();
  });
}

// Linkora is reached as one shared service by name, without an account identifier. That is why the
// per-cloud commands branch off for it before accountService and why it gets no accounts menu.
CloudServicePtr linkoraService() { return CloudNames::sharedService("Linkora"); }

// A cloud that makes no share links is not used for one: its alert says so, and nothing is uploaded.
bool refusedForLinks(const CloudServicePtr& service) {
  // A null service is not refused here, so callers have to test for null themselves, as
  // shareThrough and systemShareThrough do in the same condition.
  if (!service || service->canMakeShareLinks()) return false;
  Prompter::shared().runAlert({StringsTable::localized("kCopyLinkToPasteboardTitle"),
                               QObject::tr("%1 cannot make share links.").arg(Registry::getCloudServiceName(service)),
                               {}, AlertRequest::Style::Warning});
  return true;
}

CloudFileLink cloudFileOf(QXZipArchiveViewController* vc) {
  QXDocumentController* controller = QXDocumentController::shared();
  return controller ? controller->cloud().cloudFile(vc->zipArchive()) : CloudFileLink();
}

// Turns a record without an entry into no value, so the operations are told that there is no
// related file instead of getting a reference to nothing.
std::optional<PickerItemRef> ownFile(const CloudFileLink& link) {
  if (!link.file.entry()) return std::nullopt;
  return link.file;
}

// Queues the copy-link or link-mail operation through the folder (none: the cloud archive's own file).
void queueShare(QXZipArchiveViewController* vc, std::optional<PickerItemRef> folder, const QString& unsaved,
                const QString& provider, const Delivery& mail, const QString& serviceName) {
  QXZipArchive* archive = vc->zipArchive();
  // Read from the document's record when the share is queued, not passed in. After a re-upload the
  // record must already hold the new entry, or the link would be made for the old one.
  const auto related = archive->isCloudFile.load() ? ownFile(cloudFileOf(vc)) : std::nullopt;
  if (mail.picker) {
    // A picker delivery queues no operation: the file is already in the cloud, so its link is
    // fetched directly. It comes here from shareCloudArchive or findReuploaded; a local archive
    // goes through systemShareThrough instead.
    if (related) showPicker(*related, mail);
    return;
  }
  if (mail.on) {
    QXEmailOperation::LinkShare link;
    link.cloudTempFolder = folder;
    link.relatedCloudFile = related;
    link.mailLink = &ShareLinkActions::mailLink;
    link.completion = mail.completion;
    QXEmailOperation::scheduledEmailOperationSendLinkWithArchive(archive, archive->delegate(), mail.resizeOption,
                                                                 std::move(link), unsaved, mail.shareSource, serviceName);
    return;
  }
  auto op = std::make_shared<QXPasteLinkOperation>(archive, archive->delegate(), std::move(folder), unsaved,
                                                   &ShareLinkActions::copyLink);
  // The provider and the related file are set before performOperation, because the operation may
  // start on the document's queue as soon as it is handed over.
  op->setProvider(provider);
  op->setRelatedCloudFile(related);
  archive->performOperation(op);
}

// Runs in stages: refuse a cloud without links, sign in, reuse an earlier upload or find the share
// folder, ask for a name if the archive is unsaved, then queue. The sign-in and the folder lookup
// answer through callbacks, so the view controller is held weakly and tested again after both.
void shareThrough(QXZipArchiveViewController* vc, const CloudServicePtr& service, const QString& provider, Delivery mail) {
  if (!service || refusedForLinks(service)) return;
  Guard guard(vc);
  whenSignedIn(vc, service, [guard, service, provider, mail] {
    if (!guard) return;
    // A link this document's earlier share uploaded, of an unchanged archive, needs no folder.
    if (!guard->zipArchive()->isCloudFile.load() && SharedCloudFiles::reusable(guard->zipArchive(), service.get()))
      return queueShare(guard, PickerItemRef::initWithCloudService(service), QString(), provider, mail,
                        Registry::getCloudServiceName(service));
    CloudShareFolders::shareFolder(service, [guard, service, provider, mail](std::optional<PickerItemRef> folder, QString error) {
      // The window may have closed during the folder lookup; the share is then dropped without a
      // message.
      if (!guard) return;
      const QString name = Registry::getCloudServiceName(service);
      if (!folder) {
        Prompter::shared().runAlert({QObject::tr("The folder for the link could not be made in %1.").arg(name), error, {},
                                     AlertRequest::Style::Warning});
        return;
      }
      // Stays empty for a saved archive. For an unsaved one the name is asked after the folder is
      // known, so a failed folder does not cost the user a question, and an empty answer ends the
      // share.
      QString unsaved;
      if (guard->isUnsavedArchive()) {
        unsaved = QXShareRenameWindowController::makeUserDefineFileNameForShareWithOrignalPath(guard->zipArchive()->filePath());
        if (unsaved.isEmpty()) return;
      }
      queueShare(guard, folder, unsaved, provider, mail, name);
    });
  });
}

// Looks the re-uploaded cloud archive up in its folder, at once up to five more times.
void findReuploaded(Guard guard, PickerItemRef folder, QString name, Delivery mail, int lookups) {
  CloudShareFolders::findFile(folder, name, [guard, folder, name, mail, lookups](std::optional<PickerItemRef> found, QString) {
    if (!guard) return;
    if (!found) {
      // The count starts at 0 and a miss repeats while it is below 5, so the calls run with 0, 1,
      // 2, 3, 4 and 5: six lookups at most, and the sixth miss shows the alert. The next lookup
      // starts from the callback of the last one, without a delay.
      if (lookups < 5) return findReuploaded(guard, folder, name, mail, lookups + 1);
      Prompter::shared().runAlert({QString(), QObject::tr("Upload file failed, please try again."), {}, AlertRequest::Style::Warning});
      return;
    }
    // The record must be updated before queueShare below, which reads the cloud file back from it.
    // The local file's date goes into both the record and the view controller, so the two agree.
    if (QXDocumentController* controller = QXDocumentController::shared()) {
      CloudFileLink link = controller->cloud().cloudFile(guard->zipArchive());
      link.file = *found;
      link.entryId = found->entryId();
      link.modificationDateWhenOpen = QFileInfo(guard->zipArchive()->filePath()).lastModified();
      controller->cloud().setCloudFile(guard->zipArchive(), link);
      guard->setModificationDateWhenOpen(link.modificationDateWhenOpen);
    }
    queueShare(guard, std::nullopt, QString(), QString(), mail, QString());
  });
}

// A cloud archive shares its own file; a changed one is offered for saving back first.
void shareCloudArchive(QXZipArchiveViewController* vc, const Delivery& mail) {
  const CloudFileLink link = cloudFileOf(vc);
  QXZipArchive* archive = vc->zipArchive();
  if (!link.file.entry()) {
    Prompter::shared().runAlert({QObject::tr("The cloud file of this archive is not known."), {}, {}, AlertRequest::Style::Warning});
    return;
  }
  const QDateTime modified = QFileInfo(archive->filePath()).lastModified();
  if (QXZipArchiveViewController::isZipArchiveModified(modified, vc->modificationDateWhenOpen()))
    return queueShare(vc, std::nullopt, QString(), QString(), mail, link.cloudName);
  AlertRequest reminder;
  reminder.message = StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat");
  reminder.informativeText = StringsTable::localized("kCloudZipFileSaveReminderInformativeTextFormat")
                                 .arg(QFileInfo(archive->filePath()).fileName(), link.cloudName);
  reminder.buttons = {StringsTable::localized("kCloudZipFileSaveReminderSaveButtonTitle"),
                      StringsTable::localized("kCloudZipFileSaveReminderCancelButtonTitle"),
                      StringsTable::localized("kCloudZipFileSaveReminderDoNotSaveButtonTitle")};
  const int answer = Prompter::shared().runAlert(reminder);
  // Answers count up from kAlertFirstButton in the order of the button list: the first saves, the
  // second cancels, the third (+2) shares the cloud file as it stands. Any answer but the first
  // and third ends the share.
  if (answer == kAlertFirstButton + 2) return queueShare(vc, std::nullopt, QString(), QString(), mail, link.cloudName);
  if (answer != kAlertFirstButton) return;
  // The upload goes into the folder that holds the cloud file now; an entry without a parent
  // leaves no target, and the share stops here.
  const auto parent = link.file.entry()->parent();
  if (!parent) return;
  const PickerItemRef folder(parent, link.service);
  auto upload = std::make_shared<QXUploadToCloudOperation>(
      archive, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(archive->filePath(), false)}, folder);
  // The upload uses the local file's name, so a file of that name in the folder is replaced
  // instead of getting a second one beside it. findReuploaded later searches for the same name.
  upload->setReplaceIfExist(true);
  upload->setDelegate(archive->delegate());
  upload->setUsingCloudService(link.service);
  // The completion block belongs to the operation; a strong pointer captured in it would make the
  // operation keep itself alive.
  std::weak_ptr<QXUploadToCloudOperation> weak = upload;
  Guard guard(vc);
  const QString name = QFileInfo(archive->filePath()).fileName();
  upload->setCompletionBlock([weak, guard, folder, name, mail] {
    auto op = weak.lock();
    if (!op || !op->success()) return;
    // The operation runs on the document's queue, while the lookup shows alerts and touches the
    // view controller, so it is moved to the main thread.
    MainThread::post([guard, folder, name, mail] { findReuploaded(guard, folder, name, mail, 0); });
  });
  archive->performOperation(upload);
}

// The service of a per-cloud command: the named account, or the cloud's only one.
CloudServicePtr accountService(const QString& cloudName, const QString& accountIdentifier) {
  auto& registry = Registry::getInstance();
  QString id = accountIdentifier;
  if (id.isEmpty()) {
    const QStringList ids = registry.getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
    // Without an identifier the cloud must have exactly one account: a list of one gives that
    // account, while none or two give null and the callers do nothing. With two or more, perform
    // has already shown the accounts menu instead of coming here.
    if (ids.size() != 1) return nullptr;
    id = ids.first();
  }
  return registry.getCloudServiceWithCloudName(cloudName, id);
}

// Finds the cloud in a command made of a prefix, "Using", the cloud's command form and a colon, as
// ApplicationArchive builds its link-mail command. perform takes an empty result as no cloud
// command.
QString cloudOfAction(const QString& action) { return CloudNames::nameInCommand(action, "Using"); }

// One entry for each account of a cloud (its e-mail), running `run` with the account chosen.
using AccountRun = std::function<void(QXZipArchiveViewController* vc, const QString& accountIdentifier)>;
QMenu* accountMenu(QXZipArchiveViewController* vc, const QStringList& ids, const QString& title, QWidget* parent,
                   const AccountRun& run) {
  Guard guard(vc);
  QMenu* menu = CloudAccountMenuItem::accountsMenu(ids, title, parent, [guard, run](const QString& id) {
    if (guard) run(guard, id);
  });
  menu->setObjectName("cloudAccountMenu");
  return menu;
}

// Binds the command now and gets the account later. perform then has a non-empty identifier, so it
// does not open the accounts menu a second time.
AccountRun performing(const QString& action) {
  return [action](QXZipArchiveViewController* vc, const QString& id) { perform(vc, action, id); };
}

// A cloud's accounts when it has several (a menu at the pointer, as the share menus show them); false
// with one or none.
bool popUpAccounts(QXZipArchiveViewController* vc, const QString& cloud, const AccountRun& run) {
  if (cloud == "Linkora") return false;
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloud).toStringList();
  // False tells the caller to carry on itself: with one account accountService finds it without a
  // question. True means the menu is up and the share continues from the chosen entry, so the
  // caller must stop.
  if (ids.size() < 2) return false;
  if (g_shareMenu) g_shareMenu->deleteLater();
  QMenu* menu = accountMenu(vc, ids, cloud, nullptr, run);
  // The menu has no parent, so closing it is what frees it; popup returns at once and leaves
  // nobody else to do so.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  g_shareMenu = menu;
  menu->popup(QCursor::pos());
  return true;
}

// The four services' commands; for a mail, their link-mail commands.
void showShareMenu(QXZipArchiveViewController* vc, bool mail) {
  if (g_shareMenu) g_shareMenu->deleteLater();
  QMenu* menu = MenuAdditions::submenuForShareViaClipboard();
  menu->setObjectName(mail ? "emailLinkMenu" : "shareViaClipboardMenu");
  // The clipboard submenu serves both kinds. For a mail, "composePasteboard" in the stored command
  // becomes "composeMail" and the rest, with its cloud, is kept. This has to happen before the
  // loop below, which copies the commands into the click handlers.
  if (mail) {
    menu->setTitle(StringsTable::localized("Email a Link"));
    for (QAction* a : menu->actions())
      a->setProperty("quovaAction", a->property("quovaAction").toString().replace("composePasteboard", "composeMail"));
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  g_shareMenu = menu;
  Guard guard(vc);
  for (QAction* a : menu->actions()) {
    const QString action = a->property("quovaAction").toString();
    const QString cloud = cloudOfAction(action);
    const QStringList ids =
        Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloud).toStringList();
    // A Linkora that makes no share links is not offered.
    if (cloud == "Linkora") {
      const CloudServicePtr linkora = linkoraService();
      // An unknown Linkora service leaves the entry enabled; it is disabled just when the service
      // exists and says that it makes no links.
      a->setEnabled(!linkora || linkora->canMakeShareLinks());
    }
    if (cloud != "Linkora" && ids.size() > 1) {
      // An entry with several accounts opens a submenu and gets no click handler of its own. The
      // submenu is a child of this menu and goes with it.
      a->setMenu(accountMenu(vc, ids, a->text(), menu, performing(action)));
      continue;
    }
    QObject::connect(a, &QAction::triggered, menu, [guard, action] {
      if (guard) perform(guard, action);
    });
  }
  menu->popup(QCursor::pos());
}


// ---- the Share command ----

using Removed = std::shared_ptr<QStringList>;
// Declared ahead because it and pickAnotherService call each other. The shared list carries the
// accounts already given up from one attempt to the next; chooseFromSharingServicePicker starts it
// empty.
void systemShareThrough(Guard guard, const CloudServicePtr& service, const Delivery& mail, Removed removed);

// The service made the default share service (signed in first), then `then`.
void configureDefaultCloudService(QXZipArchiveViewController* vc, const CloudServicePtr& service,
                                  std::function<void()> then) {
  if (!vc || !service) return;
  whenSignedIn(vc, service, [service, then = std::move(then)] {
    // Must come before the continuation: the restarted Share command reads the default service
    // again, and without one it would show the guide once more.
    Registry::setAsDefaultCloud(service);
    if (then) then();
  });
}

// Another service after one failed (none: a first choice); the chosen row's own service.
void pickAnotherService(Guard guard, const CloudServicePtr& failed, const Delivery& mail, Removed removed) {
  if (!guard) return;
  // Only the account that failed goes: another account of its cloud stays a choice.
  QXSystemShareCloudServicePickerWindowController picker;
  // The picker is new on each attempt, so it is given the earlier failures and the enlarged list
  // is copied back. If A fails and then B, the second picker leaves out both A and B.
  picker.removedCloudServiceAccounts() = *removed;
  if (failed) {
    picker.setIsRetry(true);
    picker.removeCloudServiceAccount(failed);
    *removed = picker.removedCloudServiceAccounts();
  }
  // A row selected and then cancelled is no choice.
  const int answer = picker.showModal();
  const CloudServicePtr chosen = answer ? picker.getSelectedCloudService() : nullptr;
  if (!chosen) {
    // Three clouds without room, or all four, when no choice was made.
    if (picker.fullCloudCount() >= 3)
      Prompter::shared().runAlert({StringsTable::localized("kInternalErrorAlertMessageText"),
                                   StringsTable::localized("kInternalErrorAlertInformativeTextFormat")
                                       .replace("%@", "There is not enough space in all CloudService."),
                                   {}, AlertRequest::Style::Warning});
    return;
  }
  // The chosen service is signed in and made the default before the upload is tried again, so
  // later shares start with it too, and systemShareThrough normally finds it signed in and skips
  // its account check.
  configureDefaultCloudService(guard, chosen, [guard, chosen, mail, removed] {
    if (guard) systemShareThrough(guard, chosen, mail, removed);
  });
}

// Uploads the archive (a named copy when unsaved, a uniquely named one for Linkora) into the service's
// share folder and offers the uploaded file's link in the share picker.
void systemShareThrough(Guard guard, const CloudServicePtr& service, const Delivery& mail, Removed removed) {
  if (!guard || !service || refusedForLinks(service)) return;
  // Read before whenSignedIn, because afterwards the service is signed in either way. The account
  // check below is for a sign-in made during this share.
  const bool wasSignedIn = service->isLogin();
  whenSignedIn(guard, service, [guard, service, mail, removed, wasSignedIn] {
    if (!guard) return;
    if (!wasSignedIn && !CloudShareFolders::isLinkora(service.get())) {
      // Signed in as another account than the default share service's: nothing goes up.
      const QString expected = Registry::getInstance().getDefaultCloudServiceMail();
      const QString mine = Registry::getCloudAccountEmailWithAccountIdentifier(QString::fromStdString(service->getAccountIdentifier()));
      // With a default of account A and a sign-in as B, the alert names A, nothing is uploaded and
      // the default stays. An empty expected address accepts whichever account signed in.
      if (!expected.isEmpty() && expected != mine) {
        Prompter::shared().runAlert({"Wrong Account",
                                     QString("Please sign in as the \"%1\" account to continue this operation").arg(expected),
                                     {"OK"}, AlertRequest::Style::Warning});
        return;
      }
      Registry::setAsDefaultCloud(service);
    }
    CloudShareFolders::shareFolder(service, [guard, service, mail, removed](std::optional<PickerItemRef> folder, QString error) {
      if (!guard) return;
      if (!folder) {
        Prompter::shared().runAlert({QObject::tr("The folder for the link could not be made in %1.")
                                         .arg(Registry::getCloudServiceName(service)),
                                     error, {}, AlertRequest::Style::Warning});
        return;
      }
      QXZipArchive* archive = guard->zipArchive();
      QString file = archive->filePath();
      if (guard->isUnsavedArchive())
        file = QXShareRenameWindowController::makeUserDefineFileNameForShareWithOrignalPath(file);
      else if (CloudShareFolders::isLinkora(service.get()))
        file = ShareNames::makeUniqueFileNameForUploadToLinkoraWithOriginalPath(file);
      // Empty when the name for an unsaved archive was not given; nothing has been uploaded at
      // this point.
      if (file.isEmpty()) return;
      LinkShareUpload::Request request;
      request.archive = archive;
      request.delegate = archive->delegate();
      request.file = file;
      request.folder = *folder;
      // Taken before the upload starts and from the archive's own path, not from the file sent,
      // which may be a copy under another name.
      request.stamp = SharedCloudFiles::FileStamp::of(archive->filePath());
      request.deliver = [guard, service, mail, removed](const PickerItemRef& uploaded) {
        QPointer<QWidget> sender = mail.sender;
        const QString name = uploaded.name();
        uploaded.getLinkOrRefusal([guard, service, mail, removed, sender, name](QString link, QString refusal) {
          // A link the service refused says why; an empty one offers the other services.
          if (!refusal.isEmpty() || link == "kCopyLinkToPasteboardEmailNotVerified") return PickerItemLinkActions::showNoLink(link, refusal);
          if (link.isEmpty()) return pickAnotherService(guard, service, mail, removed);
          SystemSharePicker::show(sender, link, name);
        });
      };
      const QString title = mail.senderTitle;
      request.uploadEnded = [guard, title](const QString& used) {
        if (guard) guard->trackShareWithSender(title, used);
      };
      request.cancelledByUser = [guard, service, mail, removed] { pickAnotherService(guard, service, mail, removed); };
      LinkShareUpload::start(std::move(request));
    });
  });
}

}  // namespace

// Null before the first menu and again once the last one has been closed and deleted.
QMenu* lastShareMenu() { return g_shareMenu.data(); }

// The two prefix tests also cover the per-cloud commands, whose names go on with "Using" and a
// cloud.
bool handles(const QString& action) {
  return action == "copyLinkToPasteboard:" || action == "chooseFromSharingServicePicker:" || action.startsWith("composePasteboardAndInsertTheLink") ||
         action.startsWith("composeMailAndInsertTheLink");
}

// The commands without a cloud are matched by their full names first; what is left must name a
// cloud or is ignored. This is also where the share menus' entries and the sign-in's link mail
// come in.
void perform(QXZipArchiveViewController* vc, const QString& action, const QString& accountIdentifier) {
  if (!vc || !vc->zipArchive()) return;
  if (action == "copyLinkToPasteboard:" || action == "composePasteboardAndInsertTheLink:")
    return composePasteboardAndInsertTheLink(vc);
  if (action == "composeMailAndInsertTheLink:") return composeMailAndInsertTheLink(vc);
  if (action == "chooseFromSharingServicePicker:") return chooseFromSharingServicePicker(vc, nullptr, QString());
  const QString cloud = cloudOfAction(action);
  if (cloud.isEmpty()) return;
  // A per-cloud command without an account (a touch-bar button): the cloud's only one, or a menu of them.
  if (accountIdentifier.isEmpty() && popUpAccounts(vc, cloud, performing(action))) return;
  // A command that names a cloud and does not start with "composeMail" is treated as a clipboard
  // one.
  if (action.startsWith("composeMail")) return composeMailAndInsertTheLinkUsing(vc, cloud, accountIdentifier);
  composePasteboardAndInsertTheLinkUsing(vc, cloud, accountIdentifier);
}

void offerDefaultShareAccounts(QXZipArchiveViewController* vc, const QString& cloudName) {
  if (!vc) return;
  // The result is not used: for Linkora, or with fewer than two accounts, no menu appears and
  // nothing is shared from here.
  popUpAccounts(vc, cloudName, [cloudName](QXZipArchiveViewController* chosen, const QString& id) {
    chosen->shareThroughDefaultCloudService(cloudName, id);
  });
}

// The order decides what is asked: a cloud archive shares its own file before a default service
// matters, and without a default the menu is shown. The split-file check comes last because the
// menu's commands make it themselves.
void composePasteboardAndInsertTheLink(QXZipArchiveViewController* vc) {
  if (!vc->collaborators()->checkInternetConnect()) return;
  if (vc->zipArchive()->isCloudFile.load()) return shareCloudArchive(vc, {});
  const CloudServicePtr service = Registry::getInstance().getDefaultCloudService();
  if (!service) return showShareMenu(vc, false);
  if (vc->unsupportSplitFileCheck()) return;
  composePasteboardAndInsertTheLinkWithCloudService(vc, service, Registry::getCloudServiceName(service));
}

void composePasteboardAndInsertTheLinkUsing(QXZipArchiveViewController* vc, const QString& cloudName,
                                            const QString& accountIdentifier) {
  if (vc->unsupportSplitFileCheck()) return;
  if (cloudName == "Linkora") {
    composePasteboardAndInsertTheLinkWithCloudService(vc, linkoraService(), QString());
    return;
  }
  const CloudServicePtr service = accountService(cloudName, accountIdentifier);
  if (service) composePasteboardAndInsertTheLinkWithCloudService(vc, service, cloudName);
}

void composePasteboardAndInsertTheLinkWithCloudService(QXZipArchiveViewController* vc, const CloudServicePtr& service,
                                                       const QString& provider) {
  shareThrough(vc, service, provider, {});
}

void composeMailAndInsertTheLink(QXZipArchiveViewController* vc) {
  if (!vc->collaborators()->checkInternetConnect()) return;
  QXZipArchive* archive = vc->zipArchive();
  if (archive->isCloudFile.load()) return shareCloudArchive(vc, mailDelivery(0, "mail", {}));
  const CloudServicePtr service = Registry::getInstance().getDefaultCloudService();
  if (!service) return showShareMenu(vc, true);
  if (vc->unsupportSplitFileCheck()) return;
  composeMailAndInsertTheLinkWithCloudService(vc, service, 0, "mail");
}

void composeMailAndInsertTheLinkUsing(QXZipArchiveViewController* vc, const QString& cloudName,
                                      const QString& accountIdentifier) {
  if (vc->unsupportSplitFileCheck()) return;
  if (!vc->collaborators()->checkInternetConnect()) return;
  // Linkora's link mail sends no usage event.
  if (cloudName == "Linkora")
    return composeMailAndInsertTheLinkWithCloudService(vc, linkoraService(), 0, QString());
  if (const CloudServicePtr service = accountService(cloudName, accountIdentifier))
    composeMailAndInsertTheLinkWithCloudService(vc, service, 0, "mail");
}

void composeMailAndInsertTheLinkWithCloudService(QXZipArchiveViewController* vc, const CloudServicePtr& service,
                                                 int resizeOption, const QString& shareSource,
                                                 std::function<void()> completion) {
  if (!vc || !vc->zipArchive() || !service) return;
  Delivery mail = mailDelivery(resizeOption, shareSource, std::move(completion));
  QXZipArchive* archive = vc->zipArchive();
  // An archive that came from this very service shares its own file; one from another cloud goes
  // on through shareThrough to the service asked for.
  if (archive->isCloudFile.load() && cloudFileOf(vc).service == service) return shareCloudArchive(vc, mail);
  // The usage event names the service only for a share source.
  shareThrough(vc, service, Registry::getCloudServiceName(service), std::move(mail));
}

void chooseFromSharingServicePicker(QXZipArchiveViewController* vc, QWidget* sender, const QString& senderTitle) {
  if (!vc || !vc->zipArchive()) return;
  if (!vc->collaborators()->checkInternetConnect() || vc->unsupportSplitFileCheck()) return;
  Delivery mail;
  mail.picker = true;
  mail.sender = sender;
  mail.senderTitle = senderTitle;
  QXZipArchive* archive = vc->zipArchive();
  if (archive->isCloudFile.load()) return shareCloudArchive(vc, mail);
  // An earlier share's upload, of the archive as it is now, is offered again.
  if (const auto earlier = SharedCloudFiles::recorded(archive);
      earlier && SharedCloudFiles::reusable(archive, earlier->cloudService().get()))
    return showPicker(*earlier, mail);
  Guard guard(vc);
  // Posted instead of called, so the command starts anew from the event loop after the guide or
  // picker that led to it has returned. By then a default service is set and the guide is not
  // shown again.
  const auto restart = [guard, mail] {
    MainThread::post([guard, mail] {
      if (guard) chooseFromSharingServicePicker(guard, mail.sender, mail.senderTitle);
    });
  };
  if (const CloudServicePtr service = Registry::getInstance().getDefaultCloudService())
    return systemShareThrough(guard, service, mail, std::make_shared<QStringList>());
  QXDefaultShareServiceGuideWindowController guide;
  // 0 takes Linkora as the default at once, 1 opens the picker for another service, and any other
  // answer ends the command with nothing changed.
  const int answer = guide.showModal();
  if (answer == 0) return configureDefaultCloudService(vc, linkoraService(), restart);
  if (answer != 1) return;
  QXSystemShareCloudServicePickerWindowController picker;
  picker.setIsConfigureDefaultCloudService(true);
  picker.showModalWithCompletionBlock([guard, restart](CloudServicePtr chosen) {
    if (guard) configureDefaultCloudService(guard, chosen, restart);
  });
}

void shareFromWindow(QXZipArchiveViewController* vc, QWidget* window, const QString& title) {
  QWidget* sender = nullptr;
  if (window) {
    // The button counts when its text equals the title passed in, and it wins over the toolbar
    // item, which is looked for while no sender has been found.
    if (auto* button = window->findChild<QPushButton*>("shareElseButton"); button && button->text() == title) sender = button;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (!sender && a->objectName() == "systemShareToolBarItem") sender = bar->widgetForAction(a);
  }
  // The title is passed on just for the button; a share from the toolbar, or without a found
  // sender, is tracked with an empty title.
  chooseFromSharingServicePicker(vc, sender, qobject_cast<QPushButton*>(sender) ? title : QString());
}

}  // namespace quova::ArchiveLinkShares
