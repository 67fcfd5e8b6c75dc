// The toolbar's search field of the archive window: every change of its text filters the pane
// (ArchiveSearch), Escape clears it, and the window's Ctrl+F puts the focus in it.
#pragma once

#include <QLineEdit>

namespace quova {

class ArchiveSearch;

class SearchField : public QLineEdit {
  Q_OBJECT
 public:
  SearchField(ArchiveSearch* search, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quova
