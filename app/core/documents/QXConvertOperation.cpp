// Members are extracted without their selected entry's parent folders, so a password notice's member
// path is turned into the extracted file's path before it is recorded.
#include "core/documents/QXConvertOperation.h"

#include <QDir>
#include <QFileInfo>

#include "core/documents/DocumentStrings.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/MainHop.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/PictureSteps.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/DocumentController.h"

namespace quova {

namespace {
// Whether a member below one of the selected paths (every member for none) is encrypted; read from the
// engine on the queue's thread.
bool holdsEncryptedMember(QXZipArchive* archive, const QStringList& selected) {
  QvArchive* engine = archive->qvArchive();
  if (!engine) return false;
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = engine->fileInArchive(i, &error);
    if (!d || error) return false;
    if (!d->encrypted()) continue;
    if (selected.isEmpty()) return true;
    const QString name = QString::fromStdString(d->filename());
    for (const QString& p : selected)
      if (name == p || name.startsWith(p.endsWith('/') ? p : p + '/')) return true;
  }
}
}  // namespace

AlertRequest QXConvertOperation::nothingToDoAlert(const QString& archiveName) {
  AlertRequest alert;
  alert.message = localizedString("No files were found for this operation - Nothing to do.");
  alert.informativeText = localizedString(" (%@).").replace("%@", archiveName);
  return alert;
}

int64_t QXConvertOperation::scaledProgress(int64_t percent) const {
  return stage_.load() == 0 ? percent / 2 : 50 + percent / 2;
}

QString QXConvertOperation::extractedPath(const QString& member) const {
  for (qsizetype i = 0; i < selectedPaths_.size(); ++i) {
    const QString& selected = selectedPaths_[i];
    if (member == selected || member.startsWith(selected.endsWith('/') ? selected : selected + '/'))
      return member.mid(strippedParents_[i].size());
  }
  return member;
}

void QXConvertOperation::operateOnArchive(QXZipArchive* archive) {
  setSuccess(false);
  if (!archive || archivePath_.isEmpty()) return;
  const QString ext = targetExtension();
  bool keepEncryption = newPassword_.isEmpty();
  if (!QXSaveAsOperation::formatHasEncryption(ext)) {
    // A format without encryption gets no new password; formerly encrypted members are asked about.
    newPassword_.clear();
    QStringList selected;
    hopAndWait([&] {
      for (const EntryPtr& e : selectedFiles_) selected << e->path();
    });
    if (holdsEncryptedMember(archive, selected) && !askToSaveWithoutEncryption(ext)) return;
    keepEncryption = false;
  }
  PendingArchiveFile pending;
  QString folder;
  if (!prepareNewArchive(pending, archivePath_, ext, "qvConvert.XXXXXX", &folder)) return;
  ExtractionTree::Removal cleanup{folder};
  hopAndWait([&] {
    for (const EntryPtr& e : selectedFiles_) {
      selectedPaths_ << e->path();
      QString p = e->path();
      while (p.endsWith('/')) p.chop(1);
      strippedParents_ << p.left(p.lastIndexOf('/') + 1);
    }
  });
  if (QvErrorRef error = archive->extractFiles(selectedFiles_, folder)) {
    if (error->code() != 8 && !isCancelled()) setLastError(error);
    return;
  }
  if (isCancelled()) return;
  stage_.store(1);
  if (!keepEncryption) groups_ = PasswordGroups();

  const QStringList top =
      QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  if (resizeOption_ != 0) {
    const PictureSteps steps = PictureSteps::current();
    QStringList files;
    for (const QString& rel : ExtractionTree::relativeFiles(folder))
      if (!pathIsInBundle(rel)) files << folder + '/' + rel;
    if (steps.resize) {
      const QStringList images = steps.resizeImageFiles ? steps.resizeImageFiles(files) : files;
      // The step has told the user which picture and why: no archive is made of unchanged pictures.
      if (!images.isEmpty() && !steps.resize(archive, images, resizeOption_, folder)) return;
    }
  }
  if (filterIndex_ >= 0) {
    const QVariantList filters = QXFilterOperation::filterList();
    if (filterIndex_ < filters.size()) {
      QXFilterOperation filter;
      filter.setFilter(filters.value(int(filterIndex_)).toMap());
      QStringList paths;
      if (wholeArchive_) {
        paths << folder;
      } else {
        for (const QString& name : top) paths << folder + '/' + name;
      }
      filter.filterFiles(paths);
    }
    if (!ExtractionTree::holdsFiles(folder)) {
      const AlertRequest alert = nothingToDoAlert(QFileInfo(archivePath_).fileName());
      hopLater([alert] { Prompter::shared().runAlert(alert); });
      return;
    }
  }
  setSuccess(writeNewArchive(pending, ext, folder, newPassword_, "qvConvert.XXXXXX"));
  // The new archive need not wait for its extraction to go.
  cleanup.later = success();
}

void QXConvertOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (!success()) return;
  auto self = std::static_pointer_cast<QXConvertOperation>(shared_from_this());
  QPointer<QXZipArchive> source(archive);
  hopLater([self, source] {
    if (self->open_) {
      self->open_(self->archivePath_);
      return;
    }
    auto* controller = source ? qobject_cast<DocumentController*>(source->parent()) : nullptr;
    QString error;
    Document* opened = controller ? controller->openDocumentWithFile(self->archivePath_, true, &error) : nullptr;
    // The new window's action pane takes the filter the panel chose.
    if (auto* archive = qobject_cast<QXZipArchive*>(opened); archive && self->filterIndex_ >= 0)
      if (const auto delegate = archive->delegate()) delegate->selectFilterForActionPaneAtIndex(self->filterIndex_);
  });
}

}  // namespace quova
