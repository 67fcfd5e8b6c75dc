// A prompter for the picture tests that keeps every alert it is asked to show and answers it at once,
// so that a test can check the alert's text and save its screen.
#pragma once

#include <QDialog>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/Prompter.h"
#include "platform/WidgetPrompter.h"
#include "testsupport/Screens.h"

namespace qvpeer {

class CapturingPrompter final : public quova::Prompter {
 public:
  CapturingPrompter() { quova::Prompter::setShared(this); }
  ~CapturingPrompter() override { quova::Prompter::setShared(nullptr); }
  int runAlert(const quova::AlertRequest& alert) override {
    alerts.push_back(alert);
    return 0;
  }
  void beginAlertSheet(QWidget*, const quova::AlertRequest& alert, std::function<void(int)> done) override {
    alerts.push_back(alert);
    if (done) done(0);
  }
  int runDialog(QDialog*) override { return 0; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override {
    if (done) done(0);
  }
  bool keyWindowIsPanel() const override { return false; }
  // Waits for the first alert (posted to the main thread) and saves its screen under `name`.
  bool saveFirstAlert(const QString& name) {
    if (!QTest::qWaitFor([&] { return !alerts.empty(); }, 10000)) return false;
    std::unique_ptr<QDialog> box(quova::makeAlertBox(alerts.front(), nullptr));
    box->adjustSize();
    qvtest::SaveScreens(box.get(), name);
    return true;
  }
  std::vector<quova::AlertRequest> alerts;
};

}  // namespace qvpeer
