// Puts files and folders from disk into a folder of an archive document. Optional pre-steps work on
// copies in a "qvAO.XXXXXX" folder: resize photos, stamp a watermark, convert images (each step on
// the list the previous one left). The names are then checked against the target folder: for a plain
// add, move or paste the delegate is asked once per taken name (keep, replace or stop); update and
// freshen replace without asking. The passwords of the entries to be replaced are checked before the
// add, so an encrypted entry is only replaced by someone who knows its password. Finally the added
// paths are refreshed in the tree.
#pragma once

#include <QHash>

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXAddFilesOperation : public QXZipOperation {
 public:
  enum AddWay { Add = 0, Update = 1, Freshen = 2, Move = 3, Paste = 4 };
  QXAddFilesOperation(QXZipArchive* archive, QStringList filesToAdd);

  int fileCount() const;
  // The current list: after a pre-step, the copies; after the duplicate answers, without the kept names.
  QStringList files() const;
  QStringList addedFiles() const { return files(); }
  // The target folder's path inside the archive ("" or "/": the root).
  void setFolder(const QString& folderPath);
  QString folder() const;
  void setBasePath(const QString& basePath);
  QString basePath() const;
  void setAddWay(AddWay way) { addWay_.store(way); }
  AddWay addWay() const { return addWay_.load(); }
  void setNeedResizePhotos(bool on) { needResize_.store(on); }
  bool needResizePhotos() const { return needResize_.load(); }
  void setNeedAddWatermark(bool on) { needWatermark_.store(on); }
  bool needAddWatermark() const { return needWatermark_.load(); }
  void setNeedConvertImage(bool on) { needConvert_.store(on); }
  bool needConvertImage() const { return needConvert_.load(); }
  void setResizePhotosSelected(int index) { resizeSelected_.store(index); }
  int resizePhotosSelected() const { return resizeSelected_.load(); }
  // 0 bmp, 1 gif, 2 jpg, 3 png, 4 tif, 5 pdf.
  void setConvertImageTypeSelected(int type) { convertSelected_.store(type); }
  int convertImageTypeSelected() const { return convertSelected_.load(); }
  void setIsDeletingEntries(bool deleting) { deletingEntries_.store(deleting); }
  bool isDeletingEntries() const { return deletingEntries_.load(); }
  bool isAddFilesOperation() const override { return true; }
  QString caption() const override;

  // Today as "yyyy/MM/dd"; now as "hh:mm a" where the locale's clock has a day period, else "HH:mm".
  static QString getDateString();
  static QString getTimeString();
  // The extensions that count as a conversion's target type.
  static QStringList targetExtensionsForConvertType(int type);

  // The pre-steps, each on the current list when its flag is set.
  void resziePhotosIfNeed();
  void addWatermarkIfNeed();
  void convertPhotosIfNeed();

  void operationStarted(QvArchive& archive) override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  AlertRequest createErrorAlertWithError(const QvErrorDescription& error) override;
  // Replaces the list (and the base path) with the copies; the step's work runs between. False (and
  // the operation cancelled) when a copy failed.
  bool copyStep(const std::function<void(const QString& folder, const QStringList& copies)>& work);
  void setFiles(const QStringList& files);
  void refreshTree(QXZipArchive* archive);

 private:
  mutable std::mutex fieldsMutex_;
  QStringList files_;
  QString folder_;
  QString basePath_;
  std::atomic<AddWay> addWay_{Add};
  std::atomic<bool> needResize_{false}, needWatermark_{false}, needConvert_{false};
  std::atomic<int> resizeSelected_{0}, convertSelected_{0};
  std::atomic<bool> deletingEntries_{false};
  std::atomic<bool> refreshed_{false};
};

}  // namespace quova
