// The one window that shows the rows of all scripted operations, first added at the top. It is
// min(n, 5) row heights plus 20 high and scrolls beyond five rows; it closes with its last row and
// opens again with the next. A process-wide lock guards the rows and the layout.
#pragma once

#include <QPointer>
#include <memory>
#include <mutex>
#include <vector>

class QScrollArea;
class QWidget;

namespace quova {

class QXScriptProgressController;

class QXScriptProgressWindowController {
 public:
  static QXScriptProgressWindowController& sharedProgressWindow();

  void addProgressController(const std::shared_ptr<QXScriptProgressController>& row);
  void progressControllerFinished(const std::shared_ptr<QXScriptProgressController>& row);
  void layoutControllers();

  QWidget* window();
  QScrollArea* scrollView();
  QWidget* docView();
  std::vector<std::shared_ptr<QXScriptProgressController>> activeControllers() const;

 private:
  QXScriptProgressWindowController() = default;
  void loadWindow();

  mutable std::recursive_mutex lock_;
  std::vector<std::shared_ptr<QXScriptProgressController>> rows_;
  QPointer<QWidget> window_;
  QPointer<QScrollArea> scroll_;
  QPointer<QWidget> doc_;
};

}  // namespace quova
