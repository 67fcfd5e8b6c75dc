// Rows are whole-row selectable only so that a click reaches the handler; the selection never stays.
// A reload reuses the rows' cells, so that checking a row of a long list stays quick.
#include "ui/deletion/DeletionTables.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>

#include "base/shell/TextUtilities.h"
#include "ui/common/QXCheckboxCellView.h"

namespace quova {

// Builds the tables and fills them cell by cell for the windows that own the data. A window calls
// make once, then on every reload sets the row count before it fills the cells, since a cell needs
// an existing row. The cell setters create a cell on first use and only update it after that. Each
// column's identifier is stored in its header item, so that a sort on a column can be turned back
// into a key.
QTableWidget* DeletionTables::make(QWidget* parent, const QStringList& identifiers, const QStringList& titles,
                                   std::function<void(int)> rowClicked) {
  auto* table = new QTableWidget(0, int(identifiers.size()), parent);
  table->setObjectName("tableView");
  for (int c = 0; c < identifiers.size(); ++c) {
    auto* header = new QTableWidgetItem(titles.value(c));
    header->setData(Qt::UserRole, identifiers[c]);
    table->setHorizontalHeaderItem(c, header);
  }
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTextElideMode(Qt::ElideMiddle);
  table->setWordWrap(false);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  table->setColumnWidth(0, 28);
  table->horizontalHeader()->setStretchLastSection(false);
  if (identifiers.size() > 1) table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The selection and the current cell are cleared after the handler, so that no row stays
  // highlighted and the check boxes alone show what is chosen.
  QObject::connect(table, &QTableWidget::cellClicked, table, [table, rowClicked = std::move(rowClicked)](int row, int) {
    if (rowClicked) rowClicked(row);
    table->clearSelection();
    table->setCurrentCell(-1, -1);
  });
  return table;
}

void DeletionTables::setRowCount(QTableWidget* table, int rows) { table->setRowCount(rows); }

void DeletionTables::setCheckCell(QTableWidget* table, int row, bool checked, std::function<void()> clicked) {
  auto* cell = qobject_cast<QXCheckboxCellView*>(table->cellWidget(row, 0));
  // Only a new cell takes the handler; on a reused one the passed handler is dropped. A handler
  // must therefore look its item up by row at click time, because a sort can put another item
  // there.
  if (!cell) {
    cell = new QXCheckboxCellView;
    cell->setObjectName("checkboxCell");
    cell->setClickBlock(std::move(clicked));
    table->setCellWidget(row, 0, cell);
  }
  cell->setChecked(checked);
}

void DeletionTables::setTextCell(QTableWidget* table, int row, int column, const QString& text, bool path) {
  QTableWidgetItem* item = table->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    table->setItem(row, column, item);
  }
  item->setText(text);
  item->setTextAlignment(path ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter));
  item->setToolTip(path ? TextUtilities::plainToolTip(text) : QString());
}

// Gives an empty string for a column without a header item, such as -1, which Qt uses for no
// sorted column.
QString DeletionTables::identifier(QTableWidget* table, int column) {
  const QTableWidgetItem* header = table->horizontalHeaderItem(column);
  return header ? header->data(Qt::UserRole).toString() : QString();
}

}  // namespace quova
