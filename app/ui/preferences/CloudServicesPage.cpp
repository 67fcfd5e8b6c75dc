// A section keeps its name label and image (found by their "tag" property); everything else in it is
// made again at each rebuild. Account rows stack upwards from the section's bottom, the first account
// lowest. Buttons carry their account's identifier ("cloudIdentifier"); those without one stand for
// their section's cloud. Sizes in points are this desktop's pixels at scale factor 1.
#include "ui/preferences/CloudServicesPage.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/shell/Reachability.h"
#include "base/shell/ShellSettings.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/CloudValueTransformers.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/cloud/QXAccountIdButton.h"

namespace quova {
namespace {

using Registry = QXSingletonCloudServiceDictionary;
// Also the key of Linkora's record in accounts_, where the other clouds' records are keyed by
// account identifier.
const QString kLinkora = QStringLiteral("Linkora");
// Sets the stacking order in updateCloudServicePage, and is the test for which clouds may start a
// new sign-in. Linkora is left out because it has one fixed record and no identifier list.
const QStringList kAccountClouds = {"OneDrive", "Dropbox", "Google Drive"};  // bottom to top
constexpr int kPageWidth = 540;
// With the left margin of 17 used when sections are placed, 506 leaves the same 17 on the right of
// the 540 wide page.
constexpr int kSectionWidth = 506;

// Null when the name maps to no kind or the factory has no service for it, so callers check. The
// service is not entered in the registry here; each caller does that under the same identifier.
CloudServicePtr newService(const QString& cloudName, const QString& identifier) {
  const auto kind = CloudNames::kindOfName(cloudName);
  return kind ? Stratoline::CloudServiceFactory::newService(*kind, identifier.toStdString()) : nullptr;
}

// A frame given from the bottom left of its parent.
void place(QWidget* w, int x, int y, int width, int height) {
  // Flips y to Qt's top-down axis: in a parent 100 high, y 20 and height 30 give a top of 50. The
  // parent must already have its final height, since nothing moves the widget when the parent is
  // resized later.
  const int parentHeight = w->parentWidget()->height();
  w->setGeometry(x, parentHeight - y - height, width, height);
}

// The list's order is the order of the rows, the first one lowest. A cloud with no entry gives an
// empty list, which is drawn as not logged in.
QStringList identifiersOf(const QString& cloudName) {
  return Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
}

bool linkoraIsDefault() {
  const CloudServicePtr d = Registry::getInstance().getDefaultCloudService();
  return d && d->className() == "LinkoraService";
}

}  // namespace

// Builds the sections and starts listening, but makes no account records; those come with
// loadUserDefaultAccountList. The sections must exist before a notification arrives, because every
// redraw looks them up by cloud name.
CloudServicesPage::CloudServicesPage(QWidget* parent) : QWidget(parent) {
  setObjectName("cloudServiceView");
  setFixedSize(kPageWidth, 370);
  for (const QString& name : {kLinkora, QString("Google Drive"), QString("Dropbox"), QString("OneDrive")})
    sections_[name] = makeSection(name);
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver("QXAccountNeedUpdateNotification", [this](const Notification& n) { handleAccountNeedUpdate(n.object); }, this);
  center.addObserver("QXUpdateAccountInfoFailedNotification",
                     [this](const Notification& n) { handleUpdateAccountInfoFailed(n.object.toString()); }, this);
  center.addObserver("QXCloudLoadQuotaCompleteNotification", [this](const Notification&) { updateCloudServicePage(); }, this);
  center.addObserver("QXDropboxUpdateAccountIdentifierNotification",
                     [this](const Notification& n) { updateDropboxIdentifier(n.object.toStringList()); }, this);
}

// The observers' lambdas capture this page, so they have to go before it does.
CloudServicesPage::~CloudServicesPage() { NotificationCenter::defaultCenter().removeObserver(this); }

// Linkora's label and two buttons are made once here and later updated in place by
// configLinkoraCloudView. The other sections get just an image and a name, and configCloudView
// adds the rest at each redraw.
QFrame* CloudServicesPage::makeSection(const QString& cloudName) {
  auto* section = new QFrame(this);
  section->setObjectName(cloudName == kLinkora ? "linkoraView" : cloudName == "Google Drive" ? "googleDriveView"
                         : cloudName == "Dropbox"  ? "dropBoxView" : "oneDriveView");
  // cloudNameOfSection reads this from any button inside the section, so the buttons need not know
  // their cloud.
  section->setProperty("cloudName", cloudName);
  section->resize(kSectionWidth, kSectionHeight);
  auto* image = new QLabel(section);
  // A child without a tag reads as 0, and configCloudView removes whatever is not tagged Image or
  // NameLabel. Those two tags must therefore stay non-zero.
  image->setProperty("tag", int(Image));
  // Without an icon theme, the style's network drive.
  QIcon cloud = QIcon::fromTheme("folder-cloud", QIcon::fromTheme("folder-remote"));
  if (cloud.isNull()) cloud = style()->standardIcon(QStyle::SP_DriveNetIcon);
  image->setPixmap(cloud.pixmap(40, 40));
  image->setGeometry(14, 12, 40, 40);
  auto* name = new QLabel(cloudName, section);
  name->setTextFormat(Qt::PlainText);
  name->setProperty("tag", int(NameLabel));
  QFont small = name->font();
  small.setPixelSize(12);
  name->setFont(small);
  // Two lines where a cloud's name is wider than its column ("Google Drive"), centred on the same line.
  name->setWordWrap(true);
  name->setGeometry(60, 16, 70, 32);
  if (cloudName == kLinkora) {
    auto* account = new QLabel(section);
    account->setTextFormat(Qt::PlainText);
    account->setProperty("tag", int(AccountLabel));
    account->setObjectName("accountLabel");
    account->setGeometry(132, 24, 276, 16);
    for (const auto& [tag, y, action] :
         {std::tuple{LoginButton, 10, &CloudServicesPage::loginOrLogoutCloudService},
          std::tuple{SetDefaultButton, 27, &CloudServicesPage::configureCloudAsDefault}}) {
      auto* b = new QXAccountIdButton(section);
      b->setProperty("tag", int(tag));
      // These y values count from the top, unlike those given to place().
      b->setGeometry(420, y, 78, 20);
      QFont f = b->font();
      f.setPixelSize(11);
      b->setFont(f);
      // The init capture copies the structured binding, which a lambda could not capture by plain
      // name before C++20.
      connect(b, &QPushButton::clicked, this, [this, b, action = action] { (this->*action)(b); });
    }
  }
  return section;
}

// Climbs from the widget itself up to, but not including, the page. A widget outside any section
// gives an empty name, which the click handlers then ignore.
QString CloudServicesPage::cloudNameOfSection(const QWidget* w) const {
  for (; w != nullptr && w != this; w = w->parentWidget())
    if (w->property("cloudName").isValid()) return w->property("cloudName").toString();
  return {};
}

QLabel* CloudServicesPage::label(QFrame* section, const QString& title, int x, int y, int w, int h) {
  auto* l = new QLabel(section);
  // Account names come from outside, so markup in them is shown literally and not rendered.
  l->setTextFormat(Qt::PlainText);
  if (!title.isEmpty()) {
    l->setText(title);
    QFont f = l->font();
    f.setPixelSize(12);
    l->setFont(f);
  }
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  place(l, x, y, w, h);
  // A child added to a parent that is already visible stays hidden until it is shown, and rows are
  // rebuilt while the page is open.
  l->show();
  return l;
}

// Makes a button at bottom-left coordinates whose click passes the button itself to the action.
// The action then finds the account from the identifier, or the cloud from the enclosing section
// when the identifier is empty.
QXAccountIdButton* CloudServicesPage::button(QFrame* section, const QString& title, int x, int y, int w, int h,
                                             const QString& identifier, void (CloudServicesPage::*action)(QPushButton*)) {
  auto* b = new QXAccountIdButton(section);
  if (!title.isEmpty()) b->setText(title);
  b->setCloudIdentifier(identifier);
  QFont f = b->font();
  f.setPixelSize(11);
  b->setFont(f);
  place(b, x, y, w, h);
  connect(b, &QPushButton::clicked, this, [this, b, action] { (this->*action)(b); });
  b->show();
  return b;
}

// Drops the old records and makes them anew from the registry. The page is redrawn last because
// the rows take their space text from accounts_.
void CloudServicesPage::loadUserDefaultAccountList() {
  accounts_.clear();
  auto linkora = QXCloudServiceAccount::create(kLinkora, Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora));
  linkora->updateAccountState();
  linkora->updateDefaultCloudServiceState();
  accounts_[kLinkora] = linkora;
  for (const QString& cloud : kAccountClouds) updateCloudAccountsWithCloudName(cloud);
  updateCloudServicePage();
}

