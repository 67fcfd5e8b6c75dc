// The field sends its text as typed; the search itself never reads the field.
#include "window/views/widgets/SearchField.h"

#include <QKeyEvent>

#include "window/views/ArchiveSearch.h"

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
