// How the item models get a node's children without reading the disk on the main thread: a local
// folder is listed on a worker (one directory read, sorted) and the listing is taken on the main thread
// in one step; a cloud item answers what it has (nothing until its listing comes, when it tells its
// observers).
#pragma once

#include <QObject>
#include <functional>

#include "core/filespane/QXBaseNode.h"

namespace quova::ChildrenLoading {

// `done` runs on the main thread, later (never inside this call), unless `guard` is gone by then.
void load(const NodePtr& node, QObject* guard, std::function<void(std::optional<NodeList> children)> done);
// Listings under way (for tests that wait for the models).
int pending();

}  // namespace quova::ChildrenLoading
