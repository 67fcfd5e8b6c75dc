// Painting instead of cell widgets keeps a list of many thousand groups cheap to open and to scroll:
// only the visible rows are drawn, and the row heights are set once per reload.
#include "ui/dff/DffResultsTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

#include "base/shell/TextUtilities.h"
#include "platform/MainThread.h"
#include "platform/Workspace.h"
#include "ui/dff/DffColors.h"

namespace quova {

// Shows each duplicate group as one table row, with its files as lines of this height inside the
// row. The model reads the groups straight from the session, the delegate paints the lines and
// turns a click back into a file index with the same height, and the view ties them together. A
// reload resets the model, sets the row heights and starts a pool job for missing modification
// dates, which come back to the main thread in batches. A caller that needs all the dates can
// leave one function to run when they are in.
constexpr int kLine = 32;

// Keeps the bare pointer, so the session has to outlive the model.
DffResultsModel::DffResultsModel(DffResultsSession* s, QObject* parent) : QAbstractTableModel(parent), session_(s) {}

int DffResultsModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(session_->result.size()); }
int DffResultsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : ColumnCount; }

// Gives null for a row outside the result, which painting and clicks rely on when an index no
// longer fits the session.
DffGroupPtr DffResultsModel::group(int row) const {
  return row >= 0 && row < session_->result.size() ? session_->result[row] : nullptr;
}

// Supplies just the group number and the tooltips; the file lines are painted by the delegate. A
// tooltip has one line per file, with the full text that the cell may show shortened.
QVariant DffResultsModel::data(const QModelIndex& index, int role) const {
  const DffGroupPtr g = group(index.row());
  if (!g) return {};
  if (role == Qt::DisplayRole && index.column() == Group) return QString::number(index.row() + 1);
  if (role == Qt::ToolTipRole && index.column() != Group && !g->items.isEmpty()) {
    QStringList lines;
    for (const DffItemPtr& f : g->items) lines << DffResultsDelegate::text(*f, index.column());
    return TextUtilities::plainToolTip(lines.join('\n'));
  }
  return {};
}

QVariant DffResultsModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* titles[] = {"Group", "Name", "Location", "Last Modified", "Size"};
  return section >= 0 && section < ColumnCount ? QString(titles[section]) : QVariant();
}

// The session's groups have already changed when this is called, so nothing happens between the
// two calls. The reset makes views read the rows again and empties the delegate's kept lines.
void DffResultsModel::reload() {
  beginResetModel();
  endResetModel();
}

// Elided lines beyond this many are dropped and elided again when next painted.
constexpr qsizetype kKeptLines = 20000;
// Dates read on the pool thread come to the main thread this many at a time.
constexpr qsizetype kDatesAHop = 2048;

