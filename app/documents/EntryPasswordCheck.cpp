// One include spec per entry; the test options carry nothing, so the engine starts without a password
// and every encrypted member named asks through the delegate.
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
  if (!archive || !archive->qvArchive() || entries.isEmpty()) return nullptr;
  const QString type = archive->type();
  if (type != "zip" && type != "zipx") return nullptr;
  QvErrorRef error;
  if (archive->qvArchive()->passwordCheckWithOptions(QvArcTestOptions(), passwordCheckOptionsForEntries(entries), &error))
    return nullptr;
  return error ? error : QvArchive::errorWithDomain(kQvEngineArchiveDomain, 38);
}

}  // namespace quova
