// Makes one PDF of pictures and PDF files, in the sources' order: a picture gives one page of its size
// in points, a PDF file all of its pages. A source that gives no page is the damaged-file error (code
// 1, naming it): nothing is written and nothing deleted.
//  - Files mode (basePath set): the PDF is basePath/targetName; with removeOriginFiles the sources are
//    deleted once the written PDF holds all their pages.
//  - Local items mode (no basePath): the PDF is made in a "qvCP.XXXXXX" folder, named after the first
//    item, and copied into the target folder; a file of that name there is kept and the copy fails.
// combineFiles is the conversion both modes share; the archive window uses it on extracted entries.
#pragma once

#include <QStringList>

#include "core/sharing/PictureOperation.h"

namespace quova {

class QXCombineToPdfOperation : public PictureOperation {
 public:
  // Files mode.
  QXCombineToPdfOperation(QXZipArchive* archive, QStringList files, QString basePath, QString targetName);
  // Local items mode: the selected files in order and the folder that receives the PDF.
  QXCombineToPdfOperation(QXZipArchive* archive, QStringList sourceFiles, QString targetFolder);

  QString caption() const override;
  void setRemoveOriginFiles(bool on) { removeOriginFiles_.store(on); }
  // The PDF written ("" before a successful run).
  QString writtenPdf() const;
  // The failure's code: 1 for a damaged source, 0 for any other.
  int failureCode() const { return failureCode_.load(); }

  static QString damagedFileMessage(const QString& path);
  // Writes the pages of the sources into `target`. On failure `damaged` names a source that gave no
  // page ("" when something else failed) and `error` says what went wrong.
  static bool combineFiles(const QStringList& sources, const QString& target, QString* damaged, QString* error);

 protected:
  bool work() override;

 private:
  const QStringList files_;
  const QString filesFolder_;
  const QString targetName_;
  const QString targetFolder_;
  std::atomic<bool> removeOriginFiles_{false};
  std::atomic<int> failureCode_{0};
  mutable std::mutex writtenMutex_;
  QString written_;
};

}  // namespace quova
