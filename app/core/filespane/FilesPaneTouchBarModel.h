// The files pane's touch bar as an item model (no touch bar shows it here): one row per item of the bar
// for the pane's touch-bar type (0 nothing selected in an empty archive, 1 nothing selected, 2 files
// selected, 3 one archive selected), each with its full identifier, its kind (custom, popover or
// scroller) and the buttons it shows, from the button table with its titles, images, targets, actions
// and tags. A scroller lays its buttons out 160 points apart in a row 44 points high.
#pragma once

#include <QAbstractListModel>
#include <QRect>
#include <QSize>

namespace quova {

class FilesPaneTouchBarModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IdentifierRole = Qt::UserRole + 1, KindRole, ButtonsRole, ImageRole, EnabledRole };
  struct Button {
    QString name, title, image, target, action;
    int tag = -1;
  };
  static constexpr const char* kPrefix = "QXFileExpandedViewController.";
  static constexpr const char* kCustomizationIdentifier = "QXFileExpandedViewController.maintouchBar";

  // The item names of a bar of the type; an unknown type has none.
  static QStringList itemNames(int touchBarType, bool hasDefaultShareService);
  // An item's kind ("custom", "popover", "scroller"; empty for an unknown name) and what it holds: a
  // custom item's button, a popover's scroller, a scroller's buttons.
  static QString kindOf(const QString& itemName);
  static QStringList contentOf(const QString& itemName);
  static QString popoverImage(const QString& itemName);
  static const QList<Button>& buttons();
  static Button button(const QString& name);
  // A scroller of n buttons: its size and button i's frame.
  static QSize scrollerSize(int buttonCount) { return {160 * buttonCount, 44}; }
  static QRect buttonFrame(int i) { return {160 * i, 0, 150, 30}; }

  // The bar for a type; Quick Look is enabled in a local location only.
  void reset(int touchBarType, bool hasDefaultShareService, bool cloud);
  int touchBarType() const { return type_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int type_ = -1;
  bool cloud_ = false;
  QStringList items_;
};

}  // namespace quova
