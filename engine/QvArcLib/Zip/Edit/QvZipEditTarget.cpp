// The target of an edit over QvZipRewrite: the temporary's name and output, the message when no
// temporary can be made, and the final step that gives the archive object its new name.
#include "QvArcLib/Zip/Edit/QvZipEditTarget.h"

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"

namespace QvArcLib {

QvZipEditTarget::QvZipEditTarget(QvZipFile& a, const QvLib::FidString& newArchiveName,
                                 const QvLib::FidString& tempFolder)
    : a_(a), toNew_(newArchiveName.HasValue() && newArchiveName.Length() != 0) {
  target_ = toNew_ ? newArchiveName : a.ArchiveName();
  rw_ = std::make_unique<QvZipRewrite>(&a, target_, toNew_ ? QvLib::FidString() : tempFolder);
}

QvZipEditTarget::~QvZipEditTarget() = default;

QvSpanOutput& QvZipEditTarget::Open() {
  try {
    return rw_->Begin();
  } catch (const QvLib::QvError& e) {
    if (e.GetID() == 232) {
      std::string folder = ZipEditFolderOf(std::string(target_.Utf8()));
      ZipEditPost(a_, 431, QvLib::kQvLevelFatal, {folder});
    }
    throw;
  }
}

QvSpanOutput& QvZipEditTarget::Output() { return rw_->Output(); }

void QvZipEditTarget::Commit() {
  rw_->Commit();
  if (toNew_) {
    a_.SetArchiveName(target_);
    ZipEditPost(a_, 543, QvLib::kQvLevelNone, {std::string(target_.Utf8())});
  }
}

void QvZipEditTarget::Abandon() { rw_->Abandon(); }

}  // namespace QvArcLib
