// The task manager's list apart from its widgets: the default Documents and Downloads tasks (written
// when missing, listed first), then every other task file in the tasks folder by name (one per
// lower-cased name); the rows' states and the title buttons a selection allows; runs, deletion marks
// carried out at the close, the schedule switch and edits, and the results tab's list and dismissal.
// Main thread.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "core/dff/QXDuplicateFileFinderOperation.h"

namespace quova {

using DffTaskPtr = std::shared_ptr<QXDuplicateFileFinderOperation>;

class DffTaskList : public QObject {
  Q_OBJECT

 public:
  enum class State { Running, Deleted, Complete, Ready };
  struct Buttons {
    bool run = false, edit = false, remove = false, undo = false;
    bool operator==(const Buttons&) const = default;
  };

  explicit DffTaskList(QObject* parent = nullptr);

  QList<DffTaskPtr> operations;
  QStringList existingTaskNames;  // lower-cased
  QList<DffTaskPtr> aboutDeleteOperations;
  QList<DffTaskPtr> results;

  void loadBgtFiles();
  void loadResults();
  State state(const DffTaskPtr& task) const;
  bool isMarked(const DffTaskPtr& task) const;
  Buttons buttons(const QList<int>& rows) const;
  static bool isOperationActive(const QXDuplicateFileFinderOperation& task);

  // Runs the rows' tasks (running ones are skipped); `rowChanged` is emitted as each ends.
  void run(const QList<int>& rows);
  void markForDeletion(const QList<int>& rows);
  void undoDeletion(const QList<int>& rows);
  // At the close: each marked task's schedule unloaded, its results file and task file deleted.
  void deleteOperations();

  void toggleActive(const DffTaskPtr& task);
  // Refused (false) below 1; above 30 it is 30.
  bool setFrequency(const DffTaskPtr& task, qint64 days);
  void setStartTime(const DffTaskPtr& task, const QTime& time);
  void setStartDate(const DffTaskPtr& task, const QDate& date);

  // The results tab: the rows' results files deleted and their paths taken off the running list.
  void dismiss(const QList<int>& resultRows);
  void dismissAll();

  static QString frequencyRefusedText() { return QStringLiteral("Please enter a frequency from 1 to 30 days."); }

 signals:
  void rowChanged(int row);
  void reloaded();

 private:
  void reloadScheduleWhenActive(const DffTaskPtr& task);
  int rowOf(const QString& taskPath) const;
};

}  // namespace quova