DffResultsDelegate::DffResultsDelegate(DffResultsModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {
  // A reload or a removal may free the files whose lines were kept.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { lines_.clear(); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { lines_.clear(); });
}

// The width is part of the key, so a resized column gets newly shortened texts. The reference
// points into the cache and holds until the cache next changes; use it at once.
const QString& DffResultsDelegate::lineText(const QXDFFItem& f, int column, int width, const QFontMetrics& fm) const {
  const LineKey key{&f, column, width};
  auto it = lines_.find(key);
  if (it == lines_.end()) {
    if (lines_.size() >= kKeptLines) lines_.clear();
    it = lines_.insert(key, fm.elidedText(text(f, column), Qt::ElideMiddle, width));
  }
  return *it;
}

// For "a/b/c.txt" the name is "c.txt" and the location "a/b". A name without a slash is shown
// whole, and its empty location becomes "--".
QString DffResultsDelegate::text(const QXDFFItem& f, int column) {
  QString t;
  const QString name = f.displayName();
  switch (column) {
    case DffResultsModel::Name: t = name.mid(name.lastIndexOf(u'/') + 1); break;
    case DffResultsModel::Location: t = name.section('/', 0, -2); break;
    case DffResultsModel::Last: t = f.lastModified(); break;
    case DffResultsModel::Size: t = f.formattedFileSize(); break;
    default: break;
  }
  return t.isEmpty() ? QStringLiteral("--") : t;
}

// Keeps one icon per lower-case suffix and asks with a made-up name such as "file.pdf", so a long
// list costs one lookup per kind of file.
QIcon DffResultsDelegate::iconFor(const QString& name) const {
  const QString suffix = QFileInfo(name).suffix().toLower();
  auto it = icons_.find(suffix);
  if (it == icons_.end()) it = icons_.insert(suffix, Workspace::iconForFile("file." + (suffix.isEmpty() ? QString("bin") : suffix)));
  return *it;
}

void DffResultsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const DffGroupPtr g = model_->group(index.row());
  if (!g) return;
  // Each return below has to restore the painter, which the view goes on using for other cells.
  p->save();
  p->fillRect(option.rect, DffColors::named(index.row() % 2 == 0 ? "DFFResultColorLight" : "DFFResultColorDark"));
  const QPalette pal = QApplication::palette();
  p->setPen(pal.color(QPalette::Text));
  if (index.column() == DffResultsModel::Group) {
    p->drawText(option.rect, Qt::AlignCenter, QString::number(index.row() + 1));
    p->restore();
    return;
  }
  const QFontMetrics fm(option.font);
  // Only the lines inside the painted area: a group of many files is a row far taller than the view.
  QRect area = option.rect;
  if (p->device()) area &= QRect(0, 0, p->device()->width(), p->device()->height());
  if (p->hasClipping()) area &= p->clipBoundingRect().toAlignedRect();
  if (area.isEmpty()) {
    p->restore();
    return;
  }
  // With the row's top at -3200 and an area from 0 to 319, the first line is 3200 / 32 = 100 and
  // the end is 3519 / 32 + 1 = 110, so ten lines are painted however many files the group has.
  const qsizetype first = std::max<qsizetype>(0, (area.top() - option.rect.top()) / kLine);
  const qsizetype end = std::min<qsizetype>(g->items.size(), (area.bottom() - option.rect.top()) / kLine + 1);
  for (qsizetype i = first; i < end; ++i) {
    const QXDFFItem& f = *g->items[i];
    const QRect line(option.rect.left(), option.rect.top() + int(i) * kLine, option.rect.width(), kLine);
    QRect textRect = line.adjusted(4, 8, -4, -8);
    if (index.column() == DffResultsModel::Name) {
      QStyleOptionButton box;
      box.rect = QRect(line.left() + 2, line.top() + 8, 16, 16);
      // A file alone in its group gets a disabled box, matching the click handling, which reports
      // nothing for such a group.
      box.state = (f.selected ? QStyle::State_On : QStyle::State_Off) | (g->items.size() > 1 ? QStyle::State_Enabled : QStyle::State_None);
      QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
      iconFor(f.displayName()).paint(p, QRect(line.left() + 20, line.top() + 8, 16, 16));
      textRect = QRect(line.left() + 40, line.top() + 8, line.width() - 40, 16);
    }
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, lineText(f, index.column(), textRect.width(), fm));
  }
  p->restore();
}

QSize DffResultsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const DffGroupPtr g = model_->group(index.row());
  return {120, g ? int(g->items.size()) * kLine : kLine};
}

// Acts on the button's release. A click 70 pixels below the row's top gives 70 / 32 = 2, the third
// file. In a group of one file the click is consumed but not reported.
bool DffResultsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease || index.column() == DffResultsModel::Group) return false;
  const auto* m = static_cast<QMouseEvent*>(event);
  const int file = (m->position().toPoint().y() - option.rect.top()) / kLine;
  const DffGroupPtr g = model_->group(index.row());
  if (!g || file < 0 || file >= g->items.size()) return false;
  if (g->items.size() > 1) emit fileClicked(index.row(), file);
  return true;
}

DffResultsTableView::DffResultsTableView(DffResultsModel* model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new DffResultsDelegate(model, this)) {
  setModel(model);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::NoSelection);
  // A group can be taller than the whole view, so scrolling by rows would jump over files;
  // scrolling by pixels reaches them all.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Keeps the heights that the reload sets; the delegate's line positions depend on them.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setStretchLastSection(true);
  setColumnWidth(DffResultsModel::Group, 56);
  setColumnWidth(DffResultsModel::Name, 220);
  setColumnWidth(DffResultsModel::Location, 260);
  setColumnWidth(DffResultsModel::Last, 150);
  setShowGrid(false);
  setObjectName("resultTableView");
}

