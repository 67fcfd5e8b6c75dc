// Each window is a QDialog of the prompt windows; showModal runs it on the main thread through the
// prompter, so tests answer it with the scripted prompter.
#include "ui/window/WindowOperationPrompts.h"

#include <QCheckBox>
#include <QPushButton>

#include "platform/MainThread.h"

namespace quova {

namespace {
// Runs three reusable prompt windows and hands back the result of showModal. The run methods fill
// in the texts and then show the window, while the mode methods only set which buttons are visible
// and clear the apply-to-all choice. Changes to buttons go through onMain, so a worker thread can
// call these methods too. The windows are held by QPointer and checked before use, as one may
// already have been destroyed.
void onMain(const std::function<void()>& work) {
  if (MainThread::isCurrent()) work();
  else MainThread::runAndWait(work);
}
}  // namespace

WindowOperationPrompts::WindowOperationPrompts()
    : replace_(new QXReplaceWindowController), overwrite_(new QXOverwriteWindowController), retry_(new QXRetryWindowController) {}

WindowOperationPrompts::~WindowOperationPrompts() {
  // The windows are created without a parent, so they are deleted here. For one that is already
  // gone data() is null, and deleting null does nothing.
  delete replace_.data();
  delete overwrite_.data();
  delete retry_.data();
}

int WindowOperationPrompts::runReplace(const QString& detail) {
  // When the window is gone nothing is shown and the caller gets 2.
  if (!replace_) return 2;
  // Only the detail is replaced: title, caption and visible buttons stay as an earlier call left
  // them, because the window is reused.
  replace_->setDetail(detail);
  return replace_->showModal();
}

int WindowOperationPrompts::runReplace(const QString& title, const QString& caption, const QString& detail,
                                       bool multipleFileMode) {
  if (!replace_) return 2;
  replace_->setTitile(title);
  replace_->setCaption(caption);
  replace_->setDetail(detail);
  onMain([this, multipleFileMode] {
    // Checked again, since the window can disappear while another thread waits for its turn on the
    // main thread.
    if (!replace_) return;
    replace_->applyAllButton()->setVisible(multipleFileMode);
    replace_->dontReplaceButton()->setVisible(multipleFileMode);
  });
  return replace_->showModal();
}

int WindowOperationPrompts::runOverwrite(const QString& title, const QString& caption, const QString& detail) {
  if (!overwrite_) return 2;
  overwrite_->setTitile(title);
  overwrite_->setCaption(caption);
  overwrite_->setDetail(detail);
  return overwrite_->showModal();
}

int WindowOperationPrompts::runRetry(const QString& title, const QString& caption, const QString& detail) {
  if (!retry_) return 2;
  retry_->setTitile(title);
  retry_->setCaption(caption);
  retry_->setDetail(detail);
  return retry_->showModal();
}

void WindowOperationPrompts::setSingleFileMode(bool single) {
  onMain([this, single] {
    if (!replace_) return;
    replace_->applyAllButton()->setVisible(!single);
    replace_->dontReplaceButton()->setVisible(true);
    // The window outlives the operation, so a choice left from the last one would otherwise carry
    // over.
    replace_->resetApplyToAll();
  });
}

void WindowOperationPrompts::setDisplayMode(Kind kind, bool single) {
  onMain([this, kind, single] {
    // The three controllers are different types, and the casts give the conditional one common
    // type.
    PromptWindowController* window = kind == Kind::Replace     ? static_cast<PromptWindowController*>(replace_.data())
                                       : kind == Kind::Overwrite ? static_cast<PromptWindowController*>(overwrite_.data())
                                                                 : static_cast<PromptWindowController*>(retry_.data());
    if (!window) return;
    window->resetApplyToAll();
    window->applyAllButton()->setVisible(!single);
    // For Retry, window is retry_ itself, so the null check above covers this use.
    if (kind == Kind::Retry) retry_->skipButton()->setVisible(!single);
  });
}

}  // namespace quova
