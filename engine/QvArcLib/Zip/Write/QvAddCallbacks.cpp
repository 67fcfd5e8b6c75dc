// QvAddCallbacks: progress, abort polling and message draining between the buffers of an add pipe.
#include "QvArcLib/Zip/Write/QvAddCallbacks.h"

#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvLib/QvProgress.h"

namespace QvArcLib {

UIAddCallBack::UIAddCallBack(QvZipFile& archive, QvLib::QvProgress& progress)
    : archive_(archive), progress_(progress), lastPercent_(progress.GetPercentComplete()) {}

bool UIAddCallBack::operator()(QvLib::QvThreadedMsgQueue& queue) {
  const int percent = progress_.GetPercentComplete();
  if (percent > lastPercent_) {
    archive_.PercentComplete(percent);
    lastPercent_ = percent;
  }
  // Abort is asked on the first call and then on every sixth.
  if (pollCountdown_ <= 0) {
    pollCountdown_ = 5;
    if (archive_.AbortByUser()) return false;
  } else {
    --pollCountdown_;
  }
  archive_.ProcessMessageQueue(queue);
  return true;
}

void ZipAddStatusText(QvZipFile& archive, bool log, const QvLib::QvMsg& message) {
  archive.SetStatusText(log ? kQvStatusLog : kQvStatusLine, message);
}

}  // namespace QvArcLib
