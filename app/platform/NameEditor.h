// The in-place editor of an item's name, laid over the item's name in any view of either pane: "/"
// and "\" turn into "-" as the user types, Return commits without moving on to another item, Escape
// abandons, and losing the focus commits. The view says what a commit does (the answer false keeps the
// editor open, as the column browser does for an empty name).
#pragma once

#include <QLineEdit>
#include <functional>

namespace quova {

class NameEditor : public QLineEdit {
  Q_OBJECT
 public:
  explicit NameEditor(QWidget* parent);
  void begin(const QRect& rect, const QString& name);
  bool isEditing() const { return isVisible(); }
  // The typed name; true closes the editor.
  std::function<bool(const QString& name)> commit;
  // After the editor closed (committed or abandoned).
  std::function<void()> ended;
  void commitEdit();
  void abandonEdit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void finish();
  bool finishing_ = false;
};

}  // namespace quova
