// An operation's error shown as a sheet on the archive's window. It wraps one alert (made from an
// error, or given ready-made), begins it on the document's window and tells its delegate when the
// user dismissed it. Made per error, on any thread; begun on the main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/Prompter.h"
#include "qvengine/QvErrorDescription.h"

namespace quova {

class QXZipArchive;

class QXErrorAlert : public std::enable_shared_from_this<QXErrorAlert> {
 public:
  using Delegate = std::function<void(QXErrorAlert* alert)>;

  explicit QXErrorAlert(AlertRequest alert) : alert_(std::move(alert)) {}
  // "Error", with "Operation failed. <description>" when the error has one, else
  // "An unexpected error occurred (<code>)".
  explicit QXErrorAlert(const QvErrorDescription& error);

  const AlertRequest& alert() const { return alert_; }
  void setAlert(AlertRequest alert) { alert_ = std::move(alert); }
  void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }
  int returnCode() const { return returnCode_; }

  // Main thread. The wrapper keeps itself alive until the sheet has ended.
  void beginSheetModalForArchive(QXZipArchive* archive);
  void errorAlertDidEnd(int returnCode);

 private:
  AlertRequest alert_;
  Delegate delegate_;
  int returnCode_ = 0;
};

}  // namespace quova
