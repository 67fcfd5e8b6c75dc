// Sheets are answered from the main queue, as a real sheet's answer would arrive.
#include "program/script/HeadlessPrompter.h"

#include <QDialog>
#include <QLabel>
#include <cstdio>

#include "base/shell/QXLogger.h"
#include "core/documents/PromptWindowController.h"
#include "platform/MainThread.h"

namespace quova {
namespace {

// The text goes out in the local encoding and is flushed at once, so a reader of standard error
// sees it in step with the command's progress.
void tell(const QString& text) {
  std::fprintf(stderr, "quova: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  QXLog_("Headless: " + text);
}

// Answers count up from kAlertFirstButton in the order of the titles: with "OK" and "Cancel" the
// answer is kAlertFirstButton + 1. The first match wins, and an alert with neither title gets its
// first button.
int cancelAnswer(const AlertRequest& alert) {
  const QStringList titles = alert.buttonTitles();
  for (int i = 0; i < titles.size(); ++i)
    if (titles[i] == "Cancel" || titles[i] == "Stop") return kAlertFirstButton + i;
  return kAlertFirstButton;
}

QString describe(const AlertRequest& alert) {
  return alert.informativeText.isEmpty() ? alert.message : alert.message + " " + alert.informativeText;
}

// A dialog has no message of its own to quote, so its object name and the text of its non-empty
// labels stand in for one.
QString describe(QDialog* dialog) {
  QStringList texts;
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (!l->text().isEmpty()) texts << l->text();
  return dialog->objectName() + (texts.isEmpty() ? QString() : ": " + texts.join(" "));
}

}  // namespace

int HeadlessPrompter::runAlert(const AlertRequest& alert) {
  tell(describe(alert));
  return cancelAnswer(alert);
}

void HeadlessPrompter::beginAlertSheet(QWidget*, const AlertRequest& alert, std::function<void(int)> done) {
  tell(describe(alert));
  // The answer is worked out before posting and only the callback and the number are captured, so
  // the posted call needs nothing from the alert, which may be gone by then.
  const int answer = cancelAnswer(alert);
  MainThread::post([done, answer]() {
    if (done) done(answer);
  });
}

int HeadlessPrompter::runDialog(QDialog* dialog) {
  tell(describe(dialog) + " (cancelled)");
  // A replace, overwrite or retry question stops (its Stop code); any other dialog is rejected.
  if (qobject_cast<PromptWindowController*>(dialog)) return 2;
  return QDialog::Rejected;
}

void HeadlessPrompter::beginDialogSheet(QWidget*, QDialog* dialog, std::function<void(int)> done) {
  tell(describe(dialog) + " (cancelled)");
  // The dialog is described before this point and is not captured, so the callback does not depend
  // on its lifetime.
  MainThread::post([done]() {
    if (done) done(QDialog::Rejected);
  });
}

PanelResult HeadlessPanels::runModal(const PanelRequest& request) {
  tell("panel \"" + request.title + "\" (cancelled)");
  // A default-made PanelResult stands for a cancelled panel, here and in the sheet below.
  return {};
}

void HeadlessPanels::beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) {
  tell("panel \"" + request.title + "\" (cancelled)");
  MainThread::post([done]() { done({}); });
}

}  // namespace quova
