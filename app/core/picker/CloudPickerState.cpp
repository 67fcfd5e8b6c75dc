/*
 * Holds the state of a cloud picker and drives the model that lists its items. A showing starts
 * with beginShowing, which settles view type, service, mode and temporary folder, and finishes
 * with endShowing or endSourceListShowing, which lower the busy counts raised at the start.
 * Navigation goes through setCurrentRootFolder, which changes the current folder, the history and
 * the model together before it emits its signals. A service change builds a new root item and
 * decides by the age of the last refresh whether the earlier navigation may stay.
 */
#include "core/picker/CloudPickerState.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/picker/PickerModes.h"
#include "core/picker/PickerNames.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {

using namespace picker;

namespace {

}  // namespace

CloudPickerState::CloudPickerState(QObject* parent) : QObject(parent), model_(new PickerItemModel(this)) {
  lastRefresh_ = Clock::shared().now();
  // The filter holds copies of both values, so it must be set again whenever they change, as
  // changePickerWindowStyle does.
  model_->setAllowed([other = allowsOther_, types = allowedTypes_](const PickerItemRef& item) {
    return picker::itemTypeIsAllows(item, other, types);
  });
}

CloudPickerState::~CloudPickerState() = default;

CloudServicePtr CloudPickerState::linkoraService() const {
  if (linkora_) return linkora_();
  return Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
}

// A mode without a row is still stored and announced; it turns multiple selection off and leaves
// the file rules as they were.
void CloudPickerState::changePickerWindowStyle(int mode) {
  mode_ = mode;
  multiple_ = false;
  if (const ModeRow* row = modeRow(mode)) {
    multiple_ = row->multiple;
    switch (row->files) {
      case Files::Unchanged: break;
      case Files::All:
        allowsOther_ = true;
        break;
      case Files::Openable:
        allowsOther_ = false;
        allowedTypes_ = canOpenFileTypes();
        break;
      case Files::FoldersOnly:
        allowsOther_ = false;
        allowedTypes_.reset();
        break;
    }
  }
  model_->setAllowed([other = allowsOther_, types = allowedTypes_](const PickerItemRef& item) {
    return picker::itemTypeIsAllows(item, other, types);
  });
  emit modeChanged(mode);
}

bool CloudPickerState::itemTypeIsAllows(const PickerItemRef& item) const {
  return picker::itemTypeIsAllows(item, allowsOther_, allowedTypes_);
}

// secsTo drops the fraction, so 10.4 seconds count as 10 and pass the first test; the
// milliseconds, 10400 against 10000, catch them.
bool CloudPickerState::olderThanKeep() const {
  return lastRefresh_.secsTo(Clock::shared().now()) > kKeepSeconds ||
         lastRefresh_.msecsTo(Clock::shared().now()) > kKeepSeconds * 1000;
}

void CloudPickerState::changeCloudService(const QString& name) {
  if (name.isNull()) return;
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const CloudServicePtr service =
      name == "Linkora" ? linkoraService() : registry.getCloudServiceWithCloudName(name, cloudIdentifier_);
  PickerItemRef root = PickerItemRef::initWithCloudService(service);
  roots_.insert(name, root);
  // The navigation stays only for the same name, a signed-in service and a recent refresh.
  // currentCloudServiceName_ must therefore keep the previous name until the end of this method.
  const bool keep = name == currentCloudServiceName_ && service && service->isLogin() && !olderThanKeep();
  bool listAgain = false;
  if (!keep) {
    lastRefresh_ = Clock::shared().now();
    history_.clear();
    listAgain = true;
    emit historyChanged();
  }
  // Another service object needs its own root even under the same name. Setting the root already
  // hands the model a new folder, so the separate refresh is dropped.
  if (!current_ || current_->cloudService() != service) {
    setCurrentRootFolder(root);
    listAgain = false;
  }
  if (listAgain) model_->refresh();
  currentCloudServiceName_ = name;
  emit signInStateChanged(isSignedIn());
}

