// Layout: caption (bold), detail (both plain text: they hold names from archives and files), the apply-to-all box on the left of the button row. Stop is the
// default button, so Return stops.
#include "core/documents/PromptWindowController.h"

#include <QCheckBox>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/DocumentStrings.h"
#include "core/documents/MainHop.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"

namespace quova {

PromptWindowController::PromptWindowController(const QString& objectName, const QString& first, int firstCode,
                                                   const QString& second, int secondCode)
    : firstCode_(firstCode), secondCode_(secondCode) {
  setObjectName(objectName);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  caption_ = new QLabel(this);
  caption_->setObjectName("captionText");
  caption_->setTextFormat(Qt::PlainText);
  QFont bold = caption_->font();
  bold.setBold(true);
  caption_->setFont(bold);
  caption_->setWordWrap(true);
  detail_ = new QLabel(this);
  detail_->setObjectName("detailText");
  detail_->setTextFormat(Qt::PlainText);
  detail_->setWordWrap(true);
  detail_->setMinimumWidth(380);
  layout->addWidget(caption_);
  layout->addWidget(detail_);
  layout->addSpacing(8);
  auto* row = new QHBoxLayout;
  applyAll_ = new QCheckBox(localizedString("Apply to all"), this);
  applyAll_->setObjectName("applyAllButton");
  row->addWidget(applyAll_);
  row->addStretch();
  firstButton_ = new QPushButton(localizedString(first), this);
  secondButton_ = new QPushButton(localizedString(second), this);
  stop_ = new QPushButton(localizedString("Stop"), this);
  stop_->setObjectName("stopButton");
  for (QPushButton* b : {firstButton_, secondButton_, stop_}) {
    b->setAutoDefault(false);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { buttonPushed(b); });
  }
  stop_->setDefault(true);
  layout->addLayout(row);
}

void PromptWindowController::applyLater(const std::function<void()>& change) {
  QPointer<PromptWindowController> self(this);
  hopLater([self, change] {
    if (self) change();
  });
}

void PromptWindowController::applyNowOrLater(const std::function<void()>& change) {
  if (MainThread::isCurrent())
    change();
  else
    applyLater(change);
}

void PromptWindowController::setTitile(const QString& title) {
  applyLater([this, title] { setWindowTitle(title); });
}
void PromptWindowController::setCaption(const QString& caption) {
  applyLater([this, caption] { caption_->setText(caption); });
}
void PromptWindowController::setDetail(const QString& detail) {
  applyLater([this, detail] { detail_->setText(detail); });
}

void PromptWindowController::resetApplyToAll() {
  applyNowOrLater([this] { applyAll_->setChecked(false); });
}

bool PromptWindowController::applyAllTicked() const {
  bool ticked = false;
  hopAndWait([&] { ticked = applyAll_->isChecked(); });
  return ticked;
}

int PromptWindowController::answerFor(int code) const {
  if (code == firstCode_ || code == secondCode_ || code == 2) return code;
  return last_.load();
}

int PromptWindowController::takeAnswer(int code) {
  const int answer = answerFor(code);
  last_.store(answer);
  return answer;
}

void PromptWindowController::buttonPushed(QObject* sender) {
  int code = -1;
  if (sender == firstButton_) code = firstCode_;
  else if (sender == secondButton_) code = secondCode_;
  else if (sender == stop_) code = 2;
  const int answer = takeAnswer(code);
  done(answer);
}

void PromptWindowController::reject() { buttonPushed(stop_); }

int PromptWindowController::runModalOnMainThread() {
  int code = 0;
  hopAndWait([&] {
    stop_->setDefault(true);
    code = Prompter::shared().runDialog(this);
  });
  // A button already took its answer; a scripted answer is taken here (taking it twice is harmless).
  int answer = 0;
  hopAndWait([&] { answer = takeAnswer(code); });
  return answer;
}

}  // namespace quova
