// The panels of the tests: each request is recorded and answered from a queue (none left: cancelled).
#pragma once

#include <QList>
#include <deque>
#include <functional>

#include "platform/Panels.h"

namespace quova {

class ScriptedPanels final : public Panels {
 public:
  // `fill` (optional) runs with the request before the answer is given, as a user would set the
  // panel's accessory.
  void answer(PanelResult result, std::function<void(const PanelRequest&)> fill = {}) {
    answers_.push_back(std::move(result));
    fills_.push_back(std::move(fill));
  }
  QList<PanelRequest> requests() const { return requests_; }
  PanelResult runModal(const PanelRequest& request) override;
  void beginSheet(QWidget* window, const PanelRequest& request, std::function<void(PanelResult)> done) override;

 private:
  std::deque<PanelResult> answers_;
  std::deque<std::function<void(const PanelRequest&)>> fills_;
  QList<PanelRequest> requests_;
};

}  // namespace quova