// The pool job may outlive the view. It shares ownership of the flag and stops before its next
// batch.
DffResultsTableView::~DffResultsTableView() {
  if (datingStop_) datingStop_->store(true);
}

void DffResultsTableView::reload() {
  model_->reload();
  // Runs after the reset, when the rows match the session again. An empty group still gets the
  // height of one line.
  for (int r = 0; r < model_->rowCount(); ++r) setRowHeight(r, qMax(1, int(model_->group(r)->items.size())) * kLine);
  readDates();
}

// Stops the run before it and collects the files without a date. The two lists stay parallel: path
// i belongs to file i. The job receives just the path strings, so the file objects are not touched
// off the main thread.
void DffResultsTableView::readDates() {
  if (datingStop_) datingStop_->store(true);
  datingStop_.reset();
  dating_.clear();
  QStringList paths;
  for (int r = 0; r < model_->rowCount(); ++r)
    for (const DffItemPtr& f : model_->group(r)->items)
      if (!f->modificationDateKnown()) {
        dating_ << f;
        paths << f->filePath;
      }
  if (paths.isEmpty()) {
    // Nothing is missing, so a waiting function runs right away.
    datesRead();
    return;
  }
  // Each run has its own flag. A reused one would have to be set back to false, and that would
  // wake the older job.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  datingStop_ = stop;
  QPointer<DffResultsTableView> self(this);
  QThreadPool::globalInstance()->start([self = std::move(self), stop, paths = std::move(paths)]() mutable {
    // With 5000 paths the batches start at 0, 2048 and 4096, and the last holds 904.
    for (qsizetype from = 0; from < paths.size() && !*stop; from += kDatesAHop) {
      QList<QDateTime> dates;
      for (qsizetype i = from; i < std::min(paths.size(), from + kDatesAHop); ++i) dates << QFileInfo(paths[i]).lastModified();
      // A date the main thread read meanwhile (a paint came first) stays as it is.
      MainThread::post([self, stop, from, dates = std::move(dates)] {
        // Runs on the main thread. The view may be gone, or a newer reload may have replaced the
        // list that these positions refer to.
        if (!self || *stop) return;
        for (qsizetype i = 0; i < dates.size() && from + i < self->dating_.size(); ++i) {
          QXDFFItem& f = *self->dating_[from + i];
          if (!f.modificationDateKnown()) f.setModificationDate(dates[i]);
        }
        if (from + dates.size() >= self->dating_.size()) {
          // Emptied before the waiting function runs, so a new request made from inside it finds
          // nothing outstanding and is answered at once.
          self->dating_.clear();
          self->datesRead();
        }
      });
    }
  });
}

// An empty list counts as all read, so the function then runs before this returns. Otherwise it
// waits; a later call replaces the one waiting, and a reload in between leaves it in place for the
// new run.
void DffResultsTableView::whenDatesRead(std::function<void()> then) {
  // Painting may have read them all meanwhile.
  if (std::all_of(dating_.begin(), dating_.end(), [](const DffItemPtr& f) { return f->modificationDateKnown(); })) {
    whenDated_ = nullptr;
    then();
    return;
  }
  whenDated_ = std::move(then);
}

void DffResultsTableView::datesRead() {
  if (!whenDated_) return;
  // Taken out of the member before it is called, so the function may itself ask for another wait
  // without losing it.
  auto then = std::move(whenDated_);
  whenDated_ = nullptr;
  then();
}

// Gives the line's place in viewport coordinates, by the same arithmetic as the painting. The file
// index is not checked against the group.
QRect DffResultsTableView::fileRect(int row, int file, int column) const {
  const QRect cell = visualRect(model_->index(row, column));
  return QRect(cell.left(), cell.top() + file * kLine, cell.width(), kLine);
}

}  // namespace quova
