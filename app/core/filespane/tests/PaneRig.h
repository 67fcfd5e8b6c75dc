// A files pane controller over a recording host, and waits for the pane's worker listings.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <thread>

#include "core/filespane/ChildrenLoading.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/filespane/Thumbnails.h"
#include "core/filespane/tests/TreeMaker.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/FakeCloudNode.h"
#include "testsupport/doubles/ScriptedPrompter.h"

namespace fptest {

using quova::FakeCloudNode;

// Builds a files pane over a host that writes the pane's requests into `calls` as short texts, for
// tests to compare. The host's answers come from plain fields read at call time, so a test may
// change them midway. load() starts a folder and settle() turns the event loop until the listings
// are in; only then do child() and the selection show the new rows.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition met in the last round before the time ran out still counts.
  return done();
}

struct PaneRig {
  QStringList calls;
  qint64 itemCount = 3;
  bool addSupport = true;
  int archiveViewType = 1;
  // Declared last and so destroyed first, while the fields its host's callbacks use still exist.
  std::unique_ptr<quova::QXFileExpandedViewController> pane;

  // The callbacks hold this rig's address, so the rig must not be moved once the pane is made.
  quova::FilesPaneHost host() {
    quova::FilesPaneHost h;
    h.archiveItemCount = [this] { return itemCount; };
    h.archiveSupportsAddFiles = [this] { return addSupport; };
    h.zipFileNameArray = [] {
      return QStringList{"zip", "zipx", "lha", "lzh", "rar", "7z", "gz", "tgz", "tar", "z",
                         "tz",  "taz",  "xz",  "txz", "bz",  "bz2", "tbz", "tbz2", "vhd", "vmdk"};
    };
    h.loadRecentArchiveWithUrl = [this](const QUrl& u) { calls << "loadRecentArchive " + u.fileName(); };
    h.activeZipPaneShow = [this] { calls << "activeZipPaneShow"; };
    h.zipBarShowSelectedBackground = [this](bool s) { calls << QString("zipBar.selected %1").arg(s); };
    h.sourceListModeBlock = [this] { calls << "sourceListMode"; };
    h.archiveViewType = [this] { return archiveViewType; };
    h.updateArchiveViewTypeState = [this](int t) { calls << QString("archiveViewType %1").arg(t); };
    h.addFilesFromFilePane = [this](const QStringList& p, int way) {
      QStringList names;
      // Only the last part of a path is recorded, which keeps the expected texts free of the
      // test's folder: /tmp/x/a.txt becomes a.txt.
      for (const QString& s : p) names << s.mid(s.lastIndexOf('/') + 1);
      calls << QString("add %1 way %2").arg(names.join(',')).arg(way);
    };
    h.openUrl = [this](const QUrl& u) {
      calls << "openUrl " + u.fileName();
      return true;
    };
    h.openFileWithApplication = [this](const QUrl& file, const QString& app) {
      calls << "openWith " + file.fileName() + " " + app;
      return true;
    };
    h.runBackup = [this](const QString& p, bool show, const QString& source) {
      calls << QString("runBackup %1 %2 %3").arg(p.mid(p.lastIndexOf('/') + 1)).arg(show).arg(source);
    };
    return h;
  }

  // The pane opens in the given view type (the stored one when -2).
  explicit PaneRig(int viewType = 0) {
    // Has to be stored before the controller is made. The value stays in the defaults afterwards,
    // where a later rig made with -2 finds it.
    if (viewType != -2) quova::UserDefaults::standard().setInteger("LastFilePaneViewType", viewType);
    pane = std::make_unique<quova::QXFileExpandedViewController>(host());
  }

  bool settle() {
    return waitFor([this] {
      return quova::ChildrenLoading::pending() == 0 && !pane->arrayModel()->isLoading() && !pane->treeModel()->isLoading();
    });
  }
  void load(const QString& dir) {
    pane->loadFileWithUrl(QUrl::fromLocalFile(dir));
    // A failed ASSERT returns from load() only; the calling test runs on unless it checks for the
    // failure.
    ASSERT_TRUE(settle());
  }
  quova::NodePtr child(const QString& name) {
    for (const auto& n : pane->arrayModel()->topNodes())
      if (n->name() == name) return n;
    return {};
  }
  QStringList selectedNames() const {
    QStringList out;
    for (const auto& n : pane->selectedObjects()) out << n->name();
    return out;
  }
  // Counts by the start of the text, so "open" takes in both openUrl and openWith.
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

}  // namespace fptest
