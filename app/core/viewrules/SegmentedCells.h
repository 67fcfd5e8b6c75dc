// The toolbar's segmented controls as cells that answer, at each click, the action of the selected
// segment: back and forward, the view types (which also remember the choice, under the cloud picker's
// key when the control sits in a cloud picker), and a plain cell whose segment with a menu sends nothing
// because the menu opens instead. Actions are the selectors' names; the window dispatches them.
#pragma once

#include <QList>
#include <QString>

namespace quova {

class UserDefaults;

class QXSegmentedCell {
 public:
  virtual ~QXSegmentedCell() = default;
  // The segments' tags, in order, and whether each carries a menu.
  void setSegments(const QList<int>& tags, const QList<bool>& hasMenu = {});
  void setSelectedSegment(int segment) { selected_ = segment; }
  int selectedSegment() const { return selected_; }
  int selectedTag() const;
  // The cell's own action (sent for a segment without a menu).
  void setAction(const QString& action) { action_ = action; }
  // The action the click sends; "" for none.
  virtual QString action();

 protected:
  QList<int> tags_;
  QList<bool> menus_;
  int selected_ = -1;
  QString action_;
};

// Tag 0 "goBack:", tag 1 "goForward:".
class QXBackNForwardSegmentedCell final : public QXSegmentedCell {
 public:
  QString action() override;
};

// Stores the tag as the integer default of its window kind, then tag 0..4 answer "viewIcons:",
// "viewList:", "viewTree:", "viewFlow:" and "viewFlat:".
class QXViewTypeSegmentedCell final : public QXSegmentedCell {
 public:
  static constexpr const char* kMainWindowKey = "QXDefaultDisplayViewTypeIndexInMainWindow";
  static constexpr const char* kCloudPickerKey = "QXDefaultDisplayViewTypeIndexInCloudPicker";
  explicit QXViewTypeSegmentedCell(UserDefaults* defaults = nullptr) : defaults_(defaults) {}
  // Whether the cell's target is a cloud picker's window controller.
  void setTargetIsCloudPicker(bool picker) { picker_ = picker; }
  QString action() override;

 private:
  UserDefaults* defaults_;
  bool picker_ = false;
};

}  // namespace quova
