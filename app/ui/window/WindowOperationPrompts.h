// The window's replace, overwrite and retry windows, made once and reused by every operation of the
// window. Runs may come from any thread; the windows' own changes are made on the main thread.
#pragma once

#include <QPointer>

#include "core/documents/QXOverwriteWindowController.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/documents/QXRetryWindowController.h"
#include "core/window/OperationPrompts.h"

namespace quova {

class WindowOperationPrompts final : public OperationPrompts {
 public:
  WindowOperationPrompts();
  ~WindowOperationPrompts() override;
  int runReplace(const QString& detail) override;
  int runReplace(const QString& title, const QString& caption, const QString& detail, bool multipleFileMode) override;
  int runOverwrite(const QString& title, const QString& caption, const QString& detail) override;
  int runRetry(const QString& title, const QString& caption, const QString& detail) override;
  void setSingleFileMode(bool single) override;
  void setDisplayMode(Kind kind, bool single) override;

  QXReplaceWindowController* replaceController() const { return replace_; }
  QXOverwriteWindowController* overwriteController() const { return overwrite_; }
  QXRetryWindowController* retryController() const { return retry_; }

 private:
  QPointer<QXReplaceWindowController> replace_;
  QPointer<QXOverwriteWindowController> overwrite_;
  QPointer<QXRetryWindowController> retry_;
};

}  // namespace quova
