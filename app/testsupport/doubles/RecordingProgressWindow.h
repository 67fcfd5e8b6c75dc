// The tests' download progress window: it records its calls.
#pragma once

#include <QStringList>

#include "program/controller/cloud/CloudWindows.h"

namespace quova {

class RecordingProgressWindow final : public DownloadProgressWindow {
 public:
  void orderFront() override { calls << "orderFront"; }
  void hide() override { calls << "hide"; }
  QStringList calls;
};

}  // namespace quova
