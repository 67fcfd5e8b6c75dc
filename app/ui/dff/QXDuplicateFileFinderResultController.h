// The results window of one task: its groups of identical files, one group a row, where the user checks
// the copies to get rid of (one file of every group stays unchecked), keeps the newest or the oldest,
// narrows the list by size, previews a file, and moves the checked files to the Trash, deletes them or
// ignores them; the second tab lists the ignored files, which can be restored. Every action but a
// restore ends with the conclusion. Closing the window after an action drops the task's results and
// posts the refresh. Shown application-modal, without blocking.
#pragma once

#include <QWidget>
#include <memory>

#include "core/dff/DffResultsSession.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quova {

class DffResultsModel;
class DffResultsTableView;
class QXHighlightBox;

class QXDuplicateFileFinderResultController : public QWidget {
  Q_OBJECT

 public:
  explicit QXDuplicateFileFinderResultController(std::shared_ptr<QXDuplicateFileFinderOperation> task, QWidget* parent = nullptr);
  ~QXDuplicateFileFinderResultController() override;
  // Opens the window (application-modal, returns at once).
  void present();

  DffResultsSession& session() { return session_; }
  DffResultsTableView* resultTableView() const { return table_; }
  QTableWidget* ignoredTableView() const { return ignored_; }
  QLabel* selectionDetailLabel() const { return summary_; }
  QComboBox* selectionPopup() const { return selectionPopup_; }
  QComboBox* filterPopup() const { return filterPopup_; }
  QXHighlightBox* deleteBox() const { return deleteBox_; }
  QXHighlightBox* wipeBox() const { return wipeBox_; }
  QXHighlightBox* ignoreBox() const { return ignoreBox_; }
  QXHighlightBox* removeIgnoredBox() const { return restoreBox_; }
  QPushButton* previewButton() const { return previewBtn_; }
  QWidget* coverView() const { return cover_; }
  bool inPreview() const { return inPreview_; }

  // The actions, as their buttons run them.
  void resultRowClicked(int row, int file);
  void showDuplicate();
  void showIgnored();
  void deleteAction();
  void wipeAction();
  void ignoreAction();
  void restoreIgnoredAction();
  void previewAction();
  void ignoredRowClicked(int row);

 signals:
  void closed();
  // A removal sequence has ended (after its conclusion).
  void actionFinished();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void updateAfterSelectionChange(bool resetPopup);
  void updateAfterIgnoreSelectionChange();
  void reloadTables();
  void removeChecked(DffResultsSession::Removal how);
  void showConclusion(const QList<DffRemoval>& notRemoved);
  void showPreviewPanel();
  QXHighlightBox* actionBox(const QString& name, const QString& title, const QString& text, void (QXDuplicateFileFinderResultController::*act)());

  DffResultsSession session_;
  DffResultsModel* model_;
  DffResultsTableView* table_;
  QTableWidget* ignored_;
  QStackedWidget* pages_;
  QPushButton* showDuplicateBtn_;
  QPushButton* showIgnoredBtn_;
  QComboBox* selectionPopup_;
  QComboBox* filterPopup_;
  QLabel* filterLabel_;
  QLabel* fileSelectionLabel_;
  QLabel* summary_;
  QLabel* cleanActionLabel_;
  QLabel* ignoredNoticeLabel_;
  QLabel* previewImage_;
  QLabel* previewNotice_;
  QPushButton* previewBtn_;
  QXHighlightBox* deleteBox_;
  QXHighlightBox* wipeBox_;
  QXHighlightBox* ignoreBox_;
  QXHighlightBox* restoreBox_;
  QWidget* cover_;
  bool inPreview_ = false;
  int choiceToken_ = 0;
};

}  // namespace quova
