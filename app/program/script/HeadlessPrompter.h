// The prompts of a headless instance, which no one can answer: every alert and dialog gets its cancel
// answer at once (an alert's "Cancel" or "Stop" button when it has one, else its default; a dialog is
// rejected, so a password prompt is cancelled and a replace question stops), every panel is cancelled,
// and what was asked goes to standard error and the log.
#pragma once

#include "platform/Panels.h"
#include "platform/Prompter.h"

namespace quova {

class HeadlessPrompter final : public Prompter {
 public:
  int runAlert(const AlertRequest& alert) override;
  void beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) override;
  int runDialog(QDialog* dialog) override;
  void beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) override;
  bool keyWindowIsPanel() const override { return false; }
  bool hasUser() const override { return false; }
};

class HeadlessPanels final : public Panels {
 public:
  PanelResult runModal(const PanelRequest& request) override;
  void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) override;
};

}  // namespace quova
