// The prompter of the tests. It takes a script of expected prompts with their answers and answers each
// prompt with the next step of the script: modal prompts at once, sheets asynchronously (posted to the
// main thread, one at a time per window). A prompt the script does not expect there is a failure: it is
// recorded, handed to the failure handler (a test makes it a test failure) and answered with the default
// (the first button, or a rejected dialog). Every prompt is logged as one line.
// A script file is a JSON array of steps: {"kind": "alert" | "dialog", "match": TEXT, "answer": TEXT}.
// For an alert, match is the message (or a part of it) and answer a button title ("Return": the default
// button); for a dialog, match
// is the dialog's object name and answer "accept", "reject" or a result number.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Prompter.h"

namespace quova {

struct PromptStep {
  QString kind = "alert";
  QString match;
  QString answer;
  std::function<void(QDialog*)> fill;  // sets a dialog's fields before it is answered
};

class ScriptedPrompter final : public Prompter {
 public:
  ScriptedPrompter();

  void expect(PromptStep step);
  void expectAlert(const QString& message, const QString& answer) { expect(PromptStep{"alert", message, answer, {}}); }
  bool loadScript(const QString& path, QString* error = nullptr);
  // The step list of the file named by $QUOVA_PROMPT_SCRIPT, when set; prompts are also appended to the
  // file named by $QUOVA_PROMPT_LOG.
  static std::unique_ptr<ScriptedPrompter> fromEnvironment();

  void setFailureHandler(std::function<void(const QString&)> handler) { onFailure_ = std::move(handler); }
  void setKeyWindowIsPanel(bool panel) { keyIsPanel_ = panel; }
  void setLogFile(const QString& path) { logFile_ = path; }

  QStringList log() const;
  QStringList failures() const;
  std::size_t remaining() const;

  int runAlert(const AlertRequest& alert) override;
  void beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) override;
  int runDialog(QDialog* dialog) override;
  void beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) override;
  bool keyWindowIsPanel() const override { return keyIsPanel_; }

 private:
  int answerAlert(const AlertRequest& alert, const QString& how);
  int answerDialog(QDialog* dialog, const QString& how);
  void record(const QString& line);
  void fail(const QString& why);

  mutable std::mutex mutex_;
  std::deque<PromptStep> steps_;
  QStringList log_;
  QStringList failures_;
  std::function<void(const QString&)> onFailure_;
  bool keyIsPanel_ = false;
  QString logFile_;
};

}  // namespace quova
