// Alerts become QMessageBoxes whose buttons map back to 1000 + index. Their texts hold names from
// archives, files and servers, so both are plain text and neither label opens a link. A sheet dialog is parented to its
// window, made window-modal and opened; when it finishes, its callback runs and the window's next queued
// sheet opens.
#include "platform/WidgetPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>

namespace quova {
namespace {

// Blocking alerts and dialogs run through exec(), while sheets wait in a queue kept for each
// window. A sheet opens at once if its window shows none; otherwise the finished signal of the one
// before it removes that entry, runs its callback and moves the queue on. Callers get here through
// shared(), which prefers the prompter stored in this pointer; it is not owned and is never
// deleted here.
std::atomic<Prompter*> g_prompter{nullptr};

int alertAnswer(QMessageBox* box) {
  // The list keeps the order of the titles, which the box's own layout may not. The second title
  // gives index 1, so kAlertFirstButton + 1; with no clicked button indexOf gives -1 and the first
  // button's answer is returned.
  const auto buttons = box->property("quovaButtons").value<QList<QObject*>>();
  const int i = static_cast<int>(buttons.indexOf(box->clickedButton()));
  return kAlertFirstButton + (i < 0 ? 0 : i);
}

}  // namespace

Prompter& Prompter::shared() {
  static WidgetPrompter widgets;
  Prompter* p = g_prompter.load();
  return p ? *p : widgets;
}

void Prompter::setShared(Prompter* prompter) { g_prompter.store(prompter); }

QDialog* makeAlertBox(const AlertRequest& alert, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setTextFormat(Qt::PlainText);
  if (!alert.windowTitle.isEmpty()) box->setWindowTitle(alert.windowTitle);
  // An alert with only an informative text says it as its message: an empty message leaves a blank line
  // above it.
  if (alert.message.isEmpty()) {
    box->setText(alert.informativeText);
  } else {
    box->setText(alert.message);
    box->setInformativeText(alert.informativeText);
  }
  // Runs after the texts are set, because setInformativeText() makes its label only then.
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // the icon
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(label->textInteractionFlags() &
                                   ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
  }
  box->setIcon(alert.style == AlertRequest::Style::Critical        ? QMessageBox::Critical
               : alert.style == AlertRequest::Style::Informational ? QMessageBox::Information
                                                                   : QMessageBox::Warning);
  QList<QObject*> buttons;
  const QStringList titles = alert.buttonTitles();
  // An index outside the titles falls back to the first button: 3 with two titles becomes 0.
  const int defaultIndex = alert.defaultButton >= 0 && alert.defaultButton < titles.size() ? alert.defaultButton : 0;
  for (const QString& title : titles) {
    QPushButton* b = box->addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    // The new button is not in the list yet, so the list's size is its index.
    if (buttons.size() == defaultIndex) box->setDefaultButton(b);
    buttons << b;
  }
  box->setProperty("quovaButtons", QVariant::fromValue(buttons));
  return box;
}

int WidgetPrompter::runAlert(const AlertRequest& alert) {
  QDialog* d = makeAlertBox(alert, nullptr);
  auto* box = static_cast<QMessageBox*>(d);
  box->setWindowModality(Qt::ApplicationModal);
  box->exec();
  // The answer is read from the box, so this must come before the delete.
  const int answer = alertAnswer(box);
  delete box;
  return answer;
}

void WidgetPrompter::beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) {
  if (window == nullptr) {
    const int answer = runAlert(alert);
    if (done) done(answer);
    return;
  }
  auto* box = static_cast<QMessageBox*>(makeAlertBox(alert, window));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog's result is ignored: with custom buttons QMessageBox's result is opaque, so the
  // clicked button is looked up instead.
  enqueue(window, box, [box, done = std::move(done)](int) {
    if (done) done(alertAnswer(box));
  });
}

int WidgetPrompter::runDialog(QDialog* dialog) {
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog->exec();
}

void WidgetPrompter::beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) {
  if (window == nullptr) {
    // Without a window the call blocks, and done runs before it returns.
    const int r = runDialog(dialog);
    if (done) done(r);
    return;
  }
  enqueue(window, dialog, std::move(done));
}

void WidgetPrompter::enqueue(QWidget* window, QDialog* dialog, std::function<void(int)> done) {
  sheets_[window].push_back(Pending{dialog, std::move(done)});
  // The maps are keyed by address, so a later window at the same address must not inherit this
  // one's queue.
  QObject::connect(window, &QObject::destroyed, [this, window]() {
    sheets_.erase(window);
    showing_.erase(window);
  });
  if (!showing_[window]) showNext(window);
}

void WidgetPrompter::showNext(QWidget* window) {
  // Entries whose dialog was deleted while waiting are dropped without running their callbacks.
  auto it = sheets_.find(window);
  while (it != sheets_.end() && !it->second.empty() && it->second.front().dialog.isNull()) it->second.pop_front();
  if (it == sheets_.end() || it->second.empty()) {
    showing_[window] = false;
    return;
  }
  showing_[window] = true;
  Pending& p = it->second.front();
  QDialog* dialog = p.dialog;
  // setParent() resets the window flags unless they are passed along.
  if (dialog->parentWidget() != window) dialog->setParent(window, dialog->windowFlags() | Qt::Sheet);
  dialog->setWindowModality(Qt::WindowModal);
  QObject::connect(dialog, &QDialog::finished, window, [this, window](int result) {
    auto it = sheets_.find(window);
    if (it == sheets_.end() || it->second.empty()) return;
    // The entry leaves the queue before its callback runs, while showing_ stays true. With A and B
    // queued, a callback of A that adds C only appends it, and showNext() then opens B.
    auto done = std::move(it->second.front().done);
    it->second.pop_front();
    if (done) done(result);
    showNext(window);
  }, Qt::SingleShotConnection);
  dialog->open();
}

bool WidgetPrompter::keyWindowIsPanel() const {
  QWidget* key = QApplication::activeWindow();
  // A window never marked has no such property, which reads as false.
  return key != nullptr && (qobject_cast<QFileDialog*>(key) != nullptr || key->property("quovaPanel").toBool());
}

void WidgetPrompter::markAsPanel(QWidget* window) { window->setProperty("quovaPanel", true); }

}  // namespace quova
