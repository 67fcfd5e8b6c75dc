// The add: pre-steps on copies, the duplicate questions against the target folder's children (by
// lower-cased name), the password check of the entries to be replaced, then the document's add,
// update or freshen, and the refresh of the added paths.
#include "core/documents/QXAddFilesOperation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EntryPasswordCheck.h"
#include "core/documents/MainHop.h"
#include "core/documents/PictureSteps.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/WatermarkComposer.h"
#include "platform/ImageCodec.h"
#include "qvengine/QvArcOptions.h"

namespace quova {

namespace {
QString lastComponent(QString path) {
  while (path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}
}  // namespace

QXAddFilesOperation::QXAddFilesOperation(QXZipArchive* archive, QStringList filesToAdd)
    : QXZipOperation(archive), files_(std::move(filesToAdd)) {}

QString QXAddFilesOperation::caption() const { return localizedString("Zipping"); }

int QXAddFilesOperation::fileCount() const { return int(files().size()); }
QStringList QXAddFilesOperation::files() const {
  std::lock_guard lock(fieldsMutex_);
  return files_;
}
void QXAddFilesOperation::setFiles(const QStringList& files) {
  std::lock_guard lock(fieldsMutex_);
  files_ = files;
}
void QXAddFilesOperation::setFolder(const QString& folderPath) {
  std::lock_guard lock(fieldsMutex_);
  folder_ = folderPath;
}
QString QXAddFilesOperation::folder() const {
  std::lock_guard lock(fieldsMutex_);
  return folder_;
}
void QXAddFilesOperation::setBasePath(const QString& basePath) {
  std::lock_guard lock(fieldsMutex_);
  basePath_ = basePath;
}
QString QXAddFilesOperation::basePath() const {
  std::lock_guard lock(fieldsMutex_);
  return basePath_;
}

QString QXAddFilesOperation::getDateString() { return WatermarkComposer::dateString(QDateTime::currentDateTime()); }

QString QXAddFilesOperation::getTimeString() { return WatermarkComposer::timeString(QDateTime::currentDateTime()); }

QStringList QXAddFilesOperation::targetExtensionsForConvertType(int type) {
  switch (type) {
    case 0: return {"bmp"};
    case 1: return {"gif"};
    case 2: return {"jpg", "jpeg"};
    case 3: return {"png"};
    case 4: return {"tif", "tiff"};
    case 5: return {"pdf"};
    default: return {};
  }
}

void QXAddFilesOperation::operationStarted(QvArchive& archive) {
  if (!isDeletingEntries()) QXZipOperation::operationStarted(archive);
}

AlertRequest QXAddFilesOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  if (error.code() == 29) return nameTakenWarning();
  return QXZipOperation::createErrorAlertWithError(error);
}

bool QXAddFilesOperation::copyStep(const std::function<void(const QString& folder, const QStringList& copies)>& work) {
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvAO.XXXXXX");
  // A link to a picture or a PDF file is copied as the file it leads to, so the steps work on a copy of
  // their own and never write through it; other links stay links.
  auto pictureLink = [](const QString& link) {
    const QString suffix = QFileInfo(link).suffix();
    return ImageCodec::typeForExtension(suffix) != ImageCodec::None || suffix.compare("pdf", Qt::CaseInsensitive) == 0;
  };
  QString failed;
  QStringList copies;
  for (const QString& f : folder.isEmpty() ? QStringList() : files()) {
    if (!failed.isEmpty()) break;
    const QString to = folder + "/" + QFileInfo(f).fileName();
    if (!PathUtilities::copyItem(f, to, pictureLink)) {
      QXLog_("Could not copy " + f + " to " + to);
      failed = f;
    }
    copies << to;
  }
  if (folder.isEmpty() || !failed.isEmpty()) {
    // Nothing is added, and the user hears which item stopped it.
    const QString text =
        folder.isEmpty()
            ? localizedString("No temporary folder could be made for the picture steps, so nothing was added.")
            : formatString(localizedString("\u201c%@\u201d could not be copied for the picture steps, so nothing was added."),
                           {QFileInfo(failed).fileName()});
    if (displayAlertOnError()) showErrorMessage(text, 30, localizedString("Error"), false);
    cancel();
    return false;
  }
  work(folder, copies);
  setBasePath(folder);
  setFiles(PathUtilities::pathsFromFolder(folder));
  return true;
}

void QXAddFilesOperation::resziePhotosIfNeed() {
  if (!needResizePhotos()) return;
  const PictureSteps steps = PictureSteps::current();
  if (!steps.resize) {
    QXLog_("No photo resizing here: the pictures are added as they are");
    return;
  }
  bool done = true;
  copyStep([&](const QString& folder, const QStringList& copies) {
    const QStringList images = steps.resizeImageFiles ? steps.resizeImageFiles(copies) : copies;
    done = steps.resize(zipArchive(), images, resizePhotosSelected() + 1, folder);
  });
  // A picture that could not be written would be missing from the archive: nothing is added.
  if (!done) cancel();
}

void QXAddFilesOperation::addWatermarkIfNeed() {
  if (!needAddWatermark()) return;
  const PictureSteps steps = PictureSteps::current();
  if (!steps.watermark) {
    QXLog_("No watermarking here: the pictures are added as they are");
    return;
  }
  bool done = true;
  copyStep([&](const QString& folder, const QStringList& copies) {
    const QStringList picked = steps.watermarkFiles ? steps.watermarkFiles(copies) : copies;
    const WatermarkSettings settings = steps.watermarkSettings ? steps.watermarkSettings() : WatermarkSettings{};
    const ComposedWatermark mark = WatermarkComposer::compose(settings, QDateTime::currentDateTime());
    done = steps.watermark(zipArchive(), picked, settings.placement, settings.direction, mark.text, mark.color,
                           mark.font, folder);
  });
  if (!done) cancel();
}

void QXAddFilesOperation::convertPhotosIfNeed() {
  if (!needConvertImage()) return;
  const PictureSteps steps = PictureSteps::current();
  if (!steps.convert) {
    QXLog_("No image conversion here: the pictures are added as they are");
    return;
  }
  const int type = convertImageTypeSelected();
  bool done = true;
  copyStep([&](const QString& folder, const QStringList& copies) {
    const QStringList images = steps.convertImageFiles ? steps.convertImageFiles(copies) : copies;
    const ConvertedPictures converted = steps.convert(zipArchive(), images, needConvertImage(), type, folder);
    done = converted.ok;
    if (!done) return;
    // Only the converted files stay: a picture goes only when the step wrote a file from it, so one
    // that could not be converted (a damaged picture) is added as it is.
    const QSet<QString> sources(converted.madeFrom.cbegin(), converted.madeFrom.cend());
    const QStringList keep = targetExtensionsForConvertType(type);
    for (const QString& image : images)
      if (!keep.contains(QFileInfo(image).suffix().toLower()) && sources.contains(image)) QFile::remove(image);
  });
  if (!done) cancel();
}

void QXAddFilesOperation::operateOnArchive(QXZipArchive* archive) {
  resziePhotosIfNeed();
  if (!isCancelled()) addWatermarkIfNeed();
  if (!isCancelled()) convertPhotosIfNeed();
  // A failed copy has cancelled the operation: nothing is added.
  if (isCancelled()) return;

  // The target folder's children by lower-cased name.
  QHash<QString, EntryPtr> existing;
  QString prefix = folder();
  while (prefix.startsWith('/')) prefix.remove(0, 1);
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  hopAndWait([&] {
    QXZipEntry* target = prefix.isEmpty() ? archive->rootFolder().get() : archive->rootFolder()->entryForPath(prefix);
    if (!target || !target->isFolder()) return;
    for (const EntryPtr& child : static_cast<QXZipFolder*>(target)->children())
      existing.insert(lastComponent(child->path()).toLower(), child);
  });

  QStringList list = files();
  QStringList skip;
  EntryList replace;
  const AddWay way = addWay();
  for (const QString& f : list) {
    const QString name = QFileInfo(f).fileName();
    const auto it = existing.constFind(name.toLower());
    if (it == existing.constEnd()) continue;
    if (way == Update || way == Freshen) {
      replace << it.value();
      continue;
    }
    const QString message = formatString(localizedString("kAddingFilesDuplicateItemAlertInformativeTextFormat"), {name});
    QXLog_(message);
    const auto d = delegate();
    const std::optional<int> answer =
        d ? d->replacePromptForOperation(this, localizedString("kAddingFilesDuplicateItemAlertMessageText"), message,
                                         QString(), true)
          : std::optional<int>(0);
    if (answer == 1) {
      skip << f;
    } else if (answer == 0) {
      replace << it.value();
    } else {
      setSuccess(false);
      return;
    }
  }

  if (!replace.isEmpty()) {
    const QString kept = password();
    setPassword(QString());
    if (const QvErrorRef error = passwordCheckEntries(archive, replace)) {
      QXLog_(QString("Password check before the add failed with code %1").arg(error->code()));
      return;
    }
    setPassword(kept);
  }

  for (const QString& f : skip) list.removeAll(f);
  setFiles(list);
  archive->setPassword(password());
  if (!list.isEmpty()) {
    QvErrorRef error;
    switch (way) {
      case Freshen: error = archive->freshenFiles(list, basePath(), folder()); break;
      case Update: error = archive->updateFiles(list, basePath(), folder()); break;
      default: error = archive->addFiles(list, basePath(), folder()); break;
    }
    setLastError(error);
    setSuccess(!error);
  }
  refreshTree(archive);
}

void QXAddFilesOperation::refreshTree(QXZipArchive* archive) {
  refreshed_.store(true);
  if (!archive->alreadyExists()) return;
  QString prefix = folder();
  while (prefix.startsWith('/')) prefix.remove(0, 1);
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  QStringList paths;
  for (const QString& f : files()) paths << prefix + QFileInfo(f).fileName();
  archive->updateChildrenOf(paths, false);
}

void QXAddFilesOperation::afterOperateOnArchive(QXZipArchive* archive) {
  // The add refreshes its paths itself; an add that ended early refreshes them here.
  if (!refreshed_.load()) refreshTree(archive);
}

}  // namespace quova
