// One include spec per entry; the document's check tries its password first, and every encrypted member
// it does not open asks through the running operation.
#include "documents/EntryPasswordCheck.h"

#include "documents/QXZipArchive.h"

namespace quova {

QvArcExtractOptions passwordCheckOptionsForEntries(const EntryList& entries) {
  QvArcExtractOptions options;
  options.setNoPath(true);
  for (const EntryPtr& e : entries) {
    QString parent = e->path();
    while (parent.endsWith('/')) parent.chop(1);
    const int strip = int(parent.lastIndexOf('/') + 1);
    options.includeFile((e->isFolder() ? e->path() + "*" : e->path()).toStdString(), strip);
  }
  options.setProcessAllFiles(false);
  return options;
}

QvErrorRef passwordCheckEntries(QXZipArchive* archive, const EntryList& entries) {
  if (!archive || entries.isEmpty()) return nullptr;
  return archive->passwordCheck(passwordCheckOptionsForEntries(entries));
}

}  // namespace quova