// Makes a fresh record for each identifier in the registry's list, replacing an earlier one.
// Records of identifiers no longer listed stay in accounts_, but rows are drawn from the list, so
// they do not appear.
void CloudServicesPage::updateCloudAccountsWithCloudName(const QString& cloudName) {
  auto& registry = Registry::getInstance();
  for (const QString& id : identifiersOf(cloudName)) {
    // The registry's service is reused where there is one, so that the record, the row and the
    // default check refer to the same object. handleAccountNeedUpdate matches records by that
    // pointer.
    CloudServicePtr service = registry.multicloudServiceDictionary().value(id);
    if (!service) {
      service = newService(cloudName, id);
      if (service) registry.multicloudServiceDictionary().insert(id, service);
    }
    auto record = QXCloudServiceAccount::create(cloudName, service);
    record->updateAccountState();
    record->updateDefaultCloudServiceState();
    accounts_[id] = record;
  }
}

QString CloudServicesPage::spaceText(const QXCloudServiceAccount& record) {
  // Before the quota arrived nothing is known yet (the label says it is loading).
  if (!record.available() && !record.used() && !record.freeSpace()) return {};
  // A missing value becomes an empty string, and the cases below choose the wording by which
  // strings are empty.
  const auto text = [](const std::optional<qint64>& bytes) { return bytes ? SpaceToShort(QVariant(*bytes)).toString() : QString(); };
  const QString used = text(record.used()), free = text(record.freeSpace()), total = text(record.total());
  // Free with total wins even if used is known too. Used and free without a total give "used,
  // free"; used alone is read as unlimited space; with neither, the result is "Space unknown".
  if (!free.isEmpty() && !total.isEmpty()) return QString("(%1 free of %2)").arg(free, total);
  if (!used.isEmpty() && !free.isEmpty()) return QString("(%1 used, %2 free)").arg(used, free);
  if (!used.isEmpty()) return QString("(%1 used of unlimited space)").arg(used);
  if (!free.isEmpty()) return QString("(%1 free)").arg(free);
  return QStringLiteral("(Space unknown)");
}

