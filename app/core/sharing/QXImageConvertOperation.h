// Converts pictures to BMP, GIF, JPEG (quality 50), PNG or TIFF, or each picture into a PDF file of
// one page, written beside its source under the source's stem. A converted file never replaces a
// source or an earlier output: it takes the next free "stem N.ext" (names compared caselessly).
// Sources that already have the target type are skipped; a picture that cannot be read gives no
// output; a link among them is never followed. Every write goes through the base path's WorkFolder.
// A write that fails ends the run with success NO. The PDF target can remove each source once its PDF
// is written. supportConvertToPdfWithFiles tells whether a selection can become one PDF.
#pragma once

#include <QHash>
#include <QStringList>

#include "core/sharing/PictureOperation.h"

namespace quova {

class QXImageConvertOperation : public PictureOperation {
 public:
  QXImageConvertOperation(QXZipArchive* archive, QStringList files);

  QString caption() const override;
  static QStringList imageFilesInFiles(const QStringList& files);
  // The target extension of an option (0 bmp, 1 gif, 2 jpg, 3 png, 4 tif, 5 pdf; "" for others).
  static QString targetExtension(int option);
  // Whether a file already has the option's type (jpg/jpeg, tif/tiff, ...).
  static bool hasTargetType(const QString& path, int option);
  // The picture encoded in the extension's type (JPEG at quality 50); empty on failure.
  static QByteArray representationForImage(const QImage& image, const QString& extension, QString* error);
  // Every path a picture (by extension) and all in the first one's folder; true for none.
  static bool supportConvertToPdfWithFiles(const QStringList& paths);

  QStringList filePaths() const { return paths(); }
  void setConvertOption(int option) { convertOption_.store(option); }
  int convertOption() const { return convertOption_.load(); }
  void setNeedConvertImage(bool on) { needConvertImage_.store(on); }
  bool needConvertImage() const { return needConvertImage_.load(); }
  void setRemoveOriginFiles(bool on) { removeOriginFiles_.store(on); }
  bool removeOriginFiles() const { return removeOriginFiles_.load(); }
  // The files this run wrote, in order.
  QStringList writtenFiles() const;
  // Each file this run wrote and the picture it was made from.
  QHash<QString, QString> madeFrom() const;

 protected:
  bool work() override;

 private:
  bool convertToPdf(const QStringList& list, const WorkFolder& folder);
  void made(const QString& file, const QString& source);
  // The output path of a source: its stem with the extension, or the next free "stem N.ext".
  QString outputPathFor(const QString& source, const QString& extension, QSet<QString>& taken) const;

  mutable std::mutex writtenMutex_;
  QStringList written_;
  QHash<QString, QString> madeFrom_;
  std::atomic<int> convertOption_{0};
  std::atomic<bool> needConvertImage_{false};
  std::atomic<bool> removeOriginFiles_{false};
};

}  // namespace quova
