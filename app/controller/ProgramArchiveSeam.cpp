// Each call finds the archive document and, through its delegate, its window's view controller; a
// document of another class (or one without a window) is left alone. Adds run as add operations on the
// archive's own queue; their end comes back to the main thread.
#include "controller/ProgramArchiveSeam.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include "controller/ApplicationArchive.h"
#include "documents/QXAddFilesOperation.h"
#include "documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "window/QXZipArchiveViewController.h"

namespace quova {
namespace {

// Null for a null document as well as for one of another class, so this one check covers both in
// the methods below.
QXZipArchive* archive(Document* d) { return qobject_cast<QXZipArchive*>(d); }
const QXZipArchive* archive(const Document* d) { return qobject_cast<const QXZipArchive*>(d); }

QXZipArchiveViewController* viewController(const Document* d) {
  const QXZipArchive* a = archive(d);
  if (a == nullptr) return nullptr;
  // A borrowed pointer: the callers use it within their own call and do not keep it. It is null
  // when the archive has no delegate or one of another type.
  return dynamic_cast<QXZipArchiveViewController*>(a->delegate().get());
}

// Builds and queues the add shared by addFiles and emailAfterAdding. It returns before the files
// are added; the outcome is known only to `done`, which may be empty.
void addInto(QXZipArchive* a, const QStringList& files, const QString& basePath, int imageQuality,
             std::function<void(bool)> done) {
  auto add = std::make_shared<QXAddFilesOperation>(a, files);
  // A given base path wins. Without one the first file's folder is used: "/home/u/a.txt" gives
  // "/home/u". With no files either it stays empty.
  add->setBasePath(basePath.isEmpty() && !files.isEmpty() ? QFileInfo(files.first()).absolutePath() : basePath);
  add->setFolder("/");
  // Zero, which addFiles passes, leaves images at their size.
  if (imageQuality > 0) {
    add->setNeedResizePhotos(true);
    add->setResizePhotosSelected(imageQuality);
  }
  add->setDelegate(a->delegate());
  // The completion block is stored in the operation itself; a strong pointer in it would make the
  // operation own itself and never be freed.
  std::weak_ptr<QXAddFilesOperation> weak = add;
  if (done) {
    add->setCompletionBlock([weak, done = std::move(done)] {
      const auto op = weak.lock();
      // Worked out here, while the operation can still be asked, and handed over as a plain bool.
      // A cancelled add counts as failed, and so does one that is already gone.
      const bool ok = op && op->success() && !op->isCancelled();
      MainThread::post([done, ok] { done(ok); });
    });
  }
  a->performOperation(add);
}

}  // namespace

// Made without a parent or other owner, so the caller takes charge of it.
Document* ProgramArchiveSeam::makeArchive() { return new ApplicationArchive; }

bool ProgramArchiveSeam::isArchive(const Document* d) const { return archive(d) != nullptr; }

void ProgramArchiveSeam::createWithName(Document* d, const QString& path, const QString& extension) {
  // The format is passed in lower case, so "ZIP" and "zip" ask for the same one.
  if (QXZipArchive* a = archive(d)) a->createWithName(path, extension.toLower());
}

void ProgramArchiveSeam::initWithPath(Document* d, const QString& path) {
  if (QXZipArchive* a = archive(d)) a->initWithPath(path);
}

void ProgramArchiveSeam::setDisplayed(Document* d, bool displayed) {
  if (QXZipArchive* a = archive(d)) a->isDisplayed = displayed;
}

void ProgramArchiveSeam::setCreatedFromJob(Document* d, bool fromJob) {
  if (QXZipArchive* a = archive(d)) a->creatFromJob = fromJob;
}

bool ProgramArchiveSeam::burnedToDisc(const Document* d) const {
  const QXZipArchive* a = archive(d);
  return a != nullptr && a->burnedToDisc;
}

bool ProgramArchiveSeam::hasViewController(const Document* d) const { return viewController(d) != nullptr; }

// False also for a document without a window, so a false answer does not prove that the archive
// holds something.
bool ProgramArchiveSeam::isTempArchive(const Document* d) const {
  const auto* vc = viewController(d);
  return vc != nullptr && vc->isTempArchive();
}

void ProgramArchiveSeam::updateSelectedSegmentAndMainMenuViewTypeStateWithType(Document* d, int type) {
  if (auto* vc = viewController(d)) vc->updateSelectedSegmentAndMainMenuViewTypeStateWithType(type);
}

void ProgramArchiveSeam::setViewType(Document* d, int type) {
  if (auto* vc = viewController(d)) vc->setViewType(type);
}

void ProgramArchiveSeam::showView(Document* d, int type) {
  auto* vc = viewController(d);
  if (vc == nullptr) return;
  switch (type) {
    case 0: vc->viewIcons(); break;
    case 2: vc->viewTree(); break;
    case 3: vc->viewFlow(); break;
    case 4: vc->viewFlat(); break;
    // Takes type 1 and every number outside 0 to 4, so an unknown value such as 7 shows the list.
    default: vc->viewList(); break;
  }
}

void ProgramArchiveSeam::configureToolBarItemsState(Document* d) {
  if (auto* vc = viewController(d)) vc->configureToolBarItemsState();
}

void ProgramArchiveSeam::emailAfterAdding(Document* d, const QStringList& files, const QString& baseURL,
                                          const QString& password, int imageQuality) {
  QXZipArchive* a = archive(d);
  if (a == nullptr) return;
  // Set before the add is queued, so that the view controller already knows of the e-mail when the
  // add ends; this is why no `done` is passed below. Without a view controller the files are still
  // added.
  if (auto* vc = viewController(d)) vc->setEmailAfterSuccessfulAdd(true);
  // An empty password leaves the archive's present one as it is.
  if (!password.isEmpty()) a->setPassword(password);
  addInto(a, files, baseURL, imageQuality, {});
}

void ProgramArchiveSeam::addFiles(Document* d, const QStringList& files, const QString& basePath,
                                  std::function<void(bool)> done) {
  QXZipArchive* a = archive(d);
  if (a == nullptr) {
    // Queued rather than called at once, so the caller gets its answer after addFiles has
    // returned, as it does with a real add.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done(false); }, Qt::QueuedConnection);
    return;
  }
  addInto(a, files, basePath, 0, std::move(done));
}

void ProgramArchiveSeam::setCloudFile(Document* d, const CloudFileLink& link) {
  // Only an archive has the flag, but the link below is kept for any document, so cloudFile
  // answers for other classes too.
  if (QXZipArchive* a = archive(d)) a->isCloudFile = !link.entryId.isEmpty();
  cloud_.insert(d, link);
  // One watch per document: a second call replaces the link but must not connect again.
  if (!watches_.contains(d))
    watches_.insert(d, QObject::connect(d, &QObject::destroyed, QCoreApplication::instance(), [this, d] {
                      // The document is being destroyed here, so `d` serves only as a key.
                      // Dropping the entry keeps a later document made at the same address from
                      // inheriting this link.
                      cloud_.remove(d);
                      watches_.remove(d);
                    }));
}

// The watches have the application as their context, not the seam, so Qt does not break them when
// the seam goes.
ProgramArchiveSeam::~ProgramArchiveSeam() {
  // Documents may outlive the seam; their watches must not reach it then.
  for (const QMetaObject::Connection& c : std::as_const(watches_)) QObject::disconnect(c);
}

// An unknown document gives a default link, whose empty entryId means that it is not a cloud file.
CloudFileLink ProgramArchiveSeam::cloudFile(const Document* d) const { return cloud_.value(d); }

}  // namespace quova