// Redraws the whole page from the registry's lists and accounts_. The order matters: section
// heights first, then the page height, then positions, because place() measures from the parent's
// current height.
void CloudServicesPage::updateCloudServicePage() {
  // Deletion waits for the event loop, so the old lines are hidden and detached at once and are no
  // longer found among the page's children.
  for (QWidget* s : separators_) s->deleteLater(), s->hide(), s->setParent(nullptr);
  separators_.clear();
  const QSize before = size();
  // configCloudView only makes a section taller, for more than one account, so a section that lost
  // accounts must first return to its base height.
  for (const QString& cloud : kAccountClouds) sections_[cloud]->resize(kSectionWidth, kSectionHeight);
  for (const QString& cloud : kAccountClouds) configCloudView(sections_[cloud], identifiersOf(cloud));
  configLinkoraCloudView();

  int total = 0;
  for (QFrame* s : sections_) total += s->height();
  // The 60 is 20 below the lowest section, three gaps of 10 between the four sections, and 10 left
  // at the top.
  setFixedSize(kPageWidth, total + 60);
  // From the bottom: OneDrive at 20, then each section 10 above the one below, a separator between.
  int y = 20;
  QFrame* below = nullptr;
  for (const QString& cloud : kAccountClouds + QStringList{kLinkora}) {
    QFrame* s = sections_[cloud];
    if (below != nullptr) {
      auto* separator = new QWidget(this);
      separator->setObjectName("separator");
      separator->setAutoFillBackground(true);
      QPalette p = separator->palette();
      p.setColor(QPalette::Window, Qt::lightGray);
      separator->setPalette(p);
      // Halfway up the gap of 10 that y is about to skip.
      place(separator, 17, y + 5, below->width(), 1);
      separator->show();
      separators_ << separator;
      y += 10;
    }
    place(s, 17, y, s->width(), s->height());
    y += s->height();
    below = s;
  }
  // Several notifications lead here without changing the number of rows, so the signal is sent
  // only for a real change of size.
  if (size() != before) emit pageSizeChanged();
}

