// What the archive document asks of the application around it, set once at start-up on the main
// thread: the document controller's new untitled archive, the controller's one-shot flag
// that lets the next load open a single-member archive's content at once, and the untitled archives'
// folder.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quova {

class QXZipArchive;

struct QXZipArchiveHooks {
  // The controller's new untitled archive, shown in its window.
  std::function<void()> newDocument;
  // Answers the controller's flag and sets it back to true.
  std::function<bool()> takeNeedAutoOpenSingleZipContent;
  // The folder "QuovaNewZipTempSubFolder" of the application's temporary directory, where untitled
  // archives live until saved; unset, the one in the system's temporary directory.
  std::function<QString()> newArchiveFolder;

  static const QXZipArchiveHooks& shared();
  static void setShared(QXZipArchiveHooks hooks);
};

}  // namespace quova
