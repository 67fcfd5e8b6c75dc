// Listings run on a queue of their own, so a slow folder (a network mount) never holds up the images.
// Both item models ask for the shown folder at once: a folder being listed, unchanged since the listing
// began, hands that listing to every caller, taken once.
#include "core/filespane/ChildrenLoading.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <vector>

#include "core/filespane/QXNodeFolder.h"
#include "core/filespane/Workers.h"
#include "platform/MainThread.h"

namespace quova::ChildrenLoading {
namespace {
std::atomic<int> g_pending{0};

struct Waiter {
  QPointer<QObject> guard;
  std::function<void(std::optional<NodeList>)> done;
};
// A listing under way (main thread only): its folder, the folder's change count when it began, and
// who waits for it.
struct Listing {
  std::weak_ptr<QXNodeFolder> folder;
  quint64 changes = 0;
  std::vector<Waiter> callers;
};
QHash<quint64, Listing>& listings() {
  static QHash<quint64, Listing> l;
  return l;
}
// Each folder's listing that may still take callers.
QHash<const QXBaseNode*, quint64>& joinable() {
  static QHash<const QXBaseNode*, quint64> j;
  return j;
}
quint64 g_nextId = 0;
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
  const QXBaseNode* key = folder.get();
  if (const quint64 running = joinable().value(key)) {
    Listing& l = listings()[running];
    if (l.folder.lock() == folder && l.changes == folder->childrenChanges()) {
      l.callers.push_back({g, std::move(done)});
      return;
    }
  }
  const quint64 id = ++g_nextId;
  Listing& fresh = listings()[id];
  fresh.folder = folder;
  fresh.changes = folder->childrenChanges();
  fresh.callers.push_back({g, std::move(done)});
  joinable().insert(key, id);

  const QByteArray path = folder->localPath();
  // The worker matches the entries with the children known now by path and makes nodes for the new
  // ones only, so that a large folder listed again costs the main thread one pass over its rows.
  NodeList known = folder->cachedChildren();
  QList<QByteArray> knownPaths;
  knownPaths.reserve(known.size());
  for (const NodePtr& n : known) knownPaths << n->localPath();
  QSet<QByteArray> stamped = QXNodeFolder::pathsWithKnownKinds(known);
  Workers::listing([id, key, path, known = std::move(known), knownPaths = std::move(knownPaths),
                    stamped = std::move(stamped)]() mutable {
    FolderListingResult listing = FolderListing::list(path, stamped);
    QList<qsizetype> match = QXNodeFolder::matchListing(listing, knownPaths);
    NodeList made = QXNodeFolder::makeNodes(listing, match);
    MainThread::post([id, key, listing = std::move(listing), known = std::move(known), match = std::move(match),
                      made = std::move(made)]() mutable {
      // The entries' names and paths (two strings a row) are let go of on a worker: freeing those of a
      // large folder took the main thread as long as taking the listing into a model.
      struct Spent {
        FolderListingResult listing;
        QList<qsizetype> match;
      };
      auto spent = std::make_shared<Spent>();
      auto release = [&spent] { Workers::listing([spent = std::move(spent)]() mutable { spent.reset(); }); };
      Listing l = listings().take(id);
      if (joinable().value(key) == id) joinable().remove(key);
      auto f = l.folder.lock();
      if (!f) {
        g_pending -= int(l.callers.size());
        spent->listing = std::move(listing);
        release();
        return;
      }
      // The first caller now, each other one in a turn of the event loop of its own: taking a large
      // listing into a model is the main thread's longest step, done once per turn. The next one waits
      // on a timer: calls posted one after another run back to back, with no turn for timers, input or
      // painting between them.
      auto kids = std::make_shared<std::optional<NodeList>>(f->adoptMatchedListing(listing, known, match, made));
      spent->listing = std::move(listing);
      spent->match = std::move(match);
      release();
      auto callers = std::make_shared<std::vector<Waiter>>(std::move(l.callers));
      auto next = std::make_shared<std::function<void(size_t)>>();
      *next = [kids, callers, weakNext = std::weak_ptr<std::function<void(size_t)>>(next)](size_t i) {
        if (i >= callers->size()) return;
        --g_pending;
        const Waiter& w = (*callers)[i];
        if (w.guard) w.done(*kids);
        if (i + 1 < callers->size())
          if (auto again = weakNext.lock()) QTimer::singleShot(1, qApp, [again, i] { (*again)(i + 1); });
      };
      (*next)(0);
    });
  });
}

}  // namespace quova::ChildrenLoading
