// The cloud file download window: downloads cloud files straight into a local folder, one after
// another, with a bar, the title's percentage, the file count, the speed, the time left and the bytes
// left. Given a stored cloud file record instead of items, it first finds the file in its account.
//
// Each file is written under a safe form of its path only: a name such as ".." or one holding "/" fails
// that file. A file arrives under a temporary name and takes its own only when complete, so nothing
// partial stays. Cancel stops the running download and ends the chain. The completion block runs once
// with an empty text when every file arrived, else with a text naming the files that did not.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/cloud/CloudFileRecord.h"
#include "core/cloud/QXPickerItem.h"
#include "ui/download/DownloadFigures.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace Stratoline {
class CloudRequest;
}

namespace quova {

class QXDownloadProgressWindowController : public QDialog {
  Q_OBJECT
 public:
  using Completion = std::function<void(QString error)>;
  using ServiceResolver = std::function<std::shared_ptr<Stratoline::CloudService>(const CloudFileRecord&)>;

  QXDownloadProgressWindowController(QList<PickerItemRef> items, QString downloadTo, QWidget* parent = nullptr);
  // A record with the keys "cloudFileCloud", "cloudIdentifier", "cloudFileDisplayName", "cloudFileId",
  // "cloudFilePID" and "fileSize"; the resolver gives the record's account.
  QXDownloadProgressWindowController(QVariantMap cloudFileInfo, QString downloadTo, ServiceResolver resolver,
                                     QWidget* parent = nullptr);
  ~QXDownloadProgressWindowController() override;

  void downloadWithCompletionBlock(Completion block);
  void cancelAction();

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* countLabel() const { return countLabel_; }
  QLabel* timeLabel() const { return timeLabel_; }
  QLabel* speedLabel() const { return speedLabel_; }
  QLabel* remainingLabel() const { return remainingLabel_; }
  QProgressBar* progressIndicator() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }

  // The clock of the figures, seconds since 1970 (the application clock by default).
  void setTimeSource(std::function<double()> now) { now_ = std::move(now); }
  // A progress report of the current file (main thread).
  void reportProgress(double fraction);

  static constexpr const char* kLoggedOutText = "In a logged out cloud";

 private:
  void build(const QString& serviceName, int fileCount, int64_t totalBytes);
  void next();
  void fileEnded(const QString& name, const QString& partial, const QString& final, const QString& error);
  void finish();
  void showAlertWithMessage(const QString& text);

  QList<PickerItemRef> items_;
  QString downloadTo_;
  QVariantMap info_;
  ServiceResolver resolver_;
  Completion completion_;
  std::unique_ptr<DownloadFigures> figures_;
  std::function<double()> now_;
  int index_ = 0;
  bool cancelled_ = false;
  bool finished_ = false;
  QStringList failed_;
  std::shared_ptr<Stratoline::CloudRequest> request_;
  std::shared_ptr<bool> alive_;

  QLabel* titleLabel_;
  QLabel* countLabel_;
  QLabel* timeLabel_;
  QLabel* speedLabel_;
  QLabel* remainingLabel_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace quova