// Rebuilds one cloud's section: clear the old rows, set the height, then add one row per
// identifier, or the signed-out controls when there are none.
void CloudServicesPage::configCloudView(QFrame* section, const QStringList& identifiers) {
  for (QWidget* child : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int tag = child->property("tag").toInt();
    if (tag == NameLabel || tag == Image) continue;
    child->hide();
    // The redraw may have been started by a click on one of these buttons, so deleting it directly
    // would destroy it inside its own signal. Detaching it keeps it out of the later findChildren
    // pass.
    child->deleteLater();
    child->setParent(nullptr);
  }
  const QString cloud = section->property("cloudName").toString();
  const int n = int(identifiers.size());
  // Must come before any row is placed. Three accounts add two row heights to the base height.
  if (n > 1) section->resize(section->width(), kSectionHeight + (n - 1) * kRowHeight);
  if (n == 0) {
    label(section, "Not logged in", 132, 24, 276, 16)->setObjectName("accountLabel");
    button(section, "Login", 420, 35, 78, 20, {}, &CloudServicesPage::loginOrLogoutCloudService)->setObjectName("loginButton");
    // With no account there is no service to compare, so the stored choice is read: this cloud's
    // name with no mail means the cloud was chosen without a particular account.
    const QVariantMap stored = UserDefaults::standard().dictionaryForKey("QXDefaultCloudService");
    const bool isDefault = stored.value("DefaultCloudMail").toString().isEmpty() && stored.value("DefaultCloudName").toString() == cloud;
    button(section, isDefault ? "Default cloud" : "Set default", 420, 18, 78, 20, {}, &CloudServicesPage::configureCloudAsDefault)
        ->setObjectName("defaultButton");
  }
  auto& registry = Registry::getInstance();
  const bool linkoraDefault = linkoraIsDefault();
  for (int i = 0; i < n; ++i) {
    const QString& id = identifiers[i];
    // The account's line; its space text sits 16 below. For the first row that is 44 and 28, with
    // "Log out" at 43 and the default button at 26.
    const int y = 44 + kRowHeight * i;
    CloudServicePtr service = registry.multicloudServiceDictionary().value(id);
    // An identifier can reach the list before a record was made for it, so the service is created
    // and registered here as well. It may still be null, and the row is drawn all the same.
    if (!service) {
      service = newService(cloud, id);
      if (service) registry.multicloudServiceDictionary().insert(id, service);
    }
    label(section, Registry::getCloudAccountEmailWithAccountIdentifier(id), 132, y, 276, 16)->setObjectName("accountLabel");
    const auto record = accounts_.value(id);
    const QString space = record ? spaceText(*record) : QString();
    label(section, space.isEmpty() ? QString("Loading files.") : space, 132, y - 16, 276, 16)->setObjectName("spaceLabel");
    button(section, "Log out", 420, y - 1, 78, 20, id, &CloudServicesPage::loginOrLogoutCloudService)->setObjectName("loginButton");
    // Linkora as the default overrules the rows, and the null check keeps a missing service out of
    // the comparison.
    const bool isDefault = !linkoraDefault && service && Registry::isDefaultCloudService(service);
    button(section, isDefault ? "Default cloud" : "Set default", 420, y - 18, 78, 20, id, &CloudServicesPage::configureCloudAsDefault)
        ->setObjectName("defaultButton");
  }
  if (n < registry.maxCloudAccountNumber())
    button(section, "New login", 420, 0, 78, 20, {}, &CloudServicesPage::loginOrLogoutCloudService)->setObjectName("newLoginButton");
  // The fixed views stay at the section's top.
  for (QWidget* child : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int tag = child->property("tag").toInt();
    if (tag == Image) child->move(14, 12);
    if (tag == NameLabel) child->move(60, 24);
  }
}

