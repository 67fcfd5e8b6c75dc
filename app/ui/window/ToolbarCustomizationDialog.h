// The toolbar's customisation palette: each item of the window's toolbar with a check box, shown when
// checked. Done keeps the choice in the user defaults (the identifiers of the hidden items, under
// "NSToolbar Configuration zipArchiveToolbar") and every window applies it when it opens. An item's
// identifier is its action's "toolbarItemIdentifier" property, else its object name.
#pragma once

#include <QDialog>

class QListWidget;
class QToolBar;

namespace quova {

class ToolbarCustomizationDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kDefaultsKey = "NSToolbar Configuration zipArchiveToolbar";
  explicit ToolbarCustomizationDialog(QToolBar* toolbar, QWidget* parent = nullptr);
  QListWidget* items() const { return list_; }
  // Shows or hides the toolbar's items as the user defaults say.
  static void applySaved(QToolBar* toolbar);
  static QString identifierOf(const QAction* action);

 private:
  void done(int result) override;
  QToolBar* toolbar_;
  QListWidget* list_;
};

}  // namespace quova
