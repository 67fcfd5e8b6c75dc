// Real archive windows over recording collaborators, as the action pane's tests open them: each with
// its own document, loaded from a file made at test time, shown offscreen and laid out.
#pragma once

#include "core/documents/EngineHost.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace qvwin {

// Keeps the windows a test opens until teardown, so one test can drive several at once. open()
// loads a document, then builds and lays out a window over it; TearDown() waits for each document
// before closing its window.
class PaneWindowTest : public WindowTest {
 protected:
  struct Open {
    std::unique_ptr<quova::QXZipArchive> doc = std::make_unique<quova::QXZipArchive>();
    std::shared_ptr<quova::RecordingWindowHost> c = std::make_shared<quova::RecordingWindowHost>();
    // Declared last so that it is destroyed first: it is built on a bare pointer to the document.
    std::unique_ptr<quova::QXZipArchiveWindow> window;
    quova::QXActionPaneViewController* pane() const { return window->actionPaneViewController(); }
    quova::QXZipArchiveViewController* vc() const { return window->archiveViewController(); }
  };
  // Held by pointer, so the reference open() gave for one window stays valid when the next makes
  // the vector grow.
  std::vector<std::unique_ptr<Open>> windows;

  void TearDown() override {
    for (auto& w : windows) {
      if (w->doc) WaitFor([&] { return !w->doc->isBusy(); });
      w->window.reset();
    }
    windows.clear();
    QCoreApplication::processEvents();
    // Clears an engine a test has set, after the documents are gone.
    quova::EngineHost::set({}, {});
    WindowTest::TearDown();
  }
  Open& open(const QString& file, const QString& type = "zip") {
    auto w = std::make_unique<Open>();
    Load(*w->doc, file, type);
    w->window = std::make_unique<quova::QXZipArchiveWindow>(w->doc.get(), w->c);
    w->window->resize(1200, 760);
    w->window->show();
    w->vc()->updateView();
    w->window->layoutAreas();
    settle();
    windows.push_back(std::move(w));
    return *windows.back();
  }
  void settle() {
    // Handling an event can post another, hence several passes; the document's running work is not
    // waited for.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace qvwin
