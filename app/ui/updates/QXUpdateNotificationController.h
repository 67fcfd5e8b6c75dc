// The update check's controller: starts checks (from the menu with a progress window, or silently on
// the reminder), owns the reminder and shows a notification in an HTML dialog whose accessory offers
// "Continue" (opens the landing page in the browser) or, with "Remind me later" ticked, "Skip" (re-arms
// the reminder). Only http and https pages are loaded or opened. One instance lives as long as the
// application delegate that makes it; main thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/updates/UpdateFetch.h"
#include "platform/Clock.h"
#include "ui/install/QXHTMLViewController.h"

class QComboBox;
class QCheckBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quova {

class OperationQueue;
class QXCallForUpdateOperation;
class QXHTMLWindow;

class QXUpdateNotificationController : public QObject, public QXHTMLViewController {
  Q_OBJECT

 public:
  // `queue` gives the queue that runs the fetches (the delegate's notification fetch queue, made when
  // first asked for); `productID` names the product to the service.
  QXUpdateNotificationController(std::function<OperationQueue&()> queue, std::function<QString()> productID,
                                 QObject* parent = nullptr);
  ~QXUpdateNotificationController() override;
  // The live instance (null when none).
  static QXUpdateNotificationController* updateController();

  // Starts a check unless one shows its progress or runs; `visible` shows the progress window.
  void checkForUpdates(bool visible);
  void cancelCheckForUpdates();
  // The service's request: GET /cgi-bin/c4u.cgi?lang=EN&ver=...&vid=...&OSver=... on the update host.
  QUrl requestURL() const;

  int shouldRemindTime() const;
  void setShouldRemindTime(int interval);
  bool shouldRemindUser() const { return shouldRemindUser_; }
  void setShouldRemindUser(bool remind);
  QString actionButtonLabel() const;
  void actionButtonClicked();
  void presentModelessWindow();
  std::optional<QDateTime> nextNotificationDate();
  void scheduleNextReminder();
  void nextReminderTimerFired();
  bool isReminderArmed() const { return nextReminder_ != 0; }
  bool isCheckRunning() const;

  QDialog* progressWindow();
  QXHTMLWindow* notificationWindow() const { return window_; }
  QUrl dialogURL() const { return dialogURL_; }
  QUrl landingURL() const { return landingURL_; }
  void setUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }
  void setFetchTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  QString htmlPath() const override { return "UpdateNotification"; }
  QString dialogName() const override { return "updateNotification"; }
  QUrl contentURL() const override;
  QWidget* makeAccessoryView() override;
  void prepareWindow(QXHTMLWindow* window) override;

  void callForUpdateFinishedWithNotification(QXCallForUpdateOperation* operation, const QVariantMap& notification);
  void callForUpdateFinishedWithNoNotification(QXCallForUpdateOperation* operation);

 signals:
  // A check's result has been handled (shown, or found to be nothing).
  void checkHandled();

 private:
  void refreshAccessory();

  std::function<OperationQueue&()> queue_;
  std::function<QString()> productID_;
  std::function<bool(const QUrl&)> openUrl_;
  std::chrono::milliseconds timeout_ = UpdateFetch::kTimeout;
  std::shared_ptr<QXCallForUpdateOperation> notificationOperation_;
  Clock::TimerId nextReminder_ = 0;
  bool shouldRemindUser_ = false;
  QUrl dialogURL_;
  QUrl landingURL_;
  std::unique_ptr<QDialog> alertWindow_;
  QProgressBar* activityIndicator_ = nullptr;
  QLabel* alertText_ = nullptr;
  QPushButton* alertButton_ = nullptr;
  std::unique_ptr<QXHTMLWindow> notificationWindow_;
  QPointer<QCheckBox> remindBox_;
  QPointer<QComboBox> remindTime_;
  QPointer<QPushButton> actionButton_;
  int pageLoad_ = 0;
};

}  // namespace quova
