// The caption is made when the view loads, from the operation's class: an add names its file count and
// the archive, an extraction the archive and the folder that holds the destination, an e-mail the
// archive. Leaving the window happens once, whether the operation reports cancelled, finished or both,
// and always on the main thread (a cancel may come from any thread).
#include "program/script/widgets/QXScriptProgressController.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "program/script/widgets/QXScriptProgressWindowController.h"

namespace quova {

std::shared_ptr<QXScriptProgressController> QXScriptProgressController::initWithOperation(
    std::shared_ptr<QXZipOperation> operation, Kind kind) {
  return std::shared_ptr<QXScriptProgressController>(new QXScriptProgressController(std::move(operation), kind));
}

QXScriptProgressController::QXScriptProgressController(std::shared_ptr<QXZipOperation> operation, Kind kind)
    : operation_(std::move(operation)), kind_(kind), replace_(new QXReplaceWindowController) {}

QXScriptProgressController::~QXScriptProgressController() {
  // The last owner may be the operation on its own thread: widgets go on the main thread.
  auto drop = [view = view_, replace = replace_]() {
    delete view.data();
    delete replace.data();
  };
  if (MainThread::isCurrent()) drop();
  else MainThread::post(drop);
}

QString QXScriptProgressController::caption() const {
  QXZipArchive* a = archive();
  const QString name = a ? a->displayName() : QString();
  if (kind_ == Kind::Email) return formatString(localizedString("Email %@"), {name});
  const auto op = operation_.lock();
  if (auto* add = dynamic_cast<QXAddFilesOperation*>(op.get()))
    return formatString(localizedString("Zipping %d items to \"%@\""), {QString::number(add->fileCount()), name});
  if (auto* extract = dynamic_cast<QXExtractOperation*>(op.get())) {
    const QString folder = QFileInfo(QFileInfo(extract->destinationPath()).path()).fileName();
    return formatString(localizedString("Unzipping \"%@\" to\"%@\""), {name, folder});
  }
  return {};
}

void QXScriptProgressController::loadView() {
  view_ = new QWidget;
  view_->setObjectName("ScriptProgressView");
  view_->resize(420, 52);
  auto* layout = new QHBoxLayout(view_);
  auto* column = new QVBoxLayout;
  message_ = new QLabel(caption(), view_);
  message_->setTextFormat(Qt::PlainText);
  progress_ = new QProgressBar(view_);
  progress_->setRange(0, 0);  // indeterminate until the first progress
  progress_->setMaximumHeight(10);
  progress_->setTextVisible(false);
  column->addWidget(message_);
  column->addWidget(progress_);
  cancel_ = new QPushButton(QObject::tr("Cancel"), view_);
  QObject::connect(cancel_, &QPushButton::clicked, view_, [this]() { cancel(); });
  layout->addLayout(column, 1);
  layout->addWidget(cancel_);
  view_->setFixedHeight(52);
}

QWidget* QXScriptProgressController::view() {
  if (!view_) loadView();
  return view_;
}
QLabel* QXScriptProgressController::zippingMessage() { return view(), message_.data(); }
QProgressBar* QXScriptProgressController::progress() { return view(), progress_.data(); }
QPushButton* QXScriptProgressController::cancelButton() { return view(), cancel_.data(); }

void QXScriptProgressController::archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t) {
  replace_->resetApplyToAll();
}

void QXScriptProgressController::archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t percent) {
  QProgressBar* bar = progress();
  bar->setRange(0, 100);
  bar->setValue(int(percent));
}

void QXScriptProgressController::leave() {
  if (left_.exchange(true)) return;
  auto keep = shared_from_this();
  if (QXScriptProgressWindowController* window = delegate()) window->progressControllerFinished(keep);
  else detach();
}

void QXScriptProgressController::archivingOperationFinished(QXZipOperation*) { leave(); }
// Any thread may cancel: the row leaves its window on the main thread.
void QXScriptProgressController::archivingOperationCancelled(QXZipOperation*) {
  if (MainThread::isCurrent()) {
    leave();
    return;
  }
  hopLater([keep = shared_from_this()] { keep->leave(); });
}

std::optional<int> QXScriptProgressController::replacePromptForOperation(QXZipOperation*, const QString& fileName) {
  replace_->setDetail(formatString(
      localizedString("An item named \"%@\" already exists in this location. Do you want to replace it with the "
                      "one you're unzipping?"),
      {QFileInfo(fileName).fileName()}));
  const int answer = replace_->showModal();
  return answer == 0 ? 0 : answer == 1 ? 1 : 5;
}

std::optional<int> QXScriptProgressController::replacePromptForOperation(QXZipOperation*, const QString&,
                                                                         const QString&, const QString&, bool) {
  return 0;
}

void QXScriptProgressController::cancel() {
  if (auto op = operation_.lock()) op->cancel();
}

void QXScriptProgressController::detach() {
  delegate_.store(nullptr);
  archive_.store(nullptr);
  if (view_) view_->deleteLater();
  operation_.reset();
}

}  // namespace quova