// Updates the widgets made by makeSection, found by tag, and changes nothing if one of them is
// missing. Without a record or its service both buttons are disabled.
void CloudServicesPage::configLinkoraCloudView() {
  QFrame* section = sections_[kLinkora];
  const auto record = accounts_.value(kLinkora);
  QLabel* name = nullptr;
  QLabel* account = nullptr;
  QPushButton* login = nullptr;
  QPushButton* makeDefault = nullptr;
  QLabel* image = nullptr;
  for (QWidget* child : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    switch (child->property("tag").toInt()) {
      case NameLabel: name = qobject_cast<QLabel*>(child); break;
      case AccountLabel: account = qobject_cast<QLabel*>(child); break;
      case LoginButton: login = qobject_cast<QPushButton*>(child); break;
      case SetDefaultButton: makeDefault = qobject_cast<QPushButton*>(child); break;
      case Image: image = qobject_cast<QLabel*>(child); break;
    }
  }
  if (name == nullptr || account == nullptr || login == nullptr || makeDefault == nullptr || image == nullptr) return;
  login->setObjectName("loginButton");
  makeDefault->setObjectName("defaultButton");
  login->setText(record ? record->loginButtonTitle() : QString("Login"));
  login->setEnabled(record && record->getCloudService());
  // Built from the button's text, so it has to follow setText.
  login->setAccessibleName(QString("%1 %2").arg(login->text(), name->text()));
  makeDefault->setText(linkoraIsDefault() ? "Default Cloud" : "Set Default");
  makeDefault->setEnabled(record && record->getCloudService());
  makeDefault->setAccessibleName(QString("Set %1 as default cloud").arg(name->text()));
  image->setAccessibleName(name->text());
  if (record && !record->accountName().isEmpty()) {
    // The space text is empty until the quota arrives; trimming removes the blank left after the
    // name.
    account->setText(QString("%1 %2").arg(record->accountName(), spaceText(*record)).trimmed());
    image->setAccessibleName(record->cloudServiceName());
  } else {
    account->setText("Not logged in");
  }
}

// Serves "Login", "New login" and "Log out". A button whose identifier has a record acts on that
// account; one without an identifier starts a new account in its section's cloud.
void CloudServicesPage::loginOrLogoutCloudService(QPushButton* sender) {
  const QString cloud = cloudNameOfSection(sender);
  const QString id = sender->property("cloudIdentifier").toString();
  if (cloud == kLinkora) {
    if (auto record = accounts_.value(kLinkora); record && record->getCloudService()) record->loginOrLogoutCloudService();
    return;
  }
  if (!id.isEmpty() && accounts_.contains(id)) return accounts_[id]->loginOrLogoutCloudService();
  if (!kAccountClouds.contains(cloud)) return;
  const QString newId = Registry::generateAccountIdentiferWithCloudName(cloud);
  CloudServicePtr service = newService(cloud, newId);
  // A cloud with no service here (without rclone) says why it cannot be signed in.
  if (!service) return QXCloudServiceAccount::create(cloud, nullptr)->loginWithComplementedHandler({});
  // Registered before signing in, so that an account update arriving for this identifier finds
  // this service and does not make a second one.
  Registry::getInstance().multicloudServiceDictionary().insert(newId, service);
  auto record = QXCloudServiceAccount::create(cloud, service);
  accounts_[newId] = record;
  // No handler is given, so the redraw is left to the notifications observed in the constructor.
  record->loginWithComplementedHandler({});
}

