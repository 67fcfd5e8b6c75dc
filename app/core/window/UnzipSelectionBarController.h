// The unzip-selection bar's state: the text of the selection, whether the window shows the files pane
// (then Unzip extracts at once into the files pane's folder, otherwise it opens the destination menu),
// and the more-actions menu, whose first two items are alternatives: the first is offered beside the
// sidebar, the second beside the files pane; the menu shows the alternative of the current mode on top.
// A destination or a further action chosen from the menus goes to the block the window installed.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace quova {

class UnzipSelectionBarController : public QObject {
  Q_OBJECT
 public:
  // The more-actions menu as loaded: the two alternatives, then six further actions.
  explicit UnzipSelectionBarController(QStringList moreActionItems, QObject* parent = nullptr);

  QString selectionText() const { return text_; }
  void updateUnzipSelectionBar(const QString& text);
  bool isExpandedMode() const { return expanded_; }
  void setIsExpandedMode(bool expanded);
  void setUnzipBlock(std::function<void()> block) { unzip_ = std::move(block); }

  // The destination menu's places, in its order.
  enum Place { Desktop, Downloads, Documents, ArchiveFolder, LastUnzipFolder, ChooseFolder };
  static const QStringList& destinationMenu();
  void setDestinationBlock(std::function<void(Place)> block) { destination_ = std::move(block); }
  // The item at index of the destination menu was chosen.
  void destinationChosen(int index);
  // An item of the more-actions menu (its title) was chosen.
  void setMoreActionBlock(std::function<void(const QString&)> block) { moreAction_ = std::move(block); }
  void moreActionChosen(const QString& title);

  enum class Click { None, Unzipped, ShowUnzipMenu, ShowMoreActionMenu };
  // A click on segment 0 (Unzip) or 1 (more actions).
  Click segmentButtonClick(int segment);
  void unzipAction();
  // Puts the alternative of the current mode on top of the more-actions menu.
  void changeMoreActionMenuItem();
  const QStringList& moreActionMenu() const { return menu_; }

 signals:
  void changed();

 private:
  QString text_;
  bool expanded_ = false;
  bool arrangedFor_ = false;
  QStringList menu_;
  QString tempItem_;
  std::function<void()> unzip_;
  std::function<void(Place)> destination_;
  std::function<void(const QString&)> moreAction_;
};

}  // namespace quova
