// The view controller is the archive document's delegate once its window is made. Adds end on the
// main thread, whatever thread the operation finished on.
#include "program/controller/ArchiveViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <memory>

#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/FilterStageOperation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/MainThread.h"

namespace quova::ArchiveViews {

QXZipArchive* archive(Document* d) { return qobject_cast<QXZipArchive*>(d); }
const QXZipArchive* archive(const Document* d) { return qobject_cast<const QXZipArchive*>(d); }

QXZipArchiveViewController* viewController(const Document* d) {
  const QXZipArchive* a = archive(d);
  if (a == nullptr) return nullptr;
  return dynamic_cast<QXZipArchiveViewController*>(a->delegate().get());
}

bool isTempArchive(const Document* d) {
  const auto* vc = viewController(d);
  return vc != nullptr && vc->isTempArchive();
}

void showView(QXZipArchiveViewController& vc, int type) {
  switch (type) {
    case 0: vc.viewIcons(); break;
    case 2: vc.viewTree(); break;
    case 3: vc.viewFlow(); break;
    case 4: vc.viewFlat(); break;
    default: vc.viewList(); break;
  }
}

namespace {

std::shared_ptr<QXAddFilesOperation> makeAdd(QXZipArchive* a, const QStringList& files, const QString& basePath,
                                             int imageQuality, std::function<void(bool)> done,
                                             const QString& password, const QString& removedAfter) {
  auto add = std::make_shared<QXAddFilesOperation>(a, files);
  add->setBasePath(basePath.isEmpty() && !files.isEmpty() ? QFileInfo(files.first()).absolutePath() : basePath);
  add->setFolder("/");
  // The add hands its own password to the archive, so a password only set on the archive is lost.
  add->setPassword(password);
  if (imageQuality > 0) {
    add->setNeedResizePhotos(true);
    add->setResizePhotosSelected(imageQuality);
  }
  add->setDelegate(a->delegate());
  std::weak_ptr<QXAddFilesOperation> weak = add;
  add->setCompletionBlock([weak, done = std::move(done), removedAfter] {
    const auto op = weak.lock();
    const bool ok = op && op->success() && !op->isCancelled();
    if (!removedAfter.isEmpty()) QDir(removedAfter).removeRecursively();
    if (done) MainThread::post([done, ok] { done(ok); });
  });
  return add;
}

}  // namespace

void addFiles(Document* d, const QStringList& files, const QString& basePath, int imageQuality,
              std::function<void(bool)> done, const QString& password, qint64 filterIndex) {
  QXZipArchive* a = archive(d);
  if (a == nullptr) {
    if (done) QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done(false); }, Qt::QueuedConnection);
    return;
  }
  if (filterIndex < 0) {
    a->performOperation(makeAdd(a, files, basePath, imageQuality, std::move(done), password, {}));
    return;
  }
  // The filter step copies what passes into a folder of its own, which the add takes and then removes.
  const QVariantList filters = QXFilterOperation::filterList();
  const QVariantMap filter = (filterIndex < filters.size() ? filters.at(int(filterIndex)) : filters.value(0)).toMap();
  auto stage = std::make_shared<FilterStageOperation>(a, files, filter);
  stage->setDelegate(a->delegate());
  stage->setThen([a, imageQuality, done, password](const FilterStageOperation::Outcome& out) {
    a->performOperation(makeAdd(a, out.copies, out.folder, imageQuality, done, password, out.folder));
  });
  a->performOperation(stage);
}

}  // namespace quova::ArchiveViews
