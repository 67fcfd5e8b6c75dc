// The folder panel of the tests: each panel tries a list of folders in turn, takes the first one its
// check accepts, and records the beeps, the texts and the folders it started in.
#pragma once

#include <QStringList>
#include <deque>
#include <mutex>

#include "platform/FolderPanel.h"

namespace quova {

class ScriptedFolderPanel final : public FolderPanel {
 public:
  // The next panel tries these folders in order and takes the first accepted; with none accepted it
  // ends as cancelled.
  void expectTries(const QStringList& folders);
  void beginSheet(QWidget* window, const FolderPanelRequest& request,
                  std::function<void(bool ok, const QString& folder)> done) override;
  int beeps() const;
  QStringList texts() const;  // the accessory texts of the panels shown
  QStringList directories() const;  // the folders the panels shown started in

 private:
  mutable std::mutex mutex_;
  std::deque<QStringList> tries_;
  int beeps_ = 0;
  QStringList texts_;
  QStringList directories_;
};

}  // namespace quova
