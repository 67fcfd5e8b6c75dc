// The window, the download chain and the record's lookup. The service answers on its own threads; every
// answer is handed to the main thread, where the chain and the labels live, and dropped when the window
// has gone.
#include "ui/download/QXDownloadProgressWindowController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/cloud/CloudItemLookup.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "treeloom/SafeName.h"

namespace quova {

namespace {

// Runs a chain of downloads on the main thread: next takes one item and starts its request, and
// fileEnded renames or removes the partial file and goes on, until finish closes the dialog and
// runs the completion block. A stored record is first turned into one item by a lookup. Service
// callbacks post their work to the main thread and carry a weak_ptr to alive_ to detect a
// destroyed window. The flags cancelled_ and finished_ decide what a late answer may still do.
CloudFileRecord recordOf(const QVariantMap& info) {
  CloudFileRecord r;
  r.fileId = info.value("cloudFileId").toString();
  r.parentId = info.value("cloudFilePID").toString();
  r.cloud = info.value("cloudFileCloud").toString();
  r.identifier = info.value("cloudIdentifier").toString();
  r.displayName = info.value("cloudFileDisplayName").toString();
  return r;
}

// Empty when JoinSafe refuses the name. The folder goes in as encoded file name bytes, the name as
// UTF-8.
std::optional<QString> joinSafe(const QString& folder, const QString& name) {
  auto joined = Treeloom::JoinSafe(QFile::encodeName(folder).toStdString(), name.toStdString());
  if (!joined) return std::nullopt;
  return QFile::decodeName(QByteArray::fromStdString(*joined));
}

}  // namespace

QXDownloadProgressWindowController::QXDownloadProgressWindowController(QList<PickerItemRef> items, QString downloadTo,
                                                                       QWidget* parent)
    : QDialog(parent), items_(std::move(items)), downloadTo_(std::move(downloadTo)), alive_(std::make_shared<bool>(true)) {
  int64_t total = 0;
  for (const auto& i : items_) total += i.size();
  const QString service = items_.isEmpty() ? QString()
                                           : QXSingletonCloudServiceDictionary::getCloudServiceName(items_.first().cloudService());
  build(service, int(items_.size()), total);
  // Gives the figures a size before the chain starts, so a report that comes ahead of next is not
  // computed against 0 bytes.
  if (!items_.isEmpty()) figures_->startFile(items_.first().size());
}

QXDownloadProgressWindowController::QXDownloadProgressWindowController(QVariantMap cloudFileInfo, QString downloadTo,
                                                                       ServiceResolver resolver, QWidget* parent)
    : QDialog(parent), downloadTo_(std::move(downloadTo)), info_(std::move(cloudFileInfo)), resolver_(std::move(resolver)),
      alive_(std::make_shared<bool>(true)) {
  build(info_.value("cloudFileCloud").toString(), 1, info_.value("fileSize").toLongLong());
  figures_->startFile(info_.value("fileSize").toLongLong());
}

// Destroying alive_ expires the weak_ptr held by posted answers, so they leave the window alone; a
// download's answer then just deletes its partial file.
QXDownloadProgressWindowController::~QXDownloadProgressWindowController() {
  *alive_ = false;
  if (request_) request_->cancelRequests();
}

void QXDownloadProgressWindowController::build(const QString& serviceName, int fileCount, int64_t totalBytes) {
  setObjectName("QXDownloadProgressWindowController");
  figures_ = std::make_unique<DownloadFigures>(serviceName, totalBytes);
  now_ = [] { return double(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0; };
  auto* layout = new QVBoxLayout(this);
  titleLabel_ = new QLabel(figures_->initialTitle(), this);
  titleLabel_->setTextFormat(Qt::PlainText);
  QFont bold = titleLabel_->font();
  bold.setBold(true);
  titleLabel_->setFont(bold);
  countLabel_ = new QLabel(QString("Downloading file 1 from %1").arg(fileCount), this);
  countLabel_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(this);
  // Thousandths of the file: a fraction of 0.6 becomes 600.
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMinimumWidth(360);
  timeLabel_ = new QLabel(DownloadFigures::initialTime(), this);
  timeLabel_->setTextFormat(Qt::PlainText);
  speedLabel_ = new QLabel(figures_->initialSpeed(), this);
  speedLabel_->setTextFormat(Qt::PlainText);
  remainingLabel_ = new QLabel(figures_->initialRemaining(), this);
  remainingLabel_->setTextFormat(Qt::PlainText);
  cancel_ = new QPushButton("Cancel", this);
  for (QWidget* w : std::initializer_list<QWidget*>{titleLabel_, countLabel_, bar_, timeLabel_, speedLabel_, remainingLabel_})
    layout->addWidget(w);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cancel_);
  layout->addLayout(row);
  setWindowTitle(figures_->initialTitle());
  connect(cancel_, &QPushButton::clicked, this, &QXDownloadProgressWindowController::cancelAction);
}

void QXDownloadProgressWindowController::reportProgress(double fraction) {
  const DownloadFigures::Texts t = figures_->progress(fraction, now_());
  bar_->setValue(int(t.bar * 1000));
  titleLabel_->setText(t.title);
  setWindowTitle(t.title);
  // An unset text keeps what the label already shows, such as the figures of the last full report.
  if (t.speed) speedLabel_->setText(*t.speed);
  if (t.time) timeLabel_->setText(*t.time);
  if (t.remaining) remainingLabel_->setText(*t.remaining);
}

// With items the chain starts at once; with a record the lookup must answer first. A logged-out
// account or a failed lookup shows an alert and leaves the window open with the block still held,
// so a later Cancel runs it with "The download was cancelled."
void QXDownloadProgressWindowController::downloadWithCompletionBlock(Completion block) {
  completion_ = std::move(block);
  if (info_.isEmpty()) return next();
  const CloudFileRecord record = recordOf(info_);
  auto service = resolver_ ? resolver_(record) : nullptr;
  if (!service || !service->isLogin()) return showAlertWithMessage(kLoggedOutText);
  std::weak_ptr<bool> alive = alive_;
  QPointer<QXDownloadProgressWindowController> self(this);
  CloudItemLookup::find(service, record, [self, alive, service](CloudLookupAnswer answer) {
    MainThread::post([self, alive, service, answer] {
      // Cancel during the lookup has already run finish, since request_ is still null then, and a
      // late answer must not start a download.
      if (alive.expired() || !self || self->finished_) return;
      if (!answer.entry) return self->showAlertWithMessage(answer.error);
      self->items_ = {PickerItemRef(answer.entry, service)};
      self->next();
    });
  });
}

// index_ moves on before the item is checked, so a rejected item is noted in failed_ and the
// recursive call takes the one after it. An empty list ends at once with an empty error text.
void QXDownloadProgressWindowController::next() {
  if (cancelled_ || index_ >= items_.size()) return finish();
  const PickerItemRef item = items_[index_++];
  const QString name = item.name();
  const auto final = joinSafe(downloadTo_, name);
  const auto partial = joinSafe(downloadTo_, ".qvpart-" + name);
  auto file = Stratoline::AsCloudFile(item.entry());
  if (!final || !partial) {
    failed_ << QString("\"%1\": the name is not allowed in a folder").arg(name);
    return next();
  }
  if (!file) {
    failed_ << QString("\"%1\": it is not a cloud file").arg(name);
    return next();
  }
  figures_->startFile(item.size());
  std::weak_ptr<bool> alive = alive_;
  QPointer<QXDownloadProgressWindowController> self(this);
  const QString partialPath = *partial, finalPath = *final;
  // Clears a leftover partial file of the same name before the new download writes there.
  QFile::remove(partialPath);
  request_ = file->downloadFileIntoPath(
      QFile::encodeName(partialPath).toStdString(),
      [self, alive, name, partialPath, finalPath](Stratoline::CloudErrorPtr error) {
        const QString text = error ? QString::fromStdString(error->localizedDescription) : QString();
        const bool failed = error != nullptr;
        MainThread::post([self, alive, name, partialPath, finalPath, text, failed] {
          if (alive.expired() || !self) {
            // With the window gone nothing will rename the file, so the answer cleans it up
            // itself.
            QFile::remove(partialPath);
            return;
          }
          // fileEnded reads an empty text as success, so a failure without a description becomes
          // "it failed".
          self->fileEnded(name, partialPath, finalPath, failed ? (text.isEmpty() ? QString("it failed") : text) : QString());
        });
      },
      [self, alive](double p) {
        MainThread::post([self, alive, p] {
          if (!alive.expired() && self && !self->cancelled_) self->reportProgress(p);
        });
      });
}

void QXDownloadProgressWindowController::fileEnded(const QString& name, const QString& partial, const QString& final,
                                                   const QString& error) {
  // Cleared first because cancelAction takes a set request_ to mean that an answer is still to
  // come.
  request_ = nullptr;
  // A cancel wins even over a file that arrived complete: it is deleted and listed as cancelled.
  if (cancelled_) {
    QFile::remove(partial);
    failed_ << QString("\"%1\": cancelled").arg(name);
    return finish();
  }
  if (!error.isEmpty()) {
    QFile::remove(partial);
    failed_ << QString("\"%1\": %2").arg(name, error);
  } else if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(final).constData()) != 0) {
    QFile::remove(partial);
    failed_ << QString("\"%1\": it could not take its name").arg(name);
  }
  next();
}

