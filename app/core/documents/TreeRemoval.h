// Removes the program's own temporary trees (copies, extractions): every folder of the trees is emptied
// by a pool of threads, each folder opened relative to its parent without following links, so a link
// inside a tree (to a folder outside it, say) goes as a link and what it points at stays. Folders a copy made read-only are
// opened for their owner first. removeLater hands trees to a worker of their own and returns at once;
// whatever is still pending is removed before the application object goes and before the program ends.
#pragma once

#include <QString>
#include <QStringList>

namespace quova::TreeRemoval {

// Removes each tree (a link given as a tree: the link itself); an empty path does nothing. True when
// all of them are gone.
bool remove(const QStringList& paths);
// Removes the trees on the removal worker, after those handed over before, and returns at once.
void removeLater(const QStringList& paths);
// Returns once every tree handed to removeLater is gone.
void waitForPending();
// How many removals handed over are not finished yet.
int pendingCount();

}  // namespace quova::TreeRemoval
