// A rename names the first selected entry of the view in use.
#include "testsupport/doubles/RecordingViewActions.h"

#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"

namespace quova {

namespace {
// Both actions only turn their arguments into a line in calls; no entry is renamed or extracted.
// The two helpers supply the text, either a comma-joined list of paths or the selected entry.
QString namesOf(const EntryList& entries) {
  QStringList names;
  for (const auto& e : entries) names << e->path();
  return names.join(',');
}
EntryPtr firstSelected(QXZipArchiveViewController* vc) {
  // A null controller or an empty selection both end in a null EntryPtr, which renameFiles()
  // records as "(none)".
  const auto selected = vc ? vc->currentViewObjectController()->selectedObjects() : QList<QXZipEntry*>();
  return selected.isEmpty() ? EntryPtr() : selected.first()->shared_from_this();
}
}  // namespace

void RecordingViewActions::renameFiles(const QString& name) {
  const EntryPtr entry = firstSelected(controller());
  calls << QString("rename %1 -> %2").arg(entry ? entry->path() : QString("(none)"), name);
}

void RecordingViewActions::extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) {
  // The flag prints as a number, so a reveal ends in "reveal 1".
  calls << QString("extract %1 -> %2 reveal %3").arg(namesOf(entries), destination).arg(showInFinder);
}

}  // namespace quova
