// The signals of one entry tree, for the window's item models: indexed inserts and removals of a
// folder's children and of the root's flat file list (or the whole flat list at once), key changes of
// an entry, and a reset when the tree is emptied. All are sent on the main thread, the "about to" form before the change.
#pragma once

#include <QObject>
#include <QStringList>

#include "core/documents/QXZipFolder.h"

namespace quova {

class EntryTreeNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  void childrenAboutToBeInserted(quova::QXZipFolder* folder, int first, int last);
  void childrenInserted(quova::QXZipFolder* folder, int first, int last);
  void childrenAboutToBeRemoved(quova::QXZipFolder* folder, int first, int last);
  void childrenRemoved(quova::QXZipFolder* folder, int first, int last);
  void subFilesInserted(int first, int last);
  void subFilesRemoved(int first, int last);
  // The flat file list is about to change in too many places to announce each: a copy of it is let go
  // now (the list is then changed in place, not copied), and taken again whole at subFilesReplaced.
  void subFilesAboutToBeReplaced();
  // The flat file list changed in too many places to announce each: take it again whole.
  void subFilesReplaced();
  void entryKeysAboutToChange(quova::QXZipEntry* entry, const QStringList& keys);
  void entryKeysChanged(quova::QXZipEntry* entry, const QStringList& keys);
  void treeReset();
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::QXZipFolder*)
Q_DECLARE_METATYPE(quova::QXZipEntry*)
