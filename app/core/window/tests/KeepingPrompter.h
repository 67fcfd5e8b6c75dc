// The scripted prompter, keeping each alert it was asked (modal ones in alerts, sheets in sheets) so
// that a test can look at it and save it.
#pragma once

#include <QList>

#include "testsupport/doubles/ScriptedPrompter.h"

namespace qvwin {

class KeepingPrompter final : public quova::Prompter {
 public:
  explicit KeepingPrompter(quova::ScriptedPrompter* inner) : inner_(inner) {}
  QList<quova::AlertRequest> alerts;
  QList<quova::AlertRequest> sheets;
  int runAlert(const quova::AlertRequest& alert) override {
    alerts << alert;
    return inner_->runAlert(alert);
  }
  void beginAlertSheet(QWidget* w, const quova::AlertRequest& a, std::function<void(int)> done) override {
    sheets << a;
    inner_->beginAlertSheet(w, a, std::move(done));
  }
  int runDialog(QDialog* dialog) override { return inner_->runDialog(dialog); }
  void beginDialogSheet(QWidget* w, QDialog* d, std::function<void(int)> done) override {
    inner_->beginDialogSheet(w, d, std::move(done));
  }
  bool keyWindowIsPanel() const override { return inner_->keyWindowIsPanel(); }

 private:
  quova::ScriptedPrompter* inner_;
};

}  // namespace qvwin
