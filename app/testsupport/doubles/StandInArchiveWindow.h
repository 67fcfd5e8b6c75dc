// The archive window of the tests that need one without the program's: a list of the archive's members
// and folders, filled in step with the tree's signals. Closing it asks the archive first and saves its
// frame under "zip Archive window", as the program's window does.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QListWidget;

namespace quova {

class QXZipArchive;
class QXZipFolder;

class StandInArchiveWindow final : public QWidget {
 public:
  explicit StandInArchiveWindow(QXZipArchive* archive);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void refill();
  void addFolders(QXZipFolder* folder);

  QPointer<QXZipArchive> archive_;
  QListWidget* list_;
  QTimer refillTimer_;
};

}  // namespace quova
