// One include spec per entry; the document's check tries its password first, and every encrypted member
// it does not open asks through the running operation. The engine matches every member against every
// spec, so only the entries that hold an encrypted member are named: a thousand clear entries of a large
// archive took seconds to check for nothing.
#include "core/documents/EntryPasswordCheck.h"

#include <algorithm>

#include "core/documents/QXZipArchive.h"

namespace quova {

namespace {
// The sorted paths of the archive's encrypted members.
QStringList encryptedMembers(QXZipArchive* archive) {
  QStringList out;
  QvArchive* engine = archive->qvArchive();
  if (!engine) return out;
  // A loaded Zip archive knows whether any member is encrypted; most hold none.
  const QString type = archive->type();
  if ((type == "zip" || type == "zipx") && engine->fullyLoaded() && !engine->encryptedFilesAreLoaded()) return out;
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = engine->fileInArchive(i, &error);
    if (!d || error) break;
    if (d->encrypted()) out << QString::fromStdString(d->filename());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool holdsOneOf(const EntryPtr& e, const QStringList& sorted) {
  const QString path = e->path();
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), path);
  if (at == sorted.end()) return false;
  return e->isFolder() ? at->startsWith(path) : *at == path;
}
}  // namespace

EntryList entriesHoldingEncryptedMembers(QXZipArchive* archive, const EntryList& entries) {
  if (!archive || entries.isEmpty()) return {};
  const QStringList encrypted = encryptedMembers(archive);
  EntryList out;
  if (encrypted.isEmpty()) return out;
  for (const EntryPtr& e : entries)
    if (e && holdsOneOf(e, encrypted)) out << e;
  return out;
}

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
  const EntryList locked = entriesHoldingEncryptedMembers(archive, entries);
  if (locked.isEmpty()) return nullptr;
  return archive->passwordCheck(passwordCheckOptionsForEntries(locked));
}

}  // namespace quova
