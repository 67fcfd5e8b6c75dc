// Listings run on a queue of their own, so a slow folder (a network mount) never holds up the images.
#include "filespane/ChildrenLoading.h"

#include <QPointer>
#include <atomic>

#include "filespane/QXNodeFolder.h"
#include "filespane/Workers.h"
#include "platform/MainThread.h"

namespace quova::ChildrenLoading {
namespace {
std::atomic<int> g_pending{0};
}  // namespace

int pending() { return g_pending.load(); }

void load(const NodePtr& node, QObject* guard, std::function<void(std::optional<NodeList>)> done) {
  QPointer<QObject> g(guard);
  ++g_pending;
  auto folder = std::dynamic_pointer_cast<QXNodeFolder>(node);
  if (!folder) {
    MainThread::post([g, node, done = std::move(done)] {
      --g_pending;
      if (g) done(node ? node->children() : std::nullopt);
    });
    return;
  }
  const QString path = folder->path();
  std::weak_ptr<QXNodeFolder> weak = folder;
  Workers::listing([g, weak, path, done = std::move(done)]() mutable {
    FolderListingResult listing = FolderListing::list(path);
    // The nodes are made here, so that a large folder costs the main thread only the look-ups.
    NodeList made = QXNodeFolder::makeNodes(listing);
    MainThread::post([g, weak, listing = std::move(listing), made = std::move(made), done = std::move(done)] {
      --g_pending;
      auto f = weak.lock();
      if (!g || !f) return;
      done(f->adoptListing(listing, made));
    });
  });
}

}  // namespace quova::ChildrenLoading
