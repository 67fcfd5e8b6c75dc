// One real archive window over recording collaborators: the document loaded from a file made at test
// time, the window shown offscreen, waits for the document's queue, and entries selected in the view
// the way a user picks them (the first entry's folder shown first).
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSize>

#include "core/documents/QXZipFolder.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace qvwin {

class ArchiveWindowTest : public WindowTest {
 protected:
  std::shared_ptr<quova::RecordingWindowHost> c = std::make_shared<quova::RecordingWindowHost>();
  std::unique_ptr<quova::QXZipArchive> doc = std::make_unique<quova::QXZipArchive>();
  std::unique_ptr<quova::QXZipArchiveWindow> window;

  void TearDown() override {
    closeWindow();
    WindowTest::TearDown();
  }
  // Waits for the document's work, then closes the window (a second call does nothing).
  void closeWindow() {
    if (doc) WaitFor([&] { return !doc->isBusy(); });
    window.reset();
    QCoreApplication::processEvents();
  }
  void open(const QString& file, const QString& type = "zip", QSize size = {1100, 650}) {
    Load(*doc, file, type);
    window = std::make_unique<quova::QXZipArchiveWindow>(doc.get(), c);
    window->resize(size);
    window->show();
    QCoreApplication::processEvents();
    vc()->updateView();
  }
  quova::QXZipArchiveViewController* vc() { return window->archiveViewController(); }
  void idle() {
    ASSERT_TRUE(WaitFor([&] { return !doc->isBusy(); }, 60000));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Shows the first entry's folder, then selects the entries there.
  void select(const QStringList& paths) {
    quova::QXZipEntry* first = doc->rootFolder()->entryForPath(paths.value(0));
    ASSERT_NE(first, nullptr) << paths.value(0).toStdString();
    quova::QXZipFolder* parent = first->parent() ? first->parent() : doc->rootFolder().get();
    if (vc()->representedObject() != parent) vc()->navigateToObject(parent);
    QCoreApplication::processEvents();
    QList<quova::QXZipEntry*> entries;
    for (const QString& p : paths) {
      quova::QXZipEntry* e = doc->rootFolder()->entryForPath(p);
      ASSERT_NE(e, nullptr) << p.toStdString();
      entries << e;
    }
    vc()->currentViewObjectController()->setSelectedObjects(entries);
    ASSERT_EQ(vc()->selectedObjects().size(), entries.size());
  }
};

}  // namespace qvwin
