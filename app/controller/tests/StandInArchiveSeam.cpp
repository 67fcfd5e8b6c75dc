// The stand-in seam: the stand-in document keeps the record of its view controller. Its add writes the
// names of the added files into the archive's file when every one of them exists, and fails otherwise
// (no engine behind it); the answer comes through the main thread's event loop, as an operation's would.
#include "controller/tests/StandInArchiveSeam.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include "controller/tests/StandInArchiveDocument.h"

namespace quova {
namespace {

StandInArchiveDocument* standIn(Document* d) { return qobject_cast<StandInArchiveDocument*>(d); }
const StandInArchiveDocument* standIn(const Document* d) { return qobject_cast<const StandInArchiveDocument*>(d); }

}  // namespace

// The document has no parent and the seam keeps no pointer to it, so its lifetime is up to the
// caller.
Document* StandInArchiveSeam::makeArchive() { return new StandInArchiveDocument; }

bool StandInArchiveSeam::isArchive(const Document* d) const { return standIn(d) != nullptr; }

// Sets the path and records the request, but writes no file itself; addFiles does the writing.
void StandInArchiveSeam::createWithName(Document* d, const QString& path, const QString& extension) {
  d->setFilePath(path);
  if (auto* s = standIn(d)) {
    s->isNew = true;
    s->createdExtension = extension;
    s->calls << "createWithName " + extension;
  }
}

void StandInArchiveSeam::initWithPath(Document* d, const QString& path) {
  d->setFilePath(path);
  if (auto* s = standIn(d)) s->calls << "initWithPath";
}

void StandInArchiveSeam::loadAllFiles(Document* d) {
  if (auto* s = standIn(d)) s->calls << "loadAllFiles";
}

void StandInArchiveSeam::setDisplayed(Document* d, bool displayed) {
  if (auto* s = standIn(d)) s->displayed = displayed;
}

void StandInArchiveSeam::setCreatedFromJob(Document* d, bool fromJob) {
  if (auto* s = standIn(d)) s->createdFromJob = fromJob;
}

bool StandInArchiveSeam::burnedToDisc(const Document* d) const {
  const auto* s = standIn(d);
  return s != nullptr && s->burnedToDisc;
}

bool StandInArchiveSeam::hasViewController(const Document* d) const {
  // The cast comes first so that a null document is answered with false before windowForSheet is
  // called on it.
  return standIn(d) != nullptr && d->windowForSheet() != nullptr;
}

bool StandInArchiveSeam::isTempArchive(const Document* d) const {
  const auto* s = standIn(d);
  return s != nullptr && s->isTempArchive();
}

void StandInArchiveSeam::updateSelectedSegmentAndMainMenuViewTypeStateWithType(Document* d, int type) {
  if (auto* s = standIn(d)) s->calls << "updateSelectedSegment " + QString::number(type);
}

void StandInArchiveSeam::setViewType(Document* d, int type) {
  if (auto* s = standIn(d)) {
    s->viewType = type;
    s->calls << "setViewType " + QString::number(type);
  }
}

void StandInArchiveSeam::showView(Document* d, int type) {
  static const char* const selectors[] = {"viewIcons", "viewList", "viewTree", "viewFlow", "viewFlat"};
  if (auto* s = standIn(d)) {
    s->viewType = type;
    // The type indexes the table, so 3 records "viewFlow". A type outside 0 to 4 is recorded as
    // "viewList", while viewType keeps the number given.
    s->calls << selectors[type >= 0 && type < 5 ? type : 1];
  }
}

void StandInArchiveSeam::configureToolBarItemsState(Document* d) {
  if (auto* s = standIn(d)) s->calls << "configureToolBarItemsState";
}

void StandInArchiveSeam::emailAfterAdding(Document* d, const QStringList& files, const QString& baseURL,
                                          const QString& password, int imageQuality) {
  d->showWindows();
  if (auto* s = standIn(d)) {
    // The password itself stays out of the record, which says only "set" or "none".
    s->calls << "closeAfterAddPanelDismissed YES" << "emailAfterSuccessfulAdd YES"
             << QString("resizeImagesFromURLs %1 toQuality %2 baseURL %3 password %4")
                    .arg(files.join(","))
                    .arg(imageQuality)
                    .arg(baseURL, password.isEmpty() ? "none" : "set");
  }
}

void StandInArchiveSeam::addFiles(Document* d, const QStringList& files, const QString& basePath,
                                  std::function<void(bool)> done) {
  (void)basePath;
  // An empty batch counts as a failure, and one missing file fails the whole batch before anything
  // is written.
  bool ok = !files.isEmpty();
  for (const QString& f : files) ok = ok && QFileInfo::exists(f);
  if (ok) {
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier contents
    // in place. The new contents are this batch alone: files a and b give "a", "b", one per line.
    // As the file is then no longer empty, isTempArchive turns false.
    QSaveFile out(d->filePath());
    ok = out.open(QIODevice::WriteOnly);
    if (ok) {
      out.write(files.join('\n').toUtf8() + '\n');
      ok = out.commit();
    }
  }
  if (auto* s = standIn(d)) s->calls << QString("addFiles %1").arg(ok ? "ok" : "failed");
  // A zero timer runs done from the event loop after this method has returned, so callers must not
  // expect the answer during the call, and without a running loop it does not come.
  QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), ok] { done(ok); });
}

void StandInArchiveSeam::setCloudFile(Document* d, const CloudFileLink& link) {
  if (auto* s = standIn(d)) s->cloud = link;
}

CloudFileLink StandInArchiveSeam::cloudFile(const Document* d) const {
  const auto* s = standIn(d);
  return s != nullptr ? s->cloud : CloudFileLink{};
}

}  // namespace quova