CloudServicePtr CloudPickerState::getCloudService() {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  if (CloudServicePtr s = registry.cloudService(currentCloudServiceName_)) return s;
  CloudServicePtr s;
  if (currentCloudServiceName_ == "Linkora") s = linkoraService();
  else if (auto kind = CloudNames::kindOfName(currentCloudServiceName_)) s = Stratoline::CloudServiceFactory::sharedService(*kind);
  if (s) registry.setCloudService(currentCloudServiceName_, s);
  return s;
}

bool CloudPickerState::isSignedIn() const {
  return current_ && current_->cloudService() && current_->cloudService()->isLogin();
}

void CloudPickerState::handleCloudServiceAccountNeedUpdate(const CloudServicePtr& service) {
  if (!service) return;
  const QString name = QXSingletonCloudServiceDictionary::getCloudServiceName(service);
  if (name.isEmpty() || name != currentCloudServiceName_) return;
  roots_.insert(name, PickerItemRef::initWithCloudService(service));
  // With no current folder, changeCloudService is bound to show the new root, even when the
  // service object is the same.
  setCurrentRootFolder(std::nullopt);
  changeCloudService(name);
}

void CloudPickerState::setCurrentRootFolder(const std::optional<PickerItemRef>& folder) {
  current_ = folder;
  if (!folder) history_.clear();
  else history_.record(*folder);
  model_->setRoot(folder);
  emit currentFolderChanged();
  emit historyChanged();
}

void CloudPickerState::gotoFolder(const PickerItemRef& folder) {
  if (folder.isLeaf()) return;
  history_.dropForward();
  setCurrentRootFolder(folder);
}

void CloudPickerState::goBack() {
  // The item is copied first, because the pointer comes from the history that setCurrentRootFolder
  // goes on to change.
  if (const PickerItemRef* item = history_.back()) setCurrentRootFolder(PickerItemRef(*item));
}

void CloudPickerState::goForward() {
  if (const PickerItemRef* item = history_.forward()) setCurrentRootFolder(PickerItemRef(*item));
}

void CloudPickerState::refreshCloudServiceItems() {
  if (current_) model_->refresh();
}

void CloudPickerState::setViewType(int type) {
  if (type < 0 || type > 2) type = 0;
  viewType_ = type;
  emit viewTypeChanged(type);
}

int CloudPickerState::storedViewType() const {
  const qint64 t = UserDefaults::standard().integerForKey(kViewTypeKey);
  return t >= 0 && t <= 2 ? int(t) : 0;
}

void CloudPickerState::sortByColumn(int tag) {
  static const char* keys[] = {"name", "modDate", "size", "kind"};
  model_->setSortKey(tag >= 0 && tag <= 3 ? keys[tag] : "");
}

QString CloudPickerState::beginShowing() {
  setViewType(storedViewType());
  // Must come before changeCloudService, which may renew lastRefresh_ and so hide that the time
  // has run out.
  if (olderThanKeep()) setCurrentRootFolder(std::nullopt);
  changeCloudService(pickerCloudServiceName_);
  changePickerWindowStyle(mode_);
  QString error;
  const QString base = TemporaryFolders::directory();
  const QString folder = (base.isEmpty() ? QDir::tempPath() : base) + "/" + kTempSubFolder;
  const QFileInfo info(folder);
  if (!info.isDir()) {
    // Readable by the user alone. mkdir makes one level only, so the base folder has to exist.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
      error = QString("The folder \"%1\" could not be made: %2").arg(kTempSubFolder, QString::fromLocal8Bit(strerror(errno)));
  }
  // Comes after the configured mode was applied, which would otherwise replace the fallback. The
  // busy counts go up even on an error, so the showing still has to be ended.
  if (!error.isEmpty()) changePickerWindowStyle(kModeBrowseOnly);
  busy_.raise();
  return error;
}

void CloudPickerState::endShowing(int code, const PickInput& input) {
  busy_.lower();
  // No value from selectedObjectsFor leaves the earlier selection in place.
  if (auto picked = selectedObjectsFor(code, input)) selected_ = *picked;
}

void CloudPickerState::endSourceListShowing() { busy_.lower(); }

}  // namespace quova
