// An accessory whose "fileTypes" pop-up lists the three archive formats ("zip", "zipx", "lha" in this
// order); a save panel reads the wanted extension from it. It draws nothing of its own.
#pragma once

#include <QWidget>

class QComboBox;

namespace quova {

class QXFileTypeAccessoryView : public QWidget {
  Q_OBJECT

 public:
  explicit QXFileTypeAccessoryView(QWidget* parent = nullptr);
  QComboBox* fileTypes() const { return fileTypes_; }

 private:
  QComboBox* fileTypes_;
};

}  // namespace quova
