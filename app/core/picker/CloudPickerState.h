// What a cloud picker holds between and during its showings, needing only QtCore: the mode and what it
// lets the user pick, the service and account shown with the root item built for each service name,
// the current folder with its history, the ten-second rule that keeps the navigation of the last
// showing, the view type (stored under the picker's key), the sort order, the busy counts of a showing
// and the objects a confirmed sheet picked. The item model lists the current folder. Main thread only.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

#include "core/cloud/CloudServiceVariant.h"
#include "core/cloud/QXPickerItem.h"
#include "core/picker/PickerBusyCounts.h"
#include "core/picker/PickerHistory.h"
#include "core/picker/PickerItemModel.h"
#include "core/picker/PickerSelection.h"

namespace quova {

class CloudPickerState : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kViewTypeKey = "QXDefaultDisplayViewTypeIndexInCloudPicker";
  static constexpr int kKeepSeconds = 10;
  static constexpr const char* kTempSubFolder = "PickerDownloadAndUploadSubFolder";

  explicit CloudPickerState(QObject* parent = nullptr);
  ~CloudPickerState() override;

  // Configuration of the next showing.
  int pickerStyleMask() const { return mode_; }
  QString pickerCloudServiceName() const { return pickerCloudServiceName_; }
  void setPickerCloudServiceName(const QString& name) { pickerCloudServiceName_ = name; }
  QString cloudIdentifier() const { return cloudIdentifier_; }
  void setCloudIdentifier(const QString& id) { cloudIdentifier_ = id; }
  bool isSourceList() const { return isSourceList_; }
  void setIsSourceList(bool on) { isSourceList_ = on; }
  // The branded service's object (the factory's unless a test sets another).
  void setLinkoraService(std::function<CloudServicePtr()> service) { linkora_ = std::move(service); }
  CloudServicePtr linkoraService() const;

  // Applies a mode: its files, multiple selection and code (the panel is the window's part).
  void changePickerWindowStyle(int mode);
  bool allowsMultipleSelection() const { return multiple_; }
  bool allowsOtherFileTypes() const { return allowsOther_; }
  std::optional<QStringList> allowedFileTypes() const { return allowedTypes_; }
  bool itemTypeIsAllows(const PickerItemRef& item) const;

  // The service shown.
  void changeCloudService(const QString& name);
  QString currentCloudServiceName() const { return currentCloudServiceName_; }
  const QMap<QString, PickerItemRef>& dicCloudRootFolder() const { return roots_; }
  // The registry's service of the current name (a shared service it did not hold is stored in it).
  CloudServicePtr getCloudService();
  bool isSignedIn() const;
  // An account changed: the shown service's root is built again over it.
  void handleCloudServiceAccountNeedUpdate(const CloudServicePtr& service);

  // The current folder and the history.
  const std::optional<PickerItemRef>& currentRootFolder() const { return current_; }
  void setCurrentRootFolder(const std::optional<PickerItemRef>& folder);
  void gotoFolder(const PickerItemRef& folder);
  void goBack();
  void goForward();
  bool canGoBack() const { return history_.canGoBack(); }
  bool canGoForward() const { return history_.canGoForward(); }
  const picker::PickerHistory& history() const { return history_; }
  void refreshCloudServiceItems();
  QDateTime lastRefreshTime() const { return lastRefresh_; }

  // Views: 0 icons, 1 list, 2 columns.
  int viewType() const { return viewType_; }
  void setViewType(int type);
  int storedViewType() const;
  // Sort order by a menu tag: 0 name, 1 modDate, 2 size, 3 kind, else none.
  void sortByColumn(int tag);
  QString sortKey() const { return model_->sortKey(); }
  picker::PickerItemModel* model() const { return model_; }

  // A showing begins: the ten-second rule, the service, the mode, the temporary folder (on failure the
  // error text, and the mode becomes browse only) and the busy counts.
  QString beginShowing();
  // The sheet ended with the code: the busy counts go down and the picked objects are set.
  void endShowing(int code, const picker::PickInput& input);
  // The sign-in window of the sidebar use closed.
  void endSourceListShowing();
  const picker::PickerBusyCounts& busyCounts() const { return busy_; }

  QList<PickerItemRef> selectedObjects() const { return selected_; }
  void setSelectedObjects(const QList<PickerItemRef>& items) { selected_ = items; }
  QString saveAsExtension() const { return saveAsExtension_; }
  void setSaveAsExtension(const QString& ext) { saveAsExtension_ = ext; }

 signals:
  void currentFolderChanged();
  void historyChanged();
  void viewTypeChanged(int type);
  void signInStateChanged(bool signedIn);
  void modeChanged(int mode);

 private:
  bool olderThanKeep() const;

  int mode_ = 2;
  bool multiple_ = false;
  bool allowsOther_ = true;
  std::optional<QStringList> allowedTypes_;
  QString pickerCloudServiceName_ = "Linkora";
  QString cloudIdentifier_;
  bool isSourceList_ = false;
  std::function<CloudServicePtr()> linkora_;
  QString currentCloudServiceName_;
  QMap<QString, PickerItemRef> roots_;
  std::optional<PickerItemRef> current_;
  picker::PickerHistory history_;
  QDateTime lastRefresh_;
  int viewType_ = 0;
  picker::PickerItemModel* model_;
  picker::PickerBusyCounts busy_;
  QList<PickerItemRef> selected_;
  QString saveAsExtension_;
};

}  // namespace quova
