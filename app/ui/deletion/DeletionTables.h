// The tables of the deletion schedule's two lists: a check-box column ("checkbox", a check-box cell
// per row) and text columns whose cells are centred, or left-aligned and cut in the middle for paths.
// A click on a row runs the row handler and then clears the table's own selection.
#pragma once

#include <QStringList>
#include <functional>

class QTableWidget;
class QWidget;

namespace quova {

struct DeletionTables {
  // Columns by identifier (kept as each header item's data) and title; the first is the check box's.
  static QTableWidget* make(QWidget* parent, const QStringList& identifiers, const QStringList& titles,
                            std::function<void(int row)> rowClicked);
  static void setRowCount(QTableWidget* table, int rows);
  // A row's cell keeps the click handler it was made with (a handler of its row, whatever the row shows).
  static void setCheckCell(QTableWidget* table, int row, bool checked, std::function<void()> clicked);
  static void setTextCell(QTableWidget* table, int row, int column, const QString& text, bool path);
  // The identifier of a column.
  static QString identifier(QTableWidget* table, int column);
};

}  // namespace quova
