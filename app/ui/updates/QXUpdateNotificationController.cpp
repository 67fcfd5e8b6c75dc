// The progress window and the notification window are made once and reused. A check's result comes
// back through the operation's delegate on the main thread; a result that arrives after a cancel is
// still handled (a stored notification may still show). A remote dialog page is fetched on the fetch
// queue and put into the view when it arrives, if the window still waits for that page.
#include "ui/updates/QXUpdateNotificationController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/install/HTMLViewBundle.h"
#include "core/updates/QXCallForUpdateOperation.h"
#include "core/updates/UpdateNotification.h"
#include "core/updates/UpdateNotificationStore.h"
#include "core/updates/UpdateSettings.h"
#include "platform/MainThread.h"
#include "platform/OperationQueue.h"
#include "platform/StringsTable.h"
#include "platform/Workspace.h"
#include "ui/common/QXHTMLWindow.h"

#ifndef QUOVA_APP_VERSION
// Fallback for a build that defines no version; requestURL then sends ver=0.
#define QUOVA_APP_VERSION "0"
#endif

namespace quova {
namespace {

// Not an owner: the constructor sets it and the destructor clears it.
QXUpdateNotificationController* g_shared = nullptr;

QString localized(const char* text) { return StringsTable::localized(QString::fromUtf8(text)); }

}  // namespace

// The queue is kept as a function and called only when a check or a page fetch needs it, so
// constructing the controller does not create the queue. Until setUrlOpener replaces it, pages
// open through Workspace::openUrl.
QXUpdateNotificationController::QXUpdateNotificationController(std::function<OperationQueue&()> queue,
                                                               std::function<QString()> productID, QObject* parent)
    : QObject(parent), queue_(queue), productID_(std::move(productID)), openUrl_(&Workspace::openUrl) {
  UpdateSettings::registerDefaults();
  g_shared = this;
}

QXUpdateNotificationController::~QXUpdateNotificationController() {
  // The timer's callback captures this, so it must not outlive the controller.
  Clock::shared().cancel(nextReminder_);
  // If a second controller is made before the first is destroyed, g_shared already points to the
  // second, and the first must leave it alone.
  if (g_shared == this) g_shared = nullptr;
}

QXUpdateNotificationController* QXUpdateNotificationController::updateController() { return g_shared; }

QUrl QXUpdateNotificationController::requestURL() const {
  QUrl url = UpdateSettings::updateHostURL();
  url.setPath("/cgi-bin/c4u.cgi");
  // Each variable value is encoded before joining, because a raw & would start a new parameter:
  // the product "QV 9&x" becomes vid=QV%209%26x.
  const auto encode = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
  const QString query = QStringList{"lang=EN", "ver=" + encode(QStringLiteral(QUOVA_APP_VERSION)),
                                    "vid=" + encode(productID_ ? productID_() : QString("SGY3")),
                                    "OSver=" + encode(QSysInfo::productVersion())}
                            .join('&');
  // The query is already percent-encoded, so it is handed over in strict mode rather than having
  // QUrl correct it.
  url.setQuery(query, QUrl::StrictMode);
  return url;
}

// False once cancelCheckForUpdates has dropped the operation, even if its fetch is still under
// way, so a new check can start straight after a cancel.
bool QXUpdateNotificationController::isCheckRunning() const {
  return notificationOperation_ && notificationOperation_->isExecuting();
}

// Builds the dialog on first use without showing it. The three raw widget pointers are children of
// the dialog and valid as long as alertWindow_ lives, so code that uses them either calls this
// first or tests them.
QDialog* QXUpdateNotificationController::progressWindow() {
  if (alertWindow_) return alertWindow_.get();
  alertWindow_ = std::make_unique<QDialog>();
  QDialog* w = alertWindow_.get();
  w->setObjectName("checkForUpdatesWindow");
  w->setWindowTitle(localized("Check for Updates"));
  w->setModal(false);
  activityIndicator_ = new QProgressBar(w);
  activityIndicator_->setObjectName("activityIndicator");
  activityIndicator_->setTextVisible(false);
  // Range 0 to 1 is the idle bar; checkForUpdates switches to 0 to 0, which Qt draws as busy.
  activityIndicator_->setRange(0, 1);
  alertText_ = new QLabel(w);
  // Failure reasons are shown here, and plain text keeps Qt from reading them as markup.
  alertText_->setTextFormat(Qt::PlainText);
  alertText_->setObjectName("alertText");
  alertText_->setWordWrap(true);
  alertButton_ = new QPushButton(w);
  alertButton_->setObjectName("alertButton");
  // One slot serves both labels of this button: as Cancel it abandons a running check, as Close it
  // just hides the finished result.
  connect(alertButton_, &QPushButton::clicked, this, &QXUpdateNotificationController::cancelCheckForUpdates);
  auto* layout = new QVBoxLayout(w);
  layout->addWidget(alertText_);
  layout->addWidget(activityIndicator_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(alertButton_);
  layout->addLayout(buttons);
  w->setFixedWidth(380);
  return w;
}

void QXUpdateNotificationController::checkForUpdates(bool visible) {
  // A visible window blocks a new check even when it only shows a finished result, so a reminder
  // that fires meanwhile starts nothing until the user closes it.
  if ((alertWindow_ && alertWindow_->isVisible()) || isCheckRunning()) return;
  // Without an update host there is nothing to ask; a check the user asked for says so.
  if (!visible && !UpdateSettings::hasUpdateHost()) return;
  QDialog* progress = progressWindow();
  if (visible) {
    activityIndicator_->setRange(0, 0);
    activityIndicator_->show();
    alertText_->setText(localized("Checking for updates. Please wait..."));
    alertButton_->setText(localized("Cancel"));
    progress->show();
    progress->raise();
  }
  auto operation = std::make_shared<QXCallForUpdateOperation>(requestURL());
  operation->setTimeout(timeout_);
  operation->setDelegate(this, [this](QXCallForUpdateOperation* op, std::optional<QVariantMap> notification) {
    if (notification) callForUpdateFinishedWithNotification(op, *notification);
    else callForUpdateFinishedWithNoNotification(op);
  });
  // Kept so that isCheckRunning can ask it and the result handlers can tell this check from an
  // older one.
  notificationOperation_ = operation;
  queue_().addOperation(operation);
}

// Only lets go of the operation and does not stop it, so its delegate still delivers the result.
// Both pointers are tested because no progress window may have been made yet.
void QXUpdateNotificationController::cancelCheckForUpdates() {
  if (activityIndicator_) activityIndicator_->setRange(0, 1);
  if (alertWindow_) alertWindow_->hide();
  notificationOperation_.reset();
}

void QXUpdateNotificationController::callForUpdateFinishedWithNotification(QXCallForUpdateOperation* operation,
                                                                           const QVariantMap& notification) {
  // A notification without both URLs ends like a check that found nothing, and that handler does
  // the reset and the signal.
  if (!UpdateNotification::hasBothURLs(notification)) return callForUpdateFinishedWithNoNotification(operation);
  dialogURL_ = QUrl(UpdateNotification::dialogURL(notification).trimmed());
  landingURL_ = QUrl(UpdateNotification::landingURL(notification).trimmed());
  if (alertWindow_) alertWindow_->hide();
  presentModelessWindow();
  // A result may belong to a cancelled check while a newer one is running; comparing pointers
  // keeps the late result from dropping the newer operation. The reset comes before checkHandled,
  // so a listener can already start another check.
  if (notificationOperation_.get() == operation) notificationOperation_.reset();
  emit checkHandled();
}

void QXUpdateNotificationController::callForUpdateFinishedWithNoNotification(QXCallForUpdateOperation* operation) {
  // Makes sure the widgets exist, but does not show them: after a silent check the text is written
  // into a hidden window and the user sees nothing.
  progressWindow();
  activityIndicator_->setRange(0, 1);
  // A check that failed says so, and why; only a feed that was read may say there is nothing new.
  if (const QString why = operation ? operation->failure() : QString(); !why.isEmpty())
    alertText_->setText(localized("Quova could not check for updates.") + "\n" + why);
  else
    alertText_->setText(localized("You are running the latest version of Quova"));
  alertButton_->setText(localized("Close"));
  if (alertWindow_->isVisible()) {
    alertWindow_->raise();
    alertWindow_->activateWindow();
    alertButton_->setFocus();
  }
  if (notificationOperation_.get() == operation) notificationOperation_.reset();
  emit checkHandled();
}

QUrl QXUpdateNotificationController::contentURL() const {
  if (UpdateSettings::isWebURL(dialogURL_)) return dialogURL_;
  return QUrl::fromLocalFile(HTMLViewBundle::folder(htmlPath()) + "/index.html");
}

void QXUpdateNotificationController::prepareWindow(QXHTMLWindow* window) {
  QXHTMLViewController::prepareWindow(window);
  const QUrl page = contentURL();
  // Counted up before the local-page return, so that showing a local page also invalidates a
  // remote fetch still on its way.
  const int load = ++pageLoad_;
  if (page.isLocalFile()) return;
  QPointer<QXUpdateNotificationController> self(this);
  const auto timeout = timeout_;
  // The block runs on the queue and must not touch the controller, so page and timeout are copied
  // in and self is only dereferenced after the post to the main thread.
  queue_().addBlock([self, page, load, timeout] {
    const auto body = UpdateFetch::get(page, timeout);
    // A failed fetch gives an empty string, which still goes into the view.
    const QString html = body ? QString::fromUtf8(*body) : QString();
    MainThread::post([self, page, load, html] {
      // With two loads started, pageLoad_ is 2 and the reply carrying load 1 is dropped, whichever
      // arrives first.
      if (!self || self->pageLoad_ != load || !self->window_) return;
      self->window_->setHtml(html, page);
    });
  });
}

QWidget* QXUpdateNotificationController::makeAccessoryView() {
  auto* view = new QWidget;
  view->setObjectName("updateNotificationAccessory");
  remindBox_ = new QCheckBox(localized("Remind me later"), view);
  remindBox_->setObjectName("remindCheckBox");
  remindTime_ = new QComboBox(view);
  remindTime_->setObjectName("remindTimeChoice");
  // The order is the stored value: index 0 is daily, 1 weekly and 2 never, which
  // scheduleNextReminder tests for.
  remindTime_->addItems({localized("Every Day"), localized("Every Week"), localized("Never")});
  actionButton_ = new QPushButton(view);
  actionButton_->setObjectName("actionButton");
  actionButton_->setDefault(true);
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(16, 10, 16, 12);
  layout->addWidget(remindBox_);
  layout->addWidget(remindTime_);
  layout->addStretch();
  layout->addWidget(actionButton_);
  connect(remindBox_, &QCheckBox::toggled, this, &QXUpdateNotificationController::setShouldRemindUser);
  // Qt emits activated only for a user's choice, so setCurrentIndex in refreshAccessory does not
  // write the setting back.
  connect(remindTime_, &QComboBox::activated, this, &QXUpdateNotificationController::setShouldRemindTime);
  connect(actionButton_, &QPushButton::clicked, this, &QXUpdateNotificationController::actionButtonClicked);
  return view;
}

void QXUpdateNotificationController::refreshAccessory() {
  // setChecked emits toggled, which comes back here through setShouldRemindUser; by then box and
  // flag agree, so the second pass does not set it again.
  if (remindBox_ && remindBox_->isChecked() != shouldRemindUser_) remindBox_->setChecked(shouldRemindUser_);
  if (remindTime_) remindTime_->setCurrentIndex(shouldRemindTime());
  if (actionButton_) actionButton_->setText(actionButtonLabel());
}

void QXUpdateNotificationController::presentModelessWindow() {
  if (!notificationWindow_) {
    notificationWindow_ = std::make_unique<QXHTMLWindow>();
    notificationWindow_->setObjectName(dialogName());
    notificationWindow_->setWindowTitle("Quova");
    notificationWindow_->setModal(false);
    notificationWindow_->setAccessoryView(makeAccessoryView());
    window_ = notificationWindow_.get();
  }
  prepareWindow(notificationWindow_.get());
  // A window being shown afresh starts unticked, while one still open keeps the user's tick when
  // another result arrives. This must precede refreshAccessory, which copies the flag to the box
  // and the button label.
  if (!notificationWindow_->isVisible()) shouldRemindUser_ = false;
  refreshAccessory();
  notificationWindow_->show();
  notificationWindow_->raise();
}

int QXUpdateNotificationController::shouldRemindTime() const { return UpdateNotificationStore::shouldRemindTime(); }

// Only stores the interval; a running timer keeps its date until scheduleNextReminder is called.
void QXUpdateNotificationController::setShouldRemindTime(int interval) {
  UpdateNotificationStore::setShouldRemindTime(interval);
}

void QXUpdateNotificationController::setShouldRemindUser(bool remind) {
  shouldRemindUser_ = remind;
  refreshAccessory();
}

QString QXUpdateNotificationController::actionButtonLabel() const {
  return shouldRemindUser_ ? localized("Skip") : localized("Continue");
}

void QXUpdateNotificationController::actionButtonClicked() {
  if (!shouldRemindUser_) {
    // No page to go to (no landing page, no home page of the build): nothing is opened.
    const QUrl page = UpdateSettings::isWebURL(landingURL_) ? landingURL_ : UpdateSettings::homePageURL();
    if (UpdateSettings::isWebURL(page)) openUrl_(page);
  } else {
    // Only this branch arms the reminder; Continue leaves the timer as it is.
    scheduleNextReminder();
  }
  if (notificationWindow_) notificationWindow_->hide();
}

std::optional<QDateTime> QXUpdateNotificationController::nextNotificationDate() {
  return UpdateNotificationStore::nextNotificationDate(Clock::shared().now());
}

void QXUpdateNotificationController::scheduleNextReminder() {
  Clock& clock = Clock::shared();
  // Cancelling comes before the early returns, so choosing never also disarms a timer set earlier,
  // and two timers never run at once.
  clock.cancel(nextReminder_);
  nextReminder_ = 0;
  if (shouldRemindTime() == 2 || !UpdateSettings::hasUpdateHost()) return;
  // A stored date wins over a new one, so calling this again does not push the reminder back.
  std::optional<QDateTime> date = UpdateNotificationStore::storedNextReminderTime();
  if (!date) date = nextNotificationDate();
  if (!date) return;
  const QDateTime now = clock.now();
  // A date one day ahead waits 86400000 ms, while one that passed 60 seconds ago goes to the else
  // branch and checks at once.
  if (*date >= now) {
    nextReminder_ = clock.performAfter(std::chrono::milliseconds(now.msecsTo(*date)), [this] {
      // The timer has fired, so its id is cleared first and isReminderArmed reads false during the
      // check.
      nextReminder_ = 0;
      nextReminderTimerFired();
    });
  } else {
    nextReminderTimerFired();
  }
}

void QXUpdateNotificationController::nextReminderTimerFired() {
  // The used date is removed before the check; left in place, it would be in the past at the next
  // scheduleNextReminder and trigger another check immediately.
  UpdateNotificationStore::removeNextReminderTime();
  checkForUpdates(false);
}

}  // namespace quova
