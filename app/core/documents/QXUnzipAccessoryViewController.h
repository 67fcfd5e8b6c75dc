// The extract panel's accessory: which entries to extract (all, or the selected ones) and whether to
// reveal the result in the file manager. The "selected" choice can be switched off, which falls back
// to all; the reveal box can be hidden, which also leaves it off and disabled.
#pragma once

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace quova {

class QXUnzipAccessoryViewController : public QWidget {
  Q_OBJECT
 public:
  explicit QXUnzipAccessoryViewController(QWidget* parent = nullptr);

  bool showInFinder() const;
  void enableExtractSelected(bool enable);
  void hideShowInFinder(bool hide);
  // 0 all entries, 1 the selected entries.
  int unzipSelectionIndex() const;
  void setUnzipSelectionIndex(int index);
  bool isEnableToShowInFinder() const { return enableShowInFinder_; }
  void setIsEnableToShowInFinder(bool enable);

  QRadioButton* extractAll() const { return extractAll_; }
  QRadioButton* extractSelected() const { return extractSelected_; }
  QCheckBox* showInFinderButton() const { return showInFinder_; }

 private:
  QRadioButton* extractAll_;
  QRadioButton* extractSelected_;
  QCheckBox* showInFinder_;
  bool enableShowInFinder_ = true;
};

}  // namespace quova
