// Until the drop window exists, a batch of dropped files that are not archives shows in this window,
// which lists the batch.
#pragma once

#include <QStringList>
#include <QWidget>

namespace quova {

class StandInDropWindow : public QWidget {
  Q_OBJECT

 public:
  explicit StandInDropWindow(const QStringList& files, QWidget* parent = nullptr);
  QStringList files() const { return files_; }

 private:
  QStringList files_;
};

}  // namespace quova
