// The window benchmarks' prompter: every alert and dialog is answered at once with its first button, and
// the modal ones are counted.
#pragma once

#include "platform/Prompter.h"

namespace quova::bench {

class AnsweringPrompter final : public Prompter {
 public:
  int prompts = 0;
  int runAlert(const AlertRequest&) override { return ++prompts, kAlertFirstButton; }
  void beginAlertSheet(QWidget*, const AlertRequest&, std::function<void(int)> done) override { done(kAlertFirstButton); }
  int runDialog(QDialog*) override { return ++prompts, 1; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override { done(1); }
  bool keyWindowIsPanel() const override { return false; }
};

}  // namespace quova::bench
