// The choice of the cloud account a file is shared through: Linkora first, then every Google Drive,
// Dropbox and OneDrive account (one row that is not signed in for a cloud with none). The list is
// built again at each showing, so accounts signed in or out meanwhile are seen, and the rows named in
// removedCloudServiceAccounts (those that failed for lack of space) are disabled: an entry is one
// account's key, or a cloud's name for all of its accounts.
// Continue waits for a row. The answer: 0 no choice, 1 Linkora, 2 Dropbox, 3 Google Drive, 4 OneDrive.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/cloud/CloudServiceVariant.h"

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace quova {

class QXCloudServiceAccount;

class QXSystemShareCloudServicePickerWindowController : public QDialog {
  Q_OBJECT

 public:
  explicit QXSystemShareCloudServicePickerWindowController(QWidget* parent = nullptr);
  ~QXSystemShareCloudServicePickerWindowController() override;

  // Runs the window through the prompter; the answer code.
  int showModal();
  // The same; on Continue the block gets the chosen row's service.
  void showModalWithCompletionBlock(std::function<void(CloudServicePtr)> block);
  void resetCloudServiceListConfigure();
  void setIsRetry(bool retry) { isRetry_ = retry; }
  void setIsConfigureDefaultCloudService(bool configure) { isConfigure_ = configure; }
  QStringList& removedCloudServiceAccounts() { return removed_; }
  // Disables the row of that one account.
  void removeCloudServiceAccount(const CloudServicePtr& service);
  // The entry of one account: the cloud's name and the account's identifier (Linkora: its name).
  static QString accountKey(const CloudServicePtr& service);
  // How many of the listed clouds have no account left to choose: each of its accounts removed, by
  // its entry or the cloud's name.
  int fullCloudCount() const;

  void loadUserDefaultAccountList();
  QList<std::shared_ptr<QXCloudServiceAccount>> cloudServiceAccounts() const { return accounts_; }
  CloudServicePtr getSelectedCloudService() const;
  int selectedCloudService() const;
  // The detail text for the flags.
  QString detailText() const;
  void selectRow(int row);

  void continuePushed();
  void cancelPushed();
  void reject() override { cancelPushed(); }

  QListView* cloudServiceList() const { return list_; }
  QPushButton* continueButton() const { return continue_; }
  QLabel* systemShareWindowDetail() const { return detail_; }

 private:
  int run();
  void updateContinue();

  QList<std::shared_ptr<QXCloudServiceAccount>> accounts_;
  QStringList removed_;
  bool isRetry_ = false;
  bool isConfigure_ = false;
  std::function<void(CloudServicePtr)> completion_;
  QLabel* detail_;
  QListView* list_;
  QStandardItemModel* model_;
  QPushButton* continue_;
};

}  // namespace quova
