// The duplicates list of the results window: one row per shown group, 32 pixels per file, with the
// columns group number, names (a check box, the file's icon and its name per file), location, last
// modified and size. The delegate paints each file's line and reports a click on it with the group's
// row and the file's index; icons are looked up once per file-name extension.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QTableView>
#include <atomic>
#include <functional>
#include <memory>

#include "core/dff/DffResultsSession.h"

namespace quova {

class DffResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Group, Name, Location, Last, Size, ColumnCount };
  explicit DffResultsModel(DffResultsSession* session, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  DffGroupPtr group(int row) const;
  void reload();

 private:
  DffResultsSession* session_;
};

class DffResultsDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit DffResultsDelegate(DffResultsModel* model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  QIcon iconFor(const QString& name) const;
  // The line's text of a file in a column ("--" for an empty one).
  static QString text(const QXDFFItem& f, int column);

 signals:
  void fileClicked(int row, int file);

 private:
  // A painted line's text, elided to its width once (a reload forgets them).
  const QString& lineText(const QXDFFItem& f, int column, int width, const QFontMetrics& fm) const;

  DffResultsModel* model_;
  mutable QHash<QString, QIcon> icons_;
  struct LineKey {
    const QXDFFItem* item;
    int column;
    int width;
    bool operator==(const LineKey&) const = default;
  };
  friend size_t qHash(const LineKey& k, size_t seed) { return qHashMulti(seed, k.item, k.column, k.width); }
  mutable QHash<LineKey, QString> lines_;
};

// The duplicates table: rows as high as their groups. A reload reads the local files' dates on a pool
// thread, in the list's order, so that scrolling finds them known instead of reading each file as its
// line is first painted.
class DffResultsTableView : public QTableView {
  Q_OBJECT

 public:
  explicit DffResultsTableView(DffResultsModel* model, QWidget* parent = nullptr);
  ~DffResultsTableView() override;
  void reload();
  // Where file i of the row is drawn in a column (for tests' clicks).
  QRect fileRect(int row, int file, int column) const;
  DffResultsDelegate* resultsDelegate() const { return delegate_; }
  // Runs `then` once every shown file's date is read: at once when they all are, else on the main
  // thread when the pool thread's reading is in. A later call replaces one that has not run yet.
  void whenDatesRead(std::function<void()> then);

 private:
  void readDates();
  void datesRead();

  DffResultsModel* model_;
  DffResultsDelegate* delegate_;
  QList<DffItemPtr> dating_;  // the files whose dates the pool thread reads, in its order
  std::shared_ptr<std::atomic<bool>> datingStop_;
  std::function<void()> whenDated_;
};

}  // namespace quova
