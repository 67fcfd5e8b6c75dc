// The Kind column's text of local files: the file type's description, which may need the file's first
// bytes, worked out on a worker when a row's Kind is first asked for (so for visible rows only) and kept
// in the node on the main thread; until then the column shows a placeholder. One request per node at a
// time.
#pragma once

#include <QHash>
#include <QObject>

#include "core/filespane/QXFileNode.h"

namespace quova {

class Kinds : public QObject {
  Q_OBJECT
 public:
  static Kinds& shared();
  static QString placeholder() { return QStringLiteral("--"); }
  // The node's Kind text when known; else starts working it out and answers the placeholder.
  QString kindFor(const FileNodePtr& node);
  int pending() const { return int(pending_.size()); }

 signals:
  void kindReady(quova::QXBaseNode* node);

 private:
  // By node: the node asked for (a node gone may leave its address to a new one).
  QHash<QXBaseNode*, std::weak_ptr<QXFileNode>> pending_;
};

}  // namespace quova
