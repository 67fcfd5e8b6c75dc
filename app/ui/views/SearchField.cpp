// The field sends its text as typed; the search itself never reads the field.
#include "ui/views/SearchField.h"

#include <QKeyEvent>

#include "core/window/ArchiveSearch.h"

namespace quova {

SearchField::SearchField(ArchiveSearch* search, QWidget* parent) : QLineEdit(parent) {
  setObjectName("searchField");
  setPlaceholderText(tr("Search"));
  setAccessibleName(tr("Search"));
  setClearButtonEnabled(true);
  setMaximumWidth(220);
  connect(this, &QLineEdit::textChanged, search, &ArchiveSearch::updateFilter);
}

void SearchField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    clear();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace quova
