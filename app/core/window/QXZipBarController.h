// The zip bar's state: status mode (where the archive lies, the size graph, the path bar and the back
// button), progress mode (the running operation with Cancel) and burn mode (disc usage and the disc
// size in place of the graph). The totals are 64-bit byte counts. The disc size follows the compressed
// total one menu item at a time unless the user chose one. Monitoring an operation shows a hidden strip
// and hides it again when the operation ends. The widget (widgets/ZipBarView) draws this state and
// turns clicks into calls.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/window/PathBarCells.h"

namespace quova {

class QXZipOperation;
class Operation;
class WindowHost;

class QXZipBarController : public QObject {
  Q_OBJECT
 public:
  enum Mode { Status = 0, Progress = 1, Burn = 2 };
  // The disc-size menu: capacities in megabytes.
  static const QList<int>& discSizesMegaBytes();
  static int64_t bytesFromMegaBytes(int64_t mb) { return mb * 1000000; }

  explicit QXZipBarController(WindowHost* collaborators, QObject* parent = nullptr);

  // The window's strip: whether it is hidden, and the window's toggle of it.
  void setHostCallbacks(std::function<bool()> hostHidden, std::function<void()> toggleHost) {
    hostHidden_ = std::move(hostHidden);
    toggleHost_ = std::move(toggleHost);
  }

  int mode() const { return mode_; }
  void setMode(int mode);

  // Progress.
  void startMonitoringOperation(QXZipOperation* operation, bool isCloudTransfer = false);
  void stopMonitoring();
  bool isMonitoring() const { return monitoring_; }
  void cancelOperation();
  int64_t progressPercentage = 0, remainingItemCount = 0, sumOfOperateItems = 0, completedItems = 0;
  bool hidesAfterFinished() const { return hidesAfterFinished_; }
  bool displayCompletedAndSum = false;
  bool isDownloadingOrUploading() const { return downloading_; }
  bool cancelEnabled() const { return cancelEnabled_; }
  void setProgress(int64_t percent, int64_t remaining, int64_t sum);
  QString operationDescription;  // the monitored operation's caption ("Zipping", "Testing")

  // Totals and the graph.
  void setZippedSize(uint64_t bytes);
  void setUnzippedSize(uint64_t bytes);
  uint64_t zippedSize() const { return zipped_; }
  uint64_t unzippedSize() const { return unzipped_; }
  bool statsVisible() const { return statsVisible_; }

  // Burn mode.
  int selectedDiscIndex() const { return disc_; }
  bool discManuallySelected() const { return manual_; }
  // A choice in the disc-size menu; `byUser` marks it as the user's.
  void selectDisc(int index, bool byUser);
  int64_t discCapacity() const { return discCapacity_; }
  int discPercentage() const;
  QString discPercentageText() const;
  void burnToDisc();
  bool burnChecked = false;
  std::function<void(int)> burnDelegate;

  // Status.
  void changeGoBackButtonState(bool enabled);
  bool goBackEnabled() const { return goBack_; }
  QString goBackImage() const { return goBack_ ? "back-arrow-enabled" : "back-arrow-disabled"; }
  void showSelectedBackground(bool selected);
  bool selectedBackground() const { return selected_; }
  QString backgroundImage() const { return selected_ ? "zip-bar-center_select" : "zip-bar-center"; }
  void setPath(const PathBarCells& cells);
  const PathBarCells& path() const { return path_; }
  std::function<void()> goBackAction;
  void goBack() {
    if (goBackAction) goBackAction();
  }

 signals:
  void changed();

 private:
  void updateStatsVisibility();
  int mode_ = Status;
  bool burnMode_ = false;  // burn mode, also while an operation's progress shows
  bool monitoring_ = false;
  std::weak_ptr<Operation> operation_;
  bool hidesAfterFinished_ = false, downloading_ = false, cancelEnabled_ = true;
  uint64_t zipped_ = 0, unzipped_ = 0;
  bool statsVisible_ = false;
  int disc_ = 0;
  bool manual_ = false;
  int64_t discCapacity_ = 0;
  bool goBack_ = false, selected_ = true;
  PathBarCells path_;
  std::function<bool()> hostHidden_;
  std::function<void()> toggleHost_;
  WindowHost* collaborators_;
};

}  // namespace quova
