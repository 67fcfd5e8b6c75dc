// Until the program installs the archive document, an opened archive is this document: its window names
// the archive and its location. Its stand-in view controller records what the document controller asks
// of it (view types, toolbar state, the e-mail flags, the resize-and-add call) and answers whether the
// archive is a temporary one and whether its window may close (not while busy). Tests can make it busy,
// burned to disc or refuse to close.
#pragma once

#include <QStringList>

#include "platform/Document.h"
#include "controller/ArchiveDocumentSeam.h"

namespace quova {

class StandInArchiveDocument : public Document {
  Q_OBJECT

 public:
  // Refuses a path that is not a readable file.
  bool readFromFile(const QString& path, const QString& type, QString* error) override;
  void makeWindowControllers() override;
  bool isBusy() const override { return busy; }
  // Whether the window may close now (false keeps it open, and always while busy).
  bool windowShouldClose() override {
    calls << "windowShouldClose";
    return !refuseClose && !busy;
  }
  // Empty, local and in the untitled archives' folder.
  bool isTempArchive() const;

  bool busy = false;
  bool refuseClose = false;
  bool displayed = false;
  bool createdFromJob = false;
  bool burnedToDisc = false;
  bool isNew = false;
  QString createdExtension;
  int viewType = 0;
  QStringList calls;  // the view controller's record, in order
  CloudFileLink cloud;
};

}  // namespace quova
