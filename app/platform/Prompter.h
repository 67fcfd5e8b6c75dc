// Every alert and custom dialog of the application goes through the prompter. An alert or dialog is
// either modal (the call blocks and returns the answer) or a sheet on a window (the answer arrives later
// through a callback; a window shows one sheet at a time and queues the others). Alert answers are
// 1000 for the first button, 1001 for the second, and so on.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace quova {

struct AlertRequest {
  enum class Style { Warning, Informational, Critical };
  QString message;
  QString informativeText;
  QStringList buttons;  // empty: one "OK"
  Style style = Style::Warning;
  int defaultButton = 0;  // the index of the button Return presses
  QString windowTitle{};  // empty: the application's

  QStringList buttonTitles() const { return buttons.isEmpty() ? QStringList{"OK"} : buttons; }
};

constexpr int kAlertFirstButton = 1000;

class Prompter {
 public:
  virtual ~Prompter() = default;

  virtual int runAlert(const AlertRequest& alert) = 0;
  virtual void beginAlertSheet(QWidget* window, const AlertRequest& alert, std::function<void(int)> done) = 0;
  // A dialog's answer is its QDialog result (QDialog::Accepted or Rejected, or its own done() code).
  virtual int runDialog(QDialog* dialog) = 0;
  virtual void beginDialogSheet(QWidget* window, QDialog* dialog, std::function<void(int)> done) = 0;
  // Whether the key window is a panel (an open or save panel, or a window marked as one).
  virtual bool keyWindowIsPanel() const = 0;
  // Whether a person answers the prompts (a headless instance gives its own answers at once).
  virtual bool hasUser() const { return true; }

  static Prompter& shared();
  static void setShared(Prompter* prompter);  // nullptr restores the widget prompter
};

}  // namespace quova
