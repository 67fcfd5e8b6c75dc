// Steps are consumed in order; a prompt must match the front step's kind and text.
#include "testsupport/doubles/ScriptedPrompter.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/MainThread.h"

namespace quova {

ScriptedPrompter::ScriptedPrompter() = default;

void ScriptedPrompter::expect(PromptStep step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
}

// Appends to the steps already queued. Nothing is queued unless the text parses as an array.
bool ScriptedPrompter::loadScript(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
  if (!doc.isArray()) {
    if (error) *error = "not a JSON array: " + pe.errorString();
    return false;
  }
  for (const auto& v : doc.array()) {
    const QJsonObject o = v.toObject();
    // A step without a kind is an alert. One without a match fits any alert, since every text
    // contains the empty string, but only a dialog with an empty object name.
    expect(PromptStep{o.value("kind").toString("alert"), o.value("match").toString(), o.value("answer").toString(), {}});
  }
  return true;
}

// Gives null when no script is named, so the caller can choose another prompter. A script that
// cannot be loaded still gives a prompter, with the reason in failures().
std::unique_ptr<ScriptedPrompter> ScriptedPrompter::fromEnvironment() {
  const QString script = qEnvironmentVariable("QUOVA_PROMPT_SCRIPT");
  if (script.isEmpty()) return nullptr;
  auto p = std::make_unique<ScriptedPrompter>();
  QString error;
  if (!p->loadScript(script, &error)) p->fail(error);
  p->setLogFile(qEnvironmentVariable("QUOVA_PROMPT_LOG"));
  return p;
}

QStringList ScriptedPrompter::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

QStringList ScriptedPrompter::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

std::size_t ScriptedPrompter::remaining() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

// Takes the mutex itself, so callers must not hold it.
void ScriptedPrompter::record(const QString& line) {
  std::lock_guard lock(mutex_);
  log_ << line;
  if (!logFile_.isEmpty()) {
    // Opened and closed again for each line, so the lines written so far can be read while the
    // tests still run.
    QFile f(logFile_);
    if (f.open(QIODevice::Append)) f.write((line + "\n").toUtf8());
  }
}

// The handler runs last and without the mutex, so it can already read this failure through
// failures() and log().
void ScriptedPrompter::fail(const QString& why) {
  record("failure: " + why);
  {
    std::lock_guard lock(mutex_);
    failures_ << why;
  }
  if (onFailure_) onFailure_(why);
}

// A step is consumed only if it fits. An unexpected alert leaves the front step in place, where it
// waits for a later prompt and still counts in remaining().
int ScriptedPrompter::answerAlert(const AlertRequest& alert, const QString& how) {
  record(QString("%1 alert: %2 | %3 | %4").arg(how, alert.message, alert.informativeText, alert.buttonTitles().join(", ")));
  PromptStep step;
  {
    std::lock_guard lock(mutex_);
    if (!steps_.empty() && steps_.front().kind == "alert" && alert.message.contains(steps_.front().match)) {
      step = steps_.front();
      steps_.pop_front();
    } else {
      // A new PromptStep has the kind "alert", so the kind must be emptied to mark that no step
      // was found.
      step.kind.clear();
    }
  }
  if (step.kind.isEmpty()) {
    fail("unexpected alert: " + alert.message);
    return kAlertFirstButton;
  }
  // "Return" presses the default button.
  const int i = step.answer == "Return" ? alert.defaultButton : static_cast<int>(alert.buttonTitles().indexOf(step.answer));
  // An unknown title gives index -1. The step is already consumed by then, so the next prompt
  // meets the following step.
  if (i < 0 || i >= alert.buttonTitles().size()) {
    fail("alert \"" + alert.message + "\" has no button " + step.answer);
    return kAlertFirstButton;
  }
  record("answer: " + alert.buttonTitles().value(i));
  // Results count up from kAlertFirstButton: with the titles OK and Cancel, the answer Cancel has
  // index 1 and returns kAlertFirstButton + 1.
  return kAlertFirstButton + i;
}

// Works like answerAlert, but the object name must equal the match in full.
int ScriptedPrompter::answerDialog(QDialog* dialog, const QString& how) {
  const QString name = dialog ? dialog->objectName() : QString();
  record(QString("%1 dialog: %2").arg(how, name));
  PromptStep step;
  {
    std::lock_guard lock(mutex_);
    if (!steps_.empty() && steps_.front().kind == "dialog" && steps_.front().match == name) {
      step = steps_.front();
      steps_.pop_front();
    } else {
      step.kind.clear();
    }
  }
  if (step.kind.isEmpty()) {
    fail("unexpected dialog: " + name);
    return QDialog::Rejected;
  }
  // Runs without the mutex and before the result is returned, so the caller reads the filled
  // fields.
  if (step.fill && dialog) step.fill(dialog);
  record("answer: " + step.answer);
  if (step.answer == "accept") return QDialog::Accepted;
  if (step.answer == "reject") return QDialog::Rejected;
  // A number is returned as it is, "2" as 2; text that is not a number gives 0, the same value as
  // Rejected.
  return step.answer.toInt();
}

int ScriptedPrompter::runAlert(const AlertRequest& alert) { return answerAlert(alert, "modal"); }

void ScriptedPrompter::beginAlertSheet(QWidget*, const AlertRequest& alert, std::function<void(int)> done) {
  // The script is consulted when the task runs, not when the sheet is opened, so a step added in
  // between still counts. The alert is copied for that reason.
  MainThread::post([this, alert, done = std::move(done)]() {
    const int answer = answerAlert(alert, "sheet");
    if (done) done(answer);
  });
}

int ScriptedPrompter::runDialog(QDialog* dialog) { return answerDialog(dialog, "modal"); }

void ScriptedPrompter::beginDialogSheet(QWidget*, QDialog* dialog, std::function<void(int)> done) {
  // Only the pointer is captured, so the dialog and this prompter must live until the task has
  // run.
  MainThread::post([this, dialog, done = std::move(done)]() {
    const int answer = answerDialog(dialog, "sheet");
    if (done) done(answer);
  });
}

}  // namespace quova
