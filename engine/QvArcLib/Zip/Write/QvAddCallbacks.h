// QvAddCallbacks: the two UI callbacks of the add and copy pipes.
//
// UIAddCallBack is installed in the pipe's CRC node and so runs on that node's thread after each
// buffer: it reports a higher percentage to the archive, polls the user's abort on the first call and
// then on every sixth, and drains the message queue it is given. UIEmptyCallBack is what those pipes
// pass to Execute, so their target nodes poll nothing.
#pragma once

#include "QvPipeLib/Pipe/QvUICallBack.h"

namespace QvLib {
class QvMsg;
class QvProgress;
class QvThreadedMsgQueue;
}  // namespace QvLib

namespace QvArcLib {

class QvZipFile;

class UIAddCallBack : public QvPipeLib::QvUICallBack {
 public:
  // The last reported percentage starts at the progress's percentage now.
  UIAddCallBack(QvZipFile& archive, QvLib::QvProgress& progress);
  bool operator()(QvLib::QvThreadedMsgQueue& queue) override;

  int LastPercent() const { return lastPercent_; }

 private:
  QvZipFile& archive_;
  QvLib::QvProgress& progress_;
  int lastPercent_;
  int pollCountdown_ = 0;
};

class UIEmptyCallBack : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

// A status line of the archive (log: the second line), for add-path files that include the
// method-choice tables rather than QvZipFile.h.
void ZipAddStatusText(QvZipFile& archive, bool log, const QvLib::QvMsg& message);

}  // namespace QvArcLib
