// Pictures become one-page PDF files in a private folder first; then libqpdf reads every source once
// (naming one that is locked or damaged), copies its pages into the new file, which is checked (and its
// pages counted) before it takes its name.
#include "core/sharing/QXCombineToPdfOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/shell/PathUtilities.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentStrings.h"
#include "core/sharing/PdfTools.h"
#include "core/sharing/PictureFiles.h"
#include "core/sharing/WorkFolder.h"

namespace quova {

QXCombineToPdfOperation::QXCombineToPdfOperation(QXZipArchive* archive, QStringList files, QString basePath,
                                                 QString targetName)
    : PictureOperation(archive, files), files_(std::move(files)), filesFolder_(std::move(basePath)), targetName_(std::move(targetName)) {}

QXCombineToPdfOperation::QXCombineToPdfOperation(QXZipArchive* archive, QStringList sourceFiles, QString targetFolder)
    : PictureOperation(archive, sourceFiles), files_(std::move(sourceFiles)), targetFolder_(std::move(targetFolder)) {}

QString QXCombineToPdfOperation::caption() const { return localizedString("Converting to PDF"); }

QString QXCombineToPdfOperation::writtenPdf() const {
  std::lock_guard lock(writtenMutex_);
  return written_;
}

QString QXCombineToPdfOperation::damagedFileMessage(const QString& path) {
  return QString("The file %1 may be damaged and Quova cann't convert it").arg(QFileInfo(path).fileName());
}

bool QXCombineToPdfOperation::combineFiles(const QStringList& sources, const QString& target, QString* damaged,
                                           QString* error) {
  const QString root = TemporaryFolders::directory();
  QTemporaryDir work((root.isEmpty() ? QDir::tempPath() : root) + "/qvCP.XXXXXX");
  if (!work.isValid()) {
    if (error) *error = QStringLiteral("no temporary folder could be made");
    return false;
  }
  QStringList pdfs;
  QList<qsizetype> sourceOf;  // the source each of `pdfs` stands for
  auto named = [&](const QString& source) {
    if (damaged) *damaged = source;
    if (error) *error = damagedFileMessage(source);
    return false;
  };
  for (qsizetype i = 0; i < sources.size(); ++i) {
    const QString& source = sources[i];
    if (pictures::isPdfPath(source)) {
      // Read once, by the combine itself, which names an unreadable one.
      pdfs << source;
      sourceOf << i;
      continue;
    }
    QString why;
    const QByteArray bytes = pictures::readFile(source);
    const QImage image = bytes.isEmpty() ? QImage() : ImageCodec::decode(bytes, &why);
    const QString page = work.filePath(QString("%1.pdf").arg(i));
    if (image.isNull() || !PdfTools::writePicturePdf(bytes, image, page, &why)) {
      // The first damaged source in the list is named: a PDF file before this picture may be it.
      for (const QString& pdf : pdfs) {
        QList<PdfTools::Page> list;
        if (PdfTools::inspect(pdf, &list, &why) != PdfTools::State::Readable) return named(pdf);
      }
      return named(source);
    }
    pdfs << page;
    sourceOf << i;
  }
  // The target is replaced only by a file that holds every page.
  int unreadable = -1;
  if (PdfTools::combine(pdfs, target, error, &unreadable)) return true;
  // A page made here from a picture that cannot be read back is a failed write, not a damaged source.
  if (unreadable >= 0 && pictures::isPdfPath(sources[sourceOf[unreadable]])) return named(sources[sourceOf[unreadable]]);
  return false;
}

bool QXCombineToPdfOperation::work() {
  trackFeatureConversion("convert-to-pdf");
  failureCode_.store(0);
  auto failWith = [this](int code, const QString& text) {
    failureCode_.store(code);
    setUntouched(files_);
    return fail(text);
  };
  if (files_.isEmpty()) return true;
  QString damaged, error;
  if (!filesFolder_.isEmpty()) {
    // The PDF and the removals stay inside the folder given: a typed name cannot lead out of it.
    const WorkFolder folder(filesFolder_);
    const QString target = filesFolder_ + "/" + targetName_;
    if (!folder.mayWrite(target, &error)) return failWith(0, pictures::writeFailure(target, error));
    if (!combineFiles(files_, target, &damaged, &error)) return failWith(damaged.isEmpty() ? 0 : 1, damaged.isEmpty() ? pictures::writeFailure(target, error) : error);
    {
      std::lock_guard lock(writtenMutex_);
      written_ = target;
    }
    if (removeOriginFiles_.load()) {
      QString lastFailure;
      // A source the new file was written over is the new file now: it stays.
      for (const QString& f : files_)
        if (QFileInfo(f) != QFileInfo(target) && !folder.remove(f, &error))
          lastFailure = QString("%1 could not be deleted: %2").arg(QFileInfo(f).fileName(), error);
      if (!lastFailure.isEmpty()) {
        failureCode_.store(0);
        return fail(lastFailure);
      }
    }
    return true;
  }
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvCP.XXXXXX");
  if (folder.isEmpty()) return failWith(0, pictures::writeFailure("qvCP", QStringLiteral("no temporary folder could be made")));
  const QString name = QFileInfo(files_.first()).completeBaseName() + ".pdf";
  const QString made = folder + "/" + name;
  if (!combineFiles(files_, made, &damaged, &error)) {
    QDir(folder).removeRecursively();
    return failWith(damaged.isEmpty() ? 0 : 1, damaged.isEmpty() ? pictures::writeFailure(made, error) : error);
  }
  // A new file only: a file or a link of that name in the target folder is kept, never written through.
  const QString target = targetFolder_ + "/" + name;
  const bool taken = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
  if (taken || !PathUtilities::copyItem(made, target)) {
    QDir(folder).removeRecursively();
    return failWith(0, taken ? QString::fromUtf8("\u201c%1\u201d could not be copied: a file of that name is already in %2")
                                   .arg(name, QFileInfo(targetFolder_).fileName())
                             : pictures::writeFailure(target, QStringLiteral("the copy failed")));
  }
  QDir(folder).removeRecursively();
  std::lock_guard lock(writtenMutex_);
  written_ = target;
  return true;
}

}  // namespace quova
