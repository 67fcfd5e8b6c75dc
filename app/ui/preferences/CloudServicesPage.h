// The Cloud services page: Linkora's section on top, then Google Drive, Dropbox and OneDrive, each with
// its signed-in accounts (e-mail, space, "Log out", the default button) and "New login" while fewer
// than three are signed in. The records are built from the cloud registry once at start and again for
// a cloud whose account changed; the page is rebuilt from them on each selection and on the cloud
// notifications. Sizes and offsets are laid out from the bottom left, as the page's design gives them,
// and turned into Qt's top-left coordinates inside each parent. Main thread only.
#pragma once

#include <QMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace quova {

class QXAccountIdButton;
class QXCloudServiceAccount;

class CloudServicesPage : public QWidget {
  Q_OBJECT

 public:
  // Tags of the sections' fixed views.
  enum Tag { NameLabel = 2001, LoginButton = 2002, SetDefaultButton = 2003, Image = 2004, AccountLabel = 2005 };
  static constexpr int kSectionHeight = 65;
  static constexpr int kRowHeight = 40;

  explicit CloudServicesPage(QWidget* parent = nullptr);
  ~CloudServicesPage() override;

  void loadUserDefaultAccountList();
  void updateCloudAccountsWithCloudName(const QString& cloudName);
  void updateCloudServicePage();
  // Button actions.
  void loginOrLogoutCloudService(QPushButton* sender);
  void configureCloudAsDefault(QPushButton* sender);
  // The cloud notifications.
  void handleAccountNeedUpdate(const QVariant& service);
  void handleUpdateAccountInfoFailed(const QString& cloudName);
  void updateDropboxIdentifier(const QStringList& oldAndNew);

  // The section of "Linkora", "Google Drive", "Dropbox" or "OneDrive".
  QFrame* section(const QString& cloudName) const { return sections_.value(cloudName); }
  QMap<QString, std::shared_ptr<QXCloudServiceAccount>> multiCloudAccounts() const { return accounts_; }
  // The reachability flags to answer in place of the platform's (tests).
  void setReachabilityFlagSource(std::function<std::optional<std::uint32_t>()> source) { flags_ = std::move(source); }

 signals:
  // The page was rebuilt with another size.
  void pageSizeChanged();

 private:
  QFrame* makeSection(const QString& cloudName);
  void configCloudView(QFrame* section, const QStringList& identifiers);
  void configLinkoraCloudView();
  QLabel* label(QFrame* section, const QString& title, int x, int y, int w, int h);
  QXAccountIdButton* button(QFrame* section, const QString& title, int x, int y, int w, int h, const QString& identifier,
                            void (CloudServicesPage::*action)(QPushButton*));
  QString cloudNameOfSection(const QWidget* w) const;
  static QString spaceText(const QXCloudServiceAccount& record);

  QMap<QString, QFrame*> sections_;
  QList<QWidget*> separators_;
  QMap<QString, std::shared_ptr<QXCloudServiceAccount>> accounts_;
  // Records signing in to become the default, kept until their sign-in ends.
  QList<std::shared_ptr<QXCloudServiceAccount>> pending_;
  std::function<std::optional<std::uint32_t>()> flags_;
};

}  // namespace quova
