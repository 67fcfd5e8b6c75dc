// The cloud picker and the download progress window as the document controller drives them: a picker
// shows an account's files and answers the items chosen (result 2: open them); the progress window is
// shown, brought forward and hidden. The program's are the cloud picker window and the download progress
// window (ProgramServices.h); the tests' doubles (testsupport/doubles) answer from a queue and record
// what they are asked.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipOperationDelegate.h"

namespace quova {

class CloudPicker {
 public:
  static constexpr int kResultOpen = 2;
  virtual ~CloudPicker() = default;
  // Shows the picker of the cloud and account; `done` gets the result and the chosen items.
  virtual void show(const QString& cloudName, const QString& accountIdentifier,
                    std::function<void(int result, QList<PickerItemRef> items)> done) = 0;
};

class DownloadProgressWindow {
 public:
  virtual ~DownloadProgressWindow() = default;
  virtual void orderFront() = 0;
  virtual void hide() = 0;
  // The delegate of the downloads the window stands for (their retry prompts); none: prompts stop.
  virtual std::shared_ptr<QXZipOperationDelegate> downloadDelegate() { return {}; }
};

}  // namespace quova
