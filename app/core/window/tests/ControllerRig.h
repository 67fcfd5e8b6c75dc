// A view controller and its window controller without widgets, over one document, with recording
// collaborators; helpers that grow an entry tree by hand.
#pragma once

#include "WindowFixture.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "testsupport/doubles/RecordingWindowHost.h"

namespace qvwin {

inline std::unique_ptr<QvFileDetails> Details(const QString& name, int64_t size = 1, bool dir = false) {
  auto d = QvFileDetails::fileDetails();
  d->setFilename(name.toStdString());
  d->setCompressedSize(size);
  d->setUncompressedSize(size);
  if (dir) d->setIsDirectory(true);
  return d;
}

struct Rig {
  quova::QXZipArchive doc;
  std::shared_ptr<quova::RecordingWindowHost> c = std::make_shared<quova::RecordingWindowHost>();
  std::shared_ptr<quova::QXZipArchiveViewController> vc;
  std::unique_ptr<quova::ArchiveWindowController> wc;

  // Set-up as the window does it: the view controller first, then the window, then the posted restore.
  void setUp() {
    vc = std::make_shared<quova::QXZipArchiveViewController>(&doc, c);
    wc = std::make_unique<quova::ArchiveWindowController>(vc.get(), c.get());
    doc.setDelegate(vc);
    vc->setUp();
    wc->awake();
    QCoreApplication::processEvents();
  }
  void addFile(const QString& name, int64_t size = 1) {
    quova::QXZipFolder* parent = doc.rootFolder()->parentEntryByCreatingIntermediateFoldersForPath(name);
    parent->addChildrenObjects({std::make_shared<quova::QXZipEntry>(Details(name, size))});
  }
  void addFolder(const QString& name) {
    quova::QXZipFolder* parent = doc.rootFolder()->parentEntryByCreatingIntermediateFoldersForPath(name);
    if (!doc.rootFolder()->entryForPath(name))
      parent->addChildrenObjects({std::make_shared<quova::QXZipFolder>(Details(name, 0, true))});
  }
  quova::QXZipEntry* at(const QString& path) { return doc.rootFolder()->entryForPath(path); }
};

}  // namespace qvwin
