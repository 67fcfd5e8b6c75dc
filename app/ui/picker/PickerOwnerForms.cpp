/*
 * Opens a picker for two owners, each with its own map of pickers by cloud name. A picker is made
 * on the first show for its cloud and lives as long as its owner, so what it held stays for the
 * next showing. Both show methods set the account and the use first and call showWindow last,
 * because showWindow acts on what is already set. The lookups by pickerOf never create a picker.
 */
#include "ui/picker/PickerOwnerForms.h"

#include <QApplication>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/picker/PickerModes.h"
#include "platform/MainThread.h"
#include "ui/picker/QXPickerWindowController.h"

namespace quova {

namespace {

QXPickerWindowController& pickerFor(std::map<QString, std::unique_ptr<QXPickerWindowController>>& pickers, const QString& name) {
  auto& p = pickers[name];
  // operator[] has just put a null pointer in the map for a new name, so null here means a first
  // use.
  if (!p) {
    p = std::make_unique<QXPickerWindowController>();
    p->setPickerCloudServiceName(name);
  }
  return *p;
}

}  // namespace

PickerSignInWindow::PickerSignInWindow() = default;
PickerSignInWindow::~PickerSignInWindow() = default;

QXPickerWindowController* PickerSignInWindow::pickerOf(const QString& cloudName) const {
  auto it = pickers_.find(cloudName);
  return it == pickers_.end() ? nullptr : it->second.get();
}

void PickerSignInWindow::show(const SignInRequest& request, QWidget* owner) {
  QXPickerWindowController& p = pickerFor(pickers_, request.cloudName);
  p.setCloudIdentifier(request.accountIdentifier);
  p.setCloudService(request.service);
  p.setSignInPurpose(request.isAddCloud, request.isRecentCloudFile);
  // showWindow clears this flag before it returns, so it is set for each showing; without it the
  // picker sheet would open in place of the sign-in window.
  p.setIsSourceList(true);
  p.showWindow(owner ? owner : QApplication::activeWindow(), nullptr, nullptr);
}

PickerDffFolderPicker::PickerDffFolderPicker() = default;
PickerDffFolderPicker::~PickerDffFolderPicker() = default;

QXPickerWindowController* PickerDffFolderPicker::pickerOf(const QString& cloudName) const {
  auto it = pickers_.find(cloudName);
  return it == pickers_.end() ? nullptr : it->second.get();
}

// Walks up from the item and leaves out the entry that has no parent: top folder, A, B gives
// "A/B". The top folder itself, or an item without an entry, gives an empty string.
QString PickerDffFolderPicker::pathInAccount(const PickerItemRef& item) {
  QStringList parts;
  for (auto entry = item.entry(); entry; entry = entry->parent()) {
    if (!entry->parent()) break;  // the account's top folder
    parts.prepend(QString::fromStdString(entry->name()));
  }
  return parts.join('/');
}

void PickerDffFolderPicker::show(const QString& cloudName, const QString& accountIdentifier,
                                 std::function<void(int, QList<DffPickedFolder>)> done) {
  QXPickerWindowController& p = pickerFor(pickers_, cloudName);
  QXPickerWindowController* picker = &p;
  // The account asked for; else the one shown before, else the cloud's first registered one.
  if (!accountIdentifier.isEmpty()) p.setCloudIdentifier(accountIdentifier);
  else if (cloudName != "Linkora" && p.state().cloudIdentifier().isEmpty())
    p.setCloudIdentifier(QXSingletonCloudServiceDictionary::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList().value(0));
  p.setPickerStyleMask(picker::kModeDffFolders);
  // The plain picker pointer stays good because pickers_ owns the picker. sheetDidEnd hands the
  // pick to the state before calling this handler.
  p.showWindow(QApplication::activeWindow(), nullptr, [picker, done = std::move(done)](int code) {
    QList<DffPickedFolder> folders;
    if (code == picker::kCodeDffFolders) {
      for (const PickerItemRef& item : picker->selectedObjects()) {
        if (item.isLeaf()) continue;
        DffPickedFolder f;
        f.folder = Stratoline::AsCloudFolder(item.entry());
        f.service = item.cloudService();
        if (f.service && picker->currentCloudServiceName() != "Linkora")
          f.accountEmail = QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(
              QString::fromStdString(f.service->getAccountIdentifier()));
        f.path = pathInAccount(item);
        // The account's top folder (the picker's current folder when nothing was selected) is looked up.
        if (!f.folder && item.isRoot() && f.service) {
          auto rest = std::make_shared<QList<DffPickedFolder>>(folders);
          auto service = f.service;
          service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot, [f, rest, done, code](std::shared_ptr<Stratoline::CloudFolder> root,
                                                                                            Stratoline::CloudErrorPtr) mutable {
            f.folder = root;
            // The answer is passed on through MainThread::post, so done does not run inside the
            // service's callback. A null root adds no folder.
            MainThread::post([f, rest, done, code] {
              QList<DffPickedFolder> all = *rest;
              if (f.folder) all << f;
              if (done) done(code, all);
            });
          });
          return;
        }
        folders << f;
      }
    }
    if (done) done(code, folders);
  });
}

}  // namespace quova