void QXDownloadProgressWindowController::finish() {
  // Reached from next, fileEnded and cancelAction; the flag lets the block run once.
  if (finished_) return;
  finished_ = true;
  QString error;
  if (!failed_.isEmpty()) error = QString("These files were not downloaded:\n%1").arg(failed_.join("\n"));
  else if (cancelled_) error = "The download was cancelled.";
  // Closing ends the owner's modal run.
  if (isVisible()) done(failed_.isEmpty() && !cancelled_ ? QDialog::Accepted : QDialog::Rejected);
  else setResult(failed_.isEmpty() && !cancelled_ ? QDialog::Accepted : QDialog::Rejected);
  // Moved out and cleared before the call, and no member is touched after it.
  auto block = std::move(completion_);
  completion_ = nullptr;
  if (block) block(error);
}

void QXDownloadProgressWindowController::cancelAction() {
  if (finished_) return;
  // Set before cancelRequests so that fileEnded treats whatever answer follows as cancelled.
  cancelled_ = true;
  if (request_) {
    request_->cancelRequests();  // its answer ends the chain
    // The window closes now, while the block waits for fileEnded to reach finish, which then finds
    // the window hidden and just sets the result.
    if (isVisible()) done(QDialog::Rejected);
    return;
  }
  finish();
}

void QXDownloadProgressWindowController::showAlertWithMessage(const QString& text) {
  // The posted call captures the text alone, so it does not depend on the window still existing.
  MainThread::post([text] { Prompter::shared().runAlert({"Quova", text, {}, AlertRequest::Style::Informational}); });
}

}  // namespace quova
