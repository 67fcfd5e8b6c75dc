// The prompter of the running application: QMessageBox alerts and the caller's dialogs, modal through
// exec(), as sheets through window-modal open() with one sheet per window at a time.
#pragma once

#include <QPointer>
#include <deque>
#include <map>

#include "platform/Prompter.h"

namespace quova {

class WidgetPrompter final : public Prompter {
 public:
  int runAlert(const AlertRequest& alert) override;
  void beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) override;
  int runDialog(QDialog* dialog) override;
  void beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) override;
  bool keyWindowIsPanel() const override;

  // Marks a window as a panel for keyWindowIsPanel().
  static void markAsPanel(QWidget* window);

 private:
  struct Pending {
    QPointer<QDialog> dialog;
    std::function<void(int)> done;
  };
  void enqueue(QWidget* window, QDialog* dialog, std::function<void(int)> done);
  void showNext(QWidget* window);

  std::map<QWidget*, std::deque<Pending>> sheets_;
  std::map<QWidget*, bool> showing_;
};

// Builds the message box of an alert (also used by tests that look at it).
QDialog* makeAlertBox(const AlertRequest& alert, QWidget* parent);

}  // namespace quova
