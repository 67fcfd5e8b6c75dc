// Until the archive document exists, an opened archive is this document: its window names the archive
// and its location. Tests can make it busy or make its window refuse to close.
#pragma once

#include "platform/Document.h"

namespace quova {

class StandInArchiveDocument : public Document {
  Q_OBJECT

 public:
  // Refuses a path that is not a readable file.
  bool readFromFile(const QString& path, const QString& type, QString* error) override;
  void makeWindowControllers() override;
  bool isBusy() const override { return busy; }
  // Whether the window may close now (false keeps it open).
  bool windowShouldClose() override { return !refuseClose; }

  bool busy = false;
  bool refuseClose = false;
};

}  // namespace quova