// An existing account becomes the default at once. A button without an identifier first signs in
// to a new account, which becomes the default when the sign-in completes.
void CloudServicesPage::configureCloudAsDefault(QPushButton* sender) {
  const QString cloud = cloudNameOfSection(sender);
  const QString id = sender->property("cloudIdentifier").toString();
  std::shared_ptr<QXCloudServiceAccount> record = cloud == kLinkora ? accounts_.value(kLinkora) : accounts_.value(id);
  if (record && (cloud == kLinkora || !id.isEmpty())) {
    if (!record->getCloudService()) return;
    record->configureDefaultCloudServiceState();
    return updateCloudServicePage();
  }
  if (!kAccountClouds.contains(cloud)) return;
  const QString newId = Registry::generateAccountIdentiferWithCloudName(cloud);
  CloudServicePtr service = Registry::getInstance().getCloudServiceWithCloudName(cloud, newId);
  if (!service) return;
  auto pending = QXCloudServiceAccount::create(cloud, service);
  // Keeps the record alive while signing in, since it is not in accounts_. The handler holds it
  // weakly, so a record that stores its handler does not own itself.
  pending_ << pending;
  std::weak_ptr<QXCloudServiceAccount> weak = pending;
  pending->loginWithComplementedHandler([this, weak] {
    // The locked pointer keeps the record alive through removeAll, which drops the list's own
    // reference while the record's handler is still running.
    if (auto r = weak.lock()) {
      r->configureDefaultCloudServiceState();
      pending_.removeAll(r);
    }
    updateCloudServicePage();
  });
}

// Without a service in the notification there is just a redraw. Otherwise the matching record is
// refreshed, and then the cloud's identifiers are read again, which picks up a newly added
// account.
void CloudServicesPage::handleAccountNeedUpdate(const QVariant& object) {
  const CloudServicePtr service = ServiceOf(object);
  if (!service) return updateCloudServicePage();
  for (const auto& record : accounts_) {
    if (record->getCloudService() == service) record->updateAccountState();
    // Done for every record, because one account becoming the default takes that state from
    // another.
    record->updateDefaultCloudServiceState();
  }
  const QString cloud = Registry::getCloudServiceName(service);
  if (cloud != kLinkora) updateCloudAccountsWithCloudName(cloud);
  updateCloudServicePage();
}

void CloudServicesPage::handleUpdateAccountInfoFailed(const QString& cloudName) {
  if (cloudName.isEmpty() || cloudName == kLinkora) return;  // no upload-retry records are kept here
  const QString host = ShellSettings::webHost();
  // Asks about the configured web host if there is one, otherwise about the internet connection in
  // general. A status of 0 ends without an alert.
  const auto reachability =
      host.isEmpty() ? Reachability::reachabilityForInternetConnection() : Reachability::reachabilityWithHostName(host);
  if (flags_) reachability->setFlagSource(flags_);
  if (reachability->currentReachabilityStatus() == 0) return;
  // The localized text marks the cloud's name with "%@", which QString's arg() would not fill in.
  const QString text = StringsTable::localized("kUpdateAccountInfoFailed").replace("%@", cloudName);
  Prompter::shared().runAlert({QString(), text, {}, AlertRequest::Style::Warning});
}

// Moves the record from the old identifier to the new one, keeping the same object and so its
// service. A list that is not exactly a pair, or an unknown old identifier, is ignored.
void CloudServicesPage::updateDropboxIdentifier(const QStringList& oldAndNew) {
  if (oldAndNew.size() != 2 || !accounts_.contains(oldAndNew[0])) return;
  // The right side is evaluated first since C++17, so the old entry is gone before the new one is
  // created, and equal identifiers leave the record in place.
  accounts_[oldAndNew[1]] = accounts_.take(oldAndNew[0]);
}

}  // namespace quova
