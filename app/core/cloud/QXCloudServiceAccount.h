// One cloud account as the lists show it (preferences, sidebar, picker, share choosers): its cloud, the
// shown account name, the sign-in and default buttons' titles, the space figures, and the account-level
// actions: sign in, sign out (refused while the cloud is busy), make it the default share service, and
// refresh what it shows. Every sign-in of Dropbox, Google Drive or OneDrive registers the account in the
// registry; every sign-out forgets it there.
//
// Used on the main thread. Service answers hop to the main thread before anything changes or is posted,
// and every sign-in handler runs there. The archived form holds the cloud's name only
// ("QXCloudServiceName"), as the user default "prefsCloudServiceAccountList" keeps it.
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/cloud/CloudServiceVariant.h"

namespace quova {

class QXCloudServiceAccount : public std::enable_shared_from_this<QXCloudServiceAccount> {
 public:
  QXCloudServiceAccount() = default;
  explicit QXCloudServiceAccount(const QString& cloudServiceName);
  QXCloudServiceAccount(const QString& cloudServiceName, CloudServicePtr service);
  static std::shared_ptr<QXCloudServiceAccount> create(const QString& cloudServiceName, CloudServicePtr service = {});

  QVariantMap archived() const;
  static std::shared_ptr<QXCloudServiceAccount> fromArchive(const QVariantMap& archived);

  QString cloudServiceName() const;
  QString accountName() const;  // null when signed out
  QString loginButtonTitle() const;
  QString defaultCloudButtonTitle() const;
  std::optional<qint64> available() const;
  std::optional<qint64> total() const;
  // The space in use and the free space, where the cloud told them (or its total and what is left of it).
  std::optional<qint64> used() const;
  std::optional<qint64> freeSpace() const;
  std::optional<qint64> maxUploadSize() const;
  QString spacePlaceHolderString() const;
  // "%@_icon_50X50.png" filled with the cloud's name.
  QString cloudServiceIcon() const;
  // The cloud's name, or "Name(e-mail)" for an account with a stored e-mail (never for Linkora).
  QString cloudServiceNameWithAccount() const;

  CloudServicePtr getCloudService() const;
  void setCloudService(CloudServicePtr service);

  bool cloudServiceIsBusy() const;
  void updateAccountState();
  void updateDefaultCloudServiceState();
  void configureDefaultCloudServiceState();
  // Starts an interactive sign-in; handler (may be empty) runs on the main thread after a successful one,
  // failed (may be empty) after one that was cancelled or failed.
  void loginWithComplementedHandler(std::function<void()> handler, std::function<void()> failed = {});
  void logoutCloudService();
  void loginOrLogoutCloudService();

 private:
  void set(QString QXCloudServiceAccount::*field, const QString& value);

  mutable std::mutex m_;
  QString cloudServiceName_, accountName_, loginButtonTitle_, defaultCloudButtonTitle_, spacePlaceHolder_, icon_;
  std::optional<qint64> available_, total_, maxUploadSize_, used_, free_;
  CloudServicePtr service_;
};

// The placeholder shown while an account's name loads, and the busy warning's two texts.
QString AccountLoadingPlaceholder();
QString BusyWarningMessage();
QString BusyWarningInformativeText(const QString& cloudName);

}  // namespace quova
