// The worker makes the flat list's nodes itself (100,000 of them would stall the main thread) and
// moves them to the main thread, which takes them only while the root is still there.
#include "core/filespane/QXRootNodeFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include "core/filespane/FileGathering.h"
#include "core/filespane/Workers.h"
#include "platform/MainThread.h"

namespace quova {

RootPtr QXRootNodeFolder::make(const QString& path) { return make(path.toUtf8()); }

RootPtr QXRootNodeFolder::make(const QByteArray& localPath) {
  RootPtr root(new QXRootNodeFolder(localPath));
  root->startGathering();
  return root;
}

QXRootNodeFolder::~QXRootNodeFolder() { stop_->store(true); }

void QXRootNodeFolder::startGathering() {
  std::weak_ptr<QXRootNodeFolder> weak = std::static_pointer_cast<QXRootNodeFolder>(shared_from_this());
  const QByteArray rootPath = localPath();
  auto stop = stop_;
  if (!isDirectory()) {
    MainThread::post([weak] {
      if (auto r = weak.lock()) {
        r->gathered_ = true;
        r->setSubFilesOfChildren({});
        emit r->gatheringFinished();
      }
    });
    return;
  }
  Workers::gathering([weak, rootPath, stop] {
    const QList<QByteArray> paths = FileGathering::gather(rootPath, stop.get());
    auto nodes = std::make_shared<NodeList>();
    nodes->reserve(paths.size());
    QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (const QByteArray& p : paths) {
      if (stop->load(std::memory_order_relaxed)) return;
      FileNodePtr n = QXFileNode::make(p);
      if (main) n->moveToThread(main);
      nodes->push_back(std::move(n));
    }
    MainThread::post([weak, nodes] {
      if (auto r = weak.lock()) {
        r->gathered_ = true;
        r->setSubFilesOfChildren(*nodes);
        emit r->gatheringFinished();
      }
    });
  });
}

}  // namespace quova
