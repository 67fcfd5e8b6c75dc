// Applies the action pane's settings to every member of an open archive in place (apply to all): the
// whole archive is extracted into a private "qvCPA.XXXXXX" folder, the chosen picture steps run on the
// extracted files (resize, text watermark, conversion to another image type, in this order), and
// everything is added back into the archive: encrypted with the new password when encryption is chosen,
// otherwise each formerly encrypted member (and each file made from one) with the password that opened
// it and its kind of encryption. Progress runs 0-33 while extracting, 33-66 in the picture steps and
// 66-100 while adding. A failed extraction ends the run with its alert and changes nothing. The
// archive's apply-all flag, set by the caller, is cleared however the run ends, ran or not. The
// temporary folders, which hold decrypted copies, are removed on every path.
#pragma once

#include "core/documents/WholeArchiveOperation.h"

namespace quova {

class QXConvertAndProtectArchiveOperation : public WholeArchiveOperation {
 public:
  enum WorkflowFlags : unsigned { Encrypt = 1, ResizePhotos = 2, AddWatermark = 4, ConvertImages = 8 };
  explicit QXConvertAndProtectArchiveOperation(QXZipArchive* archive) : WholeArchiveOperation(archive) {}

  void setWorkflowFlags(unsigned flags) { flags_ = flags; }
  unsigned workflowFlags() const { return flags_; }
  void setResizeOption(int option) { resizeOption_ = option; }
  int resizeOption() const { return resizeOption_; }
  // 0 bmp, 1 gif, 2 jpg, 3 png, 4 tif, 5 pdf.
  void setConvertOption(int option) { convertOption_ = option; }
  int convertOption() const { return convertOption_; }
  void setNeedConvertImage(bool need) { needConvertImage_ = need; }
  bool needConvertImage() const { return needConvertImage_; }
  void setEncryptPassword(const QString& password) { encryptPassword_ = password; }
  QString encryptPassword() const { return encryptPassword_; }
  int stage() const { return stage_.load(); }
  // The percentage shown for a percentage of the running stage.
  int64_t operationPercentageForPartialPercentage(int64_t percent) const;

  void cancel() override;

 protected:
  void main() override;
  void operateOnArchive(QXZipArchive* archive) override;
  int64_t scaledProgress(int64_t percent) const override { return operationPercentageForPartialPercentage(percent); }

 private:
  // The picture files below the folder (outside bundles), with or without PDF files.
  QStringList listImages(const QString& folder, bool includePdfs) const;
  // False when a step failed.
  bool runPictureSteps(const QString& folder);
  void clearApplyAll();

  unsigned flags_ = 0;
  int resizeOption_ = 0, convertOption_ = 0;
  bool needConvertImage_ = false;
  QString encryptPassword_;
  std::atomic<int> stage_{0};
};

}  // namespace quova
