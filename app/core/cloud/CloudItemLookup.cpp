// The lookup's walk. One shared state holds the answer block and an "answered" flag, so the first
// answer wins and every later one (a late listing after a time-out, say) is dropped. Each listing
// starts a time-out on the application clock; a listing that answers first cancels nothing, it only
// makes the time-out's answer a dropped one.
#include "core/cloud/CloudItemLookup.h"

#include <QStringList>
#include <atomic>
#include <mutex>

#include "platform/Clock.h"

namespace quova {
namespace {

using Stratoline::CloudEntry;
using Stratoline::CloudFolder;

struct Walk {
  std::function<void(CloudLookupAnswer)> answer;
  std::atomic<bool> answered{false};
  CloudFileRecord record;
  std::chrono::milliseconds silence{0};

  void give(CloudLookupAnswer a) {
    if (answered.exchange(true)) return;
    auto block = std::move(answer);
    answer = nullptr;
    if (block) block(std::move(a));
  }
};

QString id(const std::shared_ptr<CloudEntry>& e) { return e ? QString::fromStdString(e->entryId()) : QString(); }

// Lists the folder; `then` gets the children unless the walk has answered (or the listing timed out).
void list(const std::shared_ptr<Walk>& walk, const std::shared_ptr<CloudFolder>& folder,
          std::function<void(std::vector<std::shared_ptr<CloudEntry>>)> then) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  Clock::shared().performAfter(walk->silence, [walk, done] {
    if (!done->exchange(true)) walk->give({nullptr, CloudItemLookup::timeOutText()});
  });
  folder->listWithCompletionBlock([walk, done, then](std::vector<std::shared_ptr<CloudEntry>> children,
                                                     Stratoline::CloudErrorPtr error) {
    if (done->exchange(true) || walk->answered.load()) return;
    if (error) {
      walk->give({nullptr, QString::fromStdString(error->localizedDescription)});
      return;
    }
    then(std::move(children));
  });
}

void step(const std::shared_ptr<Walk>& walk, const std::shared_ptr<CloudFolder>& folder, const QStringList& path,
          std::function<void()> next);

// Walks into the same-named folders in order, each only when the one before found nothing.
void tryFolders(const std::shared_ptr<Walk>& walk, const std::shared_ptr<std::vector<std::shared_ptr<CloudFolder>>>& folders,
                std::size_t index, const QStringList& rest, const std::function<void()>& next) {
  if (index >= folders->size()) return next();
  step(walk, (*folders)[index], rest, [walk, folders, index, rest, next] { tryFolders(walk, folders, index + 1, rest, next); });
}

// One step at a folder; `next` runs when this branch found nothing (the next same-named folder, or
// the not-found answer).
void step(const std::shared_ptr<Walk>& walk, const std::shared_ptr<CloudFolder>& folder, const QStringList& path,
          std::function<void()> next) {
  const CloudFileRecord& r = walk->record;
  if (r.parentId.isEmpty()) {
    if (id(folder) == r.fileId) walk->give({folder, {}});
    else next();
    return;
  }
  list(walk, folder, [walk, folder, path, next](std::vector<std::shared_ptr<CloudEntry>> children) {
    const CloudFileRecord& r = walk->record;
    if (id(folder) == r.parentId) {
      for (const auto& c : children)
        if (id(c) == r.fileId) return walk->give({c, {}});
      return next();
    }
    if (path.isEmpty()) return next();
    const QString name = path.first();
    const QStringList rest = path.mid(1);
    auto candidates = std::make_shared<std::vector<std::shared_ptr<CloudFolder>>>();
    for (const auto& c : children)
      if (!c->isFile() && QString::fromStdString(c->name()) == name)
        if (auto f = std::dynamic_pointer_cast<CloudFolder>(c)) candidates->push_back(f);
    tryFolders(walk, candidates, 0, rest, next);
  });
}

}  // namespace

QString CloudItemLookup::timeOutText() { return "The cloud did not answer within 120 seconds."; }

QString CloudItemLookup::relativePath(const QString& displayName) {
  const qsizetype slash = displayName.indexOf('/');
  return slash < 0 ? QString() : displayName.mid(slash + 1);
}

void CloudItemLookup::find(const std::shared_ptr<Stratoline::CloudService>& service, const CloudFileRecord& record,
                           std::function<void(CloudLookupAnswer)> answer, std::chrono::milliseconds silence) {
  auto walk = std::make_shared<Walk>();
  walk->answer = std::move(answer);
  walk->record = record;
  walk->silence = silence;
  if (!service || !service->isLogin()) {
    walk->give({nullptr, "Cloud is not logged in"});
    return;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  Clock::shared().performAfter(silence, [walk, done] {
    if (!done->exchange(true)) walk->give({nullptr, timeOutText()});
  });
  service->loadKnownFolderWithKey(
      Stratoline::kKnownFolderRoot, [walk, done](std::shared_ptr<CloudFolder> root, Stratoline::CloudErrorPtr error) {
        if (done->exchange(true)) return;
        if (!root) {
          walk->give({nullptr, error ? QString::fromStdString(error->localizedDescription) : QString("File not found")});
          return;
        }
        const QStringList path = relativePath(walk->record.displayName).split('/', Qt::SkipEmptyParts);
        step(walk, root, path, [walk] { walk->give({nullptr, "File not found"}); });
      });
}

}  // namespace quova
