// An archive document whose window is the stand-in one, for tests that open windows without the
// program's archive window.
#pragma once

#include "core/documents/QXZipArchive.h"

namespace quova {

class StandInWindowArchive : public QXZipArchive {
 public:
  using QXZipArchive::QXZipArchive;

 protected:
  QWidget* makeWindow() override;
};

}  // namespace quova
