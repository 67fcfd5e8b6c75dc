// Copies a file or a folder with all it holds, keeping each item's mode (without set-id bits) and
// modification time; links are copied as links, never followed. With `linkFiles`, regular files are
// hard-linked instead where the file system allows (only ever into our own temporary copies). Every
// item that could not be copied is reported with its path and the reason; the copy goes on with the
// others. A large tree's files are copied over several threads.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct stat;

namespace quova {

struct TreeCopyFailure {
  QString path;
  QString reason;
};

class TreeCopy {
 public:
  // Copies `source` to `target` (which must not exist). False when anything failed.
  static bool copy(const QString& source, const QString& target, bool linkFiles, QList<TreeCopyFailure>* failures);
  // Why an item of a folder is left out ("" when it is copied), asked with the folder's stat and the
  // item's name for every item below `source`.
  using Leave = std::function<QString(const struct stat& folder, const QString& name)>;
  // The same, leaving out what `leave` names; each item left out is listed in `left` with the reason.
  static bool copy(const QString& source, const QString& target, bool linkFiles, QList<TreeCopyFailure>* failures,
                   const Leave& leave, QList<TreeCopyFailure>* left);
  // Tests make a write fail with this errno (0: none) after the given number of bytes in total.
  static void injectWriteError(int error, qint64 afterBytes);
};

}  // namespace quova
