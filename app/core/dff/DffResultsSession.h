// What the results window does with a task's groups, apart from its widgets: the checked files (one
// file of every group stays unchecked), keeping the newest or the oldest, the size filter, the ignored
// list with its ignore file, the counters of an action and of the window's session, and the removal of
// the checked files. Before a file goes to the Trash or is deleted it is compared byte for byte with a
// kept file of its group (another device and inode, or a cloud file read by ranges); when none matches
// or its size changed, it stays with its reason. Only what was removed counts. Main thread; removals
// work on the thread pool one file at a time and answer on the main thread.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/dff/QXDuplicateFileFinderOperation.h"

namespace quova {

struct DffCounters {
  qint64 fileCount = 0;
  qint64 fileSize = 0;
  qint64 localFileSize = 0;
};

struct DffRemoval {
  DffItemPtr item;
  bool removed = false;
  QString reason;  // why not
};

class DffResultsSession {
 public:
  enum class Check { Checked, Unchecked, KeepOne };
  enum class Removal { Trash, Wipe };

  explicit DffResultsSession(std::shared_ptr<QXDuplicateFileFinderOperation> task);

  std::shared_ptr<QXDuplicateFileFinderOperation> task;
  QList<DffGroupPtr> originResult;
  QList<DffGroupPtr> result;  // the groups shown
  QList<DffItemPtr> checked;
  QList<DffItemPtr> ignoredItems;
  QList<DffItemPtr> checkedIgnored;
  int filterType = 0;
  DffCounters action;
  DffCounters session;
  bool hasUsedTrash = false;
  bool hasTakenAction = false;

  // File i of the group: checks or unchecks it; KeepOne when it is the last unchecked one.
  Check toggle(const DffGroupPtr& group, int index);
  // The selection pop-up: 1 keep the newest, 2 keep the oldest, 3 none.
  void choose(int popupIndex);
  void setFilter(int type);
  void uncheckAll();
  void countChecked();

  bool canTrash() const { return !checked.isEmpty(); }
  bool canWipe() const;  // local files only
  bool showsPreview() const { return checked.size() == 1; }
  QString summary() const;
  QString ignoredSummary() const;

  // Ignoring and restoring rewrite the ignore file.
  void ignoreChecked();
  void toggleIgnored(const DffItemPtr& item);
  void restoreChecked();

  // Removes the checked files one after another; `done` gets every file's outcome on the main thread.
  void removeChecked(Removal how, std::function<void(QList<DffRemoval>)> done);
  bool removing() const { return removing_; }
  // The counters of an action become the session's.
  void addActionToSession();
  // The window closes: after an action the results file goes and the refresh is posted.
  void closing();

  static QString notRemovedText() { return QStringLiteral("Not removed: its duplicate is gone or has changed."); }
  static QString formattedSize(qint64 bytes);
  // The conclusion window's height.
  static int conclusionHeight(bool usedTrash, bool sessionEqualsAction);
  static constexpr const char* kRefreshNotification = "QXDFFRefreshNotification";

 private:
  bool removing_ = false;
  // Expires with the session: a removal that ends after the window has gone reports to nobody.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The check of one removal (used on worker threads): the file still has its size and another file of
// its group that is kept holds the same bytes.
class DffRemovalCheck {
 public:
  static bool stillDuplicated(const DffItemPtr& file, const QList<DffItemPtr>& kept);
  static bool sameContent(const QXDFFItem& a, const QXDFFItem& b);
  // Gives a stored cloud file its live entry; the message when it cannot.
  static QString resolve(QXDFFItem& item, const DffRunHost& host);
};

}  // namespace quova
