// The picker window's answer turned into the job's records. An account's top folder has no entry in
// the picker: its id is read from the account before the answer goes out.
#include "ui/backup/JobCloudPicker.h"

#include "core/cloud/CloudServiceVariant.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/picker/PickerModes.h"
#include "platform/MainThread.h"
#include "ui/picker/PickerOwnerForms.h"
#include "ui/picker/QXPickerWindowController.h"

namespace quova {
namespace {

// Runs a picker window per cloud and turns its selection into a JobCloudPick. show finds or makes
// the cloud's window, sets its account and mode, and hands it a completion handler; that handler
// converts the picked items with itemOf, adds the account's identifier and calls done, at once or
// after the top folder's id has been fetched. The windows stay in pickers_ between calls. g_picker
// is a separate, unowned pointer that is merely stored and returned here.
JobCloudPicker* g_picker = nullptr;

JobCloudPick::Item itemOf(const PickerItemRef& item) {
  JobCloudPick::Item out;
  // The entry's own name comes first; an item without an entry falls back to the name the picker
  // gives it.
  out.name = item.entry() ? QString::fromStdString(item.entry()->name()) : item.name();
  const QString inside = PickerDffFolderPicker::pathInAccount(item);
  // "A/B" becomes "/A/B", while an empty path stays empty so that jobFolderPath can recognise the
  // top folder.
  out.path = inside.isEmpty() ? QString() : "/" + inside;
  out.isFolder = !item.isLeaf();
  // Without an entry both ids stay empty, and without a parent just parentId does.
  if (auto e = item.entry()) {
    out.entryId = QString::fromStdString(e->entryId());
    if (auto parent = e->parent()) out.parentId = QString::fromStdString(parent->entryId());
  }
  return out;
}

}  // namespace

JobCloudPicker* JobCloudPicker::replacement() { return g_picker; }

void JobCloudPicker::setReplacement(JobCloudPicker* picker) { g_picker = picker; }

QString JobCloudPicker::serviceLabel(const QString& cloudName, const QString& identifier) {
  if (cloudName == "Linkora" || cloudName == "iCloud") return cloudName;
  return QString("%1(%2)").arg(cloudName, QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(identifier));
}

// Defaulted here because destroying the unique_ptrs in pickers_ needs the complete controller
// type, which the header only declares.
PickerWindowJobCloudPicker::PickerWindowJobCloudPicker() = default;
PickerWindowJobCloudPicker::~PickerWindowJobCloudPicker() = default;

QXPickerWindowController* PickerWindowJobCloudPicker::pickerOf(const QString& cloudName) const {
  // find leaves the map alone, where operator[] would add an empty slot for a cloud never shown.
  auto it = pickers_.find(cloudName);
  return it == pickers_.end() ? nullptr : it->second.get();
}

void PickerWindowJobCloudPicker::show(QWidget* owner, const QString& cloudName, const QString& identifier, Mode mode,
                                      std::function<void(const JobCloudPick&)> done) {
  // A new cloud gets an empty slot that is filled once; later calls reuse the same window.
  auto& slot = pickers_[cloudName];
  if (!slot) {
    slot = std::make_unique<QXPickerWindowController>();
    slot->setPickerCloudServiceName(cloudName);
  }
  QXPickerWindowController* p = slot.get();
  if (cloudName != "Linkora" && !identifier.isEmpty()) p->setCloudIdentifier(identifier);
  p->setPickerStyleMask(mode == kAddItems ? picker::kModeJobItems : picker::kModeJobFolder);
  p->showWindow(owner, nullptr, [p, mode, done = std::move(done)](int code) {
    JobCloudPick pick;
    pick.code = code;
    pick.cloudName = p->currentCloudServiceName();
    QList<PickerItemRef> picked = p->selectedObjects();
    if (picked.isEmpty() && mode == kChooseFolder && p->currentRootFolder()) picked << *p->currentRootFolder();
    CloudServicePtr service;
    for (const PickerItemRef& item : picked) {
      pick.items << itemOf(item);
      // The first picked item with a service supplies the account for the whole pick.
      if (!service) service = item.cloudService();
    }
    if (pick.cloudName != "Linkora") {
      // The account's own identifier, else the one it was shown for.
      pick.identifier = service ? QString::fromStdString(service->getAccountIdentifier()) : QString();
      if (pick.identifier.isEmpty()) pick.identifier = p->state().cloudIdentifier();
    }
    // An account's top folder: its id comes from the account.
    if (code == kCodeFolder && picked.size() == 1 && picked.first().isRoot() && service) {
      // The answer waits for the account. If no root comes back, entryId stays as itemOf left it
      // and done still runs.
      service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                      [pick, done](std::shared_ptr<Stratoline::CloudFolder> root, Stratoline::CloudErrorPtr) mutable {
                                        if (root) pick.items.first().entryId = QString::fromStdString(root->entryId());
                                        // Posted so that done runs on the main thread whichever
                                        // thread the account answers on.
                                        MainThread::post([pick, done] { done(pick); });
                                      });
      // Leaves before the direct call below, which would otherwise run done a second time.
      return;
    }
    done(pick);
  });
}

}  // namespace quova
