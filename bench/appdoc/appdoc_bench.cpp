// Loads an archive into the entry tree with the document's loader and with a naive loader that hops
// to the main thread once per member (best of N each, same run), prints both and their ratio: first
// with the main thread doing what an archive window's does (a shown tree view over the window's
// folder-tree model follows every change and repaints between the hops), then with no view. Then it
// times the filter matcher with a*a*a*a*a*a*b on 10,000 names of two lengths, so a linear matcher
// shows about twice the time for twice the length.
//   qv_appdoc_bench ARCHIVE [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <memory>

#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/EntryModels.h"
#include "platform/MainThread.h"

using namespace quova;

namespace {

// The archive window's list view over the document's tree, shown (offscreen) so it lays out and paints.
struct WindowView {
  explicit WindowView(QXZipArchive& doc) : model(doc.rootFolder().get()) {
    view.setModel(&model);
    view.resize(900, 700);
    view.show();
  }
  EntryTreeModel model;
  QTreeView view;
};

void spinUntil(const std::function<bool()>& done) {
  QTimer tick;
  tick.start(1);
  QEventLoop loop;
  while (!done()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// The view's pending layout and paint, counted in the load's time.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double documentLoad(const QString& archive, bool withView, size_t* entries) {
  QXZipArchive doc;
  doc.readFromFile(archive, "zip", nullptr);
  std::unique_ptr<WindowView> window(withView ? new WindowView(doc) : nullptr);
  QElapsedTimer t;
  t.start();
  auto load = std::make_shared<QXLoadOperation>(&doc);
  load->setDisplayAlertOnError(false);
  doc.performOperation(load);
  spinUntil([&] { return load->isFinished(); });
  settle();
  const double ms = double(t.nsecsElapsed()) / 1e6;
  *entries = size_t(doc.rootFolder()->subFilesOfChildren().size());
  return ms;
}

// One blocking hop per member: look up or create the parent, then insert the member on the main thread.
double naiveLoad(const QString& archive, bool withView, size_t* entries) {
  QXZipArchive doc;
  doc.readFromFile(archive, "zip", nullptr);
  std::unique_ptr<WindowView> window(withView ? new WindowView(doc) : nullptr);
  QElapsedTimer t;
  t.start();
  std::atomic<bool> done{false};
  doc.operationQueue().addBlock([&] {
    QvArchive* engine = doc.qvArchive();
    QvErrorRef error;
    engine->loadWithPassword(std::nullopt, &error);
    std::vector<std::string> names;
    for (int64_t i = 0;; ++i) {
      QvErrorRef e;
      auto d = engine->fileInArchive(i, &e);
      if (!d || e) break;
      names.push_back(d->filename());
    }
    std::sort(names.begin(), names.end());
    auto root = doc.rootFolder();
    for (const std::string& name : names) {
      QvErrorRef e;
      auto d = engine->fileInArchive(engine->nameToIndex(name, &e), &e);
      if (!d) continue;
      const QString qname = QString::fromStdString(name);
      QXZipFolder* parent = root->parentEntryByCreatingIntermediateFoldersForPath(qname);
      EntryPtr entry;
      if (d->isDirectory()) {
        auto f = std::make_shared<QXZipFolder>(std::move(d));
        f->setPath(qname.endsWith('/') ? qname : qname + '/');
        entry = f;
      } else {
        entry = std::make_shared<QXZipEntry>(std::move(d));
      }
      runOnMainQueue([&] {
        if (root->entryForPath(entry->path())) return;
        if (entry->isFolder())
          parent->addChildrenObject(entry);
        else
          parent->addChildrenObjects({entry});
        doc.setTotals(doc.compressedBytes() + uint64_t(std::max<int64_t>(0, entry->compressedBytes())),
                      doc.uncompressedBytes() + uint64_t(std::max<int64_t>(0, entry->uncompressedBytes())));
      });
    }
    done = true;
  });
  spinUntil([&] { return done.load(); });
  settle();
  const double ms = double(t.nsecsElapsed()) / 1e6;
  *entries = size_t(doc.rootFolder()->subFilesOfChildren().size());
  return ms;
}

double matcherRun(int length) {
  QStringList names;
  for (int i = 0; i < 10000; ++i) names << QString(length, 'a') + QString::number(i);
  QElapsedTimer t;
  t.start();
  int matched = 0;
  for (const QString& n : names) matched += QXFilterOperation::marchString(n, "a*a*a*a*a*a*b");
  const double ms = double(t.nsecsElapsed()) / 1e6;
  if (matched) std::printf("unexpected match\n");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_appdoc_bench ARCHIVE [RUNS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString archive = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (const bool withView : {true, false}) {
    double best = 1e18, naive = 1e18;
    size_t ours = 0, theirs = 0;
    for (int r = 0; r < runs; ++r) {
      best = std::min(best, documentLoad(archive, withView, &ours));
      naive = std::min(naive, naiveLoad(archive, withView, &theirs));
    }
    std::printf("%s: entry tree load %.1f ms (%zu files); naive per-member hops %.1f ms (%zu files); ratio %.2f x\n",
                withView ? "with a window's tree view" : "without a view", best, ours, naive, theirs, naive / best);
  }
  const double shortRun = matcherRun(200), longRun = matcherRun(400);
  std::printf("matcher a*a*a*a*a*a*b on 10,000 names: length 200 %.1f ms, length 400 %.1f ms (%.2f x)\n", shortRun,
              longRun, longRun / shortRun);
  return 0;
}
