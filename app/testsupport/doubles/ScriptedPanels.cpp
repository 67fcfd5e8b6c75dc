// A sheet's answer is posted to the main thread, as a real sheet ends later.
#include "testsupport/doubles/ScriptedPanels.h"

#include "platform/MainThread.h"

namespace quova {

PanelResult ScriptedPanels::runModal(const PanelRequest& request) {
  requests_ << request;
  if (answers_.empty()) return {};
  PanelResult r = answers_.front();
  answers_.pop_front();
  const auto fill = fills_.front();
  fills_.pop_front();
  if (fill) fill(request);
  return r;
}

void ScriptedPanels::beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) {
  const PanelResult r = runModal(request);
  MainThread::post([r, done = std::move(done)]() {
    if (done) done(r);
  });
}

}  // namespace quova
