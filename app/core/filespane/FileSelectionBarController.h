// The bar under the files pane: the text about the selection, the main action ("Add To Zip" or "Open
// Zip") with the add way of the next add, and which of the menu's add items (update, freshen, move) and
// the main action are offered. The add block adds the pane's selection, the open block opens it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace quova {

class FileSelectionBarController : public QObject {
  Q_OBJECT
 public:
  explicit FileSelectionBarController(QObject* parent = nullptr) : QObject(parent) {}

  enum AddWay { Add = 0, Update = 1, Freshen = 2, Move = 3 };

  int addWay() const { return addWay_; }
  QString selectionText() const { return selectionText_; }
  QString menuActionStr() const { return menuActionStr_; }
  QString segmentLabel() const { return segmentLabel_; }
  bool mainSegmentEnabled() const { return mainSegmentEnabled_; }
  bool mainItemHidden() const { return mainItemHidden_; }
  bool updateItemHidden() const { return updateHidden_; }
  bool freshenItemHidden() const { return freshenHidden_; }
  bool moveItemHidden() const { return moveHidden_; }
  bool darkMode() const { return darkMode_; }

  std::function<void()> block;            // the add
  std::function<void()> openArchiveblock;  // the open

  void updateFileSelectionBar(const QString& text);
  void updateMenuActionStr(const QString& text);
  void configForArchiveWithAddSupport(bool support);
  void hideAddItems(bool hide);
  void showMultiOptions(bool show, bool limit);
  // Segment 0: the open action in the open mode, else an add with way 0.
  void clickMainSegment();
  // Menu item 0: the main action with the current way.
  void chooseMainItem();
  // An add item: its way, then the add.
  void addWaySelect(int way);
  void updateDarkMode(bool dark);

 signals:
  void changed();

 private:
  void addToZip();
  void openZip();
  int addWay_ = 0;
  QString selectionText_;
  QString menuActionStr_ = QStringLiteral("Add To Zip");
  QString segmentLabel_ = QStringLiteral("Add To Zip");
  bool mainSegmentEnabled_ = true;
  bool mainItemHidden_ = false, updateHidden_ = true, freshenHidden_ = true, moveHidden_ = true;
  bool darkMode_ = false;
};

}  // namespace quova
